// The phone book's exchange commands on real windows under Wine: the clipboard within one
// process and between two, text files read back by Python's csv module, import of files
// written by hand, printing on the tests' printer read back by Ghostscript and pdftotext, and
// the About box.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <fstream>
#include <sstream>
#include <algorithm>
#include <string>
#include <vector>

#include <cextstr.h>
#include <prodids.h>
#include <stdprint.h>
#include <vlpcfg.h>

#include "childprogram.h"
#include "guitest.h"
#include "hostpath.h"
#include "pbabout.h"
#include "pbclipblock.h"
#include "pbiohost.h"
#include "pbiores.h"
#include "pbprint.h"
#include "scratchdir.h"
#include "smallvolume.h"
#include "testprinter.h"
#include "textfit.h"
#include "uiscript.h"

namespace {

using Lines = std::vector<std::string>;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

using vlhost::HostPath;

// Starts a program with this command line; its process handle (the caller closes it), or
// null when it did not start.
HANDLE Start(const std::string& command)
{
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return NULL;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Runs a host shell command (Wine starts host programs) and waits for the file it writes
// last, since the end of a host process cannot be waited for from here.
bool RunHost(const std::string& script, const std::string& donePath)
{
    DeleteFileA(donePath.c_str());
    if (!vlhost::StartHostShell("-c \"" + script + "; echo done > '" + HostPath(donePath) + "'\""))
        return false;
    return vltest::PumpUntil([&] { return GetFileAttributesA(donePath.c_str()) != INVALID_FILE_ATTRIBUTES; },
                             60000);
}

// Starts the second process; the caller waits for it and closes the handle.
HANDLE StartPeer(const std::string& arguments)
{
    return Start("\"" + vltest::ProgramFolder() + "pbiopeer.exe\" " + arguments);
}

// Pumps this thread's messages (the peer may ask this window to render) until it ends.
int WaitForPeer(HANDLE process)
{
    EXPECT_TRUE(vltest::PumpUntil([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, 60000));
    DWORD code = (DWORD)-100;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return (int)code;
}

std::string ClipboardText()
{
    std::string text;
    if (!OpenClipboard(NULL))
        return text;
    if (HGLOBAL global = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(global));
        GlobalUnlock(global);
    }
    CloseClipboard();
    return text;
}

// The record lines of the private format on the clipboard (rendered on request).
Lines ClipboardRecords(UINT format, bool* parsed = nullptr)
{
    Lines lines;
    if (parsed)
        *parsed = false;
    if (!OpenClipboard(NULL))
        return lines;
    if (HGLOBAL global = GetClipboardData(format)) {
        CStringArray records;
        const int ok = CPhoneClipBlock::Parse(GlobalLock(global), GlobalSize(global), records);
        GlobalUnlock(global);
        if (parsed)
            *parsed = ok != 0;
        for (int i = 0; i < records.GetSize(); ++i)
            lines.push_back((const char*)records[i]);
    }
    CloseClipboard();
    return lines;
}

// Puts bytes under a format on the clipboard, owned by no window of the exchange.
void PutClipboard(UINT format, const std::vector<unsigned char>& bytes)
{
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes.size());
    memcpy(GlobalLock(global), bytes.data(), bytes.size());
    GlobalUnlock(global);
    SetClipboardData(format, global);
    CloseClipboard();
}

std::vector<std::string> MessageTexts(const vltest::MessageBoxRecorder& boxes)
{
    std::vector<std::string> texts;
    for (const auto& box : boxes.Boxes())
        texts.push_back(box.text);
    return texts;
}

class ExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.Open(dir.File("book.pbk")));
        ann = host.AddEntry("Ann", "Lee", "555-0100", "morning\r\nnot Sundays");
        bob = host.AddEntry("Bob", "Ray", "555-0200");
        friends = host.AddGroup("Friends", {ann, bob});
        host.m_file.Save(NULL);
        host.m_nSaves = host.m_nRefills = host.m_nBumps = 0;
    }
    vltest::ScratchDir dir{"pbio"};
    CTestPhoneBookHost host;
    CPhoneEntryItem* ann = nullptr;
    CPhoneEntryItem* bob = nullptr;
    CPhoneGroupItem* friends = nullptr;
};

}  // namespace

// ---- the clipboard ----

TEST_F(ExchangeTest, CopyPlacesThePrivateRecordsAndPlainTextTogether)
{
    CPhoneBookExchange& exchange = host.Exchange();
    EXPECT_FALSE(exchange.CanCopy());
    host.Select({friends});
    EXPECT_FALSE(exchange.CanCopy()) << "a group alone is nothing to copy";
    EXPECT_FALSE(exchange.CanExport());
    host.Select({friends, bob, ann});
    EXPECT_TRUE(exchange.CanCopy());
    EXPECT_TRUE(exchange.CanExport());

    exchange.OnCopy();
    EXPECT_TRUE(exchange.CanPaste());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(ClipboardText(), "Bob Ray\r\n\r\nFax #: 555-0200\r\nVoice #: \r\nComments: \r\n\r\n"
                               "Ann Lee\r\n\r\nFax #: 555-0100\r\nVoice #: \r\nComments: morning\r\nnot Sundays\r\n\r\n");
    // The private block is rendered on request, the two entries in list order.
    EXPECT_EQ(ClipboardRecords(exchange.GetClipboardFormat()),
              (Lines{"\"Bob\",\"Ray\",\"\",\"555-0200\",\"\",\"\",\"0\"",
                     "\"Ann\",\"Lee\",\"\",\"555-0100\",\"\",\"morning\r\nnot Sundays\",\"0\""}));
    EXPECT_EQ(host.m_nSaves, 0);
    EXPECT_EQ(host.Entries().size(), 2u);

    // Another program empties the clipboard: the kept block goes, nothing is left to paste.
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(exchange.CanPaste());
}

TEST_F(ExchangeTest, CutTakesOnlyWhatReachedTheClipboard)
{
    CPhoneBookExchange& exchange = host.Exchange();
    const unsigned short annID = ann->GetRecordID();
    host.Select({ann, friends});
    // While another window holds the clipboard open, the copy fails and nothing is deleted.
    CWnd* other = CWnd::GetDesktopWindow();
    ASSERT_TRUE(OpenClipboard(other->m_hWnd));
    exchange.OnCut();
    CloseClipboard();
    EXPECT_EQ(host.Entries(), (Lines{"Ann Lee/555-0100", "Bob Ray/555-0200"}));
    EXPECT_EQ(host.m_nSaves + host.m_nDeletes + host.m_nBumps, 0);

    // The entry goes to the clipboard and out of the book; the group, which the clipboard does
    // not carry, stays, without the entry.
    exchange.OnCut();
    EXPECT_EQ(ClipboardRecords(exchange.GetClipboardFormat()).size(), 1u);
    EXPECT_EQ(host.Entries(), (Lines{"Bob Ray/555-0200"}));
    ASSERT_EQ(host.m_rows.size(), 2u);
    EXPECT_EQ(host.m_rows[1], friends);
    EXPECT_EQ(friends->GetMemberCount(), 1);
    EXPECT_EQ(host.m_nSaves, 1);
    EXPECT_EQ(host.m_nBumps, 1);
    CPhoneFile saved;
    ASSERT_TRUE(saved.Open(dir.File("book.pbk").c_str()));
    EXPECT_EQ(saved.GetRecord(annID), nullptr);
    EXPECT_NE(saved.GetRecord(friends->GetRecordID()), nullptr);

    // A selection of entries only is the dialog's own Delete.
    host.Select({bob});
    exchange.OnCut();
    EXPECT_EQ(host.m_nDeletes, 1);
    EXPECT_TRUE(host.Entries().empty());
}

TEST_F(ExchangeTest, PasteAsksOnceAndMergesAsAnswered)
{
    CPhoneBookExchange& exchange = host.Exchange();
    const unsigned short annID = ann->GetRecordID();
    struct Case {
        int answer;
        Lines entries;
    } cases[] = {
        {IDNO, {"Ann Lee/555-0100", "Bob Ray/555-0200", "Cy Dunn/3"}},
        {IDYES, {"Ann Lee/1", "Bob Ray/555-0200", "Cy Dunn/3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        CStringArray lines;
        lines.Add("Ann,Lee,,1");
        lines.Add("Cy,Dunn,,3");
        uint32_t size = 0;
        unsigned char* block = CPhoneClipBlock::Build(lines, size);
        PutClipboard(exchange.GetClipboardFormat(), std::vector<unsigned char>(block, block + size));
        free(block);

        vltest::MessageBoxRecorder boxes;
        boxes.Answer(c.answer);
        exchange.OnPaste();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Test Phonebook");
        EXPECT_EQ(boxes.Boxes()[0].text, (const char*)CResString(IDS_PBK_DUPLICATES));
        Lines entries = host.Entries();
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, c.entries);
    }
    // "Yes" replaced the old entry by the pasted one, a record of its own: the group that held
    // the old one lost it, as on a delete, and does not hold the pasted one.
    CPhoneRecordItem* atOldID = host.m_file.GetRecord(annID);
    EXPECT_TRUE(atOldID == nullptr || atOldID->GetFirstName() != "Ann");
    EXPECT_EQ(friends->ContainsRecordID(annID), 0);
    EXPECT_EQ(friends->GetMemberCount(), 1);   // Bob
    EXPECT_EQ(host.m_nSaves, 2);
    EXPECT_EQ(host.m_nBumps, 2);
}

// A block from another program that claims more than it holds is refused before anything is
// taken from it.
TEST_F(ExchangeTest, ABrokenBlockIsRefusedWithAMessage)
{
    CPhoneBookExchange& exchange = host.Exchange();
    std::vector<unsigned char> block(32, 0);
    const uint32_t header[] = {32, 1000, 12};
    memcpy(block.data(), header, sizeof header);
    PutClipboard(exchange.GetClipboardFormat(), block);
    vltest::MessageBoxRecorder boxes;
    exchange.OnPaste();
    EXPECT_EQ(MessageTexts(boxes), (std::vector<std::string>{"Can't paste: Invalid file format."}));
    EXPECT_EQ(host.Entries(), (Lines{"Ann Lee/555-0100", "Bob Ray/555-0200"}));
}

TEST_F(ExchangeTest, CopyAndPasteBetweenTwoProcesses)
{
    // Copied here, pasted there: the other process asks this window to render the block.
    host.Select({ann, bob});
    host.Exchange().OnCopy();
    const std::string other = dir.File("other.pbk");
    HANDLE peer = StartPeer("paste \"" + other + "\"");
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(WaitForPeer(peer), 2);
    {
        CTestPhoneBookHost reader;
        ASSERT_TRUE(reader.Open(other));
        EXPECT_EQ(reader.Entries(), (Lines{"Ann Lee/555-0100", "Bob Ray/555-0200"}));
    }

    // Copied there, pasted here while the other process still serves its clipboard.
    const std::string third = dir.File("third.pbk");
    {
        CTestPhoneBookHost writer;
        ASSERT_TRUE(writer.Open(third));
        writer.AddEntry("Dee", "Fox", "7");
        writer.AddEntry("Eve", "Gray", "8");
        ASSERT_TRUE(writer.m_file.Save(NULL));
    }
    const std::string tag = std::to_string(GetCurrentProcessId());
    HANDLE copied = CreateEventA(NULL, TRUE, FALSE, ("pbio-copied-" + tag).c_str());
    HANDLE done = CreateEventA(NULL, TRUE, FALSE, ("pbio-done-" + tag).c_str());
    peer = StartPeer("copy \"" + third + "\" pbio-copied-" + tag + " pbio-done-" + tag);
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(vltest::PumpUntil([&] { return WaitForSingleObject(copied, 0) == WAIT_OBJECT_0; }, 60000));
    EXPECT_NE(GetClipboardOwner(), host.m_hWnd);
    host.Exchange().OnPaste();
    SetEvent(done);
    EXPECT_EQ(WaitForPeer(peer), 0);
    CloseHandle(copied);
    CloseHandle(done);
    EXPECT_EQ(host.Entries(), (Lines{"Ann Lee/555-0100", "Bob Ray/555-0200", "Dee Fox/7", "Eve Gray/8"}));
    // The other process rendered its block as its window went: the records outlive it.
    bool parsed = false;
    EXPECT_EQ(ClipboardRecords(host.Exchange().GetClipboardFormat(), &parsed).size(), 2u);
    EXPECT_TRUE(parsed);
}

// ---- text files ----

TEST_F(ExchangeTest, ExportIsReadBackByPythonsCsvModule)
{
    ann->SetCompany("Lee, \"Ann\" & Co");
    bob->SetPolling(1);
    host.Select({friends, ann, bob});
    const std::string path = dir.File("out.txt"), rows = dir.File("rows.txt");
    ASSERT_TRUE(host.Exchange().ExportFile(path.c_str(), FALSE));
    const std::string bytes = ReadFile(path);
    EXPECT_NE(bytes.find("\",\"0\"\r\n\"Bob\""), std::string::npos) << "lines end in CR LF: " << bytes;
    const std::string script = dir.File("rows.py");
    WriteFile(script, "import csv, sys\n"
                      "for row in csv.reader(open(sys.argv[1], newline='', encoding='cp1252')):\n"
                      "    print('|'.join(row).replace('\\r\\n', '<br>'))\n");
    ASSERT_TRUE(RunHost("python3 '" + HostPath(script) + "' '" + HostPath(path) + "' > '" + HostPath(rows) + "'",
                        dir.File("rows.done")));
    EXPECT_EQ(ReadFile(rows), "Ann|Lee|Lee, \"Ann\" & Co|555-0100||morning<br>not Sundays|0\n"
                              "Bob|Ray||555-0200|||1\n");
}

TEST_F(ExchangeTest, TheDosFormRoundTripsThroughTheOemCodePage)
{
    ann->SetLastName("L\xE9vy");   // é in the ANSI code page
    host.Select({ann});
    const std::string path = dir.File("dos.txt");
    ASSERT_TRUE(host.Exchange().ExportFile(path.c_str(), TRUE));
    char oem[2] = {};
    CharToOemBuffA("\xE9", oem, 1);
    ASSERT_NE(oem[0], '\xE9');
    EXPECT_NE(ReadFile(path).find(std::string("\"L") + oem[0] + "vy\""), std::string::npos);

    ann->SetLastName("Lee");
    host.Exchange().ImportFile(path.c_str(), TRUE);
    EXPECT_EQ(host.Entries(), (Lines{"Ann Lee/555-0100", "Bob Ray/555-0200", "Ann L\xE9vy/555-0100"}));
}

TEST_F(ExchangeTest, ImportOfAHandWrittenFile)
{
    const std::string comment(600, 'x');
    const std::string path = dir.File("hand.txt");
    WriteFile(path, "Cy,Dunn,\"Dunn, \"\"Cy\"\" Ltd\",3,,\"" + comment + "\",1\r\n"
                    "\"Dee\",\"Fox\"\r\n");
    vltest::MessageBoxRecorder boxes;
    host.Exchange().ImportFile(path.c_str(), FALSE);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(host.Entries(), (Lines{"Ann Lee/555-0100", "Bob Ray/555-0200", "Cy Dunn/3", "Dee Fox/"}));
    CPhoneEntryItem* cy = static_cast<CPhoneEntryItem*>(host.m_rows[3]);
    EXPECT_STREQ(cy->GetCompany(), "Dunn, \"Cy\" Ltd");
    EXPECT_EQ(std::string(cy->GetComments()), comment);
    EXPECT_EQ(cy->GetPolling(), 1);
    EXPECT_EQ(host.m_nSaves, 1);
    EXPECT_EQ(host.m_nBumps, 1);
    CPhoneFile saved;
    ASSERT_TRUE(saved.Open(dir.File("book.pbk").c_str()));
    EXPECT_NE(saved.GetRecord(cy->GetRecordID()), nullptr);
}

TEST_F(ExchangeTest, ImportErrorsAreShownAndChangeNothing)
{
    const std::string blank = dir.File("blank.txt"), twice = dir.File("twice.txt");
    WriteFile(blank, "Cy,Dunn\r\n\r\nDee,Fox\r\n");
    WriteFile(twice, "Cy,Dunn,,1\r\nCy,Dunn,,2\r\n");
    struct Case {
        std::string path;
        int answer;   // to the duplicate question
        std::vector<std::string> messages;
    } cases[] = {
        {blank, 0, {blank + "\nCan't import:  Invalid file format."}},
        {dir.File("missing.txt"), 0, {dir.File("missing.txt") + "\nCan't import:  File not found."}},
        // Cancel in the question abandons the import without a message.
        {twice, IDCANCEL, {(const char*)CResString(IDS_PBK_DUPLICATES)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        vltest::MessageBoxRecorder boxes;
        if (c.answer)
            boxes.Answer(c.answer);
        host.Exchange().ImportFile(c.path.c_str(), FALSE);
        EXPECT_EQ(MessageTexts(boxes), c.messages);
        EXPECT_EQ(host.Entries(), (Lines{"Ann Lee/555-0100", "Bob Ray/555-0200"}));
    }
}

// Files from elsewhere: devices (reading the console would wait for ever), a quote never
// closed over many lines, a very long line without a break, bytes that are no text, a file
// cut inside a quoted field. Nothing hangs; a device is refused with a message and changes
// nothing; what can be read is imported.
TEST_F(ExchangeTest, HostileImportFilesNeitherHangNorHarm)
{
    const std::string openQuote = dir.File("open.txt"), longLine = dir.File("long.txt"), binary = dir.File("binary.txt"),
                      cut = dir.File("cut.txt");
    std::string lines = "Eve,\"Ash";
    for (int i = 0; i < 20000; ++i)
        lines += "\r\nline " + std::to_string(i);
    WriteFile(openQuote, lines);
    WriteFile(longLine, "Gus,Hay,,4,," + std::string(4 << 20, 'c'));
    std::string junk;
    for (int i = 0; i < 70000; ++i)
        junk += char(i * 7919 % 256);
    WriteFile(binary, junk);
    WriteFile(cut, "Ivy,Jay,\"Jay \"\"and");
    struct Case {
        std::string path;
        bool refused;   // with one message, the list as it was
    } cases[] = {
        {"CON", true},
        {"con.txt", true},
        {dir.File("NUL.TXT"), true},
        {"COM1", true},
        {"\\\\.\\pipe\\none", true},
        {openQuote, false},
        {longLine, false},
        {binary, false},
        {cut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        vltest::MessageBoxRecorder boxes;
        boxes.Answer(IDNO);
        host.Exchange().ImportFile(c.path.c_str(), FALSE);
        const Lines entries = host.Entries();
        ASSERT_GE(entries.size(), 2u);
        EXPECT_EQ(entries[0], "Ann Lee/555-0100");
        EXPECT_EQ(entries[1], "Bob Ray/555-0200");
        if (c.refused) {
            EXPECT_EQ(MessageTexts(boxes).size(), 1u);
            EXPECT_EQ(entries.size(), 2u);
        }
    }
    // The long line and the quote left open were read whole.
    const Lines after = host.Entries();
    EXPECT_NE(std::find(after.begin(), after.end(), "Gus Hay/4"), after.end());
}

TEST_F(ExchangeTest, AFailedExportSaysWhyAndLeavesNoFile)
{
    host.Select({ann});
    const std::string path = dir.File("no such folder\\out.txt");
    vltest::MessageBoxRecorder boxes;
    EXPECT_FALSE(host.Exchange().ExportFile(path.c_str(), FALSE));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.rfind(path + "\nCan't export:  ", 0), 0u) << boxes.Boxes()[0].text;
}

// An export over a file that is there, onto a volume that runs out of room part-way: the
// export fails with its message and the old file stays as it was, with nothing of the new one
// left beside it. With room again the export replaces it whole.
TEST_F(ExchangeTest, AFailedExportOverAFileKeepsTheOldFile)
{
    vltest::SmallVolume volume(dir.Path().string());
    VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
    const std::string path = volume.File("list.txt");
    const std::string old = "Old,List\r\n";
    WriteFile(path, old);
    const std::string comment(200, 'c');
    for (int i = 0; i < 300; ++i)
        host.AddEntry("Person", std::to_string(i).c_str(), "555", comment.c_str());
    host.SelectAll();
    ASSERT_TRUE(volume.Fill(0)) << volume.FreeBytes();
    {
        vltest::MessageBoxRecorder boxes;
        EXPECT_FALSE(host.Exchange().ExportFile(path.c_str(), FALSE));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text.rfind(path + "\nCan't export:  ", 0), 0u) << boxes.Boxes()[0].text;
    }
    EXPECT_EQ(ReadFile(path), old);
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(volume.File("*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do
            if (fd.cFileName[0] != '.')
                names.push_back(fd.cFileName);
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    EXPECT_EQ(names, Lines{"list.txt"});

    volume.Unfill();
    EXPECT_TRUE(host.Exchange().ExportFile(path.c_str(), FALSE));
    const std::string exported = ReadFile(path);
    EXPECT_NE(exported.find("\"Person\",\"299\","), std::string::npos) << exported.substr(0, 200);
}

// ---- printing ----

namespace {

// The text of the printed pages (pdftotext keeps the page breaks as form feeds).
std::string PrintedText(const std::string& port, const std::string& scratchWin)
{
    const std::string scratch = HostPath(scratchWin);
    const std::string pdf = scratch + "/out.pdf", text = scratch + "/out.txt";
    if (!RunHost("ps2pdf '" + port + "' '" + pdf + "' && pdftotext -layout '" + pdf + "' '" + text + "'",
                 scratchWin + "\\print.done"))
        return std::string();
    return ReadFile(scratchWin + "\\out.txt");
}

std::vector<std::string> Pages(const std::string& text)
{
    std::vector<std::string> pages;
    std::string page;
    for (char c : text) {
        if (c == '\f') {
            pages.push_back(page);
            page.clear();
        } else {
            page += c;
        }
    }
    if (page.find_first_not_of("\n ") != std::string::npos)
        pages.push_back(page);
    return pages;
}

// The lines of a page with their leading spaces, without empty lines.
Lines PageLines(const std::string& page)
{
    Lines lines;
    std::stringstream in(page);
    std::string line;
    while (std::getline(in, line))
        if (line.find_first_not_of(' ') != std::string::npos)
            lines.push_back(line);
    return lines;
}

HDC TestPrinterDC()
{
    CStdPrintDialog dialog(TRUE);
    if (!dialog.SetDeviceNames(NULL))
        return NULL;
    return dialog.CreatePrinterDC();
}

class PrintTest : public ExchangeTest
{
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        port = vltest::TestPrinterPort();
        ASSERT_FALSE(port.empty()) << "the tests' printer is not installed";
        DeleteFileA(("Z:" + port).c_str());
        scratch = dir.Path().string();
    }
    std::string port, scratch;   // the printer's host file; the test's folder
};

}  // namespace

TEST_F(PrintTest, ThePrintDialogChoosesTheKindAndTheSetupStays)
{
    host.Select({ann, friends});
    bool sawSelection = false;
    {
        vltest::UiScript script({[&] {
            HWND dialog = vltest::FindTopWindow("Print");
            if (dialog == NULL || !IsWindowEnabled(dialog))
                return false;
            sawSelection = IsWindowEnabled(vltest::Control(dialog, IDC_PBK_PRINT_SELECTION)) &&
                           vltest::IsChecked(dialog, IDC_PBK_PRINT_SELECTION);
            EXPECT_TRUE(vltest::IsChecked(dialog, IDC_PBK_PRINT_BOTH));
            vltest::Click(dialog, IDC_PBK_PRINT_GROUPS);
            vltest::PostClick(dialog, IDOK);
            return true;
        }});
        host.Exchange().OnPrint();
    }
    EXPECT_TRUE(sawSelection);
    // Only the selected group, with its members.
    const std::vector<std::string> pages = Pages(PrintedText(port, scratch));
    ASSERT_EQ(pages.size(), 1u);
    // The members in the record set's order.
    Lines expected{"Group Name: Friends", "Group Members:"};
    POSITION position = host.m_file.GetStartPosition();
    while (position != NULL) {
        CPhoneRecordItem* record = host.m_file.GetNextRecord(position);
        if (record->IsEntry())
            expected.push_back("     " + std::string(static_cast<CPhoneEntryItem*>(record)->GetName(0)));
    }
    expected.push_back("Comments:");
    EXPECT_EQ(PageLines(pages[0]), expected);
    const HGLOBAL names = CPhoneBookExchange::GetProcessPrintSetup().GetDevNames();
    ASSERT_NE(names, nullptr);
    const DEVNAMES* devNames = static_cast<const DEVNAMES*>(GlobalLock(names));
    EXPECT_STREQ(reinterpret_cast<const char*>(devNames) + devNames->wDeviceOffset, vltest::TestPrinterName());
    GlobalUnlock(names);

    // Cancelled: nothing printed, the choice still kept.
    DeleteFileA(("Z:" + port).c_str());
    {
        vltest::UiScript script({[] {
            HWND dialog = vltest::FindTopWindow("Print");
            if (dialog == NULL || !IsWindowEnabled(dialog))
                return false;
            vltest::PostClick(dialog, IDCANCEL);
            return true;
        }});
        host.Exchange().OnPrint();
    }
    EXPECT_EQ(GetFileAttributesA(("Z:" + port).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(CPhoneBookExchange::GetProcessPrintSetup().GetDevNames(), nullptr);
}

// A record that would start on the first line of a page starts there, without the empty line
// that separates records.
TEST_F(PrintTest, RecordsFillPagesLineByLine)
{
    HDC probe = TestPrinterDC();
    ASSERT_NE(probe, nullptr);
    int lines = 0;
    {
        CPhoneBookPrintJob job(probe, NULL);
        lines = job.GetLinesPerPage();
    }
    // Ann takes 4 lines, Bob 1 + 4; then records of 1 + 4 and, with a company, 1 + 5 lines
    // fill the page exactly, and the last record begins the second page.
    const int rest = lines - 9;
    const int withCompany = rest % 5, plain = (rest - 6 * withCompany) / 5;
    ASSERT_GE(rest - 6 * withCompany, 0) << lines << " lines per page";
    for (int i = 0; i < withCompany + plain; ++i) {
        char last[8];
        sprintf(last, "P%02d", i);
        CPhoneEntryItem* entry = host.AddEntry("Person", last, "1");
        if (i < withCompany)
            entry->SetCompany("Acme");
    }
    host.AddEntry("Zed", "Last", "2");
    host.m_nTextFormat = PBK_FORMAT_LAST_NAME_FIRST;

    host.Exchange().PrintRecords(TestPrinterDC(), FALSE, CPhoneBookPrintDialog::kindEntries, "printer");
    const std::vector<std::string> pages = Pages(PrintedText(port, scratch));
    ASSERT_EQ(pages.size(), 2u);
    const Lines first = PageLines(pages[0]), second = PageLines(pages[1]);
    ASSERT_GE(first.size(), 9u);
    EXPECT_EQ(Lines(first.begin(), first.begin() + 9),
              (Lines{"Lee, Ann", "Fax #: 555-0100", "Voice #:", "Comments: morning", "Ray, Bob", "Fax #: 555-0200",
                     "Voice #:", "Comments:", "P00, Person"}));
    EXPECT_EQ(first.size(), (size_t)(8 + 5 * withCompany + 4 * plain));
    EXPECT_EQ(first.back(), "Comments:");
    EXPECT_EQ(second, (Lines{"Last, Zed", "Fax #: 2", "Voice #:", "Comments:"}));
    EXPECT_EQ(pages[0].find("Friends"), std::string::npos);
}

namespace {

// Presses Cancel of the status window as soon as it is created: the command waits in its
// queue for the job's first look at the messages.
class CCancelOnCreate
{
public:
    CCancelOnCreate() { s_hook = SetWindowsHookExA(WH_CBT, &Hook, NULL, GetCurrentThreadId()); }
    ~CCancelOnCreate() { UnhookWindowsHookEx(s_hook); }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp)
    {
        if (code == HCBT_CREATEWND) {
            const CREATESTRUCTA* cs = reinterpret_cast<CBT_CREATEWNDA*>(lp)->lpcs;
            if (cs->lpszName != NULL && !IS_INTRESOURCE(cs->lpszName) && strcmp(cs->lpszName, "Printing...") == 0)
                PostMessageA((HWND)wp, WM_COMMAND, IDCANCEL, 0);
        }
        return CallNextHookEx(s_hook, code, wp, lp);
    }
    static HHOOK s_hook;
};
HHOOK CCancelOnCreate::s_hook = NULL;

}  // namespace

TEST_F(PrintTest, ACancelledJobPrintsNothingAndSaysNothing)
{
    for (int i = 0; i < 30; ++i)
        host.AddEntry("Person", std::to_string(i).c_str());
    vltest::MessageBoxRecorder boxes;
    {
        CCancelOnCreate cancel;
        host.Exchange().PrintRecords(TestPrinterDC(), FALSE, CPhoneBookPrintDialog::kindAll, "printer");
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(vltest::FindTopWindow("Printing..."), nullptr);
    EXPECT_TRUE(IsWindowEnabled(host.m_hWnd));
    if (GetFileAttributesA(("Z:" + port).c_str()) != INVALID_FILE_ATTRIBUTES)
        EXPECT_EQ(PrintedText(port, scratch).find("Person"), std::string::npos);
}

// ---- the About box ----

TEST(AboutBox, ShowsTheProductTextsAndTheRegisteredOwner)
{
    HKEY key = NULL;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion", 0, NULL, 0,
                              KEY_READ | KEY_WRITE, NULL, &key, NULL),
              ERROR_SUCCESS);
    CString owner, organization;
    CPhoneBookAboutDialog::ReadRegisteredOwner(owner, organization);
    RegSetValueExA(key, "RegisteredOwner", 0, REG_SZ, (const BYTE*)"Test Owner", 11);
    RegSetValueExA(key, "RegisteredOrganization", 0, REG_SZ, (const BYTE*)"Test Company", 13);

    CPhoneBookAboutDialog about;
    ASSERT_TRUE(about.Create(IDD_PBK_ABOUT, NULL));
    HWND wnd = about.m_hWnd;
    const std::string name = (const char*)GetProductString(PROD_NAME);
    ASSERT_FALSE(name.empty()) << "the product library's texts are there";
    EXPECT_EQ(vltest::GetText(wnd), "About " + name + " Phonebook");
    EXPECT_EQ(vltest::GetText(wnd, IDC_PBK_ABOUT_NAME),
              std::string(GetProductString(PROD_NAME_REGISTERED)) + " Phonebook");
    EXPECT_EQ(vltest::GetText(wnd, IDC_PBK_ABOUT_VERSION), (const char*)GetProductString(PROD_VERSION));
    EXPECT_EQ(vltest::GetText(wnd, IDC_PBK_ABOUT_DATE), (const char*)GetProductString(PROD_RELEASE_DATE));
    EXPECT_EQ(vltest::GetText(wnd, IDC_PBK_ABOUT_LABEL), (const char*)GetProductString(PROD_RELEASE_LABEL));
    EXPECT_EQ(vltest::GetText(wnd, IDC_PBK_ABOUT_CODE), (const char*)GetProductString(PROD_IDENTITY_CODE));
    EXPECT_EQ(vltest::GetText(wnd, IDC_PBK_ABOUT_OWNER), "Test Owner");
    EXPECT_EQ(vltest::GetText(wnd, IDC_PBK_ABOUT_COMPANY), "Test Company");
    // F1 shows no help and leaves the box up.
    vltest::SendKeys(wnd, "{F1}");
    EXPECT_TRUE(IsWindow(wnd));
    about.DestroyWindow();

    RegSetValueExA(key, "RegisteredOwner", 0, REG_SZ, (const BYTE*)(const char*)owner, owner.GetLength() + 1);
    RegSetValueExA(key, "RegisteredOrganization", 0, REG_SZ, (const BYTE*)(const char*)organization,
                   organization.GetLength() + 1);
    RegCloseKey(key);
}

TEST(ExchangeDialogs, TextsFitTheirControls)
{
    EXPECT_EQ(vltest::TextMisfitReport(nullptr), "");
}
