// The configuration store under Wine: values cross processes, unset identifiers answer
// their defaults, bad input gets a defined answer, product texts come back by id.
//
// Every test works under its own root key (VL_CONFIG_ROOT), removed before the test, so
// that the suite's other tests and earlier runs leave nothing behind that is read here.
#include <windows.h>
#include <shlwapi.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "cfgids.h"
#include "prodids.h"
#include "store_calls.h"

namespace {

using namespace storecalls;

// Has no closing backslash, since it serves as a key name for deleting and opening; Root() adds
// the backslash when a subkey is to follow.
const char kTestRoot[] = "Software\\Halvern Systems\\Vellora Liaison\\4.5 Tests\\vlpcfg32";

// Cuts the running program's path after its last separator: "C:\bin\t.exe" gives "C:\bin\". With
// no separator, npos + 1 wraps to 0 and the result is empty.
std::string ExeFolder()
{
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    std::string path(buf, n);
    return path.substr(0, path.find_last_of("\\/") + 1);
}

// Quoting keeps blanks inside one argument and lets an empty text arrive as an argument at all.
// Nothing is escaped, so an argument must not contain a quote or end in a backslash, which would
// turn the closing quote into a literal one.
std::string Quote(const std::string& arg) { return "\"" + arg + "\""; }

// Runs the peer program with the arguments; its exit code, or -1 when it did not run.
int RunPeer(const std::vector<std::string>& args, std::string* output = nullptr)
{
    std::string exe = ExeFolder() + "vlpcfg32_peer.exe";
    std::string cmd = Quote(exe);
    for (const auto& a : args)
        cmd += " " + Quote(a);

    // TRUE makes both pipe ends inheritable, which the write end needs in order to serve as the
    // peer's output.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0))
        return -1;
    // The read end stays private to this process; the peer has no use for a copy of it.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    // Errors share the pipe with normal output, so the peer's complaints about a bad command line
    // also reach the caller's failure message.
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a non-const command line, so it gets a writable copy with its own
    // terminator.
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back('\0');
    // Handle inheritance must be on for the pipe to work. The null environment hands the peer this
    // process's own, including the VL_CONFIG_ROOT set by the fixture, and that is what makes both
    // processes use the same test root.
    BOOL started = CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &si, &pi);
    // Our copy of the write end has to go before reading starts. While it is open, ReadFile would
    // never report the end of the output, even after the peer has exited.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return -1;
    }
    std::string text;
    char buf[512];
    DWORD got = 0;
    // The pipe is drained before the wait below. In the opposite order, a peer that printed more
    // than the pipe holds would block on writing while this process waited for it to exit.
    while (ReadFile(readEnd, buf, sizeof buf, &got, nullptr) && got > 0)
        text.append(buf, got);
    CloseHandle(readEnd);
    DWORD code = 0;
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 99);
        // A timeout is reported as -1, like a failed start. This differs from the peer's own
        // codes: 0 for success, the number of failed expectations, or 100 for a bad command line.
        code = static_cast<DWORD>(-1);
    } else {
        GetExitCodeProcess(pi.hProcess, &code);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (output)
        *output = text;
    return static_cast<int>(code);
}

std::string Root() { return std::string(kTestRoot) + "\\"; }

// Reads a raw registry value of the store's layout.
bool RawValue(const std::string& subkey, const char* name, DWORD* type, std::string* data)
{
    HKEY key;
    // The key is opened, not created, so looking at a missing key leaves the registry unchanged
    // and simply answers false.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (Root() + subkey).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    char buf[8192];
    DWORD size = sizeof buf;
    LONG rc = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return false;
    // All stored bytes are kept, including the terminator of a REG_SZ and the zero bytes of a
    // REG_DWORD, so callers compare against the exact stored form.
    data->assign(buf, size);
    return true;
}

// Plants values the store's own setters would refuse or never produce. The function returns void
// because the ASSERT macros need that; a failed ASSERT leaves only this function, and the calling
// test carries on.
void WriteRaw(const std::string& subkey, const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY key;
    // Creates missing parent keys too, so a test may write below the root before the store has
    // created anything.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (Root() + subkey).c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

// Gives each test an empty root. SetUp deletes the key as well as TearDown, because a run that was
// broken off never reached its TearDown. The key is shared by name, so two copies of these tests
// running at once would disturb each other.
class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The result is ignored: on a fresh machine the key does not exist, which is just as good.
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, kTestRoot);
        SetEnvironmentVariableA("VL_CONFIG_ROOT", kTestRoot);
    }
    void TearDown() override
    {
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, kTestRoot);
        // A null value removes the variable, so that nothing after the test is still directed to
        // the deleted root.
        SetEnvironmentVariableA("VL_CONFIG_ROOT", nullptr);
    }
};

TEST_F(Store, ValuesWrittenByOneProcessAreReadByAnother)
{
    // This process writes; the peer reads.
    SetOption(CFG_RINGS_TO_ANSWER, 7);
    // The largest 32-bit value shows that no bit is lost and that it is not mistaken for "not
    // set". The peer reads its hexadecimal spelling because it parses numbers with base 0.
    SetOption(CFG_SEND_SPEED, 0xFFFFFFFFu);
    SetString(CFGSTR_STATION_ID, "+1 555 0100");
    SetString(CFGSTR_SENDER_NAME, "");  // an empty text is a value, not the default
    SetPrivateOption("Phone\\MainWindow", "Shown", 3);
    SetPrivateString("Phone\\MainWindow\\Position", "Rect", "10 20 300 400 1");
    EXPECT_EQ(Update(), 1);
    std::string out;
    // The peer gets plain numbers, each matching a constant used above: 101 and 501 for the
    // options, 10200 and 10203 for the strings. Exit code 0 means every expectation held;
    // otherwise out lists the mismatches.
    EXPECT_EQ(RunPeer({"expect-option", "101", "7",
                       "expect-option", "501", "0xFFFFFFFF",
                       "expect-string", "10200", "+1 555 0100",
                       "expect-string", "10203", "",
                       "expect-private-option", "Phone\\MainWindow", "Shown", "0", "3",
                       "expect-private-string", "Phone\\MainWindow\\Position", "Rect", "", "10 20 300 400 1"},
                      &out), 0) << out;

    // The peer writes and ends; this process reads.
    ASSERT_EQ(RunPeer({"set-option", "1407", "1",
                       "set-string", "10900", "C:\\Phone Books\\Family.pbk",
                       "set-private-option", "LineSteward\\MainWindow", "Visible", "42",
                       "set-private-string", "MailboxCfg\\MailboxList", "View", "Details",
                       "update"}, &out), 0) << out;
    // Defaults of 0 and "" are passed to the private reads below, so 42 and "Details" can only
    // come from what the peer stored.
    EXPECT_EQ(GetOption(CFG_WORK_OFFLINE), 1u);
    EXPECT_EQ(GetString(CFGSTR_DEFAULT_PHONEBOOK), "C:\\Phone Books\\Family.pbk");
    EXPECT_EQ(GetPrivateOption("LineSteward\\MainWindow", "Visible", 0), 42u);
    EXPECT_EQ(GetPrivateString("MailboxCfg\\MailboxList", "View", ""), "Details");

    // A later value replaces the earlier one for everybody.
    SetOption(CFG_WORK_OFFLINE, 0);
    // A new peer process is started for each check, so this shows what a later program finds, not
    // whether a running one notices the change.
    EXPECT_EQ(RunPeer({"expect-option", "1407", "0"}, &out), 0) << out;
}

TEST_F(Store, ValuesLiveInTheRegistryUnderTheRoot)
{
    SetOption(CFG_AUTO_ANSWER, 0);
    SetString(CFGSTR_FAX_NUMBER, "555-0199");
    SetPrivateOption("PhoneBookUI\\List", "Sort", 0x8001);
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(RawValue("Config\\Options", "100", &type, &data));
    EXPECT_EQ(type, DWORD(REG_DWORD));
    // A stored 0 is a full four-byte value, not a missing one.
    EXPECT_EQ(data, std::string(4, '\0'));
    ASSERT_TRUE(RawValue("Config\\Strings", "10201", &type, &data));
    EXPECT_EQ(type, DWORD(REG_SZ));
    // Length 9 takes in the terminator: eight characters plus the zero byte that belongs to the
    // stored REG_SZ.
    EXPECT_EQ(data, std::string("555-0199", 9));
    ASSERT_TRUE(RawValue("PhoneBookUI\\List", "Sort", &type, &data));
    EXPECT_EQ(type, DWORD(REG_DWORD));
    // 0x8001 is stored low byte first: 01 80 00 00. The explicit length 4 is needed because the
    // literal would otherwise end at its first zero byte.
    EXPECT_EQ(data, std::string("\x01\x80\0\0", 4));
}

TEST_F(Store, UnsetIdentifiersAnswerTheirDefaults)
{
    for (const auto& row : g_cfgOptionDefaults)
        EXPECT_EQ(GetOption(row.id), row.value) << row.name;
    // Nothing is stored at this point, so both modes have to fall back to the same default.
    EXPECT_EQ(GetOption(CFG_AUTO_ANSWER, 1), GetOption(CFG_AUTO_ANSWER, 0));

    // Defaults of the suite's own programs and folders lie in the store's folder (the bin
    // folder of this build); default folders exist once they have been named.
    std::string folder = ExeFolder();
    EXPECT_EQ(GetString(CFGSTR_PROGRAM_DIR), folder);
    EXPECT_EQ(GetString(CFGSTR_VIEWER_PROGRAM), folder + "VLVIEW32.exe");
    EXPECT_EQ(GetString(CFGSTR_LINESTEWARD_COMMAND), folder + "VLSTWD32.exe");  // no blank to quote here
    for (int id : {CFGSTR_DATA_DIR, CFGSTR_RECEIVE_DIR, CFGSTR_WORK_DIR, CFGSTR_DOCUMENT_DIR, CFGSTR_PROMPT_DIR}) {
        std::string dir = GetString(id);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that dir begins with folder.
        EXPECT_EQ(dir.rfind(folder, 0), 0u) << id << ": " << dir;
        EXPECT_EQ(dir.back(), '\\');
        // GetString itself must have created the folder, since the test never does.
        DWORD attrs = GetFileAttributesA(dir.c_str());
        EXPECT_TRUE(attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) << dir;
    }
    for (const auto& row : g_cfgStringDefaults) {
        // Only these rows can be compared with the table text directly; the program-folder rule
        // changes the answer of the others.
        if (row.rule == CFG_DEFAULT_AS_IS) {
            EXPECT_EQ(GetString(row.id), row.text) << row.name;
        }
    }

    // In range, read by nobody: 0 and empty, and storable like any other.
    EXPECT_EQ(GetOption(150), 0u);
    EXPECT_EQ(GetString(10001), "");
    SetOption(150, 9);
    EXPECT_EQ(GetOption(150), 9u);

    // Private values answer the caller's default.
    EXPECT_EQ(GetPrivateOption("ConfigUI\\MainWindow\\Position", "Left", 77), 77u);
    EXPECT_EQ(GetPrivateString("Utility\\AdvancedFax", "Last", "none"), "none");
    // A null default must come back as an empty text; building a std::string from the null pointer
    // would be undefined behaviour.
    EXPECT_EQ(GetPrivateString("Utility\\AdvancedFax", "Last", nullptr), "");

    // Nothing of this created a key: reads leave the registry as it was.
    HKEY key;
    // The test looks for ConfigUI and not for the root, because storing option 150 above has
    // already created the root. ConfigUI was only read, so it must not exist.
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (Root() + "ConfigUI").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(Store, IdentifiersOutsideTheirRangeStoreNothing)
{
    // Both neighbours of the range 100 to 1509 are here, along with 0, a negative id, and 10000,
    // which is valid for strings only.
    const struct { int id; } options[] = {{0}, {99}, {1510}, {10000}, {-5}};
    for (const auto& o : options) {
        // Cleared first, so that an error left by an earlier call cannot pass for the refusal
        // expected here.
        SetLastError(0);
        SetOption(o.id, 5);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << o.id;
        EXPECT_EQ(GetOption(o.id), 0u) << o.id;
    }
    for (int id : {9999, 11210, 100, -1}) {
        SetLastError(0);
        SetString(id, "x");
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << id;
        EXPECT_EQ(GetString(id), "") << id;
    }
    HKEY key;
    // SetUp removed the root, so it can exist here only if a refused write, or a read, created it.
    // Ids must therefore be checked before any key is created.
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTestRoot, 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(Store, OverlongTextsAreRefusedAndTheOldValueStays)
{
    // The two lengths sit on either side of the limit: CFG_MAX_TEXT_LENGTH characters must be
    // stored whole, one more must be refused.
    std::string longest(CFG_MAX_TEXT_LENGTH, 'a');
    std::string tooLong(CFG_MAX_TEXT_LENGTH + 1, 'b');

    SetString(CFGSTR_MODEM_NAME, longest.c_str());
    EXPECT_EQ(GetString(CFGSTR_MODEM_NAME), longest);
    SetLastError(0);
    SetString(CFGSTR_MODEM_NAME, tooLong.c_str());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetString(CFGSTR_MODEM_NAME), longest);

    SetPrivateString("Phone\\LastDialed", "Number0", "555");
    SetPrivateString("Phone\\LastDialed", "Number0", tooLong.c_str());
    EXPECT_EQ(GetPrivateString("Phone\\LastDialed", "Number0", ""), "555");

    // A longer value put there by another writer reads as the default, whole or not at all.
    std::string stored = tooLong + std::string(1, '\0');
    // The size includes the appended terminator, so the value is a well-formed REG_SZ and its
    // length is the only thing wrong with it.
    WriteRaw("Config\\Strings", "10306", REG_SZ, stored.data(), DWORD(stored.size()));
    EXPECT_EQ(GetString(CFGSTR_MODEM_INIT), "");
    WriteRaw("Phone", "Huge", REG_SZ, stored.data(), DWORD(stored.size()));
    // The caller's default is deliberately not empty here, which tells a real fallback from a text
    // that was merely cut down or cleared.
    EXPECT_EQ(GetPrivateString("Phone", "Huge", "dflt"), "dflt");
}

TEST_F(Store, BadPrivateArgumentsAndForeignValuesAnswerTheDefault)
{
    // One row per refusal rule: null subkey, empty subkey, subkey with a leading backslash, null
    // name. The other argument is valid each time, so each rule is tested alone.
    const struct { const char* subkey; const char* name; } bad[] = {
        {nullptr, "Name"}, {"", "Name"}, {"\\Phone", "Name"}, {"Phone", nullptr},
    };
    for (const auto& b : bad) {
        SetLastError(0);
        SetPrivateOption(b.subkey, b.name, 1);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        SetPrivateString(b.subkey, b.name, "v");
        // The reads use the same bad arguments and must answer the fallback without storing
        // anything; 31 and "d" differ from the 1 and "v" just offered.
        EXPECT_EQ(GetPrivateOption(b.subkey, b.name, 31), 31u);
        EXPECT_EQ(GetPrivateString(b.subkey, b.name, "d"), "d");
    }
    HKEY key;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTestRoot, 0, KEY_READ, &key), ERROR_SUCCESS);

    // A value of the other type, or a number of the wrong width.
    SetPrivateString("Phone\\SpeedDial", "Count", "12");
    // The text "12" is not converted to the number 12: the stored type must match the type asked
    // for, and otherwise the caller's 4 comes back.
    EXPECT_EQ(GetPrivateOption("Phone\\SpeedDial", "Count", 4), 4u);
    SetPrivateOption("Phone\\SpeedDial", "Name", 12);
    EXPECT_EQ(GetPrivateString("Phone\\SpeedDial", "Name", "x"), "x");
    const unsigned char two[2] = {1, 2};
    // Wrong in two ways, type and width: two bytes where an option has four. The next write uses
    // the same bytes under a number type where a text is expected.
    WriteRaw("Config\\Options", "101", REG_BINARY, two, 2);
    EXPECT_EQ(GetOption(CFG_RINGS_TO_ANSWER), CfgOptionDefault(CFG_RINGS_TO_ANSWER));
    WriteRaw("Config\\Strings", "10200", REG_DWORD, two, 2);
    EXPECT_EQ(GetString(CFGSTR_STATION_ID), "");

    // A null text stores an empty one; a stored empty text is not the default.
    SetPrivateString("Phone", "Empty", nullptr);
    // The caller's "d" must not appear: once a value exists, even an empty one, the default no
    // longer applies.
    EXPECT_EQ(GetPrivateString("Phone", "Empty", "d"), "");
    SetString(CFGSTR_FAX_PRINTER, nullptr);
    EXPECT_EQ(GetString(CFGSTR_FAX_PRINTER), "");
}

TEST_F(Store, ProductTextsByIdAndTheProfileKey)
{
    EXPECT_EQ(ProductString(PROD_NAME), "Vellora");
    EXPECT_EQ(ProductString(PROD_VERSION), "Version 4.5.3");
    EXPECT_EQ(ProductString(PROD_REGISTRY_PATH), "Software\\Halvern Systems\\Vellora Liaison\\4.5\\");
    EXPECT_EQ(ProductString(PROD_NAME_REGISTERED), "Vellora\xAE");
    EXPECT_EQ(ProductString(PROD_FULL_TITLE), "Vellora Liaison 4.5");
    EXPECT_FALSE(ProductString(PROD_IDENTITY_CODE).empty());
    // These ids have no text. 70000 does not fit into 16 bits, so a lookup that cut it down would
    // ask for 4464 instead.
    for (int id : {0, 8, 15, -1, 70000})
        EXPECT_EQ(ProductString(id), "") << id;

    EXPECT_EQ(ProfileKey(), "Halvern Systems\\Vellora Liaison\\4.5 Tests\\vlpcfg32");
    // Without the variable the product path applies again. The key has to change within the same
    // process, so the root path may not be remembered from the earlier call.
    SetEnvironmentVariableA("VL_CONFIG_ROOT", nullptr);
    EXPECT_EQ(ProfileKey(), "Halvern Systems\\Vellora Liaison\\4.5");
}

}  // namespace
