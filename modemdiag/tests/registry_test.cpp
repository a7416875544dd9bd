// The registry archive: keys written by Wine's own reg tool are copied into a report and
// listed as export-style lines; secrets never reach a report; the user information and the
// problem description go to the registry and the report and come back.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <map>

#include "lnmedtest.h"
#include "regarchive.h"
#include "userinfo.h"

namespace {

// Runs Wine's reg.exe with the arguments; true when it succeeded.
bool Reg(const std::string& arguments) {
  std::string line = "reg.exe " + arguments;
  STARTUPINFOA si = {sizeof si};
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL, NULL, &si, &pi)) return false;
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code == 0;
}

// A listing as indented lines, two spaces per level.
class CollectLines : public CListingSink {
 public:
  void* AddLine(const CString& text, void* parent) override {
    const int depth = parent == NULL ? 0 : depths[(size_t)parent - 1] + 1;
    lines.push_back(std::string(depth * 2, ' ') + (LPCTSTR)text);
    depths.push_back(depth);
    return (void*)(size_t)depths.size();
  }
  std::string All() const {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
  }
  std::vector<std::string> lines;
  std::vector<int> depths;
};

class RegistryArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = "Software\\Halvern Systems\\LineMedic Tests " + std::to_string(GetCurrentProcessId());
    SHDeleteKeyA(HKEY_CURRENT_USER, key_.c_str());
  }
  void TearDown() override { SHDeleteKeyA(HKEY_CURRENT_USER, key_.c_str()); }
  std::string Add(const std::string& subkey, const std::string& value, const std::string& type, const std::string& data) {
    return "add \"HKCU\\" + key_ + subkey + "\" /v \"" + value + "\" /t " + type + (data.empty() ? "" : " /d \"" + data + "\"") +
           " /f";
  }
  std::string key_;
};

TEST_F(RegistryArchive, KeysBecomeStoragesAndListAsExportLines) {
  const std::string longA(40, 'K'), clashA = longA + "A", clashB = longA + "B";
  const std::string big(600, 'e');  // 300 bytes
  for (const std::string& command : {
           Add("", "Greeting", "REG_SZ", "Hello line"),
           Add("", "Bits", "REG_BINARY", "010AFF"),
           Add("", "Nothing", "REG_BINARY", ""),
           Add("", "Count", "REG_DWORD", "26"),
           Add("", "Slash/Name", "REG_SZ", "kept"),
           Add("", "MailboxPassword", "REG_SZ", "1234"),
           Add("", "ZBig", "REG_BINARY", big),
           Add("", "ZZAfter", "REG_SZ", "lost"),
           Add("\\" + clashA, "First", "REG_SZ", "one"),
           Add("\\" + clashB, "Second", "REG_SZ", "two"),
           Add("\\Vellora Liaison\\Config\\Strings", "11000", "REG_SZ", "supervisor"),
           Add("\\Vellora Liaison\\Config\\Strings", "11001", "REG_SZ", "kept too"),
       })
    ASSERT_TRUE(Reg(command)) << command;

  CRef<IStorage> root, registry, cu;
  ASSERT_EQ(StgCreateDocfile(NULL, kReportMode | STGM_CREATE | STGM_DELETEONRELEASE, 0, &root), S_OK);
  ASSERT_EQ(CreateChildStorage(root, "Registry", TRUE, &registry), S_OK);
  ASSERT_EQ(CreateChildStorage(registry, "CU", TRUE, &cu), S_OK);
  CRegistryArchive archive;
  EXPECT_EQ(archive.CopyKey(HKEY_CURRENT_USER, key_.c_str(), cu), S_OK);
  EXPECT_EQ(archive.CopyKey(HKEY_CURRENT_USER, (key_ + "\\missing").c_str(), cu), E_FAIL);
  cu.Reset();

  CollectLines listing;
  BuildListing(registry.Detach(), listing, NULL);
  const std::string all = listing.All();
  EXPECT_NE(all.find("HKEY_CLASSES_ROOT (selective listing)\n"), std::string::npos) << all;
  // CU comes after LM, which this archive lacks: the chain ends before it.
  EXPECT_EQ(all.find("HKEY_CURRENT_USER"), std::string::npos) << all;

  // The same storage listed alone.
  registry.Reset();
  ASSERT_EQ(OpenChildStorage(root, "Registry", &registry), S_OK);
  for (const char* before : {"LM", "LMWinVer", "LMControlSet"}) {
    CRef<IStorage> empty;
    ASSERT_EQ(CreateChildStorage(registry, before, TRUE, &empty), S_OK);
  }
  CollectLines full;
  BuildListing(registry.Detach(), full, NULL);
  const std::string text = full.All();
  for (const char* line : {"  \"Greeting\"=\"Hello line\"\n", "  \"Bits\"=hex:01,0a,ff\n", "  \"Nothing\"=hex:\n",
                           "  \"Count\"=dword:0000001a\n", "  \"Slash_Name\"=\"kept\"\n", "  \"(Default)\"=\"\"\n",
                           "      \"11001\"=\"kept too\"\n", "HKEY_CURRENT_USER\\SOFTWARE\\Halvern Systems\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // The registry lists values by name: the 300-byte value ends its key's copy; the second of two keys alike in 31 characters
  // is left out; no password is copied.
  for (const char* absent : {"\"ZBig\"", "\"ZZAfter\"", "Second", "1234", "supervisor", "\"11000\""})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
  EXPECT_NE(text.find("  " + longA.substr(0, 31) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"First\"=\"one\""), std::string::npos) << text;
}

TEST_F(RegistryArchive, ANewReportCarriesNoSupervisorPassword) {
  const std::string machine = "Software\\Halvern Systems\\LineMedic Tests " + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(Reg("add \"HKLM\\" + machine + "\\Config\\Strings\" /v 11000 /t REG_SZ /d \"sup3rsecret\" /f"));
  ASSERT_TRUE(Reg("add \"HKLM\\" + machine + "\\Config\\Strings\" /v 10000 /t REG_SZ /d \"kept\" /f"));
  std::string all;
  {
    lnmedtest::Report r(FALSE);
    IStorage* registry = NULL;
    ASSERT_EQ(r.doc->OpenRegistryStorage(&registry), S_OK);
    CollectLines listing;
    BuildListing(registry, listing, NULL);
    all = listing.All();
  }
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, machine.c_str());
  EXPECT_NE(all.find("LineMedic Tests " + std::to_string(GetCurrentProcessId())), std::string::npos);
  EXPECT_NE(all.find("\"10000\"=\"kept\""), std::string::npos);
  EXPECT_EQ(all.find("sup3rsecret"), std::string::npos);
}

// A value whose stream name is the name of a subkey's storage (the same name, the same name
// once the characters a stream may not hold are mapped, the same first 31 characters, and the
// key's default value beside a subkey "(Default)") is stored under a name of its own; the
// subkey's storage keeps everything under it. The saved report is read back with olefile.
TEST_F(RegistryArchive, AValueNamedLikeASubkeyLosesNeitherOfThem) {
  const std::string shared(31, 'L'), longKey = shared + "KEY1", longValue = shared + "VAL1";
  const struct {
    const char* key;       // the case's key below the test key
    std::string subkey;    // a subkey of it, holding the value Inner and a subkey Deeper with Leaf
    std::string value;     // a value of the key ("" the default value)
    std::string storage;   // the subkey's storage
    std::string stream;    // the value's stream beside it
  } cases[] = {
      {"Same", "Options", "Options", "Options", "Options (value)"},
      {"Mapped", "a_b", "a:b", "a_b", "a_b (value)"},
      {"Long", longKey, longValue, shared, shared.substr(0, 23) + " (value)"},
      {"Default", "(Default)", "", "(Default)", "(Default) (value)"},
  };
  for (const auto& c : cases) {
    const std::string key = std::string("\\") + c.key;
    for (const std::string& command : {Add(key + "\\" + c.subkey, "Inner", "REG_SZ", std::string("inner of ") + c.key),
                                       Add(key + "\\" + c.subkey + "\\Deeper", "Leaf", "REG_SZ", "leaf"),
                                       c.value.empty() ? "add \"HKCU\\" + key_ + key + "\" /ve /d \"the default\" /f"
                                                       : Add(key, c.value, "REG_SZ", std::string("value of ") + c.key)})
      ASSERT_TRUE(Reg(command)) << command;
  }

  vltest::HostDir dir("vllnmed-clash");
  {
    lnmedtest::Report r(FALSE);
    ASSERT_TRUE(r.doc->OnSaveDocument(dir.W("clash.lmr").c_str()));
    // The Registry Archive dialog's listing names both.
    IStorage* registry = NULL;
    ASSERT_EQ(r.doc->OpenRegistryStorage(&registry), S_OK);
    CollectLines listing;
    BuildListing(registry, listing, NULL);
    const std::string all = listing.All();
    for (const char* line : {"\"Options (value)\"=\"value of Same\"\n", "  Options\n", "\"Inner\"=\"inner of Same\"\n"})
      EXPECT_NE(all.find(line), std::string::npos) << line << all;
  }
  FILE* f = fopen(dir.W("read.py").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(
      "import olefile, struct, sys\n"
      "o = olefile.OleFileIO(sys.argv[1])\n"
      "for e in o.listdir(streams=True, storages=True):\n"
      "    path = '/'.join(e)\n"
      "    if e[0] != 'Registry':\n"
      "        continue\n"
      "    if o.get_type(e) == olefile.STGTY_STORAGE:\n"
      "        print('STORAGE ' + path)\n"
      "    else:\n"
      "        b = o.openstream(e).read()\n"
      "        kind, size = struct.unpack('<II', b[:8])\n"
      "        print('STREAM %s=%d:%s' % (path, kind, b[8:8 + size].rstrip(b'\\0').decode('latin-1')))\n",
      f);
  fclose(f);
  std::string out;
  ASSERT_EQ(vltest::RunHost(dir, "python3 " + dir.U("read.py") + " " + dir.U("clash.lmr"), &out), 0) << out;
  const std::string base = "Registry/CU/LineMedic Tests " + std::to_string(GetCurrentProcessId()) + "/";
  for (const auto& c : cases) {
    const std::string at = base + c.key + "/";
    for (const std::string& line :
         {"STORAGE " + at + c.storage, "STREAM " + at + c.storage + "/Inner=1:inner of " + c.key,
          "STREAM " + at + c.storage + "/Deeper/Leaf=1:leaf",
          "STREAM " + at + c.stream + "=1:" + (c.value.empty() ? std::string("the default") : "value of " + std::string(c.key))})
      EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\n" << out;
  }
}

TEST(ValueLines, NeverReadPastTheStoredSize) {
  const struct {
    std::string bytes;
    const char* line;
  } cases[] = {
      {std::string("\x01\0\0\0\x03\0\0\0abcdef", 14), "\"v\"=\"abc\""},
      {std::string("\x03\0\0\0\x02\0\0\0\x01\x02\x03", 11), "\"v\"=hex:01,02"},
      {std::string("\x04\0\0\0\x04\0\0\0\x1a", 9), "\"v\"=dword:0000001a"},
      {std::string("\x07\0\0\0\0\0\0\0", 8), ""},
      {std::string("\x01\0\0", 3), ""},
  };
  for (const auto& c : cases) {
    CRef<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(NULL, TRUE, &stream), S_OK);
    WriteWhole(stream, c.bytes.data(), (ULONG)c.bytes.size());
    LARGE_INTEGER zero = {};
    stream->Seek(zero, STREAM_SEEK_SET, NULL);
    EXPECT_STREQ(ValueLine("v", stream), c.line);
  }
}

TEST(UserTexts, GoToTheRegistryAndTheReportAndComeBack) {
  lnmedtest::ResetToolKey();
  CUserInfo info;
  EXPECT_NE(info.ReadFromRegistry(), ERROR_SUCCESS);
  const char* values[] = {"Ann Caller", "1 Main St\r\n\r\nSpringfield", "555 1234", "555 4321", "ann@example.com",
                          "Vellora Liaison", "4.5"};
  for (int i = 0; i < CUserInfo::kFieldCount; i++) info.m_fields[i] = values[i];
  ASSERT_EQ(info.WriteToRegistry(), ERROR_SUCCESS);
  CUserInfo back;
  ASSERT_EQ(back.ReadFromRegistry(), ERROR_SUCCESS);
  for (int i = 0; i < CUserInfo::kFieldCount; i++) EXPECT_STREQ(back.m_fields[i], values[i]);

  // A new report takes the registry's user information.
  lnmedtest::Report r(FALSE);
  EXPECT_TRUE(r.doc->m_bHasUserInfo);
  CUserInfo stored;
  ASSERT_EQ(stored.ReadFromReport(r.doc->GetRootStorage()), S_OK);
  for (int i = 0; i < CUserInfo::kFieldCount; i++) EXPECT_STREQ(stored.m_fields[i], values[i]);
  lnmedtest::ResetToolKey();
}

}  // namespace
