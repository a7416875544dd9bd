// The log-on prompt of the mailbox library: asks for a mailbox's or the supervisor's
// password. Answers nonzero only when the user typed the expected password and confirmed.
#pragma once

#include <afx.h>

class CWnd;

int MbxRunLogon(CWnd* parent, const CString& caption, UINT helpId, const CString& expectedPassword);
