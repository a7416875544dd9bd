// Fax-on-demand documents: the list file's name and records against fixtures laid out by
// hand, the numbering of new documents, the preparation of documents on save, and the
// preview through a recording stand-in viewer.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "faxfile.h"
#include "faxpages.h"
#include "fodfixture.h"
#include "fodpage.h"
#include "guitest.h"
#include <cfgids.h>
#include <vlpcfg.h>

namespace {

using namespace fodtest;

std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}


std::string Record(uint32_t number, const std::string& path)
{
    std::string r(260, '\0');
    for (int i = 0; i < 4; ++i)
        r[i] = char(number >> (8 * i) & 0xFF);
    r.replace(4, path.size(), path);
    return r;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

class FaxOnDemand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmp[MAX_PATH];
        GetTempPathA(sizeof tmp, tmp);
        dir = std::string(tmp) + "vlfod-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        CreateDirectoryA(dir.c_str(), nullptr);
        docs = dir + "docs\\";
        work = dir + "work\\";
        CreateDirectoryA(docs.c_str(), nullptr);
        CreateDirectoryA(work.c_str(), nullptr);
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

TEST(FaxOnDemandList, FileIsNamedAfterTheMailboxInTheDataFolder)
{
    struct Case {
        uint32_t mailbox;
        const char* name;
    } cases[] = {{100, "C:\\DATA\\00000064.TTL"}, {255, "C:\\DATA\\000000FF.TTL"}, {0x12ABCDEF, "C:\\DATA\\12ABCDEF.TTL"}};
    for (const Case& c : cases)
        EXPECT_STREQ((const char*)FodListFilePath("%s%08lX.TTL", "C:\\DATA\\", c.mailbox), c.name);
}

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
    std::vector<uint32_t> all;
    for (uint32_t n = 1; n <= 9998; ++n)
        all.push_back(n);
    EXPECT_EQ(FodNextDocumentNumber(all), 0u) << "9999 is never given out";
    EXPECT_TRUE(FodIsDocumentNumberFree(all, 9999)) << "but it can be typed";
    EXPECT_FALSE(FodIsDocumentNumberFree(all, 10000));
    EXPECT_FALSE(FodIsDocumentNumberFree({}, 0));
}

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
    EXPECT_STREQ(documents.m_items[1]->GetColumnText(1), "2 p\xE1ginas");
    EXPECT_STREQ(documents.m_items[2]->GetColumnText(2), "9998");

    MakeFax(docs + "NEW.FAX");
    CFaxOnDemandItem* added = documents.Add((docs + "NEW.FAX").c_str(), 0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_nNumber, 3u);
    EXPECT_EQ(documents.Add("", 0), nullptr);

    // Fax documents with one-dimensional coding are listed as they are.
    EXPECT_EQ(documents.Save(list.c_str(), nullptr), 0);
    EXPECT_EQ(ReadAll(list), Record(1, docs + "ONE.FAX") + Record(2, docs + "TWO.FAX") +
                                 Record(9998, docs + "LAST.FAX") + Record(3, docs + "NEW.FAX"));
}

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

    std::string notesPath = (const char*)notes->GetPath();
    std::string chartPath = (const char*)chart->GetPath();
    for (const std::string& path : {notesPath, chartPath}) {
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
    again.m_items[0]->m_nSendAs = CFaxOnDemandItem::sendFax;
    ASSERT_EQ(again.Save(list.c_str(), nullptr), 0);
    EXPECT_EQ(ReadAll(list), bytes);
}

TEST_F(FaxOnDemand, SaveConvertsABitmapIntoFaxPages)
{
    if (!FaxPrinterInstalled())
        GTEST_SKIP() << "no fax printer on this machine";
    MakeBitmap(docs + "CHART.BMP");
    CFaxOnDemandDocuments documents;
    CFaxOnDemandItem* chart = documents.Add((docs + "CHART.BMP").c_str(), 7);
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
    EXPECT_EQ(page.Black(70, 0, 1728, page.height), 0);
}

TEST_F(FaxOnDemand, ADocumentThatCannotBePreparedIsLeftOutAndTheRestKept)
{
    MakeFax(docs + "GOOD.FAX");
    std::string list = dir + "00000001.TTL";
    CFaxOnDemandDocuments documents;
    documents.Add((docs + "GONE.BMP").c_str(), 1);
    documents.Add((docs + "GOOD.FAX").c_str(), 2);
    vltest::MessageBoxRecorder boxes;
    EXPECT_EQ(documents.Save(list.c_str(), nullptr), 1);
    EXPECT_FALSE(boxes.Boxes().empty()) << "the user is told";
    EXPECT_EQ(ReadAll(list), Record(2, docs + "GOOD.FAX"));
}

TEST_F(FaxOnDemand, PreviewStartsTheViewerWithItsOwnPathFirstAndBothPathsQuoted)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string stand = exe;
    stand = stand.substr(0, stand.find_last_of('\\') + 1) + "fodviewer.exe";
    std::string viewerDir = dir + "fax viewer\\";
    CreateDirectoryA(viewerDir.c_str(), nullptr);
    std::string viewer = viewerDir + "VLVIEW32.EXE";
    ASSERT_TRUE(CopyFileA(stand.c_str(), viewer.c_str(), FALSE));
    std::string log = dir + "viewer.log";
    SetEnvironmentVariableA("VLFOD_VIEWER_LOG", log.c_str());
    SetConfigString(CFGSTR_VIEWER_PROGRAM, viewer.c_str(), 0);
    std::string doc = docs + "price list.fax";
    MakeFax(doc);
    ASSERT_EQ(FodPreview(doc.c_str()), 1);
    EXPECT_TRUE(vltest::PumpUntil([&] { return std::filesystem::exists(log) && !ReadAll(log).empty(); }, 10000));
    EXPECT_EQ(ReadAll(log), "\"" + viewer + "\" /q \"" + doc + "\"\n");

    SetConfigString(CFGSTR_VIEWER_PROGRAM, (dir + "missing.exe").c_str(), 0);
    EXPECT_EQ(FodPreview(doc.c_str()), 0);
}

} // namespace
