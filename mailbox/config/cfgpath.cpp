// Paths of mailbox files.
#include "cfgpath.h"

#include "cextstr.h"
#include "vlpcfg.h"

// Turns a bare file name into a path below the configured data folder; a name with a directory
// passes through.
CString MbxDataFolder()
{
    CString folder = GetConfigString(CFGSTR_DATA_DIR, 0);
    // The empty test keeps the index from becoming -1.
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\' &&
        folder[folder.GetLength() - 1] != '/')
        folder += '\\';
    return folder;
}

CString MbxInDataFolder(const CString& path)
{
    if (!CPathString(path).GetDirectory().IsEmpty())
        return path;
    return MbxDataFolder() + path;
}
