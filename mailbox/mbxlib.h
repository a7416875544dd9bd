// What the library's windows share: the one mailbox store of the library (created when the
// library is loaded) and the module that holds the library's resources.
#pragma once

#include <windows.h>

class CMailboxStore;

CMailboxStore& MbxLibraryStore();
HINSTANCE MbxResourceModule();
