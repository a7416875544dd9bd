// The engine's received-items store (queue 1) as the suite's programs touch it: every access
// holds the engine's queue lock, which is shared with the engine and with the other programs,
// and gives it back on every path.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "lcdtext.h"
#include "msgentry.h"

namespace items {

// The engine's queue calls the store makes. The default object calls the engine; a program
// that reaches the engine through an object of its own (the line steward, whose tests script
// the engine) passes one that forwards to it.
class CQueueAccess {
 public:
  virtual ~CQueueAccess() {}
  virtual int32_t Lock(uint32_t handle, int32_t queue, uint32_t* count);
  virtual int32_t Read(uint32_t handle, int32_t queue, int32_t index, void* buffer, uint32_t size);
  virtual int32_t Unlock(uint32_t handle, int32_t queue, uint32_t* count);
  virtual void Sleep(uint32_t milliseconds);
  static CQueueAccess& Engine();
};

// Holds the lock of one engine queue for its lifetime. Taking it spins in 100-ms steps until
// the engine grants it (the default access keeps the thread's windows painted meanwhile); Count is the number of entries visible through the handle (handle 0:
// every entry of every mailbox). With a number of tries, it gives up after that many refusals
// (each followed by a 100-ms pause): Held then says whether the lock was granted.
class CQueueLock {
 public:
  CQueueLock(uint32_t handle, int32_t queue);
  CQueueLock(uint32_t handle, int32_t queue, int tries, CQueueAccess& access);
  ~CQueueLock();
  CQueueLock(const CQueueLock&) = delete;
  CQueueLock& operator=(const CQueueLock&) = delete;
  bool Held() const { return m_held; }
  uint32_t Count() const { return m_count; }
  // After a delete under the lock the entries move down by one.
  void Removed() { if (m_count) --m_count; }

 private:
  CQueueAccess& m_access;
  uint32_t m_handle;
  int32_t m_queue;
  uint32_t m_count = 0;
  bool m_held = false;
};

// An entry read under the lock with the index it had then.
struct StoredEntry {
  uint32_t index;
  FAPI_MESSAGE_ENTRY entry;
};

class CReceivedStore {
 public:
  // The received-items folder (configuration string 10401, ending in a backslash).
  static std::string Folder();
  static std::string FilePath(const FAPI_MESSAGE_ENTRY& e) { return ItemFilePath(Folder(), e); }

  // Every entry visible through the handle that could be read; an index whose read failed
  // is skipped and counts for nothing.
  static std::vector<StoredEntry> ReadAll(uint32_t handle);
  // The same with a bounded lock: false (entries empty) when the store stayed locked for
  // tries attempts.
  static bool TryReadAll(uint32_t handle, int tries, std::vector<StoredEntry>* entries,
                         CQueueAccess& access = CQueueAccess::Engine());

  // The display's counts of new and old faxes and voice messages, from the entries that
  // could be read: an entry whose read failed counts for nothing. false when entries were
  // there and none could be read.
  static bool CountMessages(uint32_t handle, lcd::MessageCounts* counts);

  // Sets (set) or clears the mask in the flags of the entry with the item's id and kind. The
  // entry is read again under the lock and only its flags byte changes, so nothing another
  // program wrote meanwhile is lost. 1 when an entry was changed (*flags then holds its new
  // flags), 0 when none matched or the handle is -1, negative for an engine error.
  static int SetFlags(uint32_t handle, const FAPI_MESSAGE_ENTRY& item, uint8_t mask, bool set, uint8_t* flags);

  // Sets the page count of the entry with the item's id and kind, read again under the lock
  // (only that field changes). 1 when an entry was changed, 0 when none matched or the
  // handle is -1, negative for an engine error.
  static int SetPageCount(uint32_t handle, const FAPI_MESSAGE_ENTRY& item, uint16_t pages);

  // The page count a fax document's header holds; -1 when it cannot be read as one.
  static int DocumentPageCount(const std::string& path);

  // Removes every entry with the item's id and kind, then the item's files (the page files
  // of a fax as well). The number of entries removed.
  static int Delete(uint32_t handle, const FAPI_MESSAGE_ENTRY& item);

  // Adds a copy of the item to the mailbox: the files are copied under the first free name
  // RECVnnn of the item's folder and a new entry (flag bit 2 set) is appended for the
  // mailbox. 1 on success; 0 on failure, which leaves no target file behind.
  static int CopyToMailbox(const FAPI_MESSAGE_ENTRY& item, const std::string& sourcePath, uint32_t mailbox);

  // The first free "RECVnnn" of folder (no file RECVnnn.* there); "" when all 1000 are taken.
  static std::string FreeCopyName(const std::string& folder);
};

// Whether the engine's file of the queue cannot be read (it is damaged): its entries are then
// not seen at all, which is not the same as an empty queue. The file is left as it is.
bool QueueUnreadable(int32_t queue, uint32_t handle = 0);

}  // namespace items
