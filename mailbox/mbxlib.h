// What the library's windows share: the one mailbox store of the library (created when the
// library is loaded), the module that holds the library's resources, and its texts.
#pragma once

#include <windows.h>
#include <afx.h>

class CMailboxStore;

CMailboxStore& MbxLibraryStore();
HINSTANCE MbxResourceModule();

// A string of the resources of the current module state (the library's, in its windows).
inline CString MbxLoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}
