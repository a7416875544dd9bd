// Pieces the inbox tests share: the simulator's received-items folder as the program's, an
// empty store, and PCM wave files of a given length.
#pragma once

#include <windows.h>

#include <string>

#include "cfgids.h"
#include "mailsel.h"
#include "recvstore.h"
#include "simapi.h"
#include "testfiles.h"
#include "vlpcfg.h"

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

}  // namespace inboxtest
