// Fax-on-demand documents: the list file's name and records against fixtures laid out by
// hand, the numbering of new documents, the preparation of documents on save, and the
// preview through a recording stand-in viewer.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "faxfile.h"
#include "faxpages.h"
#include "fodfixture.h"
#include "fodpage.h"
#include "fodres.h"
#include "guitest.h"
#include "modalscript.h"
#include "printjob.h"
#include <cfgids.h>
#include <vlpcfg.h>

namespace {

using namespace fodtest;



// Builds the expected bytes of one list record: the number in four bytes, lowest first, then the
// path, then zeros up to 260. 9998 is 0x270E and so gives 0E 27 00 00. The string keeps its 260
// bytes as long as the path has at most 256 characters; a longer one would make it grow and shift
// the records appended after it.
std::string Record(uint32_t number, const std::string& path)
{
    std::string r(260, '\0');
    for (int i = 0; i < 4; ++i)
        r[i] = char(number >> (8 * i) & 0xFF);
    r.replace(4, path.size(), path);
    return r;
}


// Gives a test its own document and work folders and points the configuration at them. The three
// configuration strings are shared with the rest of the process, so TearDown has to put them back,
// which it also does after a failed or skipped test body.
class FaxOnDemand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmp[MAX_PATH];
        GetTempPathA(sizeof tmp, tmp);
        // The process number and the test name keep test programs that run side by side out of
        // each other's folders. The paths end in a backslash because the tests append file names
        // to them directly.
        dir = std::string(tmp) + "vlfod-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        std::error_code ec;
        // Clears what a run with the same process number may have left behind. The error code
        // overload does not throw, so a missing folder is no failure.
        std::filesystem::remove_all(dir, ec);
        // CreateDirectoryA makes one level at a time, so this folder has to exist before the two
        // below it.
        CreateDirectoryA(dir.c_str(), nullptr);
        docs = dir + "docs\\";
        work = dir + "work\\";
        CreateDirectoryA(docs.c_str(), nullptr);
        CreateDirectoryA(work.c_str(), nullptr);
        // Read before the first SetConfigString; the other way round, TearDown would restore the
        // test's own folders.
        saved[0] = GetConfigString(CFGSTR_DOCUMENT_DIR, 0);
        saved[1] = GetConfigString(CFGSTR_WORK_DIR, 0);
        saved[2] = GetConfigString(CFGSTR_VIEWER_PROGRAM, 0);
        SetConfigString(CFGSTR_DOCUMENT_DIR, docs.c_str(), 0);
        SetConfigString(CFGSTR_WORK_DIR, work.c_str(), 0);
    }
    void TearDown() override
    {
        SetConfigString(CFGSTR_DOCUMENT_DIR, saved[0], 0);
        SetConfigString(CFGSTR_WORK_DIR, saved[1], 0);
        SetConfigString(CFGSTR_VIEWER_PROGRAM, saved[2], 0);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir, docs, work;
    CString saved[3];
};

// The number is written as eight hexadecimal digits with leading zeros: mailbox 100 is 0x64 and
// gives 00000064.
TEST(FaxOnDemandList, FileIsNamedAfterTheMailboxInTheDataFolder)
{
    struct Case {
        uint32_t mailbox;
        const char* name;
    } cases[] = {{100, "C:\\DATA\\00000064.TTL"}, {255, "C:\\DATA\\000000FF.TTL"}, {0x12ABCDEF, "C:\\DATA\\12ABCDEF.TTL"}};
    for (const Case& c : cases)
        EXPECT_STREQ((const char*)FodListFilePath("%s%08lX.TTL", "C:\\DATA\\", c.mailbox), c.name);
}

// The search starts behind the last entry and wraps round once. For {4, 9998, 9997} the last
// number is 9997; 9998 is taken and 9999 lies outside the automatic range, so the search goes on
// at 1, which is free.
TEST(FaxOnDemandList, NewDocumentsTakeTheNextFreeNumber)
{
    struct Case {
        std::vector<uint32_t> numbers;
        uint32_t next;
    } cases[] = {
        {{}, 1},
        {{1}, 2},
        {{1, 2, 9998}, 3},       // nothing free above 9998: the search starts again at 1
        {{5, 2}, 3},             // after the last entry's number, not the highest
        {{9999}, 1},
        {{4, 9998, 9997}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FodNextDocumentNumber(c.numbers), c.next) << c.numbers.size();
    // With 1 to 9998 all taken, both halves of the search come up empty and the result is 0, which
    // is no valid document number.
    std::vector<uint32_t> all;
    for (uint32_t n = 1; n <= 9998; ++n)
        all.push_back(n);
    EXPECT_EQ(FodNextDocumentNumber(all), 0u) << "9999 is never given out";
    EXPECT_TRUE(FodIsDocumentNumberFree(all, 9999)) << "but it can be typed";
    EXPECT_FALSE(FodIsDocumentNumberFree(all, 10000));
    EXPECT_FALSE(FodIsDocumentNumberFree({}, 0));
}

// Covers the way from file to list and back: Load, one Add, Save, then a byte comparison. The
// expected records hold the paths as the test spells them, while the list file is in the OEM code
// page, so the comparison needs a temporary folder whose characters have the same byte in both
// code pages.
TEST_F(FaxOnDemand, ListFileIsReadAndRewrittenAsItsRecordsLayItOut)
{
    MakeFax(docs + "ONE.FAX");
    MakeFax(docs + "TWO.FAX", 2);
    MakeFax(docs + "LAST.FAX");
    std::string list = dir + "00000064.TTL";
    // A bare name lies in the document folder; the short tail is not a record.
    WriteAll(list, Record(1, "ONE.FAX") + Record(2, docs + "TWO.FAX") + Record(9998, docs + "LAST.FAX") +
                       std::string(100, 'x'));
    CFaxOnDemandDocuments documents;
    documents.Load(list.c_str());
    ASSERT_EQ(documents.m_items.size(), 3u);
    EXPECT_EQ(std::string((const char*)documents.m_items[0]->GetPath()), docs + "ONE.FAX");
    EXPECT_EQ(documents.m_items[1]->m_nPageCount, 2);
    // The hexadecimal escape ends at the g, which is no hexadecimal digit; a letter from a to f
    // after it would be taken into the character.
    EXPECT_STREQ(documents.m_items[1]->GetColumnText(1), "2 p\xE1ginas");
    EXPECT_STREQ(documents.m_items[2]->GetColumnText(2), "9998");

    MakeFax(docs + "NEW.FAX");
    CFaxOnDemandItem* added = documents.Add((docs + "NEW.FAX").c_str(), 0);
    ASSERT_NE(added, nullptr);
    // The last entry holds 9998, so nothing is left above it. The search starts again at 1, finds
    // 1 and 2 taken and gives 3.
    EXPECT_EQ(added->m_nNumber, 3u);
    EXPECT_EQ(documents.Add("", 0), nullptr);

    // Fax documents with one-dimensional coding are listed as they are.
    EXPECT_EQ(documents.Save(list.c_str(), nullptr), 0);
    // Four whole records, 1040 bytes: the 100 stray bytes are gone, the bare name has become a
    // full path, and the new document stands last although its number is lower than the one before
    // it.
    EXPECT_EQ(ReadAll(list), Record(1, docs + "ONE.FAX") + Record(2, docs + "TWO.FAX") +
                                 Record(9998, docs + "LAST.FAX") + Record(3, docs + "NEW.FAX"));
}

// 257 characters still fit the 260 of MAX_PATH with the closing zero, so the ANSI file functions
// take the path, but a record holds at most 254. The test needs a volume that keeps short names;
// without them the document would be left out and Save would return 1.
TEST_F(FaxOnDemand, APathTooLongForItsRecordIsListedByItsShortName)
{
    // A fax document whose path is 257 characters long, in folders of long names.
    std::string folder = docs;
    // Adds folders until at most nine characters are left for the file name. From a folder path of
    // 100 characters the steps are 161, 222 and 249: two names of 60 and one of 26, each with its
    // backslash. The name is then four letters d and the extension, 257 characters in all.
    while (folder.size() + 1 + 8 < 257) {
        size_t room = 257 - 8 - folder.size() - 1;
        folder += std::string(std::min<size_t>(room, 60), 'f') + "\\";
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    }
    std::string doc = folder + std::string(257 - folder.size() - 4, 'd') + ".FAX";
    ASSERT_EQ(doc.size(), 257u);
    MakeFax(doc, 2);
    CFaxOnDemandDocuments documents;
    documents.Add(doc.c_str(), 6);
    std::string list = dir + "00000006.TTL";
    vltest::MessageBoxRecorder boxes;
    ASSERT_EQ(documents.Save(list.c_str(), nullptr), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    std::string bytes = ReadAll(list);
    ASSERT_EQ(bytes.size(), 260u);
    // Built from a plain character pointer, the string ends at the first zero byte, which drops
    // the filling of the record.
    std::string listed(bytes.c_str() + 4);
    EXPECT_LE(listed.size(), 254u);
    char longName[MAX_PATH + 1] = {};
    GetLongPathNameA(listed.c_str(), longName, sizeof longName);
    // Compared in long form and without regard to case, because the short name itself is chosen by
    // the file system and cannot be predicted.
    EXPECT_EQ(Lower(longName), Lower(doc)) << listed << " names the document";
}

// None of these files exists, and Add takes them all the same. Number 0 makes them 1 to 100 in
// turn, and the last check shows that the refused document left the list as it was.
TEST_F(FaxOnDemand, AListHoldsAtMostAHundredDocuments)
{
    CFaxOnDemandDocuments documents;
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(documents.Add((docs + "D" + std::to_string(i) + ".BFT").c_str(), 0), nullptr);
    EXPECT_EQ(documents.Add((docs + "ONEMORE.BFT").c_str(), 0), nullptr);
    EXPECT_EQ(documents.m_items.back()->m_nNumber, 100u);
}

// Bitmaps become fax pages through the fax printer's driver side.
bool FaxPrinterInstalled()
{
    CString name = GetConfigString(CFGSTR_FAX_PRINTER, 0);
    HANDLE printer = nullptr;
    if (name.IsEmpty() || !OpenPrinterA((LPSTR)(const char*)name, &printer, nullptr))
        return false;
    ClosePrinter(printer);
    return true;
}

// Saves twice: the first Save makes the packages, the second has to leave them alone. Both pass no
// progress window, which Save accepts.
TEST_F(FaxOnDemand, SaveTurnsDataFilesIntoPackagesAndLeavesPackagesAsTheyAre)
{
    WriteAll(docs + "NOTES.TXT", "fax on demand\r\n");
    MakeBitmap(docs + "CHART.BMP");
    CFaxOnDemandDocuments documents;
    CFaxOnDemandItem* notes = documents.Add((docs + "NOTES.TXT").c_str(), 8);
    notes->m_nSendAs = CFaxOnDemandItem::sendData;
    CFaxOnDemandItem* chart = documents.Add((docs + "CHART.BMP").c_str(), 9);
    chart->m_nSendAs = CFaxOnDemandItem::sendData;
    std::string list = dir + "000000FF.TTL";
    ASSERT_EQ(documents.Save(list.c_str(), nullptr), 0);

    // Read after Save, because preparing a document changes its path to the file that was made
    // from it.
    std::string notesPath = (const char*)notes->GetPath();
    std::string chartPath = (const char*)chart->GetPath();
    for (const std::string& path : {notesPath, chartPath}) {
        // Position 0 means that the path begins with the work folder. The folder is lowered for
        // the comparison because the made file's path comes back in lower case.
        EXPECT_EQ(path.find(Lower(work)), 0u) << path << " is made in the work folder";
        EXPECT_EQ(std::filesystem::path(path).extension().string(), ".bft");
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    std::string bytes = ReadAll(list);
    EXPECT_EQ(bytes, Record(8, notesPath) + Record(9, chartPath));
    EXPECT_TRUE(std::filesystem::exists(docs + "NOTES.TXT")) << "the sources stay";

    // A package is always sent as data and never converted again.
    CFaxOnDemandDocuments again;
    again.Load(list.c_str());
    ASSERT_EQ(again.m_items.size(), 2u);
    // Asks for the impossible on purpose: sending a package as fax must have no effect, so the
    // second file has to match the first byte for byte.
    again.m_items[0]->m_nSendAs = CFaxOnDemandItem::sendFax;
    ASSERT_EQ(again.Save(list.c_str(), nullptr), 0);
    EXPECT_EQ(ReadAll(list), bytes);
}

// Checks the conversion at three levels: the header values as CFaxFile reads them, the list
// record, and the picture itself as an independent decoder sees it.
TEST_F(FaxOnDemand, SaveConvertsABitmapIntoFaxPages)
{
    if (!FaxPrinterInstalled())
        GTEST_SKIP() << "no fax printer on this machine";
    MakeBitmap(docs + "CHART.BMP");
    CFaxOnDemandDocuments documents;
    CFaxOnDemandItem* chart = documents.Add((docs + "CHART.BMP").c_str(), 7);
    // This setting is what the 196 lines per inch checked below come from.
    chart->m_nResolution = 1;
    std::string list = dir + "00000007.TTL";
    ASSERT_EQ(documents.Save(list.c_str(), nullptr), 0);
    std::string chartPath = (const char*)chart->GetPath();
    EXPECT_EQ(std::filesystem::path(chartPath).extension().string(), ".fax");
    CFaxFile fax;
    ASSERT_TRUE(fax.Open(chartPath.c_str(), 0));
    EXPECT_EQ(fax.GetPageCount(), 1);
    EXPECT_TRUE(fax.GetFormats() & CFaxFile::format1D);
    EXPECT_EQ(fax.GetResolution().cy, 196);
    // Closed before the decoder opens the same file.
    fax.Close();
    EXPECT_EQ(ReadAll(list), Record(7, chartPath));
    // The page as fax2tiff decodes it: the bitmap's black bar, 64 pels wide at the left edge,
    // and nothing else.
    vltest::HostDir host("vlfod");
    vltest::Bitmap page;
    std::string report;
    ASSERT_TRUE(vltest::DecodeWithFax2Tiff(host, chartPath, 1, 196, page, &report)) << report;
    EXPECT_EQ(page.width, 1728);
    EXPECT_EQ(page.InkBands(), 1);
    EXPECT_GT(page.Black(0, 0, 64, page.height), 0);
    // The columns from 64 to 69 are left unchecked, so the right edge of the bar may be a few pels
    // off without failing the test.
    EXPECT_EQ(page.Black(70, 0, 1728, page.height), 0);
}

// The missing bitmap comes first in the list, so the test also shows that Save goes on after a
// failure.
TEST_F(FaxOnDemand, ADocumentThatCannotBePreparedIsLeftOutAndTheRestKept)
{
    MakeFax(docs + "GOOD.FAX");
    std::string list = dir + "00000001.TTL";
    CFaxOnDemandDocuments documents;
    documents.Add((docs + "GONE.BMP").c_str(), 1);
    documents.Add((docs + "GOOD.FAX").c_str(), 2);
    // Has to exist before Save, since the message box opens inside that call.
    vltest::MessageBoxRecorder boxes;
    EXPECT_EQ(documents.Save(list.c_str(), nullptr), 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the user is told";
    // In this library's own words: the path, then what could not be done with the error.
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error de conversi\xF3n");
    // Compares the beginning of the text; the error description that follows is not checked.
    EXPECT_EQ(boxes.Boxes()[0].text.find(docs + "GONE.BMP\nNo se puede convertir:  "), 0u) << boxes.Boxes()[0].text;
    EXPECT_EQ(ReadAll(list), Record(2, docs + "GOOD.FAX"));
}

// The default printer of WIN.INI each time a message box of this thread opens.
class DevicesAtMessageBoxes
{
public:
    DevicesAtMessageBoxes() : previous_(current_)
    {
        current_ = this;
        hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~DevicesAtMessageBoxes()
    {
        // Unhooked first, so that the hook procedure is no longer called when the pointer changes.
        UnhookWindowsHookEx(hook_);
        current_ = previous_;
    }
    std::vector<std::string> devices;

private:
    // A hook procedure gets no pointer of its caller's, so it finds its object through the static
    // member. It passes the call on and leaves the activation as it is.
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp)
    {
        char cls[16] = {};
        if (code == HCBT_ACTIVATE && current_ && GetClassNameA((HWND)wp, cls, sizeof cls) && strcmp(cls, "#32770") == 0) {
            char device[256] = {};
            GetProfileStringA("windows", "device", "", device, sizeof device);
            current_->devices.push_back(device);
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    static DevicesAtMessageBoxes* current_;
    DevicesAtMessageBoxes* previous_;
    HHOOK hook_;
};
DevicesAtMessageBoxes* DevicesAtMessageBoxes::current_ = nullptr;

// The entry holds the printer's name, driver and port, separated by commas. It is empty when there
// is no default printer.
std::string DefaultDevice()
{
    char device[256] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    return device;
}

// Printing through a document's program makes the fax printer the default for a while. The test
// shows that the user's printer is restored before the message box opens, not merely by the time
// Save returns.
TEST_F(FaxOnDemand, APrintThatFailsIsToldOnceTheDefaultPrinterIsBack)
{
    if (!FaxPrinterInstalled())
        GTEST_SKIP() << "no fax printer on this machine";
    // No program prints this kind of document.
    WriteAll(docs + "PRICES.VLQ", "no program for this\r\n");
    const std::string before = DefaultDevice();
    ASSERT_FALSE(before.empty());
    CFaxOnDemandDocuments documents;
    documents.Add((docs + "PRICES.VLQ").c_str(), 4);
    std::string list = dir + "00000004.TTL";
    vltest::MessageBoxRecorder boxes;
    DevicesAtMessageBoxes devices;
    // The result 1 also tells that the list file was written, as a failed write gives -1; with its
    // one document left out the file is empty.
    EXPECT_EQ(documents.Save(list.c_str(), nullptr), 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.find(docs + "PRICES.VLQ\nNo se puede convertir:  "), 0u) << boxes.Boxes()[0].text;
    ASSERT_EQ(devices.devices.size(), 1u);
    EXPECT_EQ(devices.devices[0], before) << "the fax printer was still the default while the user was told";
    EXPECT_EQ(DefaultDevice(), before);
    EXPECT_EQ(ReadAll(list), "");
    // A failed conversion must not leave its unfinished output behind; whatever is found is
    // reported by name.
    for (const auto& entry : std::filesystem::directory_iterator(work))
        ADD_FAILURE() << entry.path().string() << " was left in the work folder";
}

// Wine's Notepad asks for the printer even when it is told to print (/p); this answers its
// Print dialog as the user would, with OK on the printer it offers, the default one.
class PrintDialogAnswerer
{
public:
    PrintDialogAnswerer()
        : thread_([this] {
              // Looks ten times a second for up to two minutes, and ends early when the object is
              // destroyed or after the first answer.
              for (int i = 0; i < 1200 && !stop_; ++i) {
                  HWND dialog = FindWindowA("#32770", "Print");
                  if (dialog != nullptr && IsWindowVisible(dialog) && OfNotepad(dialog)) {
                      // Held while the dialog is there, so the handle names that Notepad.
                      DWORD pid = 0;
                      GetWindowThreadProcessId(dialog, &pid);
                      // Opened before the answer is posted: afterwards Notepad may end, and its
                      // process number could pass to another program.
                      notepad_ = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
                      // Posted and not sent, so this thread does not wait while Notepad handles
                      // the command.
                      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
                      answered_ = true;
                      return;
                  }
                  Sleep(100);
              }
          })
    {
    }
    ~PrintDialogAnswerer()
    {
        stop_ = true;
        // Joining first makes it certain that the thread no longer writes the handle EndNotepad is
        // about to read.
        thread_.join();
        EndNotepad();
    }
    bool Answered() const { return answered_; }

private:
    // Wine's Notepad now and then stays open, minimised, after it has printed; left running it
    // would sit on the desktop of every later test. It is given a moment to end on its own.
    void EndNotepad()
    {
        if (notepad_ == nullptr)
            return;
        if (WaitForSingleObject(notepad_, 5000) == WAIT_TIMEOUT) {
            TerminateProcess(notepad_, 0);
            // Termination is not complete when TerminateProcess returns, so the process is waited
            // for again.
            WaitForSingleObject(notepad_, 5000);
        }
        CloseHandle(notepad_);
    }

    // Only Notepad's dialog is answered: a window test beside this one may print too.
    static bool OfNotepad(HWND window)
    {
        // Goes from the window to its process number and looks that up in a snapshot of the
        // running processes. Without a snapshot the answer is false, and the dialog is tried again
        // on the next round.
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snap == INVALID_HANDLE_VALUE)
            return false;
        PROCESSENTRY32 entry = {};
        // Process32First fails unless the size is set beforehand.
        entry.dwSize = sizeof entry;
        bool found = false;
        for (BOOL ok = Process32First(snap, &entry); ok && !found; ok = Process32Next(snap, &entry))
            found = entry.th32ProcessID == pid && lstrcmpiA(entry.szExeFile, "notepad.exe") == 0;
        CloseHandle(snap);
        return found;
    }

    std::atomic<bool> stop_{false}, answered_{false};
    HANDLE notepad_ = nullptr;  // written by the thread, read after it has ended
    // Has to stay the last member: members are initialised in the order of declaration, and the
    // thread uses the ones above as soon as it starts.
    std::thread thread_;
};

// What tesseract reads on a bilevel picture.
std::string Recognise(const vltest::HostDir& host, const vltest::Bitmap& page)
{
    std::ofstream pbm(host.W("ocr.pbm"), std::ios::binary);
    pbm << "P4\n" << page.width << " " << page.height << "\n";
    // Rows are padded to whole bytes: 1728 pels take 216.
    const int stride = (page.width + 7) / 8;
    for (int y = 0; y < page.height; ++y) {
        std::string row(stride, '\0');
        for (int x = 0; x < page.width; ++x)
            if (page.At(x, y))
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        pbm << row;
    }
    // Closed so that the buffered rows are in the file before tesseract reads it.
    pbm.close();
    std::string text;
    vltest::RunHost(host, "tesseract " + host.U("ocr.pbm") + " stdout 2>/dev/null", &text);
    return text;
}

// The whole way of a text document: its program prints it to the fax printer, the pages become a
// fax document, and the recognised text proves that they carry the content.
TEST_F(FaxOnDemand, SaveTurnsATextDocumentIntoFaxPagesThroughItsProgram)
{
    if (!FaxPrinterInstalled())
        GTEST_SKIP() << "no fax printer on this machine";
    WriteAll(docs + "PRICES.TXT", "Price list of the month\r\n\r\nQuarterly catalogue\r\n");
    CFaxOnDemandDocuments documents;
    CFaxOnDemandItem* prices = documents.Add((docs + "PRICES.TXT").c_str(), 12);
    prices->m_nResolution = 1;
    std::string list = dir + "0000000C.TTL";
    const std::string before = DefaultDevice();
    CJobStatusDialog status(IDD_FOD_PREPARING);
    ASSERT_TRUE(status.Create());
    {
        // Started before Save, which does not return until the print is done, and gone at the end
        // of the block even when the assertion inside fails.
        PrintDialogAnswerer answerer;
        ASSERT_EQ(documents.Save(list.c_str(), &status), 0);
        EXPECT_TRUE(answerer.Answered());
    }
    EXPECT_EQ(DefaultDevice(), before) << "the default printer is the user's again";
    // The progress window tells in this library's words what it converts.
    char text[256] = {};
    // The window outlives Save, so its last progress line can still be read.
    GetDlgItemTextA(status.GetSafeHwnd(), IDC_FOD_PREPARING_TEXT, text, sizeof text);
    EXPECT_STREQ(text, "Convirtiendo PRICES.TXT");
    char caption[64] = {};
    GetWindowTextA(status.GetSafeHwnd(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Preparando fax");
    vltest::ModalScript::Shot(status.GetSafeHwnd(), "fodpreparing");
    status.DestroyWindow();

    std::string path = (const char*)prices->GetPath();
    EXPECT_EQ(path.find(Lower(work)), 0u) << path;
    EXPECT_EQ(std::filesystem::path(path).extension().string(), ".fax");
    EXPECT_EQ(ReadAll(list), Record(12, path));
    // The entry counts the pages of the document it now names.
    CFaxFile fax;
    ASSERT_TRUE(fax.Open(path.c_str(), 0));
    const int pages = fax.GetPageCount();
    fax.Close();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(prices->m_nPageCount, pages);
    EXPECT_STREQ(prices->GetColumnText(1), "1 p\xE1gina");
    EXPECT_TRUE(prices->m_nFormats & CFaxFile::format1D);

    vltest::HostDir host("vlfodtxt");
    vltest::Bitmap page;
    std::string report;
    ASSERT_TRUE(vltest::DecodeWithFax2Tiff(host, path, 1, 196, page, &report)) << report;
    EXPECT_EQ(page.width, 1728);
    const std::string read = Recognise(host, page);
    EXPECT_NE(read.find("Price list of the month"), std::string::npos) << read;
    EXPECT_NE(read.find("Quarterly catalogue"), std::string::npos) << read;
}

// Both the viewer's folder and the document's name contain a blank; without the quotes either path
// would fall apart into two arguments.
TEST_F(FaxOnDemand, PreviewStartsTheViewerWithItsOwnPathFirstAndBothPathsQuoted)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string stand = exe;
    // Keeps the test program's folder with its backslash and puts the other program's name behind
    // it.
    stand = stand.substr(0, stand.find_last_of('\\') + 1) + "fodviewer.exe";
    std::string viewerDir = dir + "fax viewer\\";
    CreateDirectoryA(viewerDir.c_str(), nullptr);
    std::string viewer = viewerDir + "VLVIEW32.EXE";
    ASSERT_TRUE(CopyFileA(stand.c_str(), viewer.c_str(), FALSE));
    std::string log = dir + "viewer.log";
    // Set before the preview, because a new process gets a copy of the environment at its start.
    SetEnvironmentVariableA("VLFOD_VIEWER_LOG", log.c_str());
    SetConfigString(CFGSTR_VIEWER_PROGRAM, viewer.c_str(), 0);
    std::string doc = docs + "price list.fax";
    MakeFax(doc);
    ASSERT_EQ(FodPreview(doc.c_str()), 1);
    // FodPreview does not wait for the viewer, so the test does, for up to ten seconds. The log
    // exists for a moment before it has content, hence both conditions.
    EXPECT_TRUE(vltest::PumpUntil([&] { return std::filesystem::exists(log) && !ReadAll(log).empty(); }, 10000));
    EXPECT_EQ(ReadAll(log), "\"" + viewer + "\" /q \"" + doc + "\"\n");

    SetConfigString(CFGSTR_VIEWER_PROGRAM, (dir + "missing.exe").c_str(), 0);
    EXPECT_EQ(FodPreview(doc.c_str()), 0);
}

} // namespace
