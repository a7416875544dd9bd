// The configuration sheet over the library's own store.
#include "mbxcfgsheet.h"

#include "mbxlib.h"

CMailboxCfgSheet::CMailboxCfgSheet(uint32_t mailbox, CWnd* parent, UINT selectPage)
    : CMailboxCfgSheet(MbxLibraryStore(), mailbox, parent, selectPage)
{
}
