// Pieces the inbox tests share: the simulator's received-items folder as the program's, an
// empty store, and PCM wave files of a given length.
#pragma once

#include <windows.h>

#include <string.h>

#include <string>

#include "cfgids.h"
#include "mailsel.h"
#include "recvstore.h"
#include "simapi.h"
#include "testfiles.h"
#include "vlpcfg.h"
#include "vlvox32.h"

namespace inboxtest {

// Removes every received item and its files.
inline void EmptyStore() {
  for (const items::StoredEntry& e : items::CReceivedStore::ReadAll(0)) items::CReceivedStore::Delete(0, e.entry);
}

// The line simulator's received-items folder becomes the program's, the inbox opens on
// "All Mailboxes" (unless mailbox names another) and the store starts empty. False when the
// simulator names no folder.
inline bool UseSimulatorStore(const char* mailbox = "0") {
  char folder[MAX_PATH] = {};
  if (SimGetFolder(1, folder, sizeof folder) != 0) return false;
  SetConfigString(CFGSTR_RECEIVE_DIR, folder, 0);
  SetPrivateConfigString(HKEY_LOCAL_MACHINE, kViewMessageKey, "Mailbox", mailbox);
  EmptyStore();
  return true;
}

// A PCM wave file of the given milliseconds (8 kHz, 16 bit, mono) whose samples differ.
inline std::string Wave(unsigned ms) { return vltest::PcmWave(ms); }

// Adds (or removes) mailboxes in the mailbox database the mailbox library uses; a password
// given is asked for when the mailbox is opened on this computer.
class MailboxSeed {
 public:
  MailboxSeed() {
    CString folder = GetConfigString(CFGSTR_DATA_DIR, 0);
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\') folder += "\\";
    CreateDirectoryA(folder, NULL);
    db_ = std::string((const char*)folder) + "DEFAULT.MBX";
  }
  bool Put(uint32_t number, int type, const char* name, const char* password = nullptr) {
    if (!Open()) return false;
    MAILBOX_RECORD r = {};
    r.Size = sizeof r;
    VoxGetMailboxDefaults(type, &r, sizeof r);
    r.Size = sizeof r;
    r.Type = (int16_t)type;
    r.Number = number;
    strncpy(r.Name, name, sizeof r.Name - 1);
    r.PasswordRequired = password != nullptr;
    if (password != nullptr) {
      strncpy(r.Password, password, sizeof r.Password - 1);
      r.AskPasswordLocally = 1;
      r.AskPasswordRemoteOnly = 0;
    }
    VoxUpdateMailbox(&r);
    VoxCloseMailboxStore();
    return true;
  }
  void Remove(uint32_t number) {
    if (!Open()) return;
    VoxDeleteMailbox(number);
    VoxCloseMailboxStore();
  }

 private:
  bool Open() {
    for (int i = 0; i < 2000; ++i) {
      const int32_t r = VoxOpenMailboxStore(0, 0, db_.c_str());
      if (r == 0) return true;
      if (r != 3) return false;
      Sleep(1);
    }
    return false;
  }
  std::string db_;
};

}  // namespace inboxtest
