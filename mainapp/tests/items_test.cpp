// The received-items store as the main application uses it: items that the line simulator (a
// process of its own) delivers are read under the engine's queue lock, marked, deleted and
// copied into other mailboxes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "cfgids.h"
#include "mainenv.h"
#include "msgitem.h"
#include "recvstore.h"
#include "simapi.h"
#include "testfiles.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace {

using items::CReceivedStore;

void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

using vltest::Exists;

std::string ReadFileText(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char b[4096];
  size_t n;
  while ((n = fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
  fclose(f);
  return s;
}

// A minimal WAV file of the given length in seconds (8 kHz, 8 bit, mono).
std::string Wave(unsigned seconds) {
  const uint32_t data = 8000 * seconds;
  std::string w = "RIFF";
  auto u32 = [&](uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
  u32(36 + data);
  w += "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(8000), u32(8000), u16(1), u16(8);
  w += "data";
  u32(data);
  w.append(data, '\x80');
  return w;
}

class ItemsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    maintest::ResetConfig();
    root_ = vltest::UseOwnEngineRoot("vlmain-items");
  }

  void SetUp() override {
    maintest::ResetConfig();
    char folder[MAX_PATH] = {};
    ASSERT_EQ(SimGetFolder(1, folder, sizeof folder), 0);
    received_ = folder;
    SetConfigString(CFGSTR_RECEIVE_DIR, received_.c_str(), 0);
    Clear();
  }
  void TearDown() override { Clear(); }

  // The engine keeps its store of received items in the folder.
  static bool IsStoreFile(const char* name) { return _stricmp(name, "RECV.LOG") == 0; }

  // Empties the store and the received folder.
  void Clear() {
    {
      items::CQueueLock lock(0, FAPI_QUEUE_RECEIVED);
      for (uint32_t n = lock.Count(); n > 0; --n) FapiQueueDelete(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, 0);
    }
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((received_ + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsStoreFile(fd.cFileName))
        DeleteFileA((received_ + fd.cFileName).c_str());
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }

  // Runs the line simulator as its own process; its exit code.
  DWORD Linesim(const std::string& args) {
    maintest::Program p;
    if (!p.Start(maintest::BinFolder() + "linesim.exe", args)) return DWORD(-1);
    if (!p.WaitForEnd(60000)) return DWORD(-2);
    return 0;
  }

  std::vector<items::StoredEntry> All() { return CReceivedStore::ReadAll(0); }

  static std::string root_;
  std::string received_;
};
std::string ItemsTest::root_;

TEST_F(ItemsTest, ItemsDeliveredByAnotherProcessReadWithTheirTexts) {
  const std::string wav = root_ + "msg.wav", data = root_ + "notes.txt";
  WriteFile(wav, Wave(65));
  WriteFile(data, std::string(1536, 'd'));
  ASSERT_EQ(Linesim("voice \"" + wav + "\" --mailbox 20 --name \"Ada Smith\" --number 555-0101"), 0u);
  ASSERT_EQ(Linesim("data \"" + data + "\" --mailbox 20 --name Bob"), 0u);
  ASSERT_EQ(Linesim("call --mailbox 30 --name Carol --number 555-0199"), 0u);
  const std::string image = root_ + "page.pbm";
  WriteFile(image, "P1\n16 4\n" + std::string(64, '0'));
  ASSERT_EQ(Linesim("fax \"" + image + "\" --mailbox 30 --id \"REMOTE 1\""), 0u);

  const auto all = All();
  ASSERT_EQ(all.size(), 4u);
  CInboxItem fax(30, all[3].entry, nullptr, nullptr);
  EXPECT_EQ(fax.GetTypeText(), "Fax");
  EXPECT_EQ(fax.GetUserId(), "REMOTE 1");
  EXPECT_EQ(fax.GetLengthText(), "1 Page");
  EXPECT_TRUE(Exists((const char*)fax.GetFilePath()));
  EXPECT_TRUE(Exists(std::string((const char*)fax.GetFilePath().Left(fax.GetFilePath().GetLength() - 3)) + "001"));
  EXPECT_EQ(CReceivedStore::ReadAll(20).size(), 2u);  // a mailbox's handle sees its own items
  lcd::MessageCounts counts;
  ASSERT_TRUE(CReceivedStore::CountMessages(0, &counts));
  EXPECT_EQ(counts.newVoice, 1u);  // the data file and the call are not counted
  EXPECT_EQ(counts.newFaxes, 1u);
  EXPECT_EQ(CReceivedStore::ReadAll(30).size(), 2u);

  CInboxItem voice(20, all[0].entry, nullptr, nullptr), package(20, all[1].entry, nullptr, nullptr),
      call(30, all[2].entry, nullptr, nullptr);
  EXPECT_EQ(voice.GetName(), "Ada Smith");
  EXPECT_EQ(voice.GetNumber(), "555-0101");
  EXPECT_EQ(voice.GetTypeText(), "Voice");
  EXPECT_EQ(package.GetTypeText(), "Data");
  EXPECT_EQ(call.GetTypeText(), "Call");
  EXPECT_EQ(voice.GetVoiceSeconds(), 65);
  EXPECT_EQ(call.GetVoiceSeconds(), 0);
  EXPECT_EQ(voice.GetLengthText().Left(1), "1");  // m<sep>ss in the user's separator
  EXPECT_EQ(voice.GetLengthText().Right(2), "05");
  int unit = -1;
  EXPECT_EQ(package.GetLengthText(&unit), "2 K");
  EXPECT_EQ(unit, 1);
  EXPECT_EQ(call.GetLengthText(), "");
  EXPECT_TRUE(Exists((const char*)voice.GetFilePath()));
  EXPECT_EQ(voice.GetFilePath().Right(4), ".WAV");
  EXPECT_EQ(CInboxItem::BitmapOfKind(FAPI_KIND_VOICE), voice.GetBitmapID());
  EXPECT_GT(voice.GetBitmapWidth(), 0);  // the bitmap resource is there

  // Record byte for byte: what the item holds is what the engine stored.
  FAPI_MESSAGE_ENTRY raw;
  {
    items::CQueueLock lock(0, FAPI_QUEUE_RECEIVED);
    ASSERT_EQ(FapiQueueRead(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, 0, &raw, sizeof raw), 0);
  }
  EXPECT_EQ(0, memcmp(&raw, &voice.GetRecord(), sizeof raw));
  EXPECT_FALSE(voice.Update(raw));
  raw.Reserved15[3] ^= 1;  // a byte the suite does not interpret still counts as a change
  EXPECT_TRUE(voice.Update(raw));
}

TEST_F(ItemsTest, ReadingWaitsWhileAnotherHolderHasTheLock) {
  ASSERT_EQ(Linesim("call --name Waiting"), 0u);
  HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    items::CQueueLock lock(0, FAPI_QUEUE_RECEIVED);
    SetEvent(taken);
    Sleep(400);
  });
  WaitForSingleObject(taken, INFINITE);
  const auto all = All();  // spins until the holder lets go
  holder.join();
  CloseHandle(taken);
  ASSERT_EQ(all.size(), 1u);
  // The lock was given back: another thread takes it at once.
  std::thread other([] {
    uint32_t count = 0;
    EXPECT_EQ(FapiQueueLock(0, FAPI_QUEUE_RECEIVED, &count), 0);
    FapiQueueUnlock(0, FAPI_QUEUE_RECEIVED, &count);
  });
  other.join();
}

TEST_F(ItemsTest, FlagsAreWrittenOntoTheCurrentEntryOnly) {
  ASSERT_EQ(Linesim("call --mailbox 20 --name First"), 0u);
  ASSERT_EQ(Linesim("call --mailbox 20 --name Second"), 0u);
  auto all = All();
  ASSERT_EQ(all.size(), 2u);
  CInboxItem second(20, all[1].entry, nullptr, nullptr);

  // Another program changes the entry after the item was read: marking keeps that change.
  FAPI_MESSAGE_ENTRY changed = all[1].entry;
  changed.Result = 7;
  changed.Flags = FAPI_MSG_PRINTED;
  {
    items::CQueueLock lock(20, FAPI_QUEUE_RECEIVED);
    ASSERT_EQ(FapiQueueWrite(20, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, 1, &changed, sizeof changed), 0);
  }
  second.SetFlags(FAPI_MSG_SEEN, TRUE);
  all = All();
  EXPECT_EQ(all[1].entry.Result, 7);
  EXPECT_EQ(all[1].entry.Flags, FAPI_MSG_SEEN | FAPI_MSG_PRINTED);
  EXPECT_EQ(second.GetRecord().Flags, FAPI_MSG_SEEN | FAPI_MSG_PRINTED);
  EXPECT_EQ(all[0].entry.Flags, 0);  // the other entry is untouched

  second.SetFlags(FAPI_MSG_SEEN | FAPI_MSG_PRINTED, FALSE);  // Set as New
  EXPECT_EQ(All()[1].entry.Flags, 0);

  // An item whose entry was deleted meanwhile, or one read under no handle, writes nothing.
  CInboxItem unhandled(0xFFFFFFFFu, all[0].entry, nullptr, nullptr);
  unhandled.SetFlags(FAPI_MSG_SEEN, TRUE);
  EXPECT_EQ(All()[0].entry.Flags, 0);
  {
    items::CQueueLock lock(20, FAPI_QUEUE_RECEIVED);
    ASSERT_EQ(FapiQueueDelete(20, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, 1), 0);
  }
  second.SetFlags(FAPI_MSG_PRINTED, TRUE);
  all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].entry.Flags, 0);
}

TEST_F(ItemsTest, DeleteRemovesEveryEntryOfTheItemAndItsFiles) {
  const std::string wav = root_ + "del.wav";
  WriteFile(wav, Wave(1));
  ASSERT_EQ(Linesim("voice \"" + wav + "\" --mailbox 20"), 0u);
  ASSERT_EQ(Linesim("call --mailbox 20"), 0u);
  ASSERT_EQ(Linesim("call --mailbox 20"), 0u);
  auto all = All();
  ASSERT_EQ(all.size(), 3u);
  // Entry 2 becomes a second entry of the voice item; entry 1 gets the voice item's id with
  // another kind, which is another item.
  FAPI_MESSAGE_ENTRY twin = all[0].entry, sameId = all[1].entry;
  sameId.EntryId = twin.EntryId;
  {
    items::CQueueLock lock(0, FAPI_QUEUE_RECEIVED);
    ASSERT_EQ(FapiQueueWrite(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, 1, &sameId, sizeof sameId), 0);
    ASSERT_EQ(FapiQueueWrite(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, 2, &twin, sizeof twin), 0);
  }
  CInboxItem voice(20, twin, nullptr, nullptr);
  const std::string file = (const char*)voice.GetFilePath();
  ASSERT_TRUE(Exists(file));
  voice.DeleteFromStore();
  all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].entry.Kind, FAPI_KIND_CALL);
  EXPECT_FALSE(Exists(file));
}

// Copies of a fax document with page files, made from fixture files in the received folder.
class CopyTest : public ItemsTest {
 protected:
  FAPI_MESSAGE_ENTRY Fax(const char* base, uint16_t pages, int pageFiles) {
    FAPI_MESSAGE_ENTRY e{};
    memset(e.Reserved15, 0x5A, sizeof e.Reserved15);
    e.EntryId = 77;
    items::SetBaseName(e, base);
    e.Kind = FAPI_KIND_FAX;
    e.Mailbox = 20;
    e.PageCount = pages;
    e.Flags = FAPI_MSG_SEEN;
    const std::string doc = received_ + base + ".FAX";
    WriteFile(doc, std::string(3000, 'D'));
    for (int p = 1; p <= pageFiles; ++p) WriteFile(doc.substr(0, doc.size() - 3) + "00" + char('0' + p), "page " + std::to_string(p));
    return e;
  }
  std::string Doc(const char* base) { return received_ + base + ".FAX"; }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((received_ + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsStoreFile(fd.cFileName))
        names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(CopyTest, CopyMakesTheNextFreeNameAndAnEntryForTheMailbox) {
  WriteFile(received_ + "RECV000.FAX", "taken");
  WriteFile(received_ + "RECV001.WAV", "taken");
  const FAPI_MESSAGE_ENTRY fax = Fax("IN000009", 2, 2);
  ASSERT_EQ(CReceivedStore::CopyToMailbox(fax, Doc("IN000009"), 40), 1);
  EXPECT_EQ(ReadFileText(received_ + "RECV002.FAX"), std::string(3000, 'D'));
  EXPECT_EQ(ReadFileText(received_ + "RECV002.001"), "page 1");
  EXPECT_EQ(ReadFileText(received_ + "RECV002.002"), "page 2");

  const auto mine = CReceivedStore::ReadAll(40);
  ASSERT_EQ(mine.size(), 1u);
  const FAPI_MESSAGE_ENTRY& copy = mine[0].entry;
  EXPECT_EQ(0, memcmp(copy.BaseName, "RECV002\0", 8));
  EXPECT_EQ(copy.Mailbox, 40u);
  EXPECT_EQ(copy.Flags, FAPI_MSG_SEEN | FAPI_MSG_COPY);
  EXPECT_EQ(copy.PageCount, 2);
  EXPECT_EQ(0, memcmp(copy.Reserved15, fax.Reserved15, sizeof fax.Reserved15));  // carried unchanged
}

TEST_F(CopyTest, PageFilesAreCopiedAsTheCountSays) {
  // Count 0: pages until the first missing one; count 1: only that page.
  ASSERT_EQ(CReceivedStore::CopyToMailbox(Fax("A", 0, 3), Doc("A"), 40), 1);
  ASSERT_EQ(CReceivedStore::CopyToMailbox(Fax("B", 1, 3), Doc("B"), 40), 1);
  const std::vector<std::string> expected = {"A.001", "A.002", "A.003", "A.FAX", "B.001", "B.002", "B.003", "B.FAX",
                                             "RECV000.001", "RECV000.002", "RECV000.003", "RECV000.FAX",
                                             "RECV001.001", "RECV001.FAX"};
  EXPECT_EQ(Files(), expected);
}

// A call record without a recording copies as its entry alone; one with a recording copies
// the recording like a voice message.
TEST_F(CopyTest, ACallRecordWithoutARecordingCopiesAsItsEntry) {
  FAPI_MESSAGE_ENTRY call{};
  call.EntryId = 5;
  items::SetBaseName(call, "IN000005");
  call.Kind = FAPI_KIND_CALL;
  call.Mailbox = 20;
  ASSERT_EQ(CReceivedStore::CopyToMailbox(call, received_ + "IN000005.WAV", 40), 1);
  EXPECT_TRUE(Files().empty());
  const auto mine = CReceivedStore::ReadAll(40);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].entry.Kind, FAPI_KIND_CALL);
  EXPECT_EQ(mine[0].entry.Flags, FAPI_MSG_COPY);
  EXPECT_EQ(0, memcmp(mine[0].entry.BaseName, "IN000005", 8));

  WriteFile(received_ + "IN000006.WAV", "recording");
  items::SetBaseName(call, "IN000006");
  ASSERT_EQ(CReceivedStore::CopyToMailbox(call, received_ + "IN000006.WAV", 40), 1);
  EXPECT_EQ(ReadFileText(received_ + "RECV000.WAV"), "recording");
}

TEST_F(CopyTest, FailedCopyLeavesNoTargetFiles) {
  // Page 2 of 3 is missing.
  FAPI_MESSAGE_ENTRY fax = Fax("GAP", 3, 3);
  DeleteFileA((received_ + "GAP.002").c_str());
  EXPECT_EQ(CReceivedStore::CopyToMailbox(fax, Doc("GAP"), 40), 0);
  // A source that cannot be opened.
  FAPI_MESSAGE_ENTRY voice = fax;
  voice.Kind = FAPI_KIND_VOICE;
  EXPECT_EQ(CReceivedStore::CopyToMailbox(voice, received_ + "NONE.WAV", 40), 0);
  // Every name taken.
  for (int n = 0; n < 1000; ++n) {
    char name[32];
    snprintf(name, sizeof name, "RECV%03d.X", n);
    WriteFile(received_ + name, "");
  }
  EXPECT_EQ(CReceivedStore::CopyToMailbox(Fax("FULL", 1, 1), Doc("FULL"), 40), 0);
  for (int n = 0; n < 1000; ++n) {
    char name[32];
    snprintf(name, sizeof name, "RECV%03d.X", n);
    DeleteFileA((received_ + name).c_str());
  }
  const std::vector<std::string> expected = {"FULL.001", "FULL.FAX", "GAP.001", "GAP.003", "GAP.FAX"};
  EXPECT_EQ(Files(), expected);
  EXPECT_TRUE(CReceivedStore::ReadAll(40).empty());
}

}  // namespace

// Entries come from another process: names with folders or of devices, texts without an end,
// unknown kinds and page counts that no file backs. Reading, showing, copying and deleting
// such entries neither hangs (a device would wait for input), nor reaches a file outside the
// received folder, nor takes a device for the item's file.
TEST_F(CopyTest, HostileEntriesReachNoFileOutsideTheStoreAndNoDevice) {
  const std::string outside = received_ + "..\\x.FAX";
  WriteFile(outside, "outside");
  struct Case {
    const char* what;
    const char* base;
    uint8_t kind;
    uint16_t pages;
  } cases[] = {
      {"folder up", "..\\x", FAPI_KIND_FAX, 1},
      {"drive and folder", "C:..\\x", FAPI_KIND_FAX, 1},
      {"console", "CON", FAPI_KIND_VOICE, 0},
      {"console, lower case, with extension", "con.wav", FAPI_KIND_VOICE, 0},
      {"null device", "NUL", FAPI_KIND_DATA, 0},
      {"serial port", "COM1", FAPI_KIND_FAX, 3},
      {"printer port", "LPT1 ", FAPI_KIND_DATA, 0},
      {"device namespace", "\\\\.\\PIPE", FAPI_KIND_FAX, 1},
      {"wildcards", "*", FAPI_KIND_FAX, 1},
      {"no name", "", FAPI_KIND_FAX, 1},
      {"unknown kind, huge page count", "IN000001", 200, 65535},
      {"fax of 65,535 pages without files", "IN000002", FAPI_KIND_FAX, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FAPI_MESSAGE_ENTRY e;
    memset(&e, 0xFF, sizeof e);   // every text without an end
    memset(e.BaseName, 0, sizeof e.BaseName);
    memcpy(e.BaseName, c.base, strlen(c.base) < sizeof e.BaseName ? strlen(c.base) : sizeof e.BaseName);
    e.Kind = c.kind;
    e.PageCount = c.pages;
    e.Mailbox = 20;
    {
      items::CQueueLock lock(0, FAPI_QUEUE_RECEIVED);
      ASSERT_GE(FapiQueueWrite(20, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, -1, &e, sizeof e), 0);
    }
    auto all = All();
    ASSERT_EQ(all.size(), 1u);
    lcd::MessageCounts counts;
    EXPECT_TRUE(CReceivedStore::CountMessages(0, &counts));
    CInboxItem item(20, all[0].entry, nullptr, nullptr);
    const std::string path = (const char*)item.GetFilePath();
    if (!path.empty()) {
      EXPECT_EQ(path.rfind(received_, 0), 0u) << path;
      EXPECT_EQ(path.find("..", received_.size()), std::string::npos) << path;
    }
    for (int column = 0; column < 8; ++column) item.GetColumnText(column);
    item.GetLengthText();
    item.GetVoiceSeconds();
    EXPECT_EQ(item.CopyToMailbox(40), 0);
    item.DeleteFromStore();
    EXPECT_TRUE(All().empty());
    EXPECT_EQ(ReadFileText(outside), "outside");
    Clear();
  }
  DeleteFileA(outside.c_str());
}
