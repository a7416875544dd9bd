// Paths of the files a mailbox names (greetings, notification messages, fax logos): a name
// stored without a folder lives in the data folder.
#pragma once

#include <afx.h>

// The data folder (configuration string 10400) with a trailing backslash; empty when unset.
CString MbxDataFolder();
// The path as stored, with the data folder in front when it names no folder.
CString MbxInDataFolder(const CString& path);
