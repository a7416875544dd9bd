// Binds the mailbox store to the voice engine VLVOX32.
#include "mbxengine.h"

const MBX_ENGINE& MbxVoiceEngine()
{
    static const MBX_ENGINE engine = {
        VoxOpenMailboxStore, VoxCloseMailboxStore, VoxMailboxExists, VoxGetMailboxNumbers,
        VoxGetDefaultMailbox, VoxSetDefaultMailbox, VoxGetMailboxDefaults, VoxReadMailbox,
        VoxAddMailbox, VoxUpdateMailbox, VoxDeleteMailbox, VoxMailboxesChanged,
    };
    return engine;
}
