// Direct reading of the engine's queue log files while the engine's queue-file lock is held:
// queue 0 "TRANS.LOG", 1 "RECV.LOG", 2 "SCHD.LOG" (the only one that may be written).
// A log starts with two uint16: the record count minus 1 and the record size minus 2; record
// i follows at byte 4 + i * record size.
#include "utilshell.h"

#include "shellstate.h"
#include <vlfapi32.h>
#include <string.h>

#include <algorithm>

namespace {

struct QueueLog {
  CFile file;
  BOOL open = FALSE;
  DWORD recordSize = 0;
  DWORD recordCount = 0;
};

QueueLog g_logs[3];
const char* const kLogNames[3] = {"TRANS.LOG", "RECV.LOG", "SCHD.LOG"};

// A text of at most size bytes of the engine's block (not necessarily terminated there).
CString BoundedText(const char* text, size_t size) {
  size_t n = strnlen(text, size);
  return CString(text, (int)n);
}

}  // namespace

CString UtilQueueLogPath(const FAPI_CONFIG& config, int queue) {
  UTIL_MANAGE_STATE();
  if (queue < 0 || queue > 2) return CString();
  // The folder texts are read within their fields: the engine need not terminate them.
  CString folder = queue == 1 ? BoundedText(config.ReceiveFolder, sizeof(config.ReceiveFolder))
                              : BoundedText(config.LogFolder, sizeof(config.LogFolder));
  if (folder.IsEmpty()) folder = BoundedText(config.SpoolFolder, sizeof(config.SpoolFolder));
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\') folder += '\\';
  return folder + kLogNames[queue];
}

namespace {

CString LogPath(int queue) {
  FAPI_CONFIG config;
  memset(&config, 0, sizeof(config));
  FapiGetConfig(&config, sizeof(config));
  return UtilQueueLogPath(config, queue);
}

void OpenLog(int queue) {
  QueueLog& log = g_logs[queue];
  if (log.open) return;
  CString path = LogPath(queue);
  CFileException error;
  if (!log.file.Open(path, CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary,
                     &error))
    return;
  try {
    uint16_t header[2];
    if (log.file.Read(header, sizeof(header)) != sizeof(header)) {
      log.file.Close();
      return;
    }
    log.recordCount = (DWORD)header[0] + 1;
    log.recordSize = (DWORD)header[1] + 2;
    log.open = TRUE;
  } catch (CException* e) {
    e->Delete();
    log.file.Abort();
  }
}

// Closes a log; FALSE when closing failed.
BOOL CloseLog(int queue) {
  QueueLog& log = g_logs[queue];
  if (!log.open) return TRUE;
  log.open = FALSE;
  try {
    log.file.Close();
  } catch (CException* e) {
    e->Delete();
    log.file.Abort();
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int FapiLockQueueEx(int queue, DWORD* out) {
  UTIL_MANAGE_STATE();
  uint32_t scratch = 0;
  int32_t result = FapiLockQueueFile(queue, &scratch);
  if (out != NULL) *out = scratch;
  if (result == 0 && queue >= 0 && queue <= 2) OpenLog(queue);
  return result;
}

int FapiUnlockQueueEx(int queue, DWORD* out) {
  UTIL_MANAGE_STATE();
  BOOL closed = TRUE;
  if (queue >= 0 && queue <= 2) closed = CloseLog(queue);
  uint32_t scratch = out != NULL ? *out : 0;
  int32_t result = FapiUnlockQueueFile(queue, &scratch);
  if (out != NULL) *out = scratch;
  return closed ? result : (int)0x8FFFFFFF;
}

short FapiReadQueue(int queue, DWORD index, void* buffer, WORD bufferSize) {
  UTIL_MANAGE_STATE();
  if (queue < 0 || queue > 2) return 0;
  QueueLog& log = g_logs[queue];
  if (!log.open || index >= log.recordCount) return 0;
  if (buffer == NULL) return (short)log.recordSize;
  if (bufferSize < 4) return 0;
  try {
    *(uint32_t*)buffer = log.recordSize + 4;
    UINT want = (UINT)std::min<DWORD>(log.recordSize, (DWORD)bufferSize - 4);
    log.file.Seek(4 + (LONGLONG)index * log.recordSize, CFile::begin);
    return (short)log.file.Read((BYTE*)buffer + 4, want);
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
}

short FapiWriteQueue(int queue, DWORD index, const void* buffer, WORD bufferSize) {
  UTIL_MANAGE_STATE();
  if (queue != 2 || buffer == NULL || bufferSize < 4) return 0;
  QueueLog& log = g_logs[queue];
  // Only existing records are written: a record past the end would leave the count in the
  // header wrong.
  if (!log.open || index >= log.recordCount) return 0;
  try {
    UINT count = (UINT)std::min<DWORD>(log.recordSize, (DWORD)bufferSize - 4);
    LONGLONG at = 4 + (LONGLONG)index * log.recordSize;
    log.file.Seek(at, CFile::begin);
    // A write that cannot put every byte down throws (disk full); the position is checked as
    // well, so that a short write answers 0 and is never taken for a stored record.
    log.file.Write((const BYTE*)buffer + 4, count);
    log.file.Flush();
    if ((LONGLONG)log.file.GetPosition() != at + (LONGLONG)count) return 0;
    return (short)log.recordSize;
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
}
