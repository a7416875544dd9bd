// The voice engine stand-in as its callers see it: the mailbox database in open-close cycles
// (busy while another process is in one), voice status, play and record, hold and the
// music-on-hold block.
#include <windows.h>
#include "engineroot.h"
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "vlvox32.h"

// C linkage does not record parameter types, so this declaration has to be kept in step with the
// definition in vlvox32.cpp by hand.
extern "C" int32_t ENGAPI SimSetVoxActivity(int32_t activity);

#include "testfiles.h"

namespace {

using vltest::ReadText;
using vltest::WriteText;

// Path of this executable, which Child starts again in another role. main fills it and g_root
// before a test runs.
std::string g_self;
// File names are appended directly, so the value has to end in a path separator.
std::string g_root;

std::string Db() { return g_root + "DEFAULT.MBX"; }

// Runs this same executable as a second process. That is needed because a second open inside one
// process is answered from its own dbOpen flag and never reaches the named mutex.
struct Child {
    PROCESS_INFORMATION pi{};
    explicit Child(const std::string& args)
    {
        STARTUPINFOA si{};
        si.cb = sizeof(si);
        // The quotes keep a program path with spaces together as one argument.
        std::string cmd = "\"" + g_self + "\" " + args;
        // CreateProcessA wants a writable buffer, and the copied range lacks the terminating zero,
        // which is added by hand.
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back(0);
        EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) << "system error " << GetLastError();
    }
    DWORD Wait()
    {
        // Returned when the child does not end in time. No role exits with 9999, so the caller's
        // comparison fails. The 90 seconds outlast the 60 a holding child waits at most.
        DWORD code = 9999;
        if (WaitForSingleObject(pi.hProcess, 90000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
    ~Child()
    {
        // A child still running here, for example after a failed assertion, is ended so it cannot
        // keep the database busy for the next test.
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
};

// The defaults clear the whole record, so number and name must be set after them. The name is
// copied unchecked and must fit the field with its terminating zero.
MAILBOX_RECORD NewMailbox(uint32_t number, const char* name, int type = MAILBOX_TYPE_VOICE)
{
    MAILBOX_RECORD r{};
    EXPECT_NE(VoxGetMailboxDefaults(type, &r, sizeof(r)), 0);
    r.Number = number;
    strcpy(r.Name, name);
    return r;
}

// Each test starts without a database file. TearDown closes even after a failed assertion;
// otherwise dbOpen would stay set and the next open would be refused. Closing a store that is not
// open does no harm.
class Voice : public ::testing::Test {
protected:
    void SetUp() override { DeleteFileA(Db().c_str()); }
    void TearDown() override { VoxCloseMailboxStore(); }
};

TEST_F(Voice, MailboxesAreCreatedReadChangedAndDeleted)
{
    ASSERT_EQ(VoxOpenMailboxStore(0, 0, Db().c_str()), VOX_STORE_OPENED);
    // A null array asks for the number of stored mailboxes.
    EXPECT_EQ(VoxGetMailboxNumbers(nullptr, 0), 0);
    uint32_t def = 0;
    EXPECT_EQ(VoxGetDefaultMailbox(&def), 0) << "a new database has no default mailbox";

    MAILBOX_RECORD a = NewMailbox(500, "Sales");
    EXPECT_EQ(a.Size, 2457u);
    EXPECT_EQ(a.Type, MAILBOX_TYPE_VOICE);
    ASSERT_NE(VoxUpdateMailbox(&a), 0) << "update creates a mailbox that does not exist yet";
    MAILBOX_RECORD b = NewMailbox(20, "Support", MAILBOX_TYPE_FAX_ON_DEMAND);
    ASSERT_NE(VoxAddMailbox(&b), 0);
    EXPECT_EQ(VoxAddMailbox(&b), 0) << "add refuses an existing number";
    MAILBOX_RECORD bad = a;
    // Number 9 lies outside the valid range; the wrong Size further down is the second way to fail
    // ValidRecord.
    bad.Number = 9;
    EXPECT_EQ(VoxUpdateMailbox(&bad), 0);
    bad = a;
    bad.Size = 100;
    EXPECT_EQ(VoxUpdateMailbox(&bad), 0);

    // Still two: neither refused record was stored.
    EXPECT_EQ(VoxGetMailboxNumbers(nullptr, 0), 2);
    uint32_t nums[4] = {};
    // Room for one entry yields min(1, 2) = 1 number. It is 20, although 500 was added first,
    // because records are kept in number order.
    EXPECT_EQ(VoxGetMailboxNumbers(nums, 1), 1);
    EXPECT_EQ(nums[0], 20u);
    EXPECT_EQ(VoxGetMailboxNumbers(nums, 4), 2);
    EXPECT_EQ(nums[1], 500u);
    EXPECT_NE(VoxMailboxExists(500), 0);
    EXPECT_EQ(VoxMailboxExists(501), 0);

    a.Voice.NotifyFaxEnabled = 1;
    strcpy(a.Voice.NotifyFaxNumber, "555-0100");
    ASSERT_NE(VoxUpdateMailbox(&a), 0);
    ASSERT_NE(VoxSetDefaultMailbox(500), 0);
    EXPECT_EQ(VoxSetDefaultMailbox(777), 0);
    // Must come before the reader starts, or its open would find the database busy and it would
    // exit with 1.
    EXPECT_EQ(VoxCloseMailboxStore(), 1);

    // Another process reads the same bytes back.
    Child reader("--child read 500");
    EXPECT_EQ(reader.Wait(), 0u);
    ASSERT_EQ(VoxOpenMailboxStore(0, 0, Db().c_str()), VOX_STORE_OPENED);
    MAILBOX_RECORD back{};
    ASSERT_NE(VoxReadMailbox(500, &back, sizeof(back)), 0);
    EXPECT_EQ(0, memcmp(&back, &a, sizeof(a)));
    ASSERT_NE(VoxGetDefaultMailbox(&def), 0);
    EXPECT_EQ(def, 500u);
    ASSERT_NE(VoxDeleteMailbox(500), 0);
    EXPECT_EQ(VoxDeleteMailbox(500), 0);
    EXPECT_EQ(VoxGetDefaultMailbox(&def), 0) << "the default went with its mailbox";
    EXPECT_EQ(VoxReadMailbox(500, &back, sizeof(back)), 0);
}

TEST_F(Voice, AnotherProcessInACycleMakesTheDatabaseBusy)
{
    std::string flag = g_root + "release.flag";
    std::string ready = g_root + "ready.flag";
    // Flags left by an earlier run would break the handshake: an old ready flag lets this test
    // open too early, an old release flag lets the holder go at once.
    DeleteFileA(flag.c_str());
    DeleteFileA(ready.c_str());
    Child holder("--child hold");
    // The unsigned difference stays right when the tick counter wraps.
    DWORD start = GetTickCount();
    while (GetFileAttributesA(ready.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 60000) Sleep(10);
    // This process has nothing open, so the answer comes from the mutex held by the child.
    EXPECT_EQ(VoxOpenMailboxStore(0, 0, Db().c_str()), VOX_STORE_BUSY);
    WriteText(flag, "go");
    EXPECT_EQ(holder.Wait(), 0u);
    EXPECT_EQ(VoxOpenMailboxStore(0, 0, Db().c_str()), VOX_STORE_OPENED) << "free again";
    VoxCloseMailboxStore();

    // A holder that dies leaves the database free.
    Child dying("--child holdanddie");
    // Exit code 3 shows that the child got as far as opening the database and then left without
    // closing it.
    EXPECT_EQ(dying.Wait(), 3u);
    EXPECT_EQ(VoxOpenMailboxStore(0, 0, Db().c_str()), VOX_STORE_OPENED);
}

TEST_F(Voice, ChangeStampMovesOnceForEveryCaller)
{
    ASSERT_EQ(VoxOpenMailboxStore(0, 0, Db().c_str()), VOX_STORE_OPENED);
    // Any value other than the current stamp will do. A new database has stamp 0, so the first
    // call reports a change and stores 0. The child's one commit makes it 1, which is reported
    // once after reopening.
    uint32_t mine = 12345;
    EXPECT_EQ(VoxMailboxesChanged(&mine), 1);
    EXPECT_EQ(VoxMailboxesChanged(&mine), 0);
    VoxCloseMailboxStore();
    Child writer("--child create 42");
    EXPECT_EQ(writer.Wait(), 0u);
    ASSERT_EQ(VoxOpenMailboxStore(0, 0, Db().c_str()), VOX_STORE_OPENED);
    EXPECT_EQ(VoxMailboxesChanged(&mine), 1);
    EXPECT_EQ(VoxMailboxesChanged(&mine), 0);
}

TEST_F(Voice, DamagedDatabaseIsRefusedAndKept)
{
    ASSERT_EQ(VoxOpenMailboxStore(0, 0, Db().c_str()), VOX_STORE_OPENED);
    MAILBOX_RECORD a = NewMailbox(300, "Kept");
    ASSERT_NE(VoxUpdateMailbox(&a), 0);
    VoxCloseMailboxStore();
    std::string good = ReadText(Db());
    // One file is 7 bytes short of what its record count demands, 2482 instead of 2489; the other
    // has the right size but a wrong signature.
    for (const std::string& bad : {good.substr(0, good.size() - 7), std::string("XXXX") + good.substr(4)}) {
        WriteText(Db(), bad);
        EXPECT_EQ(VoxOpenMailboxStore(0, 0, Db().c_str()), VOX_STORE_FAILED);
        EXPECT_EQ(VoxUpdateMailbox(&a), 0) << "nothing is written without an open database";
        EXPECT_EQ(ReadText(Db()), bad);
    }
    WriteText(Db(), good);
    ASSERT_EQ(VoxOpenMailboxStore(0, 0, Db().c_str()), VOX_STORE_OPENED);
    EXPECT_NE(VoxMailboxExists(300), 0);
}

TEST_F(Voice, PlayRecordStatusAndHold)
{
    uint32_t stamp = 0;
    // Only picks up the current stamp; the answer depends on what ran before, so it is not
    // checked.
    VoxStatusUpdatedEx(0, 0, &stamp);
    std::string wav = g_root + "greet.wav";
    // Record 300 ms in the engine's record format, then play it back.
    ASSERT_EQ(VoxGetRecordFormatCount(), 1);
    // A null buffer asks for the size of the format, here a WAVEFORMATEX of 18 bytes.
    int32_t size = VoxGetRecordFormat(0, nullptr, 0);
    ASSERT_EQ(size, 18);
    std::vector<uint8_t> fmt(size);
    ASSERT_EQ(VoxGetRecordFormat(0, fmt.data(), uint32_t(size)), 18);
    EXPECT_NE(VoxFormatSupported(fmt.data(), 18), 0);
    EXPECT_NE(VoxFormatAccepted(fmt.data(), 18), 0);
    ASSERT_EQ(VoxOpenDevice(VOICE_DEV_MODEM_MIC), 0);
    ASSERT_EQ(RecordFile(VOICE_DEV_MODEM_MIC, wav.c_str(), fmt.data(), 18), 0);
    uint32_t op = 0, state = 0, extra = 0;
    ASSERT_NE(VoxGetAudioState(&op, &state, &extra), 0);
    EXPECT_EQ(op, VOX_OP_RECORD);
    EXPECT_NE(state, 0u);
    VOX_STATUS st{};
    EXPECT_EQ(VoxGetStatusEx(0, &st, sizeof(st)), 0);
    EXPECT_EQ(st.Activity, VOX_ACT_RECORDING);
    EXPECT_EQ(VoxStatusUpdatedEx(0, 0, &stamp), 1);
    Sleep(300);
    // The limit is below the 300 ms slept because the tick counter advances in coarse steps.
    EXPECT_GE(VoxGetPosition(), 250u);
    ASSERT_EQ(VoxStop(), 0);
    EXPECT_EQ(VoxCloseDevice(VOICE_DEV_MODEM_MIC), 0);
    std::string file = ReadText(wav);
    ASSERT_GE(file.size(), 44u);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    uint32_t dataLen;
    // Offset 40 holds the data length in the 44-byte header. At 16 bytes a millisecond, 250 ms
    // make 4000 bytes.
    memcpy(&dataLen, file.data() + 40, 4);
    EXPECT_GE(dataLen, 250u * 16);  // 16,000 bytes a second

    ASSERT_EQ(VoxPlayFile(VOICE_DEV_MODEM_SPEAKER, wav.c_str(), 0), 0);
    ASSERT_NE(VoxGetAudioState(&op, &state, &extra), 0);
    EXPECT_EQ(op, VOX_OP_PLAY);
    EXPECT_EQ(VoxPause(), 0);
    uint32_t at = VoxGetPosition();
    Sleep(50);
    EXPECT_EQ(VoxGetPosition(), at) << "paused";
    EXPECT_EQ(VoxResume(), 0);
    // Longer than the recording made above. No timer ends a playback; the next state query notices
    // it.
    Sleep(500);
    VoxGetAudioState(&op, &state, &extra);
    EXPECT_EQ(state, 0u) << "the playback ended";
    EXPECT_NE(VoxPlayFile(VOICE_DEV_MODEM_SPEAKER, (g_root + "missing.wav").c_str(), 0), 0);
    // Four bytes are too few for a format, so the call is refused before the existing recording is
    // replaced.
    EXPECT_NE(RecordFile(VOICE_DEV_MODEM_MIC, wav.c_str(), "junk", 4), 0);

    // The line simulator's answering-machine activity; hold.
    SimSetVoxActivity(VOX_ACT_TAKING_MESSAGE);
    VoxGetStatusEx(0, &st, sizeof(st));
    EXPECT_EQ(st.Activity, VOX_ACT_TAKING_MESSAGE);
    // The value lives in shared state and overrides play and record in the status, so it has to be
    // reset.
    SimSetVoxActivity(0);
    EXPECT_EQ(VoxSetHold(1, 4), 1);
    EXPECT_EQ(VoxStatusUpdatedEx(0, 0, &stamp), 1);
    EXPECT_EQ(VoxSetHold(0, 0), 1);
}

TEST_F(Voice, MusicOnHoldBlockRoundTrip)
{
    // Must be the file MusicFile() names, or a stored block would spoil the empty-list check.
    DeleteFileA((g_root + "MUSIC.HLD").c_str());
    uint32_t total = 0;
    // A size of exactly 4 asks for the total length alone.
    ASSERT_EQ(VoxGetMusicOnHold(4, &total, 4), 0);
    EXPECT_EQ(total, 18u) << "nothing stored: the empty list";
    // A header of 18 bytes and two items of 262 bytes, 542 in all.
    std::vector<uint8_t> block(18 + 2 * 262, 0);
    auto* h = reinterpret_cast<VOX_MUSIC_ON_HOLD*>(block.data());
    h->TotalSize = uint32_t(block.size());
    h->HeaderSize = 18;
    h->Identifier = 4;
    h->Volume = 0x40004000;
    h->ItemCount = 2;
    h->ItemSize = 262;
    auto* items = reinterpret_cast<VOX_MUSIC_ITEM*>(block.data() + 18);
    strcpy(items[0].Path, "C:\\MUSIC\\ONE.WAV");
    items[1].Type = 2;
    strcpy(items[1].Path, "D:\\TRACK02.CDA");
    items[1].Value = 77;
    ASSERT_EQ(VoxSetMusicOnHold(4, block.data()), 0);
    ASSERT_EQ(VoxGetMusicOnHold(4, &total, 4), 0);
    ASSERT_EQ(total, block.size());
    std::vector<uint8_t> back(total);
    ASSERT_EQ(VoxGetMusicOnHold(4, back.data(), total), 0);
    EXPECT_EQ(back, block);

    std::vector<uint8_t> wrong = block;
    // Three items would need 18 + 3 * 262 = 804 bytes, while the total still says 542.
    reinterpret_cast<VOX_MUSIC_ON_HOLD*>(wrong.data())->ItemCount = 3;  // total no longer agrees
    EXPECT_NE(VoxSetMusicOnHold(4, wrong.data()), 0);
    EXPECT_NE(VoxSetMusicOnHold(5, block.data()), 0);
    ASSERT_EQ(VoxGetMusicOnHold(4, back.data(), total), 0);
    EXPECT_EQ(back, block) << "a refused block changes nothing";
}

// Body of a child process; the result is its exit code: 0 success, 1 database not opened, 2
// operation failed, 99 unknown role. The read and create roles also need a number in argv[3].
int ChildMain(char** argv)
{
    std::string role = argv[2];
    if (role == "read") {
        if (VoxOpenMailboxStore(0, 0, Db().c_str()) != 0) return 1;
        MAILBOX_RECORD r{};
        int ok = VoxReadMailbox(uint32_t(atoi(argv[3])), &r, sizeof(r)) && !strcmp(r.Voice.NotifyFaxNumber, "555-0100");
        VoxCloseMailboxStore();
        return ok ? 0 : 2;
    }
    if (role == "create") {
        if (VoxOpenMailboxStore(0, 0, Db().c_str()) != 0) return 1;
        MAILBOX_RECORD r{};
        VoxGetMailboxDefaults(1, &r, sizeof(r));
        r.Number = uint32_t(atoi(argv[3]));
        int ok = VoxUpdateMailbox(&r);
        VoxCloseMailboxStore();
        return ok ? 0 : 2;
    }
    if (role == "hold" || role == "holdanddie") {
        if (VoxOpenMailboxStore(0, 0, Db().c_str()) != 0) return 1;
        // Leaves while the store is open, so the close call is skipped on purpose.
        if (role == "holdanddie") ExitProcess(3);
        // Written only after the open succeeded, so the parent that sees it can count on the
        // database being held.
        WriteText(g_root + "ready.flag", "in");
        std::string flag = g_root + "release.flag";
        // Gives up after 60 seconds, so a parent that failed does not leave this process waiting
        // for good.
        DWORD start = GetTickCount();
        while (GetFileAttributesA(flag.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 60000) Sleep(10);
        VoxCloseMailboxStore();
        return 0;
    }
    return 99;
}

}  // namespace

int main(int argc, char** argv)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof(self));
    g_self = self;
    // Runs ahead of the child branch, because a child needs g_root as well to find the same files.
    g_root = vltest::UseOwnEngineRoot("vlvox32-test");
    // Children turn off here, before the test framework starts, so they run their role and no
    // tests.
    if (argc >= 3 && std::string(argv[1]) == "--child") return ChildMain(argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
