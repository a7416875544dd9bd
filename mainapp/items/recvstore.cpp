/*
 * Reads and changes the engine's queue of received items and looks after the files that belong to
 * them. Entries are addressed by index, so the loops run under a CQueueLock, whose count is their
 * bound. Changes find the entry again by id and kind, because a caller's record may be out of date
 * by then. Copying creates the files first and adds the queue entry last, undoing the files when a
 * later step fails.
 */
#include "recvstore.h"

#include <stdio.h>
#include <string.h>

#include "cfgids.h"
#include "fapitask.h"
#include "faxfile.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace items {

int32_t CQueueAccess::Lock(uint32_t handle, int32_t queue, uint32_t* count) {
  return FapiQueueLock(handle, queue, count);
}

int32_t CQueueAccess::Read(uint32_t handle, int32_t queue, int32_t index, void* buffer, uint32_t size) {
  return FapiQueueRead(handle, queue, FAPI_BY_INDEX, index, buffer, size);
}

int32_t CQueueAccess::Unlock(uint32_t handle, int32_t queue, uint32_t* count) {
  return FapiQueueUnlock(handle, queue, count);
}

void CQueueAccess::Sleep(uint32_t milliseconds) {
  // The lock is waited for on a window thread: its windows stay painted between tries.
  CFAPI_Task::PauseForQueue(milliseconds);
}

CQueueAccess& CQueueAccess::Engine() {
  static CQueueAccess engine;
  return engine;
}

// With tries at 0 the constructor returns only once the lock is granted.
CQueueLock::CQueueLock(uint32_t handle, int32_t queue) : CQueueLock(handle, queue, 0, CQueueAccess::Engine()) {}

CQueueLock::CQueueLock(uint32_t handle, int32_t queue, int tries, CQueueAccess& access)
    : m_access(access), m_handle(handle), m_queue(queue) {
  // Any nonzero answer is retried, whatever its cause. Each failed try is followed by a pause, so
  // 3 tries take about 300 ms before giving up.
  for (int n = 0; tries <= 0 || n < tries; ++n) {
    if (m_access.Lock(m_handle, m_queue, &m_count) == 0) {
      m_held = true;
      return;
    }
    m_access.Sleep(100);
  }
  // Loops bounded by Count() then do nothing when the lock was not obtained.
  m_count = 0;
}

CQueueLock::~CQueueLock() {
  if (!m_held) return;
  uint32_t count = 0;
  m_access.Unlock(m_handle, m_queue, &count);
}

std::string CReceivedStore::Folder() {
  std::string folder = (const char*)GetConfigString(CFGSTR_RECEIVE_DIR, 0);
  // An empty setting stays empty; adding the backslash would turn it into the root folder.
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

std::vector<StoredEntry> CReceivedStore::ReadAll(uint32_t handle) {
  std::vector<StoredEntry> entries;
  TryReadAll(handle, 0, &entries);
  return entries;
}

bool CReceivedStore::TryReadAll(uint32_t handle, int tries, std::vector<StoredEntry>* entries,
                                CQueueAccess& access) {
  entries->clear();
  CQueueLock lock(handle, FAPI_QUEUE_RECEIVED, tries, access);
  // False means only that the lock was not obtained. Entries that cannot be read are left out and
  // the result is still true.
  if (!lock.Held()) return false;
  for (uint32_t i = 0; i < lock.Count(); ++i) {
    // The queue index is kept with the entry, as positions in the vector can differ: if entry 1 of
    // three is unreadable, the stored indexes are 0 and 2.
    StoredEntry s{i, {}};
    if (access.Read(handle, FAPI_QUEUE_RECEIVED, int32_t(i), &s.entry, sizeof s.entry) == 0) entries->push_back(s);
  }
  return true;
}

bool CReceivedStore::CountMessages(uint32_t handle, lcd::MessageCounts* counts) {
  *counts = lcd::MessageCounts{};
  CQueueLock lock(handle, FAPI_QUEUE_RECEIVED);
  // An empty queue is a valid count of nothing. The result is false only when there are entries
  // and none could be read, so the caller can tell that from zero messages.
  bool any = lock.Count() == 0;
  for (uint32_t i = 0; i < lock.Count(); ++i) {
    FAPI_MESSAGE_ENTRY e;
    if (FapiQueueRead(handle, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, int32_t(i), &e, sizeof e) != 0) continue;
    any = true;
    counts->Add(e);
  }
  return any;
}

namespace {

// Changes the entry with the item's id and kind, read again under the lock.
template <class Change>
int ChangeEntry(uint32_t handle, const FAPI_MESSAGE_ENTRY& item, Change change) {
  // Gives 1 when the entry was written, 0 when there is no access or no match, and the engine's
  // negative code when the write failed.
  if (handle == 0xFFFFFFFFu) return 0;
  CQueueLock lock(handle, FAPI_QUEUE_RECEIVED);
  for (uint32_t i = 0; i < lock.Count(); ++i) {
    FAPI_MESSAGE_ENTRY e;
    if (FapiQueueRead(handle, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, int32_t(i), &e, sizeof e) != 0) continue;
    if (!SameItem(e, item)) continue;
    // The change is applied to the record just read, not to the caller's copy, so fields altered
    // in the store meanwhile are kept.
    change(e);
    const int32_t r = FapiQueueWrite(handle, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, int32_t(i), &e, sizeof e);
    return r < 0 ? r : 1;
  }
  return 0;
}

}  // namespace

int CReceivedStore::SetFlags(uint32_t handle, const FAPI_MESSAGE_ENTRY& item, uint8_t mask, bool set,
                             uint8_t* flags) {
  return ChangeEntry(handle, item, [&](FAPI_MESSAGE_ENTRY& e) {
    // With flags 5 and mask 4, clearing gives 1. The result is handed out before the write, so it
    // counts only when the call returns 1.
    e.Flags = set ? uint8_t(e.Flags | mask) : uint8_t(e.Flags & ~mask);
    if (flags) *flags = e.Flags;
  });
}

int CReceivedStore::SetPageCount(uint32_t handle, const FAPI_MESSAGE_ENTRY& item, uint16_t pages) {
  return ChangeEntry(handle, item, [&](FAPI_MESSAGE_ENTRY& e) { e.PageCount = pages; });
}

int CReceivedStore::DocumentPageCount(const std::string& path) {
  CFaxFile doc;
  if (!doc.Open(path.c_str(), 0)) return -1;
  const int pages = doc.GetPageCount();
  doc.Close();
  return pages;
}

int CReceivedStore::Delete(uint32_t handle, const FAPI_MESSAGE_ENTRY& item) {
  if (handle == 0xFFFFFFFFu) return 0;
  int removed = 0;
  {
    CQueueLock lock(handle, FAPI_QUEUE_RECEIVED);
    // After a deletion the next entry moves into the same index, so i advances only when nothing
    // was deleted. The search goes on to the end and removes every matching entry.
    for (uint32_t i = 0; i < lock.Count();) {
      FAPI_MESSAGE_ENTRY e;
      if (FapiQueueRead(handle, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, int32_t(i), &e, sizeof e) == 0 &&
          SameItem(e, item) && FapiQueueDelete(handle, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, int32_t(i)) >= 0) {
        lock.Removed();
        ++removed;
      } else {
        ++i;
      }
    }
  }
  // The lock is released by now, so the queue is not held during file work. The file is removed
  // even when no entry matched.
  const std::string path = FilePath(item);
  if (!path.empty()) CFaxFile::Remove(path.c_str());
  return removed;
}

std::string CReceivedStore::FreeCopyName(const std::string& folder) {
  for (int n = 0; n < 1000; ++n) {
    char name[16];
    snprintf(name, sizeof name, "RECV%03i", n);
    WIN32_FIND_DATAA fd;
    // A name counts as taken if a file with any extension has it, so RECV000.WAV also rules out
    // RECV000 for a fax. After RECV999 the result is empty.
    HANDLE h = FindFirstFileA((folder + name + ".*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return name;
    FindClose(h);
  }
  return "";
}

namespace {

// Copies source to a new file target (refused when target exists) in 1024-byte blocks; a
// target left incomplete is removed.
bool CopyBlocks(const std::string& source, const std::string& target) {
  HANDLE in = CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  // CREATE_NEW fails if another program took the name after FreeCopyName looked. That file is not
  // ours, so this path leaves without deleting it.
  HANDLE out = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    CloseHandle(in);
    return false;
  }
  bool ok = true;
  for (;;) {
    char block[1024];
    DWORD got = 0, put = 0;
    if (!ReadFile(in, block, sizeof block, &got, nullptr)) { ok = false; break; }
    if (got == 0) break;
    // A short write, as on a full disk, counts as a failure too.
    if (!WriteFile(out, block, got, &put, nullptr) || put != got) { ok = false; break; }
  }
  // Both handles are closed before the deletion, as the target was opened without sharing and
  // could not be deleted while open.
  CloseHandle(in);
  CloseHandle(out);
  if (!ok) DeleteFileA(target.c_str());
  return ok;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Page(const std::string& document, unsigned page) {
  return (const char*)CFaxFile::PageFileName(document.c_str(), page);
}

// Removes a copied document and its page files from page 1 until one is missing.
void RemoveCopy(const std::string& target, bool fax) {
  DeleteFileA(target.c_str());
  if (!fax) return;
  // Pages are copied in ascending order, so the first missing one marks the end of what was made.
  for (unsigned p = 1; p < 1000 && DeleteFileA(Page(target, p).c_str()); ++p) {
  }
}

// Adds the entry to the mailbox as a copy; answers the engine's result.
int32_t WriteCopy(FAPI_MESSAGE_ENTRY copy, uint32_t mailbox) {
  // The entry is passed by value, so the caller's record keeps its own mailbox and flags.
  copy.Mailbox = mailbox;
  copy.Flags |= FAPI_MSG_COPY;
  CQueueLock lock(0, FAPI_QUEUE_RECEIVED);
  return FapiQueueWrite(mailbox, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, -1, &copy, sizeof copy);
}

}  // namespace

int CReceivedStore::CopyToMailbox(const FAPI_MESSAGE_ENTRY& item, const std::string& sourcePath, uint32_t mailbox) {
  // A call record the engine keeps without a recording is an entry alone: its copy is the
  // entry, under the same name, with nothing to copy beside it.
  if (item.Kind == FAPI_KIND_CALL && !Exists(sourcePath)) return WriteCopy(item, mailbox) < 0 ? 0 : 1;
  // For a path without a folder, find_last_of gives npos, which plus 1 is 0, so the folder is
  // empty.
  std::string folder = sourcePath.substr(0, sourcePath.find_last_of("\\/:") + 1);
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  const std::string base = FreeCopyName(folder);
  if (base.empty()) return 0;
  const std::string target = folder + base + "." + KindExtension(item.Kind);
  if (!CopyBlocks(sourcePath, target)) return 0;

  const bool fax = IsFaxKind(item.Kind);
  if (fax) {
    for (unsigned p = 1; p < 1000; ++p) {
      // A known page count is binding: with 3, pages 1 to 3 must all exist or the copy is undone.
      // A count of 0 means copying until the first missing page.
      if (item.PageCount && p > item.PageCount) break;
      const std::string from = Page(sourcePath, p);
      if (!Exists(from)) {
        if (item.PageCount == 0) break;
        RemoveCopy(target, true);
        return 0;
      }
      if (!CopyBlocks(from, Page(target, p))) {
        RemoveCopy(target, true);
        return 0;
      }
    }
  }

  FAPI_MESSAGE_ENTRY copy = item;
  SetBaseName(copy, base);
  // Added last, so the mailbox gets no entry whose files are still incomplete. If the engine
  // refuses it, the new files are removed again.
  if (WriteCopy(copy, mailbox) < 0) {
    RemoveCopy(target, fax);
    return 0;
  }
  return 1;
}

bool QueueUnreadable(int32_t queue, uint32_t handle) {
  // The buffer has the size of a message entry, so the task header read for other queues must not
  // be larger.
  uint8_t probe[sizeof(FAPI_MESSAGE_ENTRY)] = {};
  const uint32_t size = queue == FAPI_QUEUE_RECEIVED ? sizeof(FAPI_MESSAGE_ENTRY) : FAPI_TASK_HEADER_SIZE;
  // Only the store error counts as unreadable; any other answer, success or failure, gives false.
  return FapiQueueRead(handle, queue, FAPI_BY_INDEX, 0, probe, size) == FAPI_ERR_STORE;
}

}  // namespace items
