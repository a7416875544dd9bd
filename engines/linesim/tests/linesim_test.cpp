// The line simulator drives the engine from its own process; the suite's programs see what
// it did through the engine's counters, queues and status block.
#include <windows.h>
#include "engineroot.h"
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "simapi.h"
#include "vlfapi32.h"

#include "bftfile.h"
#include "faxfile.h"
#include "faxpages.h"
#include "testfiles.h"

namespace {

using vltest::ReadText;
using vltest::WriteText;

std::string g_bin;
std::string g_root;

// Runs linesim with the arguments and waits for its end, however long that takes on a loaded
// machine; its output goes to a file of this call's own (a simulator started without waiting
// may still hold an earlier one), whose text is returned.
int Linesim(const std::string& args, std::string* output = nullptr, bool wait = true, HANDLE* process = nullptr)
{
    static int calls = 0;
    std::string out = g_root + "linesim" + std::to_string(++calls) + ".out";
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE f = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
                           CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = f;
    si.hStdError = f;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::string cmd = "\"" + g_bin + "linesim.exe\" " + args;
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    if (f == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot make " << out << " (error " << GetLastError() << ")";
        return -1;
    }
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        ADD_FAILURE() << "cannot start " << cmd << " (error " << GetLastError() << ")";
        CloseHandle(f);
        return -1;
    }
    CloseHandle(f);
    CloseHandle(pi.hThread);
    if (!wait) {
        *process = pi.hProcess;
        return 0;
    }
    DWORD code = 9999;
    if (WaitForSingleObject(pi.hProcess, INFINITE) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    if (output) *output = ReadText(out);
    // An ending the simulator never chooses (it returns 0, 1 or 2) is named with what it wrote.
    if (code > 2) ADD_FAILURE() << cmd << " ended with " << code << " (0x" << std::hex << code << std::dec << "): " << ReadText(out);
    return int(code);
}

template <class F>
bool WaitFor(F cond, DWORD ms = 60000)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        if (cond()) return true;
        Sleep(2);
    }
    return cond();
}

TEST(Linesim, DeliveredFaxIsSeenByAPollerByteForByte)
{
    std::string doc = g_root + "IN.FAX";
    WriteText(doc, "fax document");
    WriteText(g_root + "IN.001", "page one");
    WriteText(g_root + "IN.002", "page two");
    uint32_t stamp = 0;
    FapiCounterChanged(FAPI_COUNTER_RECEIVED, &stamp);
    uint32_t before = 0;
    while (FapiQueueLock(0, FAPI_QUEUE_RECEIVED, &before)) FapiSleep(100);
    FapiQueueUnlock(0, FAPI_QUEUE_RECEIVED, &before);

    ASSERT_EQ(Linesim("fax \"" + doc + "\" --mailbox 77 --name \"Ada Lovelace\" --number 5550100 --id REMOTE1"), 0);
    ASSERT_TRUE(WaitFor([&] { return FapiCounterChanged(FAPI_COUNTER_RECEIVED, &stamp) != 0; }));

    uint32_t n = 0;
    while (FapiQueueLock(77, FAPI_QUEUE_RECEIVED, &n)) FapiSleep(100);
    ASSERT_GE(n, 1u);
    FAPI_MESSAGE_ENTRY e{};
    ASSERT_EQ(FapiQueueRead(77, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, int(n - 1), &e, sizeof(e)), 0);
    FapiQueueUnlock(77, FAPI_QUEUE_RECEIVED, &n);
    std::string store = ReadText(g_root + "RECV.LOG");
    ASSERT_EQ(store.size(), 4 + 136 * (before + 1));
    EXPECT_EQ(0, memcmp(store.data() + 4 + 136 * before, &e, 136));
    EXPECT_EQ(e.Kind, FAPI_KIND_FAX);
    EXPECT_EQ(e.Mailbox, 77u);
    EXPECT_EQ(e.PageCount, 2);
    EXPECT_EQ(std::string(e.Number, 7), "5550100");
    EXPECT_EQ(std::string(e.UserId, 20), "REMOTE1" + std::string(13, ' '));
    std::string base(e.BaseName, 8);
    EXPECT_EQ(ReadText(g_root + base + ".002"), "page two");

    std::string listing;
    ASSERT_EQ(Linesim("queues 1", &listing), 0);
    EXPECT_NE(listing.find("mailbox=77 base=" + base), std::string::npos) << listing;
    EXPECT_NE(Linesim("fax \"" + g_root + "missing.fax\""), 0);
    EXPECT_EQ(Linesim("fax \"" + g_root + "picture.bmp\""), 2);  // no such picture
}

// The newest received entry, and the number of entries.
FAPI_MESSAGE_ENTRY LastReceived(uint32_t* count)
{
    FAPI_MESSAGE_ENTRY e{};
    uint32_t n = 0;
    while (FapiQueueLock(0, FAPI_QUEUE_RECEIVED, &n)) FapiSleep(100);
    if (n) FapiQueueRead(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, int(n - 1), &e, sizeof(e));
    FapiQueueUnlock(0, FAPI_QUEUE_RECEIVED, &n);
    *count = n;
    return e;
}

// A picture as a raw PBM image.
std::string P4(const vltest::Bitmap& b)
{
    std::string s = "P4\n# made by the test\n" + std::to_string(b.width) + " " + std::to_string(b.height) + "\n";
    const int stride = (b.width + 7) / 8;
    for (int y = 0; y < b.height; ++y) {
        std::string row(size_t(stride), '\0');
        for (int x = 0; x < b.width; ++x)
            if (b.At(x, y)) row[size_t(x / 8)] |= char(0x80 >> (x % 8));
        s += row;
    }
    return s;
}

template <class Ink>
vltest::Bitmap Picture(int width, int height, Ink ink)
{
    vltest::Bitmap b;
    b.width = width;
    b.height = height;
    b.px.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.px[size_t(y) * width + x] = ink(x, y) ? 1 : 0;
    return b;
}

TEST(Linesim, PicturesArriveAsOneFaxOfTheirPagesAsAnIndependentDecoderSeesThem)
{
    // A full page with blank rows above and below the ink, rows starting black, ink up to
    // the right edge and a row black all over; a narrower picture whose ink reaches its
    // right edge (the fax line is completed with white); a plain PBM of three rows.
    const std::vector<vltest::Bitmap> pictures = {
        Picture(1728, 2200, [](int x, int y) {
            if (y < 150 || y >= 1900) return false;
            if (y == 1000) return true;
            if (y % 97 == 0) return x < 40 || x >= 1700;
            return (x / 64 + y / 50) % 3 == 0 && y % 7 != 0;
        }),
        Picture(1000, 60, [](int x, int y) { return y >= 10 && (x >= 990 || (x + y) % 11 < 3); }),
        Picture(16, 3, [](int x, int y) { return y == 1 && x >= 4 && x < 12; }),
    };
    // netpbm's sequence of pictures: one image after the other in one file.
    WriteText(g_root + "pages.pbm", P4(pictures[0]) + P4(pictures[1]));
    WriteText(g_root + "bar.pbm", "P1\n16 3\n" + std::string(16, '0') + "\n0000111111110000\n" + std::string(16, '0'));
    uint32_t before = 0, n = 0;
    LastReceived(&before);
    std::string out;
    ASSERT_EQ(Linesim("fax \"" + g_root + "pages.pbm\" \"" + g_root + "bar.pbm\" --fine", &out), 0) << out;
    const FAPI_MESSAGE_ENTRY e = LastReceived(&n);
    ASSERT_EQ(n, before + 1);
    EXPECT_EQ(e.Kind, FAPI_KIND_FAX);
    EXPECT_EQ(e.PageCount, 3);
    const std::string name = g_root + std::string(e.BaseName, 8) + ".FAX";

    vltest::HostDir dir("linesim-fax");
    for (unsigned p = 1; p <= pictures.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        const vltest::Bitmap& want = pictures[p - 1];
        {
            CFaxFile doc;
            ASSERT_EQ(doc.Open(name.c_str(), 0), 1) << name;
            EXPECT_EQ(doc.GetPageCount(), 3);
            EXPECT_EQ(doc.GetResolution().cy, 196);
            ASSERT_EQ(doc.OpenPage((unsigned short)p, 0), 1);
            EXPECT_EQ(doc.GetPageHeight(), want.height) << "the stored height is the picture's rows";
            doc.ClosePage();
            doc.Close();
        }
        vltest::Bitmap got;
        std::string report;
        ASSERT_TRUE(vltest::DecodeWithFax2Tiff(dir, name, p, 196, got, &report)) << report;
        ASSERT_EQ(got.width, 1728);
        ASSERT_EQ(got.height, want.height);
        long wrong = 0;
        for (int y = 0; y < got.height; ++y)
            for (int x = 0; x < got.width; ++x)
                wrong += got.At(x, y) != want.At(x, y);
        EXPECT_EQ(wrong, 0) << "pels that differ from the picture";
    }

    // Damaged or unsuitable pictures are refused with a message and deliver nothing.
    WriteText(g_root + "short.pbm", "P4 16 3\n\x00");
    WriteText(g_root + "wide.pbm", "P1 2000 1\n0");
    WriteText(g_root + "color.bmp", "BM not really a bitmap");
    WriteText(g_root + "tail.pbm", P4(pictures[2]) + "P3 junk");
    WriteText(g_root + "doc.fax", "a fax document");
    auto quoted = [](const std::string& file) { return " \"" + g_root + file + "\""; };
    const std::string bad[] = {quoted("short.pbm"), quoted("wide.pbm"), quoted("color.bmp"), quoted("tail.pbm"),
                               quoted("bar.pbm") + quoted("doc.fax"), quoted("bar.pbm") + quoted("missing.pbm")};
    for (const std::string& b : bad) {
        EXPECT_EQ(Linesim("fax" + b, &out), 2) << b << ": " << out;
        EXPECT_NE(out.find("linesim: "), std::string::npos) << b << ": " << out;
    }
    uint32_t after = 0;
    LastReceived(&after);
    EXPECT_EQ(after, n);
}

TEST(Linesim, VoiceMessageCarriesItsLength)
{
    // 2.5 s of 8 kHz 8-bit mono.
    std::string wav(44 + 20000, '\x80');
    auto put32 = [&](size_t at, uint32_t v) { memcpy(&wav[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { memcpy(&wav[at], &v, 2); };
    memcpy(&wav[0], "RIFF", 4);
    put32(4, uint32_t(wav.size() - 8));
    memcpy(&wav[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 8000);
    put32(28, 8000);
    put16(32, 1);
    put16(34, 8);
    memcpy(&wav[36], "data", 4);
    put32(40, 20000);
    WriteText(g_root + "msg.wav", wav);
    // The received queue is shared by the tests of this program: count from what is there.
    uint32_t before = 0;
    while (FapiQueueLock(12, FAPI_QUEUE_RECEIVED, &before)) FapiSleep(100);
    FapiQueueUnlock(12, FAPI_QUEUE_RECEIVED, &before);
    ASSERT_EQ(Linesim("voice \"" + g_root + "msg.wav\" --mailbox 12"), 0);
    uint32_t n = 0;
    while (FapiQueueLock(12, FAPI_QUEUE_RECEIVED, &n)) FapiSleep(100);
    ASSERT_EQ(n, before + 1);
    FAPI_MESSAGE_ENTRY e{};
    ASSERT_EQ(FapiQueueRead(12, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, int(n - 1), &e, sizeof(e)), 0);
    FapiQueueUnlock(12, FAPI_QUEUE_RECEIVED, &n);
    EXPECT_EQ(e.Kind, FAPI_KIND_VOICE);
    EXPECT_EQ(e.VoiceLength, 3) << "2.5 s, rounded";
    EXPECT_EQ(ReadText(g_root + std::string(e.BaseName, 8) + ".WAV"), wav);
}

TEST(Linesim, RingShowsTheCallerWhileItRings)
{
    uint32_t stamp = 0;
    FapiCounterChanged(FAPI_COUNTER_STATUS, &stamp);
    // Each ring's status stays until this test has read it: a test descheduled for longer
    // than a ring lasts would miss the ringing.
    SimHoldSteps(1);
    struct Release {
        ~Release() { SimHoldSteps(0); }
    } release;
    HANDLE p = nullptr;
    ASSERT_EQ(Linesim("ring --name \"Grace Hopper\" --number 5550123 --pattern 3 --rings 2 --interval 300", nullptr,
                      false, &p), 0);
    FAPI_STATUS s{};
    EXPECT_TRUE(WaitFor([&] {
        FapiGetStatus(&s, sizeof(s));
        return s.Activity == FAPI_ACT_RINGING;
    }));
    EXPECT_STREQ(s.CallerName, "Grace Hopper");
    EXPECT_STREQ(s.CallerNumber, "5550123");
    EXPECT_EQ(s.RingLine, 3u);
    // The status is read on while it rings, so that each ring ends.
    DWORD ended;
    while ((ended = WaitForSingleObject(p, 10)) == WAIT_TIMEOUT) FapiGetStatus(&s, sizeof(s));
    EXPECT_EQ(ended, WAIT_OBJECT_0);
    CloseHandle(p);
    FapiGetStatus(&s, sizeof(s));
    EXPECT_EQ(s.Activity, FAPI_ACT_IDLE);
    EXPECT_NE(FapiCounterChanged(FAPI_COUNTER_STATUS, &stamp), 0);
}

TEST(Linesim, StateOutcomesAndTheCallLog)
{
    ASSERT_EQ(Linesim("state 2"), 0);
    EXPECT_EQ(FapiGetState(nullptr, 0, 0), FAPI_STATE_INITIALIZING);
    ASSERT_EQ(Linesim("state auto"), 0);
    EXPECT_NE(FapiGetState(nullptr, 0, 0), FAPI_STATE_INITIALIZING);

    std::string log = g_root + "engine.log";
    DeleteFileA(log.c_str());
    ASSERT_EQ(Linesim("log \"" + log + "\""), 0);
    ASSERT_EQ(Linesim("outcome nodialtone"), 0);
    EXPECT_EQ(Linesim("outcome sideways"), 2);
    FapiAcquireModem(0, 0, 0);
    VapiOpenLine();
    EXPECT_EQ(VapiDial("123", 10, 1, 0), VAPI_DIAL_NO_DIALTONE);
    VapiCloseLine();
    FapiReleaseModem(0, 1, 0);
    ASSERT_EQ(Linesim("log off"), 0);
    std::string text = ReadText(log);
    EXPECT_NE(text.find("SimPushOutcome(outcome=4) -> 0"), std::string::npos) << text;
    EXPECT_NE(text.find("VapiDial(number=\"123\", p1=10, p2=1, p3=0) -> 7"), std::string::npos) << text;

    std::string status;
    EXPECT_EQ(Linesim("status", &status), 0);
    EXPECT_NE(status.find("line="), std::string::npos) << status;
    EXPECT_EQ(Linesim("nonsense"), 2);
}

TEST(Linesim, DataFilesArriveAsPackagesAndDamagedPackagesAreRefused)
{
    std::string bytes;
    for (int i = 0; i < 1500; ++i) bytes += char(i * 7);
    const std::string data = g_root + "LISTINO.XLS";
    WriteText(data, bytes);

    // A plain file arrives packed: the stored package restores it.
    uint32_t before = 0, after = 0;
    LastReceived(&before);
    std::string out;
    ASSERT_EQ(Linesim("data \"" + data + "\" --number 5550199", &out), 0) << out;
    FAPI_MESSAGE_ENTRY e = LastReceived(&after);
    ASSERT_EQ(after, before + 1);
    EXPECT_EQ(e.Kind, FAPI_KIND_DATA);
    const std::string stored = g_root + std::string(e.BaseName, 8) + ".BFT";
    {
        CBftFile package;
        ASSERT_TRUE(package.__Open(stored.c_str(), 0));
        EXPECT_STREQ(package.GetFileName(), "LISTINO.XLS");
        ASSERT_TRUE(package.__DecodeFile((g_root + "restored.xls").c_str()));
    }
    EXPECT_EQ(ReadText(g_root + "restored.xls"), bytes);

    // A package arrives as it is.
    const std::string own = g_root + "OWN.BFT";
    {
        CBftFile package;
        ASSERT_TRUE(package.__Open(own.c_str(), 1));
        ASSERT_TRUE(package.__EncodeFile(data.c_str()));
        ASSERT_TRUE(package.__Close());
    }
    ASSERT_EQ(Linesim("data \"" + own + "\"", &out), 0) << out;
    e = LastReceived(&after);
    ASSERT_EQ(after, before + 2);
    EXPECT_EQ(ReadText(g_root + std::string(e.BaseName, 8) + ".BFT"), ReadText(own));

    // A damaged package is refused with a message and nothing arrives.
    const std::string whole = ReadText(own);
    struct Bad { const char* name; std::string bytes; };
    const Bad bad[] = {
        {"CUT.BFT", whole.substr(0, whole.size() / 3)},
        {"JUNK.BFT", "not a package at all"},
        {"SHORT.BFT", ""},   // written above
    };
    // A description that promises more data than the package holds.
    {
        CTaggedFile f;
        ASSERT_TRUE(f.Open((g_root + "SHORT.BFT").c_str(), 1));
        ASSERT_TRUE(f.CreateField(CBftFile::tagPackage, 0));
        const unsigned char encodings[2] = {CBftFile::encBer, 0};
        ASSERT_TRUE(f.CreateField(CBftFile::tagEncodings, 2));
        f.Write(encodings, 2);
        f.AscendField();
        const std::string ber = CBftFile().BuildBer("X.BIN", 1500);
        ASSERT_TRUE(f.CreateField(CBftFile::tagBer, uint32_t(ber.size())));
        f.Write(ber.data(), unsigned(ber.size()));
        f.AscendField();
        ASSERT_TRUE(f.CreateField(CBftFile::tagData, 10));
        f.Write("0123456789", 10);
        f.AscendField();
        ASSERT_TRUE(f.Close());
    }
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        if (!b.bytes.empty()) WriteText(g_root + b.name, b.bytes);
        EXPECT_EQ(Linesim(std::string("data \"") + g_root + b.name + "\"", &out), 1);
        EXPECT_NE(out.find("nothing was delivered"), std::string::npos) << out;
        LastReceived(&after);
        EXPECT_EQ(after, before + 2);
    }
}

// A call the line carried out shows in its folder with its record whole, and "folders" names
// that folder with the number dialled and the pages: here a remote machine polls this one,
// and the polling task's document goes out.
TEST(Linesim, FoldersListsEveryCallTheLineCarried)
{
    const std::string doc = g_root + "OFFER.FAX";
    WriteText(doc, "fax document");
    WriteText(g_root + "OFFER.001", "offered page one");
    WriteText(g_root + "OFFER.002", "offered page two");
    std::vector<uint8_t> rec(sizeof(FAPI_TASK) + sizeof(FILEENTRY), 0);
    auto* t = reinterpret_cast<FAPI_TASK*>(rec.data());
    t->TotalSize = uint32_t(rec.size());
    t->HeaderSize = 54;
    t->EventType = FAPI_EVENT_POLLING;
    t->FilesCount = 1;
    t->UserID = 1;
    t->PhoneEntrySize = sizeof(PHONEENTRY);
    t->FileEntrySize = sizeof(FILEENTRY);
    strcpy(reinterpret_cast<FILEENTRY*>(rec.data() + 54)->Path, doc.c_str());
    const int h = FapiSubmitTask(t);
    ASSERT_GE(h, 1);
    std::string out;
    ASSERT_EQ(Linesim("poll", &out), 0) << out;
    ASSERT_EQ(FapiDeleteTask(h), 0);

    ASSERT_EQ(Linesim("folders", &out), 0);
    char outgoing[MAX_PATH];
    ASSERT_EQ(SimGetFolder(0, outgoing, sizeof(outgoing)), 0);
    EXPECT_NE(out.find("outgoing=" + std::string(outgoing)), std::string::npos) << out;
    const size_t at = out.find("call=");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(line.find(" number=POLLED pages=2"), std::string::npos) << line;
    const std::string folder = line.substr(5, line.find(' ') - 5);
    EXPECT_EQ(folder.rfind(std::string(outgoing) + "CALL", 0), 0u) << folder;
    EXPECT_EQ(ReadText(folder + "OFFER.002"), "offered page two");
    EXPECT_NE(ReadText(folder + "CALL.TXT").find("Number=POLLED"), std::string::npos);
    // Nothing of the call is left under the name it was put together under.
    WIN32_FIND_DATAA fd;
    HANDLE left = FindFirstFileA((std::string(outgoing) + "~*").c_str(), &fd);
    EXPECT_EQ(left, INVALID_HANDLE_VALUE) << fd.cFileName;
    if (left != INVALID_HANDLE_VALUE) FindClose(left);
}

}  // namespace

int main(int argc, char** argv)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof(self));
    g_bin = self;
    g_bin = g_bin.substr(0, g_bin.find_last_of('\\') + 1);
    g_root = vltest::UseOwnEngineRoot("linesim-test");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
