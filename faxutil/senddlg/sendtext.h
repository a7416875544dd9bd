// Text rules shared by the send dialogs: the name of a recipient in one edit (joined from and
// split into first and last name in the order of the user's language), the cover-page size
// of a memo, and the names typed into the attachments dialog's file-name box.
#pragma once

#include <afx.h>
#include <afxcoll.h>

// Languages that put the last name first (Japanese, simplified and traditional Chinese).
BOOL SendLastNameFirst(int language);
CString SendJoinName(const CString& first, const CString& last, int language);
void SendSplitName(const CString& name, int language, CString& first, CString& last);

// Cover lines a memo takes: a tab counts 4 columns, a carriage return none, other
// characters 1; every line feed ends a line and the rest after the last one is a line too;
// a line of c columns takes c / 65 + 1 cover lines.
int SendMemoCoverLines(const char* memo);
enum { SEND_MEMO_MAX_LINES = 14 };

// The names in the text of a file-name box: a text beginning with a quote holds quoted
// names (whatever stands between them is ignored, and a comma inside quotes belongs to the
// name); any other text is one name. Surrounding blanks are removed; empty names are skipped.
void SendSplitFileNames(const char* text, CStringArray& names);

// The folder of a path (without the last backslash) and its last part.
CString SendFolderOf(const CString& path);
CString SendNameOf(const CString& path);
