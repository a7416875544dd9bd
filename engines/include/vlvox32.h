// The voice engine VLVOX32: its operations as the programs of the suite call them. Bound by
// ordinal (vlvox32.def), except RecordFile, VoxGetStatusEx and VoxStatusUpdatedEx, which are
// bound by name. Every operation is caller-cleans (cdecl).
#pragma once

#include "engdefs.h"
#include "voxrec.h"

enum VOX_ORDINAL : uint16_t {
    // Device play and record (our numbering).
    VOX_ORD_VoxOpenDevice = 10,
    VOX_ORD_VoxCloseDevice = 11,
    VOX_ORD_VoxPlayFile = 12,
    VOX_ORD_VoxStop = 13,
    VOX_ORD_VoxPause = 14,
    VOX_ORD_VoxResume = 15,
    VOX_ORD_VoxGetPosition = 16,
    VOX_ORD_VoxSetPosition = 17,
    VOX_ORD_VoxGetAudioState = 18,
    VOX_ORD_VoxGetRecordFormatCount = 19,
    VOX_ORD_VoxGetRecordFormat = 20,
    VOX_ORD_VoxFormatSupported = 21,
    VOX_ORD_VoxFormatAccepted = 22,
    VOX_ORD_VoxSetHold = 30,
    // Music on hold.
    VOX_ORD_VoxSetMusicOnHold = 34,
    VOX_ORD_VoxGetMusicOnHold = 35,
    // Operations bound by name (our ordinals).
    VOX_ORD_VoxGetStatusEx = 40,
    VOX_ORD_VoxStatusUpdatedEx = 41,
    VOX_ORD_RecordFile = 42,
    // Mailbox database.
    VOX_ORD_VoxOpenMailboxStore = 100,
    VOX_ORD_VoxCloseMailboxStore = 101,
    VOX_ORD_VoxMailboxExists = 102,
    VOX_ORD_VoxGetMailboxNumbers = 103,
    VOX_ORD_VoxGetDefaultMailbox = 105,
    VOX_ORD_VoxSetDefaultMailbox = 106,
    VOX_ORD_VoxGetMailboxDefaults = 107,
    VOX_ORD_VoxReadMailbox = 109,
    VOX_ORD_VoxAddMailbox = 110,
    VOX_ORD_VoxUpdateMailbox = 111,
    VOX_ORD_VoxDeleteMailbox = 112,
    VOX_ORD_VoxMailboxesChanged = 113,
};

#ifdef __cplusplus
extern "C" {
#endif

// ---- Mailbox database (one open-close cycle per operation) ---------------------------------
// 0 opened, 3 busy (another process holds the database: try again), other values failed.
VLVOX_DECL int32_t ENGAPI VoxOpenMailboxStore(uint32_t reserved1, uint32_t reserved2, const char* path);
// Nonzero = closed, 0 = busy.
VLVOX_DECL int32_t ENGAPI VoxCloseMailboxStore(void);
VLVOX_DECL int32_t ENGAPI VoxMailboxExists(uint32_t number);
// With a null array the total; else fills up to count numbers and returns how many.
VLVOX_DECL int32_t ENGAPI VoxGetMailboxNumbers(uint32_t* numbers, int32_t count);
VLVOX_DECL int32_t ENGAPI VoxGetDefaultMailbox(uint32_t* number);
VLVOX_DECL int32_t ENGAPI VoxSetDefaultMailbox(uint32_t number);
// Nonzero = the record holds the defaults of a new mailbox of that type (1-3).
VLVOX_DECL int32_t ENGAPI VoxGetMailboxDefaults(int32_t type, MAILBOX_RECORD* record, uint32_t size);
VLVOX_DECL int32_t ENGAPI VoxReadMailbox(uint32_t number, MAILBOX_RECORD* record, uint32_t size);
// Stores a new mailbox; fails when the number exists.
VLVOX_DECL int32_t ENGAPI VoxAddMailbox(const MAILBOX_RECORD* record);
// Stores the record under its Number, replacing or creating the mailbox.
VLVOX_DECL int32_t ENGAPI VoxUpdateMailbox(const MAILBOX_RECORD* record);
VLVOX_DECL int32_t ENGAPI VoxDeleteMailbox(uint32_t number);
// Nonzero when the database changed since *stamp (brought up to date).
VLVOX_DECL int32_t ENGAPI VoxMailboxesChanged(uint32_t* stamp);

// ---- Voice status ----------------------------------------------------------------------------
// Fills VOX_STATUS (16 bytes); 0 = filled.
VLVOX_DECL int32_t ENGAPI VoxGetStatusEx(uint32_t reserved, VOX_STATUS* status, uint32_t size);
// Nonzero when the voice status changed since *stamp (brought up to date).
VLVOX_DECL int32_t ENGAPI VoxStatusUpdatedEx(uint32_t reserved1, uint32_t reserved2, uint32_t* stamp);

// ---- Play and record on a voice device (codes VOICE_DEV_...) -------------------------------
// 0 = opened / closed / started / stopped.
VLVOX_DECL int32_t ENGAPI VoxOpenDevice(uint32_t device);
VLVOX_DECL int32_t ENGAPI VoxCloseDevice(uint32_t device);
VLVOX_DECL int32_t ENGAPI VoxPlayFile(uint32_t device, const char* path, uint32_t start);
VLVOX_DECL int32_t ENGAPI RecordFile(uint32_t device, const char* path, const void* format, uint32_t size);
VLVOX_DECL int32_t ENGAPI VoxStop(void);
VLVOX_DECL int32_t ENGAPI VoxPause(void);
VLVOX_DECL int32_t ENGAPI VoxResume(void);
// Position in milliseconds (while recording: the length recorded so far).
VLVOX_DECL uint32_t ENGAPI VoxGetPosition(void);
// Nonzero = done.
VLVOX_DECL int32_t ENGAPI VoxSetPosition(uint32_t position);
// Nonzero = filled: operation 1 recording, 2 playing; state nonzero active (2: waiting for the
// user on the handset).
VLVOX_DECL int32_t ENGAPI VoxGetAudioState(uint32_t* operation, uint32_t* state, uint32_t* extra);
VLVOX_DECL int32_t ENGAPI VoxGetRecordFormatCount(void);
// With a null buffer: the size needed; else copies the format and returns its size.
VLVOX_DECL int32_t ENGAPI VoxGetRecordFormat(int32_t index, void* buffer, uint32_t size);
// Nonzero = the modem can take the wave format block.
VLVOX_DECL int32_t ENGAPI VoxFormatSupported(const void* format, uint32_t size);
VLVOX_DECL int32_t ENGAPI VoxFormatAccepted(const void* format, uint32_t size);

// ---- Hold and music on hold ----------------------------------------------------------------
// source 0: no music, else the music-on-hold source (3 line in, 4 play list). 1 = done.
VLVOX_DECL int32_t ENGAPI VoxSetHold(int32_t on, int32_t source);
// Block of identifier 4 (VOX_MUSIC_ON_HOLD and its items). 0 = stored / read; with size 4
// only the total size is written.
VLVOX_DECL int32_t ENGAPI VoxSetMusicOnHold(uint32_t id, const void* block);
VLVOX_DECL int32_t ENGAPI VoxGetMusicOnHold(uint32_t id, void* buffer, uint32_t size);

#ifdef __cplusplus
}
#endif
