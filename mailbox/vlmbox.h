// The mailbox library VLMBOX32: the functions through which the main application, the line
// steward and outside host programs read and change mailboxes and check their passwords.
// Plain C names, caller-cleans; texts come back as the framework's CString by value (every
// module shares VLFRAME.dll and its heap). A mailbox argument of 0 means the default mailbox
// in the notification getters, the supervisor in ValidatePassword.
#pragma once

#include <windows.h>
#include <afx.h>

class CWnd;

#if defined(_VLMBOX_BUILD_DLL)
#  define MBOX_API __declspec(dllexport)
#else
#  define MBOX_API __declspec(dllimport)
#endif

extern "C" {

// Asks for the supervisor password and runs the mailbox manager: the manager's modal result,
// IDCANCEL when the password was refused.
MBOX_API int ManageMailboxes(const char* caption, CWnd* parent);
// 1 when access is granted: 0 asks for the supervisor password, a number for that mailbox's.
MBOX_API int ValidatePassword(long mailbox, CWnd* parent);
// Whether the mailbox database existed when the library was loaded.
MBOX_API int IsMailboxFileValid();
// Nonzero when the mailboxes changed since the caller's stamp (brought up to date); the name
// cache is refreshed then.
MBOX_API int HaveMailboxesChanged(long* stamp);
// The mailbox's access handle in the fax engine's received-item store: its number.
MBOX_API unsigned long GetFapiAccessHandle(long mailbox);
MBOX_API long GetDefaultMailboxNumber();
// 1 when 10 <= number <= 9,999,999, or when flag is nonzero and the number is 0.
MBOX_API int IsValidMBNumber(long number, int flag);
MBOX_API int GetMailboxCount();
MBOX_API void GetMailboxNumbers(unsigned long* numbers, int count);
// 1 voice/fax, 2 fax-on-demand, 3 data, 4 the default mailbox; 0 when it cannot be read.
MBOX_API int GetMailboxType(long mailbox);
// The cached name; empty for a number that is not cached.
MBOX_API CString GetMailboxName(unsigned long mailbox);

// Notification settings of a voice/fax mailbox (0: the default mailbox); 0 or an empty text
// for another type or a mailbox that cannot be read.
MBOX_API int GetMailboxNotifyFaxEnabled(long mailbox);
MBOX_API int GetMailboxNotifyFaxType(long mailbox);
MBOX_API int GetMailboxNotifyFaxFailEnabled(long mailbox);
MBOX_API int GetMailboxNotifyFaxPeriodMethod(long mailbox);
MBOX_API int GetMailboxNotifyFaxPeriod(long mailbox);
MBOX_API int GetMailboxForwardFaxEnabled(long mailbox);
MBOX_API int GetMailboxNotifyFaxRetries(long mailbox);
MBOX_API int GetMailboxNotifyPagerEnabled(long mailbox);
MBOX_API int GetMailboxNotifyPagerFailEnabled(long mailbox);
MBOX_API CString GetMailboxNotifyFaxNumber(long mailbox);
MBOX_API CString GetMailboxNotifyFaxLogo(long mailbox);
MBOX_API CString GetMailboxNotifyFaxSender(long mailbox);
MBOX_API CString GetMailboxNotifyFaxSubject(long mailbox);
MBOX_API CString GetMailboxNotifyPagerNumber(long mailbox);

// Change the default mailbox's settings (when it is a voice/fax mailbox). Values are stored
// as 16-bit values as given; texts cut to their field less one character.
MBOX_API void SetMailboxNotifyFaxEnabled(int value);
MBOX_API void SetMailboxNotifyFaxFailEnabled(int value);
MBOX_API void SetMailboxForwardFaxEnabled(int value);
MBOX_API void SetMailboxNotifyPagerEnabled(int value);
MBOX_API void SetMailboxNotifyPagerFailEnabled(int value);
MBOX_API void SetMailboxNotifyFaxRetries(int value);
MBOX_API void SetMailboxNotifyFaxNumber(const char* text);
MBOX_API void SetMailboxNotifyFaxLogo(const char* text);
MBOX_API void SetMailboxNotifyFaxSender(const char* text);
MBOX_API void SetMailboxNotifyFaxSubject(const char* text);
MBOX_API void SetMailboxNotifyPagerNumber(const char* text);

}  // extern "C"
