// The voice engine's mailbox-database operations as one table of entry points. The library's
// store calls the engine only through such a table: the library binds it to VLVOX32, and a
// test can hand the store a table of its own to put the engine into states (busy, failing
// reads) that another process could only produce by chance.
#pragma once

#include "vlvox32.h"

struct MBX_ENGINE {
    int32_t (ENGAPI* OpenStore)(uint32_t reserved1, uint32_t reserved2, const char* path);
    int32_t (ENGAPI* CloseStore)(void);
    int32_t (ENGAPI* MailboxExists)(uint32_t number);
    int32_t (ENGAPI* GetMailboxNumbers)(uint32_t* numbers, int32_t count);
    int32_t (ENGAPI* GetDefaultMailbox)(uint32_t* number);
    int32_t (ENGAPI* SetDefaultMailbox)(uint32_t number);
    int32_t (ENGAPI* GetMailboxDefaults)(int32_t type, MAILBOX_RECORD* record, uint32_t size);
    int32_t (ENGAPI* ReadMailbox)(uint32_t number, MAILBOX_RECORD* record, uint32_t size);
    int32_t (ENGAPI* AddMailbox)(const MAILBOX_RECORD* record);
    int32_t (ENGAPI* UpdateMailbox)(const MAILBOX_RECORD* record);
    int32_t (ENGAPI* DeleteMailbox)(uint32_t number);
    int32_t (ENGAPI* MailboxesChanged)(uint32_t* stamp);
};

// The table bound to VLVOX32.dll.
const MBX_ENGINE& MbxVoiceEngine();
