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
}  // namespace mbx
