// Transactions and attachments against the engine stand-in: the job file against a fixture
// laid out by hand, submission as one task per recipient, retrieval and resubmission, the
// record size limit, refusals, output names, the prompts' file-only paths, and the
// conversion rows that need no printer (page ranges, data files, missing associations).
#include <filesystem>
#include <system_error>
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <thread>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "attach.h"
#include "childprogram.h"
#include "configroot.h"
#include "driverthread.h"
#include "engineroot.h"
#include "faxfile.h"
#include "guitest.h"
#include "heldturn.h"
#include "senddialogscript.h"
#include "sendqueue.h"
#include "simapi.h"
#include "surrogatewnd.h"
#include "smallvolume.h"
#include "transact.h"
#include "unexpectedboxes.h"
#include "utilshell.h"
#include <cfgids.h>
#include <fapirec.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

namespace {

// Reads in binary mode so that carriage returns and zero bytes come through unchanged and whole
// files can be compared byte for byte. A file that is missing or cannot be opened gives an empty
// string, not an error, and the loops that poll for CALL.TXT or for the call log rely on this:
// empty means not there yet.
std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// True for a folder as well as for a file. Failing to read the attributes, for whatever reason,
// counts as absent.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Little-endian building blocks of a hand-laid tagged file.
std::string U16(unsigned v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; }
// The low word goes first, so the bytes are little-endian throughout: 0xF04E5254 becomes 54 52 4E
// F0.
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
// A field is its tag, the length of its data, then the data, with no terminator and no padding.
// The length leaves out the eight bytes of tag and length: Field(0x10000003, "555") is 11 bytes
// and claims 3. A container is a field whose data is itself a run of fields, so nested calls must
// be built from the inside out for the lengths to come out right.
std::string Field(uint32_t tag, const std::string& data) { return U32(tag) + U32(uint32_t(data.size())) + data; }

// A document of pages pages; page n has n black lines at its top, so pages differ.
void MakeFax(const std::string& path, int pages, unsigned formats = CFaxFile::format1D)
{
    // The assertions here return from this helper only, so a test goes on after a failure in it,
    // although it is marked as failed. With pages at 0 the loop is skipped and a document without
    // pages is left, which the test of the empty fax document uses.
    CFaxFile doc;
    ASSERT_TRUE(doc.Open(path.c_str(), 1));
    SIZE res = {204, 98};
    doc.SetResolution(res);
    doc.SetFormats((unsigned short)formats);
    for (int p = 1; p <= pages; ++p) {
        ASSERT_TRUE(doc.OpenPage((unsigned short)p, 1));
        for (int y = 0; y < 40; ++y) {
            // The dark run also grows with the page number, ending at 110 on page 1 and at 120 on
            // page 2. A page copied from the wrong place therefore differs in its line count and
            // in its line contents, and the byte comparison of page files notices it.
            int black[] = {0, 100, 100 + 10 * p, 1728};
            int white[] = {1728};
            if (y < p)
                doc.WritePageLine(black, 3);
            else
                doc.WritePageLine(white, 0);
        }
        ASSERT_TRUE(doc.ClosePage());
    }
    ASSERT_TRUE(doc.Close());
}

// Empties a folder and everything under it (process ids come again under Wine, so a folder
// named after one may hold an earlier run's files).
void RemoveTree(const std::string& folder)
{
    // With an error code argument remove_all reports through it and does not throw. A folder that
    // does not exist is no error, so this can run before a test has made anything.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

using vltest::WaitForProgramEnd;

std::vector<uint8_t> QueuedTask(int handle)
{
    // The first call fetches only the first four bytes of the record, which hold its total length,
    // and the second fetches the whole record into a buffer of that size. An unknown handle or a
    // length shorter than the header gives an empty vector, and tests use that as the sign that a
    // task has left the queue.
    uint32_t size = 0;
    if (FapiRetrieveTask(handle, &size, 4) < 0 || size < sizeof(FAPI_TASK))
        return {};
    std::vector<uint8_t> rec(size);
    FapiRetrieveTask(handle, rec.data(), size);
    return rec;
}

// The settings of these tests, under a key of their own: the product's own key is every
// other program's, which a test program running beside these would see change under it (and
// whose work folder and line steward would change under these tests).
const char kTransactionsConfigRoot[] = "Software\\VelloraTests\\SendTransactions";

// Gives each test an emptied folder of its own, settings under a private key and an empty queue.
// The engine's root is set once for the suite, so the tests share one scheduled queue. That is why
// it is cleared both before and after a test: a task left by one would upset the queue counts of
// the next.
class Transactions : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vltest::UseOwnEngineRoot("vlsend"); }

    void SetUp() override
    {
        // This has to come before the SetConfigString calls below, so that they write under the
        // test key and not among the product's settings.
        vltest::UsePrivateConfig(kTransactionsConfigRoot);
        char tmp[MAX_PATH];
        GetTempPathA(sizeof tmp, tmp);
        // Process id and test name together keep test programs running side by side, and the tests
        // within one program, out of each other's files. The trailing backslash is part of dir and
        // of work, so file names are appended directly.
        dir = std::string(tmp) + "vlsend-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        RemoveTree(dir);
        CreateDirectoryA(dir.c_str(), nullptr);
        work = dir + "work\\";
        CreateDirectoryA(work.c_str(), nullptr);
        SetConfigString(CFGSTR_WORK_DIR, work.c_str(), 0);
        SetConfigString(CFGSTR_DOCUMENT_DIR, (dir).c_str(), 0);
        SetConfigString(CFGSTR_DEFAULT_COVER, "", 0);
        // A submission starts the configured line steward. This command ends at once without
        // touching the queue, so queued tasks stay where the tests can inspect them. Tests that
        // want real sending set or start another program themselves.
        SetConfigString(CFGSTR_LINESTEWARD_COMMAND, "Z:\\bin\\true", 0);
        ClearQueue();
    }
    void TearDown() override
    {
        ClearQueue();
        // The dialog hook and the environment variable below belong to the process, not to the
        // test object, and would carry over into the next test if they were not reset here.
        TransSetSendDialog(nullptr);
        RemoveTree(dir);
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, kTransactionsConfigRoot);
        SetEnvironmentVariableA("VL_CONFIG_ROOT", NULL);
    }
    static void ClearQueue() { vlsendtest::DeleteScheduledTasks(); }
    // Counts by reading task headers at rising indexes until a read fails. A queue that cannot be
    // read at all therefore counts as 0, so tests that damage the queue file restore or delete it
    // before they rely on this number.
    int QueueCount() const
    {
        int n = 0;
        FAPI_TASK t = {};
        while (FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, n, &t, sizeof t) >= 0)
            ++n;
        return n;
    }
    // Returns bare names without the folder, in the order the system lists them, so callers sort
    // before they compare lists. Matching ignores case. The pattern "*.*" also yields the entries
    // "." and "..".
    std::vector<std::string> WorkFiles(const char* pattern) const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((work + pattern).c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do
                names.push_back(fd.cFileName);
            while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        return names;
    }

    // work lies inside dir, so removing dir at the end also removes job files, cover documents and
    // converted attachments.
    std::string dir, work;
    vltest::UnexpectedBoxes unexpectedBoxes;
};

// ---------------------------------------------------------------- job file

TEST_F(Transactions, JobFileWrittenOntoAFullVolumeFailsAndLeavesNothing)
{
    // The last character of dir is its backslash, which is cut off here because the volume is
    // given the folder's name without it.
    vltest::SmallVolume volume(dir.substr(0, dir.size() - 1));
    VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
    CFaxTransaction t;
    t.m_SendTime = CTime(2026, 3, 4, 5, 6, 7);
    ASSERT_TRUE(TransAddRecipient(&t, "555"));
    const std::string kept = volume.File("QX000001.SCH"), path = volume.File("QX000002.SCH");
    // The first job file is written while there is still room. Its bytes are compared again at the
    // end, so the test shows both that a failed write removes its own partial file and that it
    // leaves a neighbouring job file alone.
    ASSERT_TRUE(t.WriteJobFile(kept.c_str()));
    const std::string before = ReadAll(kept);
    ASSERT_TRUE(volume.Fill()) << volume.FreeBytes();
    EXPECT_FALSE(t.WriteJobFile(path.c_str()));
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "no short job file is left";
    EXPECT_EQ(ReadAll(kept), before);
}

TEST_F(Transactions, JobFileMatchesTheLayoutByteForByteAndReadsBack)
{
    CFaxTransaction t;
    t.m_SendTime = CTime(2026, 3, 4, 5, 6, 7);
    t.SetPollingMode(3);
    // The attachment is created on the heap because the list takes it by pointer, and the test
    // does not delete it. The values are chosen to differ where possible, so that two swapped
    // fields would show in the byte comparison.
    CAttachmentItem* item = new CAttachmentItem;
    item->m_strPath = "C:\\X\\a.fax";
    item->m_nKind = 0;
    item->m_nPageCount = 5;
    item->m_nFirstPage = 2;
    item->m_nLastPage = 4;
    item->m_nPageSize = 2;
    item->m_nResolution = 1;
    item->m_nOrientation = 0;
    item->m_nFormats = 3;
    t.m_Attachments.Append(item);
    ASSERT_TRUE(TransAddRecipient(&t, "555"));
    t.m_strCoverPath = "C:\\W\\CV000000.FAX";
    // Three flags are set and three empty fields, 0x22, 0x23 and 0x25, close the expected body: a
    // flag is stored by the presence of its field, which has no data.
    t.m_bHeader = t.m_bHold = t.m_bDialAsTyped = 1;
    const std::string path = dir + "job.sch";
    ASSERT_TRUE(t.WriteJobFile(path.c_str()));

    // The expected bytes are put together without any of the library's writing code, from the
    // innermost record outwards. If the writer and the reader changed in the same way, the round
    // trip further down would still pass, but this comparison would fail.
    const std::string person = Field(0x10000003, "555") + Field(0x20000020, U16(1)) +
                               Field(0x2000001F, U32(0)) + Field(0x00000014, U16(0));
    const std::string buffer = Field(0x10000000, ".<*>+<?>.") + Field(0xF0000001, Field(0xF0000001, person));
    const std::string recipients = Field(0xF0000000, Field(0xF0000001, buffer)) + Field(0x20000001, U16(1) + U16(1));
    // The eight 16-bit values follow the order kind, page count, first page, last page, page size,
    // resolution, orientation and formats, here 0, 5, 2, 4, 2, 1, 0 and 3 as assigned above.
    const std::string itemRecord = Field(0x10000000, "C:\\X\\a.fax") +
                                   Field(0x20000001, U16(0) + U16(5) + U16(2) + U16(4) + U16(2) + U16(1) + U16(0) + U16(3));
    // The send time is six 16-bit numbers from year to second, while the polling mode takes a
    // single byte. The order of the fields matters, as the file is compared as a whole.
    const std::string body = Field(0x20000000, U16(2026) + U16(3) + U16(4) + U16(5) + U16(6) + U16(7)) +
                             Field(0x00000001, std::string(1, '\3')) +
                             Field(0xF000000A, Field(0xF0000000, itemRecord)) + Field(0xF0000014, recipients) +
                             Field(0x10000015, "C:\\W\\CV000000.FAX") + Field(0x00000022, "") +
                             Field(0x00000023, "") + Field(0x00000025, "");
    // The header is 16 bytes: four letters, two 16-bit numbers and eight zero bytes. The first of
    // the numbers is that same 16. A single container field holding the whole transaction follows
    // it.
    const std::string expected = std::string("PGIM") + U16(16) + U16(1) + std::string(8, '\0') + Field(0xF04E5254, body);
    EXPECT_EQ(ReadAll(path), expected);

    // The file is read into a new transaction, so whatever is found in it came from the file.
    // Reading must also leave it unmodified, because the resubmission tests tell an untouched
    // transaction from an edited one by IsModified.
    CFaxTransaction back;
    ASSERT_TRUE(back.ReadJobFile(path.c_str()));
    EXPECT_EQ(back.GetPollingMode(), 3);
    ASSERT_EQ(back.m_Attachments.GetCount(), 1);
    CAttachmentItem* read = static_cast<CAttachmentItem*>(back.m_Attachments.GetHead());
    EXPECT_STREQ(read->GetPath(), "C:\\X\\a.fax");
    EXPECT_EQ(read->m_nPageCount, 5);
    EXPECT_EQ(read->m_nFirstPage, 2);
    EXPECT_EQ(read->m_nLastPage, 4);
    EXPECT_EQ(read->m_nFormats, 3);
    ASSERT_EQ(back.m_Recipients.CountEntries(), 1);
    EXPECT_STREQ(back.m_Recipients.GetFirstEntry()->GetFaxNumber(), "555");
    EXPECT_STREQ(back.m_strCoverPath, "C:\\W\\CV000000.FAX");
    EXPECT_TRUE(back.m_bHeader && back.m_bDialAsTyped);
    EXPECT_FALSE(back.m_bHold);   // the hold state comes from the engine's queue
    EXPECT_FALSE(back.IsModified());

    // A damaged job file (a field claiming more than its container holds) is refused.
    std::string damaged = expected;
    damaged[16 + 4] = char(0x7F);   // the container's size
    damaged.resize(damaged.size() - 5);
    std::string bad = dir + "bad.sch";
    // The string is built with an explicit length of 8 because it contains zero bytes. It is the
    // head of a field, tag 0xF0000000 and a claimed length of 255, with nothing behind it, so the
    // claim runs past the end of its container. The temporary stream is closed at the end of the
    // statement, so the file is complete when it is read.
    std::ofstream(bad, std::ios::binary) << damaged.substr(0, 16) + Field(0xF04E5254, Field(0xF000000A, std::string("\0\0\0\xF0\xFF\x00\x00\x00", 8)));
    CFaxTransaction refused;
    EXPECT_FALSE(refused.ReadJobFile(bad.c_str()));
}

// Values the records cannot hold are damage: the reader refuses the file with error 23 and
// the transaction keeps nothing of it, not even the sound fields read before the bad one.
TEST_F(Transactions, JobFileWithValuesOutsideItsRecordsIsRefusedWhole)
{
    // Builds a complete attachment container in which only kind, page count and page range vary.
    // The other four values stay at 2, 1, 0 and 1, which the sound file below shows to be
    // acceptable, so a refusal comes from the varied ones.
    auto item = [](unsigned kind, unsigned pages, unsigned first, unsigned last) {
        const std::string values = U16(kind) + U16(pages) + U16(first) + U16(last) + U16(2) + U16(1) + U16(0) + U16(1);
        return Field(0xF000000A, Field(0xF0000000, Field(0x10000000, "C:\\X\\a.fax") + Field(0x20000001, values)));
    };
    const std::string person = Field(0x10000003, "555") + Field(0x20000020, U16(1)) + Field(0x2000001F, U32(0)) + Field(0x00000014, U16(0));
    const std::string recipients = Field(0xF0000014, Field(0xF0000000, Field(0xF0000001, Field(0x10000000, ".<*>+<?>.") +
                                                                             Field(0xF0000001, Field(0xF0000001, person)))) +
                                                         Field(0x20000001, U16(1) + U16(1)));
    // A flag, a recipient and an attachment, all valid, are placed before the bad field. A reader
    // that stored values as it went would leave these behind in the transaction, and the checks in
    // the loop look for exactly them.
    const std::string sound = Field(0x00000022, "") + recipients + item(0, 3, 1, 3);
    struct Case {
        const char* what;
        std::string fields;
    } cases[] = {
        {"polling mode 4", Field(0x00000001, std::string(1, '\4'))},
        {"polling mode 255", Field(0x00000001, std::string(1, '\xFF'))},
        {"65,535 pages", item(0, 65535, 0, 0)},
        {"last page past the pages a document holds", item(0, 3, 1, 1000)},
        {"first page after the last", item(0, 9, 5, 3)},
        {"kind 77", item(77, 1, 0, 0)},
        {"60,000-byte cover path", Field(0x10000015, std::string(60000, 'c'))},
        {"260-byte attachment path", Field(0xF000000A, Field(0xF0000000, Field(0x10000000, std::string(260, 'p'))))},
    };
    const std::string header = std::string("PGIM") + U16(16) + U16(1) + std::string(8, '\0');
    const std::string path = dir + "hostile.sch";
    {
        // The sound fields are first read on their own. This proves that the hand-made file is
        // acceptable, so that the refusals below are due to the one added field. The error starts
        // at -1 to show that success really writes 0.
        std::ofstream(path, std::ios::binary) << header + Field(0xF04E5254, Field(0x00000001, std::string(1, '\3')) + sound);
        CFaxTransaction good;
        int error = -1;
        ASSERT_TRUE(good.ReadJobFile(path.c_str(), &error));
        EXPECT_EQ(error, 0);
        EXPECT_EQ(good.GetPollingMode(), 3);
        EXPECT_EQ(good.m_Attachments.GetCount(), 1);
        EXPECT_EQ(good.m_Recipients.CountEntries(), 1);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary) << header + Field(0xF04E5254, sound + c.fields);
        CFaxTransaction t;
        // The transaction gets values of its own before the read, and they differ from what the
        // files hold. After the refusal they must be unchanged, which shows that the reader
        // neither fills in fields early nor resets the transaction when it fails.
        t.SetPollingMode(1);
        t.m_strCoverPath = "kept";
        int error = -1;
        EXPECT_FALSE(t.ReadJobFile(path.c_str(), &error));
        EXPECT_EQ(error, 23);
        EXPECT_EQ(t.GetPollingMode(), 1);
        EXPECT_STREQ(t.m_strCoverPath, "kept");
        EXPECT_FALSE(t.m_bHeader);
        EXPECT_EQ(t.m_Attachments.GetCount(), 0);
        EXPECT_EQ(t.m_Recipients.GetCount(), 0);
    }
}

// ---------------------------------------------------------------- submission

TEST_F(Transactions, TwoRecipientsAreTwoTasksWithTheirOwnJobFiles)
{
    MakeFax(dir + "one.fax", 2);
    MakeFax(dir + "two.fax", 1);
    PFAXTRANSACTION t = TransCreate();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(TransAttachFile(t, (dir + "one.fax").c_str(), 0, 0, 0));
    ASSERT_TRUE(TransAttachFile(t, (dir + "two.fax").c_str(), 0, 0, 0));
    ASSERT_TRUE(TransAddRecipient(t, "111"));
    ASSERT_TRUE(TransAddRecipient(t, "222"));
    t->m_SendTime = CTime(2027, 1, 2, 3, 4, 0);
    // The result is the handle of the last task queued, which the loop checks against the task at
    // index 1. The test does not touch t again: throughout these tests a submitted transaction is
    // left alone afterwards, and one that is not submitted is released with TransDelete.
    int last = TransSubmitTask(t, NULL);
    ASSERT_GE(last, 0);
    ASSERT_EQ(QueueCount(), 2);
    EXPECT_EQ(WorkFiles("*.SCH").size(), 2u);

    std::vector<std::string> numbers;
    for (int i = 0; i < 2; ++i) {
        FAPI_TASK h = {};
        ASSERT_GE(FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, i, &h, sizeof h), 0);
        std::vector<uint8_t> rec = QueuedTask(h.TaskHandle);
        // A record is a header of 54 bytes, one phone entry of 151 and a file entry of 296 for
        // each attachment, here 54 + 151 + 592 = 797 bytes. The two documents are in both tasks,
        // while each task has just one of the recipients.
        ASSERT_EQ(rec.size(), 54u + 151u + 2 * 296u);
        const FAPI_TASK* task = reinterpret_cast<const FAPI_TASK*>(rec.data());
        EXPECT_EQ(task->PhoneNumbersCount, 1);
        EXPECT_EQ(task->FilesCount, 2);
        EXPECT_EQ(task->UserID, 1);
        EXPECT_EQ(task->ResultCode, 255);
        // The page total adds up the attachments: two pages of one.fax and one page of two.fax.
        EXPECT_EQ(task->PageTotalAndLock, 3);
        EXPECT_EQ(task->SendDate, FapiMakeDate(2027, 1, 2));
        EXPECT_EQ(task->SendTime, FapiMakeTime(3, 4));
        // A job file name such as QX000000.SCH is exactly 12 characters long and may fill its
        // field without a terminating null, so the length is limited here and the field is not
        // read as a plain C string.
        std::string job(task->UserFile, strnlen(task->UserFile, 12));
        EXPECT_TRUE(Exists(work + job)) << job;
        const PHONEENTRY* p = reinterpret_cast<const PHONEENTRY*>(rec.data() + 54);
        numbers.push_back(std::string(p->FaxNumber, strnlen(p->FaxNumber, 30)));
        // File entries begin right behind the only phone entry, at offset 54 + 151 = 205, and keep
        // the order in which the documents were attached.
        const FILEENTRY* f = reinterpret_cast<const FILEENTRY*>(rec.data() + 54 + 151);
        EXPECT_STREQ(f[0].Path, (dir + "one.fax").c_str());
        EXPECT_STREQ(f[1].Path, (dir + "two.fax").c_str());
        if (i == 1)
            EXPECT_EQ(task->TaskHandle, last);
    }
    // The numbers are sorted so that the test does not depend on which recipient was queued first.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"111", "222"}));
}

TEST_F(Transactions, LineStewardInAnotherProcessSendsEveryTask)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, sizeof exe);
    std::string steward = exe;
    steward = steward.substr(0, steward.find_last_of('\\') + 1) + "vlsend_steward.exe";
    ASSERT_TRUE(Exists(steward));
    // Replaces the do-nothing command of SetUp with the steward program that lies beside the test
    // program, so that the submission itself starts a process that really sends.
    SetConfigString(CFGSTR_LINESTEWARD_COMMAND, steward.c_str(), 0);
    char outgoing[MAX_PATH] = {};
    ASSERT_GE(SimGetFolder(0, outgoing, sizeof outgoing), 0);
    // Calls left from before would be counted as results of this test, so the folder of outgoing
    // calls is emptied before anything is submitted.
    RemoveTree(outgoing);

    MakeFax(dir + "letter.fax", 2);
    MakeFax(dir + "annex.fax", 1);
    PFAXTRANSACTION t = TransCreate();
    TransAttachFile(t, (dir + "letter.fax").c_str(), 0, 0, 0);
    TransAttachFile(t, (dir + "annex.fax").c_str(), 0, 0, 0);
    TransAddRecipient(t, "5550001");
    TransAddRecipient(t, "5550002");
    // A cover page each: the cover documents go to the work folder, the letter and its annex
    // stay where they are, and the engine finds both.
    TransSetOption(t, 1, 1);
    TransSetString(t, 104, "Prova");
    ASSERT_GE(TransSubmitTask(t, NULL), 0);

    // Both calls reach the far end, each with the cover page and the three pages.
    std::vector<std::string> calls, covers;
    // Until both are there (a call's folder is put in place whole), however long a loaded
    // machine takes; five minutes end a wait that would never be met.
    for (const DWORD start = GetTickCount(); calls.size() < 2 && GetTickCount() - start < 300000;) {
        Sleep(100);
        // Both lists are rebuilt on each pass, because a call found earlier is found again by the
        // next search. A cover is counted only together with a call whose text was read, and at
        // most once per call folder, so two covers mean that both calls have one.
        calls.clear();
        covers.clear();
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((std::string(outgoing) + "CALL*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        do {
            const std::string folder = std::string(outgoing) + fd.cFileName + "\\";
            std::string call = ReadAll(folder + "CALL.TXT");
            if (!call.empty()) {
                calls.push_back(call);
                WIN32_FIND_DATAA cv;
                HANDLE c = FindFirstFileA((folder + "CV*.001").c_str(), &cv);
                if (c != INVALID_HANDLE_VALUE) {
                    covers.push_back(cv.cFileName);
                    FindClose(c);
                }
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    ASSERT_EQ(calls.size(), 2u);
    std::sort(calls.begin(), calls.end());
    EXPECT_NE(calls[0].find("Number=5550001"), std::string::npos) << calls[0];
    EXPECT_NE(calls[1].find("Number=5550002"), std::string::npos) << calls[1];
    // Four pages are the cover page, the two pages of the letter and the single page of the annex.
    for (const std::string& call : calls)
        EXPECT_NE(call.find("Pages=4"), std::string::npos) << call;
    EXPECT_EQ(covers.size(), 2u) << "each call begins with its cover page";
    // With nothing left to send the line steward ends, and no task is left waiting.
    EXPECT_TRUE(WaitForProgramEnd("vlsend_steward.exe"));
    // Tasks may stay in the scheduled queue after they have been sent, so the check is not that
    // the queue is empty but that no remaining task still has the ready status.
    FAPI_TASK h = {};
    for (int n = 0; FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, n, &h, sizeof h) >= 0; ++n)
        EXPECT_NE(h.Status, FAPI_TASK_READY);
}

// A submission starts a line steward for each task it queues. One started while another has
// the engine open leaves the sending to that one; when that one ends without having sent the
// task (it found nothing to send just before the task was queued, or it was ended), the
// steward left sends it.
TEST_F(Transactions, LineStewardLeftWhenTheOtherEndsSendsTheTask)
{
    const std::string steward = vltest::ProgramFolder() + "vlsend_steward.exe";
    char outgoing[MAX_PATH] = {};
    ASSERT_GE(SimGetFolder(0, outgoing, sizeof outgoing), 0);
    RemoveTree(outgoing);
    const std::string log = dir + "calls.log";
    ASSERT_EQ(SimSetLog(log.c_str()), 0);
    // Turns the log off in a destructor because a failed ASSERT returns from the middle of the
    // test. The setting would otherwise outlast this test and the folder that holds the log.
    struct LogOff {
        ~LogOff() { SimSetLog(nullptr); }
    } logOff;
    // The stewards find the queue locked meanwhile: the first one waits with the engine open.
    uint32_t count = 0;
    // The lock is taken before the first steward starts. If it came later, that steward could find
    // the queue empty and end before the second one exists, and the case under test would not
    // arise.
    ASSERT_EQ(FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &count), 0);
    // Lets go of the lock when an assertion leaves the test early. Without this guard the stewards
    // and the tests that follow would meet a queue that is still locked.
    struct Unlock {
        ~Unlock()
        {
            uint32_t n = 0;
            FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &n);
        }
    } unlock;
    vltest::Program first, second;
    ASSERT_TRUE(first.Start(steward));
    const DWORD limit = 300000;
    // The engine's state is the sign that the first steward has got as far as opening it. The loop
    // also ends when that process dies or the limit runs out, and the assertion after it then
    // reports how the process stands.
    for (const DWORD start = GetTickCount(); FapiGetState(nullptr, 0, 0) != FAPI_STATE_READY && first.Running() &&
                                             GetTickCount() - start < limit;)
        Sleep(20);
    ASSERT_EQ(FapiGetState(nullptr, 0, 0), FAPI_STATE_READY) << "the first steward opened the engine: " << first.State();
    MakeFax(dir + "doc.fax", 1);
    PFAXTRANSACTION t = TransCreate();
    TransAttachFile(t, (dir + "doc.fax").c_str(), 0, 0, 0);
    TransAddRecipient(t, "5550004");
    // The submission has to succeed although this process already holds the queue lock. The task
    // is queued while both stewards are kept away from the queue.
    ASSERT_GE(TransSubmitTask(t, NULL), 0);
    // The second one sees the engine opened by the first.
    ASSERT_TRUE(second.Start(steward));
    // The log line starts with the process id, so it identifies the second steward and no other
    // process. Its result of 1 for FapiOpen shows that it found the engine already open. Ending
    // the first steward before this line appears would make the second one an ordinary first
    // opener, and the handover would not be tested.
    const std::string leftToTheFirst = std::to_string(second.Id()) + " FapiOpen(commandLine=\"\") -> 1";
    for (const DWORD start = GetTickCount();
         ReadAll(log).find(leftToTheFirst) == std::string::npos && second.Running() && GetTickCount() - start < limit;)
        Sleep(20);
    ASSERT_NE(ReadAll(log).find(leftToTheFirst), std::string::npos) << second.State();
    // The first steward is ended before the lock is released. In the opposite order it could read
    // the queue and send the task itself.
    first.Kill();
    FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &count);
    // The call reaches the far end while the second steward lives.
    std::string call;
    for (const DWORD start = GetTickCount(); call.empty() && GetTickCount() - start < limit;) {
        // Whether the process runs is noted before the search for the call. If the steward sends
        // the call and ends in between, the search that follows still finds it, whereas asking
        // afterwards could end the loop without having looked at the last result.
        const bool running = second.Running();
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((std::string(outgoing) + "CALL*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            call = ReadAll(std::string(outgoing) + fd.cFileName + "\\CALL.TXT");
            FindClose(h);
        }
        if (!running)
            break;
        Sleep(100);
    }
    EXPECT_NE(call.find("Number=5550004"), std::string::npos) << "the task was sent; the second steward " << second.State();
    EXPECT_TRUE(second.WaitForEnd(limit)) << second.State();
}

TEST_F(Transactions, RetrievedTaskIsResubmittedAfreshAndTheOldOneGoes)
{
    MakeFax(dir + "doc.fax", 1);
    PFAXTRANSACTION t = TransCreate();
    TransAttachFile(t, (dir + "doc.fax").c_str(), 0, 0, 0);
    TransAddRecipient(t, "333");
    int handle = TransSubmitTask(t, NULL);
    ASSERT_GE(handle, 0);
    // The record is taken from the queue, edited and written back under the same handle. The later
    // checks for status ready, result 255 and no attempts thus prove that resubmission starts
    // afresh and does not carry the old outcome along.
    std::vector<uint8_t> rec = QueuedTask(handle);
    ASSERT_FALSE(rec.empty());
    // The engine tried it three times and failed.
    reinterpret_cast<FAPI_TASK*>(rec.data())->Status = FAPI_TASK_FAILED;
    reinterpret_cast<FAPI_TASK*>(rec.data())->ResultCode = FAPI_RESULT_BUSY;
    reinterpret_cast<FAPI_TASK*>(rec.data())->AttemptsCount = 3;
    uint32_t count = 0;
    // The queue is locked around the write, so that no other user of the queue works on it in
    // between.
    FapiQueueLock(0, FAPI_QUEUE_SCHEDULED, &count);
    ASSERT_GE(FapiQueueWrite(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, handle, rec.data(), (uint32_t)rec.size()), 0);
    FapiQueueUnlock(0, FAPI_QUEUE_SCHEDULED, &count);

    // A damaged job file is refused: nothing of it can be resubmitted. A job file that is
    // gone leaves the task to be rebuilt from its record.
    std::string job(reinterpret_cast<FAPI_TASK*>(rec.data())->UserFile, 12);
    // Going through c_str() cuts the string at its first null, in case the name does not fill all
    // 12 characters.
    job = work + job.c_str();
    const std::string good = ReadAll(job);
    // Seven bytes are missing at the end, so the outer container claims more than the file holds.
    // The refusal must leave the task itself queued, because the same handle is retrieved again
    // once the file is whole.
    std::ofstream(job, std::ios::binary) << good.substr(0, good.size() - 7);
    EXPECT_EQ(TransRetrieveTask(handle), nullptr);
    std::ofstream(job, std::ios::binary) << good;

    // The first pass resubmits the transaction untouched and the second adds a recipient, so both
    // ways through the submission are covered. The second pass works on the task that the first
    // one queued, since handle is moved on at the end of the loop.
    for (int modify = 0; modify < 2; ++modify) {
        PFAXTRANSACTION back = TransRetrieveTask(handle);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_Recipients.CountEntries(), 1);
        EXPECT_EQ(back->m_Attachments.GetCount(), 1);
        EXPECT_FALSE(back->IsModified());
        EXPECT_FALSE(back->m_strRetrievedJobPath.IsEmpty()) << "read from its job file";
        if (modify)
            TransAddRecipient(back, "444");   // now two recipients: two tasks
        int again = TransSubmitTask(back, NULL);
        ASSERT_GE(again, 0);
        EXPECT_TRUE(QueuedTask(handle).empty()) << "the old task is deleted";
        // Every job file left belongs to a queued task: the old one's went with it.
        ASSERT_EQ(QueueCount(), modify ? 2 : 1);
        std::vector<std::string> jobs;
        for (int i = 0; i < QueueCount(); ++i) {
            FAPI_TASK h = {};
            FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, i, &h, sizeof h);
            jobs.push_back(std::string(h.UserFile, strnlen(h.UserFile, 12)));
        }
        std::vector<std::string> files = WorkFiles("*.SCH");
        std::sort(jobs.begin(), jobs.end());
        std::sort(files.begin(), files.end());
        // Equal lists rule out two faults at once: a job file that no task names, and a task whose
        // job file is gone. The list of jobs is taken from all queued tasks, two of them in the
        // second pass.
        EXPECT_EQ(files, jobs) << "pass " << modify;
        std::vector<uint8_t> fresh = QueuedTask(again);
        ASSERT_FALSE(fresh.empty());
        const FAPI_TASK* task = reinterpret_cast<const FAPI_TASK*>(fresh.data());
        EXPECT_EQ(task->Status, FAPI_TASK_READY);
        EXPECT_EQ(task->ResultCode, 255);
        EXPECT_EQ(task->AttemptsCount, 0);
        handle = again;
    }
}

// A job file's name stays with its task: a name that a queued task names is never handed
// to another task, even when the file itself went missing, and resubmitting a task never
// deletes a job file that another task still names.
TEST_F(Transactions, JobFileNamesStayWithTheirTasks)
{
    MakeFax(dir + "doc.fax", 1);
    // Each call makes a separate transaction with one recipient, so the handle returned stands for
    // exactly one task and one job file.
    auto submit = [&](const char* number) {
        PFAXTRANSACTION t = TransCreate();
        TransAttachFile(t, (dir + "doc.fax").c_str(), 0, 0, 0);
        TransAddRecipient(t, number);
        return TransSubmitTask(t, NULL);
    };
    // Reads the header by handle into a zeroed structure. If the read fails the name comes back
    // empty, which is why the first result is checked before it is used.
    auto jobOf = [](int handle) {
        FAPI_TASK h = {};
        FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, handle, &h, sizeof h);
        return std::string(h.UserFile, strnlen(h.UserFile, sizeof h.UserFile));
    };

    // The first task's job file is lost; the next task still gets a name of its own.
    const int lost = submit("111");
    ASSERT_GE(lost, 0);
    const std::string lostName = jobOf(lost);
    ASSERT_FALSE(lostName.empty());
    ASSERT_TRUE(DeleteFileA((work + lostName).c_str()));
    const int next = submit("222");
    ASSERT_GE(next, 0);
    EXPECT_NE(jobOf(next), lostName) << "a name a queued task names is not handed out again";
    EXPECT_FALSE(Exists(work + lostName)) << "nor is a file made under it";

    // Two tasks that name one job file (as a task copied by the engine does): resubmitting
    // the first leaves the file to the second.
    const int shared = submit("333");
    ASSERT_GE(shared, 0);
    const std::string sharedName = jobOf(shared);
    std::vector<uint8_t> copy = QueuedTask(shared);
    ASSERT_FALSE(copy.empty());
    // The record goes to the engine directly and not through a transaction, so the new task gets
    // its own handle but keeps the job file name in the record. The assertion on the name below
    // confirms that two tasks now share one file.
    const int twin = FapiSubmitTask(reinterpret_cast<FAPI_TASK*>(copy.data()));
    ASSERT_GE(twin, 0);
    ASSERT_EQ(jobOf(twin), sharedName);
    PFAXTRANSACTION back = TransRetrieveTask(shared);
    ASSERT_NE(back, nullptr);
    const int again = TransSubmitTask(back, NULL);
    ASSERT_GE(again, 0);
    EXPECT_TRUE(QueuedTask(shared).empty()) << "the resubmitted task is replaced";
    EXPECT_NE(jobOf(again), sharedName);
    EXPECT_TRUE(Exists(work + sharedName)) << "the job file the other task names stays";
    PFAXTRANSACTION other = TransRetrieveTask(twin);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->m_strRetrievedJobPath.IsEmpty()) << "the other task still reads its job file";
    // This transaction was only retrieved to see where it was read from. It is not submitted, so
    // the test releases it itself.
    TransDelete(other);
}

// A task record of one recipient and one document, laid out as the engine keeps it: the
// header, then the phone entry, then the file entry.
std::vector<uint8_t> OneRecipientOneFileTask(uint32_t userId)
{
    // The vector starts out zeroed, so names, paths and counts that are not set here are empty or
    // 0. The size is 54 + 151 + 296 = 501 bytes. Callers still have to fill in at least the fax
    // number and the document path before they submit the record.
    std::vector<uint8_t> rec(54 + 151 + 296);
    FAPI_TASK* task = reinterpret_cast<FAPI_TASK*>(rec.data());
    task->TotalSize = (uint32_t)rec.size();
    task->HeaderSize = 54;
    task->PhoneNumbersCount = 1;
    task->FilesCount = 1;
    task->ResultCode = 255;
    task->UserID = userId;
    task->PhoneEntrySize = 151;
    task->FileEntrySize = 296;
    return rec;
}

TEST_F(Transactions, TaskFromAnotherProgramIsRebuiltFromItsRecord)
{
    MakeFax(dir + "other.fax", 2);
    // The record names no job file, so the transaction can only be built from the phone and file
    // entries.
    std::vector<uint8_t> rec = OneRecipientOneFileTask(7);
    FAPI_TASK* task = reinterpret_cast<FAPI_TASK*>(rec.data());
    // The date is packed as in a DOS date, with the years since 1980 from bit 9, the month from
    // bit 5 and the day below. Year 19 is 1999, month 5, day 6. With the lock bit set in the next
    // field but one, the year read back is 1998.
    task->SendDate = (19 << 9) | (5 << 5) | 6;
    task->SendTime = FapiMakeTime(7, 8);
    // The top bit is the lock and the remaining bits are the page total, here 2.
    task->PageTotalAndLock = 0x8000 | 2;
    PHONEENTRY* p = reinterpret_cast<PHONEENTRY*>(rec.data() + 54);
    strcpy(p->FaxNumber, "999");
    strcpy(p->FirstName, "Eva");
    FILEENTRY* f = reinterpret_cast<FILEENTRY*>(rec.data() + 54 + 151);
    strcpy(f->Path, (dir + "other.fax").c_str());
    int handle = FapiSubmitTask(task);
    ASSERT_GE(handle, 0);
    PFAXTRANSACTION t = TransRetrieveTask(handle);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_SendTime.GetYear(), 1998);   // locked: the year is one less
    EXPECT_EQ(t->m_SendTime.GetMonth(), 5);
    EXPECT_EQ(t->m_SendTime.GetHour(), 7);
    EXPECT_FALSE(t->m_bHeader);
    ASSERT_EQ(t->m_Recipients.CountEntries(), 1);
    EXPECT_STREQ(t->m_Recipients.GetFirstEntry()->GetFirstName(), "Eva");
    ASSERT_EQ(t->m_Attachments.GetCount(), 1);
    EXPECT_EQ(static_cast<CAttachmentItem*>(t->m_Attachments.GetHead())->GetPageCount(), 2);
    TransDelete(t);
    EXPECT_EQ(TransRetrieveTask(12345), nullptr);
}

TEST_F(Transactions, RecordSizeLimitIs220AttachmentsForOneRecipient)
{
    MakeFax(dir + "page.fax", 1);
    // The sizes lie on either side of what 16 bits can express: 54 + 151 + 220 * 296 = 65,325 fits
    // below 65,535, while one more attachment gives 65,621. The same document is attached again
    // and again, which is allowed and keeps the test quick.
    for (int files : {220, 221}) {
        vltest::MessageBoxRecorder boxes;
        PFAXTRANSACTION t = TransCreate();
        for (int i = 0; i < files; ++i)
            TransAttachFile(t, (dir + "page.fax").c_str(), 0, 0, 0);
        TransAddRecipient(t, "123");
        int handle = TransSubmitTask(t, NULL);
        if (files == 220) {
            ASSERT_GE(handle, 0);
            EXPECT_EQ(QueuedTask(handle).size(), 65325u);
            EXPECT_TRUE(boxes.Boxes().empty());
        } else {
            EXPECT_EQ(handle, TRANS_SUBMIT_FAILED);
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].caption, "Errore");
            EXPECT_EQ(boxes.Boxes()[0].text, "Impossibile pianificare la transazione\nMemoria insufficiente.");
        }
    }
    // Both counts are from the round with 220 attachments. The refused round must have added
    // neither a task nor a job file.
    EXPECT_EQ(QueueCount(), 1);
    EXPECT_EQ(WorkFiles("*.SCH").size(), 1u);
}

TEST_F(Transactions, RefusedTaskIsAFailureShownOnceAndLeavesNoJobFile)
{
    MakeFax(dir + "doc.fax", 1);
    FAPI_CONFIG config = {};
    FapiGetConfig(&config, sizeof config);
    // The path is asked of the library for the current engine settings, so the test blocks exactly
    // the file in which the scheduled queue is stored.
    CString queue = UtilQueueLogPath(config, FAPI_QUEUE_SCHEDULED);
    ASSERT_FALSE(queue.IsEmpty());
    DeleteFileA(queue);
    ASSERT_TRUE(CreateDirectoryA(queue, nullptr));   // the queue cannot be stored: refused
    // This program does not exist. If the submission tried to start the steward after the refusal,
    // that would fail with a message of its own, and the count of one box below would catch it.
    SetConfigString(CFGSTR_LINESTEWARD_COMMAND, (dir + "steward-was-started.exe").c_str(), 0);
    vltest::MessageBoxRecorder boxes;
    PFAXTRANSACTION t = TransCreate();
    TransAttachFile(t, (dir + "doc.fax").c_str(), 0, 0, 0);
    TransAddRecipient(t, "1");
    TransAddRecipient(t, "2");
    int result = TransSubmitTask(t, NULL);
    // The folder standing in for the queue file is removed before the checks, because a failed
    // assertion returns at once and the tests that follow need the queue in working order.
    RemoveDirectoryA(queue);
    EXPECT_EQ(result, TRANS_SUBMIT_FAILED);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "one message, and none about the line steward";
    EXPECT_NE(boxes.Boxes()[0].text.find("Impossibile pianificare la transazione"), std::string::npos);
    EXPECT_TRUE(WorkFiles("*.SCH").empty());
}

// A task record naming a job file, a cover document and a header document in the work folder.
std::vector<uint8_t> TaskNaming(const char* job, const char* cover, const char* header, const std::string& doc,
                                uint8_t status)
{
    // Names are copied with strncpy because they sit in fixed fields that a 12-character name may
    // fill to the end. It also pads shorter names with zeros, so an empty argument leaves the
    // field empty.
    std::vector<uint8_t> rec = OneRecipientOneFileTask(1);
    FAPI_TASK* task = reinterpret_cast<FAPI_TASK*>(rec.data());
    task->Status = status;
    task->SendDate = FapiMakeDate(2027, 1, 2);
    strncpy(task->UserFile, job, sizeof task->UserFile);
    PHONEENTRY* p = reinterpret_cast<PHONEENTRY*>(rec.data() + 54);
    strcpy(p->FaxNumber, "123");
    strncpy(p->CoverFile, cover, sizeof p->CoverFile);
    FILEENTRY* f = reinterpret_cast<FILEENTRY*>(rec.data() + 54 + 151);
    strcpy(f->Path, doc.c_str());
    strncpy(f->HeaderFile, header, sizeof f->HeaderFile);
    return rec;
}

// Queues a task on hold for the document whose job file is QX000000.SCH (not written); queue
// is the scheduled queue's file and intact its bytes then.
void QueueAHeldTask(const std::string& doc, std::string& queue, std::string& intact)
{
    // The queue's bytes are read only after the task has been accepted, so intact is a valid queue
    // of one record that callers can damage and put back. Results go out through the parameters
    // because a function that uses ASSERT must return void, and callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop with it.
    std::vector<uint8_t> held = TaskNaming("QX000000.SCH", "", "", doc, FAPI_TASK_ON_HOLD);
    ASSERT_GE(FapiSubmitTask(reinterpret_cast<FAPI_TASK*>(held.data())), 0);
    FAPI_CONFIG config = {};
    FapiGetConfig(&config, sizeof config);
    queue = (const char*)UtilQueueLogPath(config, FAPI_QUEUE_SCHEDULED);
    intact = ReadAll(queue);
}

TEST_F(Transactions, LeftoversOfAKilledSubmissionGoWithTheNextOne)
{
    MakeFax(dir + "doc.fax", 1);
    // What a submission killed part-way leaves: an empty cover document (killed as it was
    // created), an empty job file beside a finished cover document, an empty header document.
    const std::vector<std::string> leftovers = {"CV000000.FAX", "QX000000.SCH", "CV000001.FAX", "PG000000.FAX"};
    for (const auto& name : leftovers)
        std::ofstream(work + name, std::ios::binary);
    // Turns one of the empty files into a complete document. A finished cover that no task names
    // has to go just like the empty ones, so being readable does not protect a leftover.
    MakeFax(work + "CV000001.FAX", 1);
    // Files a queued task names, files of other kinds, a file still open.
    std::vector<uint8_t> held =
        TaskNaming("QX000005.SCH", "CV000005.001", "PG000005.FAX", work + "CV000007.FAX", FAPI_TASK_ON_HOLD);
    // A task that has already been sent still protects the files it names. Its record gives the
    // cover as CV000006.001 while the file that must stay is CV000006.FAX, so files are matched by
    // the name in front of the extension.
    std::vector<uint8_t> sent = TaskNaming("QX000006.SCH", "CV000006.001", "", dir + "doc.fax", FAPI_TASK_SENT);
    ASSERT_GE(FapiSubmitTask(reinterpret_cast<FAPI_TASK*>(held.data())), 0);
    ASSERT_GE(FapiSubmitTask(reinterpret_cast<FAPI_TASK*>(sent.data())), 0);
    const std::vector<std::string> kept = {"QX000005.SCH", "CV000005.FAX", "PG000005.FAX", "CV000007.FAX",
                                           "QX000006.SCH", "CV000006.FAX", "SCAN0000.FAX", "CVLETTER.FAX", "QX000001.TXT", "MEMO.SCH",
                                           "CV000003.FAXX", "CV000002.FAX"};
    // The files that must stay have recognisable contents, so the final comparison notices one
    // that was overwritten as well as one that was deleted. Besides the named files there are
    // names that only resemble a submission's: letters in place of digits, another extension, or
    // one letter too many.
    for (const auto& name : kept)
        std::ofstream(work + name, std::ios::binary) << "kept";
    // Opened for writing and without delete sharing, so the file cannot be deleted as long as the
    // handle is open. This plays another submission that is still writing its cover, and the
    // handle has to stay open until TransSubmitTask has returned.
    HANDLE open = CreateFileA((work + "CV000002.FAX").c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);

    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(TransAttachFile(t, (dir + "doc.fax").c_str(), 0, 0, 0));
    ASSERT_TRUE(TransAddRecipient(t, "555"));
    const int handle = TransSubmitTask(t, NULL);
    CloseHandle(open);
    ASSERT_GE(handle, 0);

    std::vector<uint8_t> rec = QueuedTask(handle);
    ASSERT_GE(rec.size(), sizeof(FAPI_TASK));
    const std::string job(reinterpret_cast<FAPI_TASK*>(rec.data())->UserFile,
                          strnlen(reinterpret_cast<FAPI_TASK*>(rec.data())->UserFile, 12));
    EXPECT_TRUE(Exists(work + job)) << "the new task's own job file " << job;
    for (const auto& name : leftovers) {
        // The new task may have been given QX000000.SCH, which became free when the leftover was
        // removed. That one name is excluded, since a file under it is then the new task's own.
        if (name != job)
            EXPECT_FALSE(Exists(work + name)) << name;
    }
    for (const auto& name : kept)
        EXPECT_EQ(ReadAll(work + name), "kept") << name;
}

TEST_F(Transactions, LeftoversStayWhileTheQueueCannotBeRead)
{
    MakeFax(dir + "doc.fax", 1);
    // An empty cover document like this one would be cleared away if the queue could be read. With
    // an unreadable queue there is no telling which files are still named by a task, so it has to
    // stay.
    std::ofstream(work + "CV000000.FAX", std::ios::binary);
    FAPI_CONFIG config = {};
    FapiGetConfig(&config, sizeof config);
    const CString queue = UtilQueueLogPath(config, FAPI_QUEUE_SCHEDULED);
    ASSERT_FALSE(queue.IsEmpty());
    // Replaces the whole queue with a few bytes that are not a queue. The file is deleted again
    // after the submission, so the clean-up of the test starts from an empty queue.
    std::ofstream((const char*)queue, std::ios::binary | std::ios::trunc) << "damaged";
    vltest::MessageBoxRecorder boxes;
    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(TransAttachFile(t, (dir + "doc.fax").c_str(), 0, 0, 0));
    ASSERT_TRUE(TransAddRecipient(t, "555"));
    EXPECT_EQ(TransSubmitTask(t, NULL), TRANS_SUBMIT_FAILED);
    DeleteFileA(queue);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("Impossibile leggere la coda"), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_TRUE(Exists(work + "CV000000.FAX"));
}

// A held task whose job file went missing keeps its name. While the queue cannot be read whole
// no job file name is handed out at all: the name it would give may be that task's.
TEST_F(Transactions, NoJobFileNameIsHandedOutWhileTheQueueCannotBeRead)
{
    std::string queue, intact;
    ASSERT_NO_FATAL_FAILURE(QueueAHeldTask(dir + "doc.fax", queue, intact));
    // One of the cases cuts a byte off the end, so the queue must be long enough to hold a real
    // record for that to be a meaningful damage.
    ASSERT_GT(intact.size(), 4u);
    enum Damage { none, text, cutShort, openElsewhere };
    const struct
    {
        Damage damage;
        const char* name;
    } cases[] = {{none, "QX000001.SCH"}, {text, ""}, {cutShort, ""}, {openElsewhere, ""}};
    // In the undamaged case the answer is QX000001.SCH and not QX000000.SCH: the file of that name
    // does not exist, but the held task names it. In the other three the name must come back
    // empty, whether the queue is unreadable text, one byte short or locked by another handle.
    for (const auto& c : cases) {
        if (c.damage == text)
            std::ofstream(queue, std::ios::binary | std::ios::trunc) << "damaged";
        if (c.damage == cutShort)
            std::ofstream(queue, std::ios::binary | std::ios::trunc) << intact.substr(0, intact.size() - 1);
        // A share mode of 0 makes other attempts to open the file fail while the handle lives. The
        // queue is intact here, only out of reach.
        HANDLE open = c.damage == openElsewhere ? CreateFileA(queue.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                                                              FILE_ATTRIBUTE_NORMAL, NULL)
                                                : INVALID_HANDLE_VALUE;
        if (c.damage == openElsewhere)
            ASSERT_NE(open, INVALID_HANDLE_VALUE);
        const CString made = CFaxTransaction::NewJobFileName();
        if (open != INVALID_HANDLE_VALUE)
            CloseHandle(open);
        // The intact bytes are put back after the handle is closed, since the file could not be
        // opened for writing before. Each case thus starts from the same queue, and the count at
        // the end finds the held task again.
        std::ofstream(queue, std::ios::binary | std::ios::trunc) << intact;
        const std::string expected = *c.name ? work + c.name : std::string();
        EXPECT_EQ(std::string((const char*)made), expected) << "damage " << c.damage;
        // Handing out a name also creates the file, which reserves it. One file must exist on
        // success and none after a refusal. The file is then deleted so that the next case starts
        // with none.
        const std::vector<std::string> files = WorkFiles("QX*.SCH");
        EXPECT_EQ(files.size(), *c.name ? 1u : 0u) << "damage " << c.damage;
        if (!made.IsEmpty())
            DeleteFileA(made);
    }
    EXPECT_EQ(QueueCount(), 1);
}

// A queue record whose handle is -1 (a damaged or foreign one) keeps its job file name too.
TEST_F(Transactions, AQueuedTaskKeepsItsJobFileNameWhateverItsHandle)
{
    std::string queue, intact;
    ASSERT_NO_FATAL_FAILURE(QueueAHeldTask(dir + "doc.fax", queue, intact));
    std::string bytes = intact;
    const size_t name = bytes.find("QX000000.SCH");
    ASSERT_NE(name, std::string::npos);
    // The name found in the raw bytes is the record's UserFile field. Going back by that field's
    // offset gives the start of the record, and adding the offset of TaskHandle gives the two
    // bytes to change. This relies on the queue file holding records in the layout of FAPI_TASK,
    // which the read through the engine below confirms.
    const size_t handle = name - offsetof(FAPI_TASK, UserFile) + offsetof(FAPI_TASK, TaskHandle);
    // Two bytes of FF are -1 as a signed 16-bit handle.
    bytes[handle] = bytes[handle + 1] = char(0xFF);
    std::ofstream(queue, std::ios::binary | std::ios::trunc) << bytes;
    FAPI_TASK task = {};
    ASSERT_GE(FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, 0, &task, sizeof task), 0);
    ASSERT_EQ(task.TaskHandle, -1) << "the record as a damaged queue holds it";
    const CString made = CFaxTransaction::NewJobFileName();
    // The queue is put back before the result is judged, so that a failing check does not leave a
    // record which cannot be addressed by its handle.
    std::ofstream(queue, std::ios::binary | std::ios::trunc) << intact;   // its handle back, for the clean-up
    EXPECT_EQ(std::string((const char*)made), work + "QX000001.SCH");
    DeleteFileA(made);
}

// The user beside a submission that waits (for the queue lock, the fax printer's turn), on a
// thread of its own: finds the status window, sees it answer and paint, and presses its
// Cancel. A Cancel that does nothing is given up after two minutes, when release lets go of
// what is held so that the submission ends.
class CancellingUser
{
public:
    // The release function is run on this object's thread and only if the Cancel had no effect, so
    // whatever it captures must stay valid until Finished has returned.
    explicit CancellingUser(std::function<void()> release)
        : release_(std::move(release)), done_(CreateEventA(NULL, TRUE, FALSE, NULL)), thread_([this] { Run(); })
    {
    }
    // A test that has called Finished has already joined the thread. If an assertion left the test
    // earlier, the thread is still running and is stopped here, as destroying a joinable
    // std::thread would end the program.
    ~CancellingUser()
    {
        if (thread_.joinable())
            Finished();
        CloseHandle(done_);
    }
    // The submission has returned.
    void Finished()
    {
        // Waking the thread comes before joining it, otherwise the join would last until the
        // two-minute limit. After the join the four results can be read without a lock.
        SetEvent(done_);
        thread_.join();
    }
    // To be called only after Finished, since until then the other thread may still be writing the
    // results.
    void Expect() const
    {
        EXPECT_TRUE(shown_) << "the status window shows while the submission waits";
        EXPECT_TRUE(answered_) << "it answers what is sent to it";
        EXPECT_TRUE(painted_) << "it is painted";
        EXPECT_FALSE(gaveUp_) << "its Cancel ends the wait";
    }

private:
    void Run()
    {
        HWND status = NULL;
        // Looks for the window by its title and accepts it only when visible, for up to a minute.
        // If it does not appear the answering and painting checks are skipped, but the wait below
        // still takes place, so a stuck submission is released.
        for (const DWORD start = GetTickCount(); status == NULL && GetTickCount() - start < 60000; Sleep(50)) {
            HWND w = FindWindowA(nullptr, "Preparazione del fax");
            if (w != NULL && IsWindowVisible(w))
                status = w;
        }
        shown_ = status != NULL;
        if (shown_) {
            DWORD_PTR r = 0;
            // WM_NULL does nothing, so an answer within ten seconds shows only that the window's
            // thread is processing messages while it waits.
            answered_ = SendMessageTimeoutA(status, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r) != 0;
            // Marks the window as needing a repaint and then watches until no update region is
            // left. That happens only when the submitting thread gets round to painting it.
            InvalidateRect(status, NULL, TRUE);
            for (const DWORD start = GetTickCount(); !painted_ && GetTickCount() - start < 10000; Sleep(50))
                painted_ = !GetUpdateRect(status, NULL, FALSE);
            // Posted and not sent, so this thread does not depend on how long the submission takes
            // to react.
            PostMessageA(status, WM_COMMAND, IDCANCEL, 0);
        }
        if (WaitForSingleObject(done_, 120000) != WAIT_OBJECT_0) {
            gaveUp_ = true;
            release_();
        }
    }

    std::function<void()> release_;
    HANDLE done_;
    bool shown_ = false, answered_ = false, painted_ = false, gaveUp_ = false;   // read once joined
    // Declared last on purpose. Members are initialised in the order of declaration, and the
    // thread starts running at once and uses the event, the release function and the results above
    // it.
    std::thread thread_;
};

// While another program holds the engine's queue lock, a submission waits for it with its
// status window painted and answering, and the window's Cancel ends the wait: nothing is
// queued and nothing is said.
TEST_F(Transactions, ASubmissionWaitingForTheQueueLockStaysPaintedAndCanBeCancelled)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, sizeof exe);
    std::string program = exe;
    program = program.substr(0, program.find_last_of('\\') + 1) + "vlsend_submitter.exe";
    // The process id in the event names keeps two test programs running at the same time from
    // signalling each other's lock holder.
    const std::string id = std::to_string(GetCurrentProcessId());
    HANDLE ready = CreateEventA(NULL, TRUE, FALSE, ("VlSendQueueHeld" + id).c_str());
    HANDLE release = CreateEventA(NULL, TRUE, FALSE, ("VlSendQueueRelease" + id).c_str());
    vltest::Program holder;
    ASSERT_TRUE(holder.Start(program, "--lockqueue VlSendQueueHeld" + id + " VlSendQueueRelease" + id));
    // The submission may start only when the other process has reported that it holds the lock.
    // Otherwise it could slip through without having to wait, and there would be nothing to
    // cancel.
    ASSERT_EQ(WaitForSingleObject(ready, 60000), WAIT_OBJECT_0) << holder.State();

    MakeFax(dir + "doc.fax", 1);
    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(TransAttachFile(t, (dir + "doc.fax").c_str(), 0, 0, 0));
    ASSERT_TRUE(TransAddRecipient(t, "555"));
    vltest::MessageBoxRecorder boxes;
    // The lambda copies the event handle, so the handles may be closed only after the user's
    // thread has been joined by Finished.
    CancellingUser user([release] { SetEvent(release); });
    const int result = TransSubmitTask(t, NULL);
    user.Finished();
    // Needed on the normal path too: after a successful Cancel nobody has released the holder yet,
    // and it would keep the lock while the queue is read below.
    SetEvent(release);
    EXPECT_TRUE(holder.WaitForEnd(60000)) << holder.State();
    for (HANDLE h : {ready, release})
        CloseHandle(h);
    user.Expect();
    EXPECT_EQ(result, TRANS_SUBMIT_FAILED);
    EXPECT_TRUE(boxes.Boxes().empty()) << "a cancel is not an error";
    EXPECT_EQ(QueueCount(), 0);
    EXPECT_TRUE(WorkFiles("*.SCH").empty());
}

// The resubmission of a task nobody changed waits for the fax printer's turn that another
// print holds with its status window up: painted, answering, and its Cancel ends the wait as
// a cancel. Nothing is said and the task stays queued as it was.
TEST_F(Transactions, AnUnchangedResubmissionWaitingForThePrinterTurnShowsItsWindowAndCanBeCancelled)
{
    MakeFax(dir + "doc.fax", 1);
    PFAXTRANSACTION t = TransCreate();
    ASSERT_TRUE(TransAttachFile(t, (dir + "doc.fax").c_str(), 0, 0, 0));
    ASSERT_TRUE(TransAddRecipient(t, "555"));
    // The first submission runs before the printer's turn is taken, so it goes through without
    // waiting. The wait under test then belongs to the resubmission alone.
    const int handle = TransSubmitTask(t, NULL);
    ASSERT_GE(handle, 0);
    PFAXTRANSACTION again = TransRetrieveTask(handle);
    ASSERT_NE(again, nullptr);
    ASSERT_FALSE(again->IsModified());

    vltest::HeldPrinterTurn turn;   // another program prints
    vltest::MessageBoxRecorder boxes;
    CancellingUser user([&turn] { turn.Release(); });
    const int result = TransSubmitTask(again, NULL);
    user.Finished();
    // Also releases the turn when the Cancel worked, in which case the user's thread did not do
    // it.
    turn.Release();
    user.Expect();
    EXPECT_EQ(result, TRANS_SUBMIT_FAILED);
    EXPECT_TRUE(boxes.Boxes().empty()) << "a cancel is not an error";
    EXPECT_EQ(QueueCount(), 1);
    FAPI_TASK task = {};
    EXPECT_GE(FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_HANDLE, handle, &task, sizeof task), 0)
        << "the task is not taken from the queue";
    EXPECT_EQ(WorkFiles("*.SCH").size(), 1u) << "only the queued task's job file";
}

TEST_F(Transactions, NothingToSendFailsSilentlyUnlessPollingOnly)
{
    // Neither transaction has an attachment. Mode 1 still needs something to send and fails
    // without a message, while mode 2 only polls and is queued. Its record is 54 + 151 = 205
    // bytes, without a file entry.
    for (int mode : {1, 2}) {
        vltest::MessageBoxRecorder boxes;
        PFAXTRANSACTION t = TransCreate();
        TransAddRecipient(t, "77");
        t->SetPollingMode(mode);
        int handle = TransSubmitTask(t, NULL);
        EXPECT_TRUE(boxes.Boxes().empty());
        if (mode == 1) {
            EXPECT_EQ(handle, TRANS_SUBMIT_FAILED);
        } else {
            ASSERT_GE(handle, 0);
            std::vector<uint8_t> rec = QueuedTask(handle);
            ASSERT_EQ(rec.size(), 54u + 151u);
            EXPECT_EQ(rec[8], FAPI_EVENT_POLL_ONLY);
            EXPECT_EQ(reinterpret_cast<PHONEENTRY*>(rec.data() + 54)->Poll, 1);
        }
    }
}

// ---------------------------------------------------------------- names and prompts

TEST_F(Transactions, OutputNamesFollowTheDocumentTitle)
{
    const std::string folder = dir;
    struct Case { const char* title; const char* name; };
    const Case cases[] = {
        {"<Writer - C:\\Docs\\Report (second).doc>", "Report (second).doc"},
        {"<*?>", "CAP00000"},
        {"<Blocco note - (memo)>", "memo"},
        {"<  Lettera a Carla.txt>", "Lettera a Carla.txt"},
    };
    // The cases show what is taken from the title: the angle brackets go, so do the program name
    // in front of the dash and the folder, and then spaces at the start or parentheses around the
    // whole. Parentheses inside a name stay. A title with no usable character gives a numbered CAP
    // name.
    for (const Case& c : cases)
        EXPECT_EQ(std::string(CFaxTransaction::OutputNameFromTitle(c.title, folder.c_str())),
                  folder + c.name + ".FAX") << c.title;
    // The number moves on when a file of the name already exists, so an earlier document is not
    // overwritten.
    std::ofstream(folder + "CAP00000.FAX") << "x";
    EXPECT_EQ(std::string(CFaxTransaction::OutputNameFromTitle("<*?>", folder.c_str())), folder + "CAP00001.FAX");
    // A long title is shortened until the path fits; a folder too deep for any name gives none.
    CString longName = CFaxTransaction::OutputNameFromTitle(("<" + std::string(300, 'n') + ">").c_str(), folder.c_str());
    // MAX_PATH includes the terminating null, so 259 characters are the longest path that fits.
    EXPECT_EQ(longName.GetLength(), MAX_PATH - 1);
    EXPECT_EQ(longName.Right(5), CString("1.FAX"));
    // The folder alone is longer than 259 characters here, so no amount of shortening leaves room
    // for a name.
    std::string deep = folder + std::string(250, 'd') + "\\";
    EXPECT_TRUE(CFaxTransaction::OutputNameFromTitle("<Report>", deep.c_str()).IsEmpty());
}

// In surrogate-owner mode the send dialogs and the submission's windows are owned by the
// surrogate owner, made over the given window for the prompt or the submission and gone after
// it; without the mode they are owned by the window itself.
struct SurrogateSeen
{
    // The values are static because the timer procedure and the dialog hook are plain function
    // pointers and have no object to write to.
    static HWND given;
    static HWND dialogOwner, surrogateAtDialog, boxOwner, surrogateAtBox;
    // Runs from the message loop of the box that it closes. As long as the box is not up it
    // returns and is called again by the next tick. Once found, the timer is stopped first, then
    // the owners are recorded while both windows exist, and the Cancel is posted last.
    static void CALLBACK CancelManualDial(HWND, UINT, UINT_PTR timer, DWORD)
    {
        HWND box = FindWindowA("#32770", "Composizione manuale del numero");
        if (box == NULL)
            return;
        KillTimer(NULL, timer);
        boxOwner = GetWindow(box, GW_OWNER);
        surrogateAtBox = CSurrogateWnd::GetSurrogate();
        PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    }
};
HWND SurrogateSeen::given, SurrogateSeen::dialogOwner, SurrogateSeen::surrogateAtDialog, SurrogateSeen::boxOwner,
    SurrogateSeen::surrogateAtBox;

TEST_F(Transactions, SurrogateOwnerModeOwnsThePromptAndTheSubmission)
{
    SetConfigString(CFGSTR_FAX_PRINTER, "Vellora Fax", 0);
    HWND window = CreateWindowExA(0, "STATIC", "programma", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200,
                                  NULL, NULL, NULL, NULL);
    ASSERT_NE(window, (HWND)NULL);
    SurrogateSeen::given = window;
    MakeFax(dir + "doc.fax", 1);
    unexpectedBoxes.Leave("Composizione manuale del numero");
    // The hook records its owner window and answers 0 for a cancelled dialog, so the prompt ends
    // without a transaction and nothing is sent from it.
    TransSetSendDialog([](CFaxTransaction*, HWND parent, int, int) {
        SurrogateSeen::dialogOwner = parent;
        SurrogateSeen::surrogateAtDialog = CSurrogateWnd::GetSurrogate();
        return 0;   // cancelled
    });
    for (int mode = 0; mode < 2; ++mode) {
        // The mode is switched through this profile entry. The file outlives the test, which is
        // why the entry is written back to 0 after the loop.
        WritePrivateProfileStringA("Other", "AI4Mode", mode ? "1" : "0", "bogus");
        // The results are cleared for each mode, so that values seen in the first round cannot
        // satisfy the checks of the second.
        SurrogateSeen::dialogOwner = SurrogateSeen::surrogateAtDialog = NULL;
        SurrogateSeen::boxOwner = SurrogateSeen::surrogateAtBox = NULL;
        EXPECT_EQ(TransSendPrompt(nullptr, window, "Lettera", "LPT1:", 0), nullptr);
        // A manual-dial submission asks the user to dial: that box's owner, then Cancel.
        PFAXTRANSACTION t = TransCreate();
        TransAttachFile(t, (dir + "doc.fax").c_str(), 0, 0, 0);
        t->m_bManualDial = 1;
        // With no window given, the system chooses the timer's id and returns it. It is needed
        // below to stop the timer in case the box did not appear.
        UINT_PTR timer = SetTimer(NULL, 0, 50, SurrogateSeen::CancelManualDial);
        EXPECT_LT(TransSubmitTask(t, window), 0);
        KillTimer(NULL, timer);
        if (mode) {
            EXPECT_NE(SurrogateSeen::surrogateAtDialog, (HWND)NULL) << "the prompt made a surrogate owner";
            EXPECT_EQ(SurrogateSeen::dialogOwner, SurrogateSeen::surrogateAtDialog);
            EXPECT_NE(SurrogateSeen::surrogateAtBox, (HWND)NULL) << "the submission made a surrogate owner";
            EXPECT_EQ(SurrogateSeen::boxOwner, SurrogateSeen::surrogateAtBox);
            EXPECT_FALSE(IsWindow(SurrogateSeen::surrogateAtDialog));
            EXPECT_FALSE(IsWindow(SurrogateSeen::surrogateAtBox));
        } else {
            EXPECT_EQ(SurrogateSeen::dialogOwner, window);
            EXPECT_EQ(SurrogateSeen::surrogateAtDialog, (HWND)NULL);
            EXPECT_EQ(SurrogateSeen::boxOwner, window);
        }
        EXPECT_EQ(CSurrogateWnd::GetSurrogate(), (HWND)NULL) << "mode " << mode << ": gone with the call";
        // A modal box disables its owner while it is up, so the program's window has to be usable
        // again afterwards, whichever window was the owner.
        EXPECT_TRUE(IsWindowEnabled(window)) << "mode " << mode;
    }
    WritePrivateProfileStringA("Other", "AI4Mode", "0", "bogus");
    EXPECT_EQ(QueueCount(), 0);
    DestroyWindow(window);
}

TEST_F(Transactions, PortThatIsAPathMakesAFileOnlyTransactionWithoutDialog)
{
    int asked = 0;
    // A lambda that becomes a function pointer cannot capture, so it reaches the local counter
    // through this static pointer. The pointer is valid only during this test, and the hook is
    // taken away again at its end.
    static int* s_asked;
    s_asked = &asked;
    TransSetSendDialog([](CFaxTransaction*, HWND, int, int) { ++*s_asked; return 1; });
    PFAXTRANSACTION t = TransSendPrompt(nullptr, NULL, "Lettera", "C:\\out\\lettera.fax", 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(TransJobFileOnly(t));
    // The buffer is too small on purpose. The function returns the full length of 18 while it
    // stores only what fits, seven characters and the null, so a caller can tell from the result
    // that the name was cut.
    char buffer[8];
    EXPECT_EQ(TransJobFileName(t, buffer, sizeof buffer), (short)strlen("C:\\out\\lettera.fax"));
    EXPECT_STREQ(buffer, "C:\\out\\");
    // A file-only transaction is finished with result 0, which is neither a failure nor a task,
    // and the queue stays empty.
    EXPECT_EQ(TransSubmitTask(t, NULL), 0);
    EXPECT_EQ(QueueCount(), 0);

    // FILE: asks, and the result is file-only in the document folder.
    t = TransSendPrompt(nullptr, NULL, "Blocco note - nota.txt", "FILE:", 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(TransJobFileOnly(t));
    char path[MAX_PATH];
    TransJobFileName(t, path, sizeof path);
    // The folder is the configured document folder, which SetUp points at dir. The name comes from
    // the title, with .FAX added behind the extension it already has.
    EXPECT_EQ(std::string(path), dir + "nota.txt.FAX");
    EXPECT_EQ(TransSubmitTask(t, NULL), 0);

    // Without a dialog to ask with, the prompt ends as after Cancel.
    TransSetSendDialog(nullptr);
    EXPECT_EQ(TransSendPrompt(nullptr, NULL, "x", "LPT1:", 0), nullptr);
}

TEST_F(Transactions, HandshakeWindowHandsThePrintJobItsTarget)
{
    const std::string target = work + "target.fax";
    // The target path travels as a global atom whose number is stored as a window property. Both
    // can be read by another process, unlike a pointer to the string.
    ATOM atom = GlobalAddAtomA(target.c_str());
    HWND wnd = CreateWindowExA(0, "static", PRINT_TO_FILE_TITLE, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(wnd && atom);
    SetPropA(wnd, PRINT_TO_FILE_PROPERTY, (HANDLE)(UINT_PTR)atom);
    // No dialog hook is set in this test, so a prompt that had to ask would return null. Getting a
    // transaction shows that the target was taken from the handshake window.
    PFAXTRANSACTION t = TransSendPrompt(nullptr, NULL, "Documento", "LPT1:", 0);
    ASSERT_NE(t, nullptr);
    char path[MAX_PATH];
    TransJobFileName(t, path, sizeof path);
    EXPECT_EQ(std::string(path), target);
    EXPECT_TRUE(TransJobFileOnly(t));
    EXPECT_EQ(TransSubmitTask(t, NULL), 0);
    EXPECT_FALSE(IsWindow(wnd)) << "completing the handshake removes the window";
    char name[MAX_PATH];
    EXPECT_EQ(GlobalGetAtomNameA(atom, name, sizeof name), 0u) << "and the atom";
}

TEST_F(Transactions, ExportsOnOptionsStringsAndLists)
{
    PFAXTRANSACTION a = TransCreate();
    PFAXTRANSACTION b = TransCreate();
    EXPECT_EQ(TransSetOption(a, 1, 1), 1);
    EXPECT_EQ(TransSetOption(a, 3, 1), 1);
    // Option 9 is not known and is refused with 0, where the known ones return 1.
    EXPECT_EQ(TransSetOption(a, 9, 1), 0);
    EXPECT_EQ(TransGetOption(a, 1), 1);
    EXPECT_EQ(TransGetOption(a, 2), 0);
    EXPECT_EQ(TransGetOption(a, 3), 1);
    EXPECT_EQ(TransSetString(a, 101, "Promemoria"), 1);
    // A cover file that does not exist is refused when it is set, not only when the fax is sent.
    EXPECT_EQ(TransSetString(a, 100, (dir + "missing.cvr").c_str()), 0);
    EXPECT_STREQ(TransGetString(a, 101), "Promemoria");
    EXPECT_TRUE(a->IsModified());
    EXPECT_EQ(TransCopyCoverSheet(b, a), 1);
    EXPECT_STREQ(TransGetString(b, 101), "Promemoria");
    EXPECT_EQ(TransGetOption(b, 1), 1);

    MakeFax(dir + "a.fax", 1);
    TransAttachFile(a, (dir + "a.fax").c_str(), 0, 0, 0);
    TransAttachFile(a, (dir + "b.txt").c_str(), 0, 0, 0);
    // Returns the number of attachments handed over. The file b.txt was not created, so attaching
    // does not require the document to exist.
    EXPECT_EQ(TransAttachList(b, a), 2);
    // Both lists refer to the same attachment object and its use count is 2. Deleting transaction
    // a further down must therefore leave the attachments of b alive.
    EXPECT_EQ(static_cast<CAttachmentItem*>(a->m_Attachments.GetHead())->m_nUseCount, 2);
    int index = 1;
    char cover[32] = "junk";
    // The index counts from 1 and is also an output: it stays nonzero while a document follows and
    // is 0 after the last one. The cover buffer starts with text to show that it is emptied when
    // the transaction has no cover.
    EXPECT_STREQ(TransGetFilePaths(a, &index, cover), (dir + "a.fax").c_str());
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(cover, "");
    index = 2;
    EXPECT_STREQ(TransGetFilePaths(a, &index, cover), (dir + "b.txt").c_str());
    EXPECT_EQ(index, 0);
    TransAddRecipient(a, "1");
    TransAddRecipient(a, "2");
    EXPECT_EQ(TransCopyRecipientList(b, a), 1);
    EXPECT_EQ(b->m_Recipients.CountEntries(), 2);
    // The copies in b are counted after a is gone, which shows that b does not depend on the
    // transaction it was filled from.
    EXPECT_EQ(TransDelete(a), nullptr);
    EXPECT_EQ(b->m_Recipients.CountEntries(), 2);
    EXPECT_EQ(b->m_Attachments.GetCount(), 2);
    EXPECT_EQ(EnableFaxWizard(b, 1), 1);
    EXPECT_EQ(b->m_bUseWizard, 1);
    TransDelete(b);
    EXPECT_EQ(TransJobFileName(nullptr, nullptr, 0), 0);
    EXPECT_EQ(TransJobFileOnly(nullptr), 0);
    EXPECT_EQ(TransAttachFile(nullptr, "x", 0, 0, 0), 0);
}

// ---------------------------------------------------------------- attachments

TEST_F(Transactions, PageRangeIsCutIntoANewDocumentWithTheSamePages)
{
    const std::string source = dir + "five.fax";
    MakeFax(source, 5);
    CAttachmentItem item(source.c_str());
    ASSERT_EQ(item.GetPageCount(), 5);
    item.m_nFirstPage = 2;
    item.m_nLastPage = 4;
    // After the cut the attachment stands for the new document: the path is replaced, the page
    // count is 3 and the range goes back to 0 and 0, meaning the whole document. A range left at 2
    // to 4 would be applied a second time by the next conversion.
    item.Convert(nullptr);
    EXPECT_EQ(item.GetPageCount(), 3);
    EXPECT_EQ(item.m_nFirstPage, 0);
    EXPECT_EQ(item.m_nLastPage, 0);
    std::string target = (const char*)item.GetPath();
    // Only the folder is compared, ignoring case, as Windows paths do not distinguish it.
    EXPECT_EQ(CString(target.c_str()).Left((int)work.size()).CompareNoCase(work.c_str()), 0) << target;
    EXPECT_NE(target.find("five"), std::string::npos);
    CFaxFile in, out;
    ASSERT_TRUE(in.Open(source.c_str(), 0));
    ASSERT_TRUE(out.Open(target.c_str(), 0));
    EXPECT_EQ(out.GetPageCount(), 3);
    EXPECT_EQ(out.GetUseCount(), 0);
    in.Close();
    out.Close();
    // Page p of the result must equal page p + 1 of the source: 1 is 2, 2 is 3 and 3 is 4. MakeFax
    // gives each page different lines, so a shifted range cannot pass.
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(ReadAll((const char*)CFaxFile::PageFileName(target.c_str(), p)),
                  ReadAll((const char*)CFaxFile::PageFileName(source.c_str(), p + 1))) << p;

    // A whole document coded one-dimensionally is sent as it is.
    CAttachmentItem whole(source.c_str());
    whole.Convert(nullptr);
    EXPECT_STREQ(whole.GetPath(), source.c_str());
}

// A document prepared outside a submission (a list editor's, the mailbox's) whose source is
// named like a submission's own files keeps its converted document through the next
// submission's clean-up of leftovers.
TEST_F(Transactions, APreparedDocumentNamedLikeASubmissionsFileOutlivesTheNextSubmission)
{
    MakeFax(dir + "doc.fax", 1);
    for (const char* base : {"PG000012", "CV000003"}) {
        SCOPED_TRACE(base);
        const std::string source = dir + base + ".fax";
        MakeFax(source, 3);
        CAttachmentItem item(source.c_str());
        // A range is set to force a converted copy in the work folder, as a whole document would
        // be used where it is. The copy of pages 1 and 2 must get a name that the clean-up does
        // not take for a submission's own.
        item.m_nFirstPage = 1;
        item.m_nLastPage = 2;
        item.Convert(nullptr);
        const std::string prepared = (const char*)item.GetPath();
        ASSERT_TRUE(Exists(prepared));
        EXPECT_EQ(CString(prepared.c_str()).Left((int)work.size()).CompareNoCase(work.c_str()), 0) << prepared;
        PFAXTRANSACTION t = TransCreate();
        ASSERT_TRUE(TransAttachFile(t, (dir + "doc.fax").c_str(), 0, 0, 0));
        ASSERT_TRUE(TransAddRecipient(t, "555"));
        // An ordinary submission of another document, made only because it clears away leftovers
        // before it queues.
        ASSERT_GE(TransSubmitTask(t, NULL), 0);
        EXPECT_TRUE(Exists(prepared)) << "the prepared document is still there";
        CFaxFile doc;
        ASSERT_TRUE(doc.Open(prepared.c_str(), 0));
        EXPECT_EQ(doc.GetPageCount(), 2);
        doc.Close();
    }
}

// An attachment whose path is near the longest a path may be is converted into a target that
// fits the work folder; an attachment that cannot be converted is named in its message, the
// user is back in the send dialog with the fax as it was, and nothing is left behind.
TEST_F(Transactions, ALongAttachmentPathFitsAndAFailedAttachmentBringsTheDialogBack)
{
    const std::string accented = dir + "Relazione_\xE8_\xF1.fax";
    MakeFax(accented, 3);
    std::string deep = dir + std::string(120, 'd');
    CreateDirectoryA(deep.c_str(), nullptr);
    // The 5 stands for the backslash and the four characters of .fax. With a folder path of 200
    // characters the name gets 46, and 200 + 1 + 46 + 4 is 251.
    const std::string name = std::string(251 - deep.size() - 5, 'x');
    const std::string longPath = deep + "\\" + name + ".fax";
    ASSERT_EQ(longPath.size(), 251u);
    MakeFax(longPath, 3);
    const std::string unconvertible = dir + "nota.vlzz";   // no program prints it
    std::ofstream(unconvertible) << "testo";
    using vlsendtest::SendDialogScript;
    struct Case
    {
        std::vector<std::string> documents;
        bool queued;
    };
    const Case cases[] = {{{accented, longPath}, true}, {{accented, unconvertible}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.documents[1].substr(c.documents[1].rfind('\\') + 1, 20));
        ClearQueue();
        // The pattern also returns the folder's own entries "." and "..", for which DeleteFileA
        // simply fails.
        for (const std::string& f : WorkFiles("*.*"))
            DeleteFileA((work + f).c_str());   // the first round's queued documents
        SendDialogScript::Start(c.documents, false);
        vltest::MessageBoxRecorder boxes;
        // The prompt returns null in both cases, whether the fax was queued or given up. The
        // queue, the message boxes and the number of dialogs shown tell the two apart.
        EXPECT_EQ(TransSendPrompt(nullptr, NULL, nullptr, nullptr, -1), (PFAXTRANSACTION) nullptr);
        if (c.queued) {
            EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
            ASSERT_EQ(QueueCount(), 1);
            FAPI_TASK task = {};
            ASSERT_GE(FapiQueueRead(0, FAPI_QUEUE_SCHEDULED, FAPI_BY_INDEX, 0, &task, sizeof task), 0);
            std::vector<uint8_t> rec = QueuedTask(task.TaskHandle);
            ASSERT_EQ(rec.size(), 54u + 151u + 2 * 296u);
            for (int i = 0; i < 2; ++i) {
                const FILEENTRY* f = reinterpret_cast<const FILEENTRY*>(rec.data() + 54 + 151 + 296 * i);
                const std::string path(f->Path, strnlen(f->Path, sizeof f->Path));
                EXPECT_LE(path.size(), 255u) << path;
                EXPECT_EQ(CString(path.c_str()).Left((int)work.size()).CompareNoCase(work.c_str()), 0) << path;
                CFaxFile doc;
                ASSERT_TRUE(doc.Open(path.c_str(), 0)) << path;
                // Two pages out of three show that the queued file is the converted copy and not
                // the original document.
                EXPECT_EQ(doc.GetPageCount(), 2);
                doc.Close();
            }
            EXPECT_EQ(SendDialogScript::Shown().size(), 1u);
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1u) << "the failure is told once";
            EXPECT_NE(boxes.Boxes()[0].text.find(unconvertible), std::string::npos) << boxes.Boxes()[0].text;
            EXPECT_EQ(QueueCount(), 0);
            ASSERT_EQ(SendDialogScript::Shown().size(), 2u) << "the user is back in the dialog";
            EXPECT_EQ(SendDialogScript::Shown()[1], c.documents) << "with the fax as it was";
            std::string left;
            // The first attachment had already been converted when the second one failed, so its
            // copy has to be taken back. The search ignores case and so finds names made from
            // Relazione as well.
            for (const std::string& f : WorkFiles("relazione*"))
                left += " " + f;
            EXPECT_TRUE(left.empty()) << "the converted first attachment is not left behind:" << left;
            EXPECT_TRUE(WorkFiles("*.SCH").empty());
        }
    }
    TransSetSendDialog(nullptr);
}

TEST_F(Transactions, ARangeThatCannotBeCopiedLeavesNoHalfDocument)
{
    // The range's last page is missing: the pages before it were copied already.
    const std::string source = dir + "gappy.fax";
    MakeFax(source, 5);
    // Each page is a file of its own, so deleting one leaves a document that still opens and still
    // claims five pages. The gap is met only after pages 2 and 3 have been copied.
    ASSERT_TRUE(DeleteFileA(CFaxFile::PageFileName(source.c_str(), 4)));
    CAttachmentItem item(source.c_str());
    item.m_nFirstPage = 2;
    item.m_nLastPage = 4;
    vltest::MessageBoxRecorder boxes;
    bool failed = false;
    try {
        item.Convert(nullptr);
    } catch (CException* e) {
        failed = true;
        // MFC exceptions are caught by pointer and have to be released with Delete.
        e->Delete();
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    // Path and range are as before the attempt, so the user can correct the problem and convert
    // the same attachment again.
    EXPECT_STREQ(item.GetPath(), source.c_str());
    EXPECT_EQ(item.m_nFirstPage, 2);
    EXPECT_TRUE(WorkFiles("gappy*").empty()) << "no half-made target is left";
}

TEST_F(Transactions, EmptyFaxDocumentAndMissingAssociationFailWithTheirMessage)
{
    const std::string empty = dir + "empty.fax";
    // No pages at all: the file is a proper fax document but there is nothing in it to send.
    MakeFax(empty, 0);
    const std::string text = dir + "nota.vlzz";
    std::ofstream(text) << "testo";
    char device[256] = {};
    // The default printer is noted here only for comparison. Putting it back after a failed
    // conversion is up to Convert.
    GetProfileStringA("windows", "device", "", device, sizeof device);
    struct Case { std::string path; const char* message; };
    const Case cases[] = {
        {empty, "Impossibile accedere"},
        {text, "Nessuna applicazione associata per la stampa del file."},
    };
    for (const Case& c : cases) {
        vltest::MessageBoxRecorder boxes;
        CAttachmentItem item(c.path.c_str());
        bool cancelled = false;
        try {
            item.Convert(nullptr);
        } catch (CException* e) {
            // The message has already been shown by the time the exception arrives. It therefore
            // carries error 0, so that a caller does not report the failure a second time.
            cancelled = CErrorException::ExceptionToError(e) == 0;
            e->Delete();
        }
        EXPECT_TRUE(cancelled) << c.path;
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.path;
        EXPECT_NE(boxes.Boxes()[0].text.find(c.message), std::string::npos) << boxes.Boxes()[0].text;
        // A handshake window that stayed behind would direct the next print job into this
        // attachment's target.
        EXPECT_EQ(UtilFindPrintToFileWindow(), (HWND)NULL);
        EXPECT_STREQ(item.GetPath(), c.path.c_str());
    }
    char after[256] = {};
    GetProfileStringA("windows", "device", "", after, sizeof after);
    EXPECT_STREQ(after, device) << "the default printer is back";
    EXPECT_TRUE(WorkFiles("nota*").empty()) << "no half-made target is left";
}

// Counts the WM_WININICHANGE broadcasts for "windows" that reach this thread.
struct IniChangeCounter
{
    // Broadcasts reach top-level windows but not message-only ones, so this is a real popup, one
    // pixel in size and placed off the screen. Registering the class again for a later counter
    // fails harmlessly, as the first registration is still in force. The count is reset last, so
    // messages that arrive during creation are left out.
    IniChangeCounter()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VlSendIniCounter";
        RegisterClassA(&wc);
        wnd = CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, -100, -100, 1, 1, NULL, NULL, wc.hInstance, NULL);
        count = 0;
    }
    ~IniChangeCounter() { DestroyWindow(wnd); }
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == WM_WININICHANGE)
            ++count;
        return DefWindowProcA(w, m, wp, lp);
    }
    HWND wnd;
    // Shared by all counters because the window procedure is static. Only one counter may exist at
    // a time, as a second window would count the same broadcast again.
    static int count;
};
int IniChangeCounter::count = 0;

TEST_F(Transactions, DefaultPrinterIsSwappedForThePrintAndPutBack)
{
    SetConfigString(CFGSTR_FAX_PRINTER, "Vellora Fax", 0);
    SetConfigString(CFGSTR_FAX_PRINTER_DRIVER, "Vellora Fax Driver", 0);
    char saved[256] = {};
    GetProfileStringA("windows", "device", "", saved, sizeof saved);
    const std::string text = dir + "nota.vlzz";
    std::ofstream(text) << "testo";
    struct Case { const char* device; int broadcasts; };
    const Case cases[] = {
        {"Altra stampante,winspool,LPT1:", 2},          // swapped and put back
        {"Vellora Fax,Vellora Fax Driver,COM1:", 0},    // already the fax printer
        {"", 0},                                        // no default printer: nothing written
    };
    {
        // Sends one broadcast and expects to count it. Without this check a counter that received
        // nothing would make the two cases that expect 0 pass for the wrong reason. The braces
        // destroy the probe before the loop creates its own counters.
        IniChangeCounter probe;
        SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, (LPARAM) "windows", SMTO_ABORTIFHUNG, 2000, nullptr);
        EXPECT_EQ(IniChangeCounter::count, 1) << "probe";
    }
    for (const Case& c : cases) {
        // A null value removes the entry, which is how the case without a default printer is set
        // up. This is done before the counter exists.
        WriteProfileStringA("windows", "device", *c.device ? c.device : nullptr);
        IniChangeCounter counter;
        vltest::MessageBoxRecorder boxes;
        CAttachmentItem item(text.c_str());
        try {
            item.Convert(nullptr);   // no association: fails after the swap
        } catch (CException* e) {
            e->Delete();
        }
        char after[256] = {};
        GetProfileStringA("windows", "device", "", after, sizeof after);
        EXPECT_STREQ(after, c.device);
        EXPECT_EQ(IniChangeCounter::count, c.broadcasts) << c.device;
    }
    // Puts the machine's own default printer back. The loop uses EXPECT and not ASSERT, so a
    // failed check does not skip this line.
    WriteProfileStringA("windows", "device", *saved ? saved : nullptr);
}

// A print association for one extension, removed again at the end.
struct PrintAssociation
{
    // Writes two default values: the extension points to a document class, and the class has a
    // print command. The object must live as long as the conversion that looks them up.
    PrintAssociation(const char* extension, const char* command) : ext(extension)
    {
        RegSetValueA(HKEY_CLASSES_ROOT, (ext).c_str(), REG_SZ, "VlSendTest.Document", 0);
        RegSetValueA(HKEY_CLASSES_ROOT, "VlSendTest.Document\\shell\\print\\command", REG_SZ,
                     command, 0);
    }
    ~PrintAssociation()
    {
        RegDeleteKeyA(HKEY_CLASSES_ROOT, (ext).c_str());
        // A registry key that still has subkeys cannot be deleted by RegDeleteKeyA, so the keys go
        // from the deepest up, and the empty string stands for the class itself at the end.
        for (const char* key : {"\\shell\\print\\command", "\\shell\\print", "\\shell", ""})
            RegDeleteKeyA(HKEY_CLASSES_ROOT, (std::string("VlSendTest.Document") + key).c_str());
    }
    std::string ext;
};

TEST_F(Transactions, CancelledPrintEndsTheSubmissionAndLeavesNoHandshake)
{
    // The command merely sleeps for five seconds and prints nothing, so the conversion is certain
    // to be waiting when the Cancel arrives.
    PrintAssociation association(".vlwait", "Z:\\bin\\sleep 5");
    const std::string doc = dir + "lettera.vlwait";
    std::ofstream(doc) << "testo";
    // The user cancels in the status dialog while the printing program has not printed yet:
    // from a thread of its own, as the conversion's wait runs none of this thread's timers.
    HWND handshake = NULL;
    std::string statusText;
    bool statusVisible = false;
    vltest::MessageBoxRecorder boxes;
    PFAXTRANSACTION t = TransCreate();
    TransAttachFile(t, doc.c_str(), 0, 0, 0);
    TransAddRecipient(t, "5550003");
    {
        // Acts only once both the status window and the handshake window exist, and returns false
        // until then. Cancelling earlier would end the submission before the wait for the printing
        // program had begun. The inner block ends this thread's object before the values it
        // recorded are checked.
        vltest::DriverThread cancel({[&] {
            HWND status = vltest::FindTopWindow("Preparazione del fax");
            if (status == NULL || (handshake = UtilFindPrintToFileWindow()) == NULL)
                return false;
            statusText = vltest::GetText(status, 1616);
            statusVisible = IsWindowVisible(status) != FALSE;
            PostMessageA(status, WM_COMMAND, IDCANCEL, 0);
            return true;
        }});
        EXPECT_EQ(TransSubmitTask(t, NULL), TRANS_SUBMIT_FAILED);
    }
    EXPECT_NE(handshake, (HWND)NULL) << "the wait was under way";
    EXPECT_EQ(statusText, "Conversione di lettera.vlwait");
    EXPECT_TRUE(statusVisible) << "the user sees where to cancel";
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the user learns which document was not converted";
    EXPECT_NE(boxes.Boxes()[0].text.find("lettera.vlwait"), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_NE(boxes.Boxes()[0].text.find("Conversione annullata"), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_EQ(QueueCount(), 0) << "nothing goes without the attachment";
    EXPECT_EQ(UtilFindPrintToFileWindow(), (HWND)NULL) << "the next print job is not captured";
    EXPECT_TRUE(WorkFiles("*.SCH").empty());
    EXPECT_TRUE(WorkFiles("lettera*").empty()) << "the unfinished target is removed";
}

TEST_F(Transactions, DataFileIsPackedAsBft)
{
    const std::string data = dir + "tabella.dat";
    std::ofstream(data, std::ios::binary) << std::string(3000, 'q');
    CAttachmentItem item(data.c_str());
    // The extension .dat says nothing about the content, so the caller chooses that the file is
    // sent as data and not printed into a fax document.
    item.SetKind(CAttachmentItem::kindData);
    EXPECT_EQ(item.GetKind(), CAttachmentItem::kindData);
    item.Convert(nullptr);
    CPathString path(item.GetPath());
    EXPECT_TRUE(path.HasExtension("BFT"));
    EXPECT_EQ(item.GetKind(), CAttachmentItem::kindData);
    EXPECT_TRUE(Exists((const char*)path));
    // A BFT path stays data whatever the caller chooses.
    item.SetKind(CAttachmentItem::kindFax);
    EXPECT_EQ(item.GetKind(), CAttachmentItem::kindData);
}

}  // namespace
