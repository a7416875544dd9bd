// The mailbox library VLMBOX32 as the main application calls it: loaded when first needed,
// so the program runs (without mailboxes) where the library is missing. Each call answers
// as the library does for "no mailbox" when the library or the function is not there.
#pragma once

#include <afxwin.h>

namespace mbx {
BOOL Available();
int ValidatePassword(long mailbox, CWnd* parent);
int HaveMailboxesChanged(long* stamp);
unsigned long GetFapiAccessHandle(long mailbox);
long GetDefaultMailboxNumber();
int IsValidMBNumber(long number, int flag);
int GetMailboxCount();
void GetMailboxNumbers(unsigned long* numbers, int count);
int GetMailboxType(long mailbox);
CString GetMailboxName(unsigned long mailbox);
// The mailbox record's values by their getter's or setter's name ("GetMailboxNotifyFaxEnabled",
// "SetMailboxNotifyFaxNumber", ...): 0 or an empty text when the library cannot tell. The
// setters act on the default mailbox.
int GetMailboxValue(const char* getter, long mailbox);
CString GetMailboxText(const char* getter, long mailbox);
void SetMailboxValue(const char* setter, int value);
void SetMailboxText(const char* setter, const char* text);
}  // namespace mbx
