// Operations not yet served by this engine build: each answers a failure.
#define VLVOX32_BUILD
#include "vlvox32.h"

// The path is not looked at and no file is created. A successful open answers 0, which the child
// process in the tests checks for, so -1 reads as not opened.
extern "C" int32_t ENGAPI VoxOpenMailboxStore(uint32_t reserved1, uint32_t reserved2, const char* path) { return -1; }
extern "C" int32_t ENGAPI VoxCloseMailboxStore(void) { return -1; }
extern "C" int32_t ENGAPI VoxMailboxExists(uint32_t number) { return -1; }
// Nothing is written to the array, whatever the count; callers must not read it after this answer.
extern "C" int32_t ENGAPI VoxGetMailboxNumbers(uint32_t* numbers, int32_t count) { return -1; }
extern "C" int32_t ENGAPI VoxGetDefaultMailbox(uint32_t* number) { return -1; }
extern "C" int32_t ENGAPI VoxSetDefaultMailbox(uint32_t number) { return -1; }
// The record is left as the caller passed it, so it holds no defaults afterwards.
extern "C" int32_t ENGAPI VoxGetMailboxDefaults(int32_t type, MAILBOX_RECORD* record, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI VoxReadMailbox(uint32_t number, MAILBOX_RECORD* record, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI VoxAddMailbox(const MAILBOX_RECORD* record) { return -1; }
extern "C" int32_t ENGAPI VoxUpdateMailbox(const MAILBOX_RECORD* record) { return -1; }
extern "C" int32_t ENGAPI VoxDeleteMailbox(uint32_t number) { return -1; }
// The caller's stamp keeps its value.
extern "C" int32_t ENGAPI VoxMailboxesChanged(uint32_t* stamp) { return -1; }
extern "C" int32_t ENGAPI VoxGetStatusEx(uint32_t reserved, VOX_STATUS* status, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI VoxStatusUpdatedEx(uint32_t reserved1, uint32_t reserved2, uint32_t* stamp) { return -1; }
// No device state is kept, so open and close need no pairing here.
extern "C" int32_t ENGAPI VoxOpenDevice(uint32_t device) { return -1; }
extern "C" int32_t ENGAPI VoxCloseDevice(uint32_t device) { return -1; }
extern "C" int32_t ENGAPI VoxPlayFile(uint32_t device, const char* path, uint32_t start) { return -1; }
// No file is made at the path, and the format block is not examined.
extern "C" int32_t ENGAPI RecordFile(uint32_t device, const char* path, const void* format, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI VoxStop(void) { return -1; }
extern "C" int32_t ENGAPI VoxPause(void) { return -1; }
extern "C" int32_t ENGAPI VoxResume(void) { return -1; }
// The return type is unsigned and cannot carry -1, so the position is a plain 0.
extern "C" uint32_t ENGAPI VoxGetPosition(void) { return 0; }
extern "C" int32_t ENGAPI VoxSetPosition(uint32_t position) { return -1; }
// The three outputs stay untouched, so callers should initialise them before the call.
extern "C" int32_t ENGAPI VoxGetAudioState(uint32_t* operation, uint32_t* state, uint32_t* extra) { return -1; }
// A loop counting from 0 up to this value makes no pass.
extern "C" int32_t ENGAPI VoxGetRecordFormatCount(void) { return -1; }
extern "C" int32_t ENGAPI VoxGetRecordFormat(int32_t index, void* buffer, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI VoxFormatSupported(const void* format, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI VoxFormatAccepted(const void* format, uint32_t size) { return -1; }
extern "C" int32_t ENGAPI VoxSetHold(int32_t on, int32_t source) { return -1; }
extern "C" int32_t ENGAPI VoxSetMusicOnHold(uint32_t id, const void* block) { return -1; }
// The buffer is not filled, not even the four bytes that would give a total size.
extern "C" int32_t ENGAPI VoxGetMusicOnHold(uint32_t id, void* buffer, uint32_t size) { return -1; }
