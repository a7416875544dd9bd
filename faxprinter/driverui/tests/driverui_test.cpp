// The fax printer driver's user-interface library called as the spooler calls it: its
// capabilities, the device-mode buffer rules (buffers placed against an inaccessible page, so
// that a byte read or written past one ends the test), the settings stored per printer, and
// the property pages added through a recording stand-in of the property-sheet service and
// shown as real dialogs.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "drvui.h"
#include "guitest.h"
#include "modalscript.h"
#include "textfit.h"

namespace {

// A buffer of n bytes whose last byte lies just before a page that cannot be read or written.
class GuardedBuffer
{
public:
    // The size is rounded up to whole pages and one more page is added as the barrier. For n = 320
    // that makes 2 pages and data_ lies at base_ + 4096 - 320 = base_ + 3776, so data_[320] is the
    // first byte of the barrier. An access just before data_ is caught only when it leaves the
    // allocation.
    explicit GuardedBuffer(size_t n, BYTE fill = 0xCC) : size_(n)
    {
        const size_t page = 4096, pages = (n + page - 1) / page + 1;
        base_ = (BYTE*)VirtualAlloc(nullptr, pages * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        // VirtualProtect fails if it gets no place for the old protection, and the last page would
        // then stay writable.
        DWORD old;
        VirtualProtect(base_ + (pages - 1) * page, page, PAGE_NOACCESS, &old);
        data_ = base_ + (pages - 1) * page - n;
        // The default fill 0xCC is a marker: tests look for it afterwards to prove that a byte was
        // not written.
        memset(data_, fill, n);
    }
    // MEM_RELEASE needs the address that VirtualAlloc returned and a size of 0, which is why base_
    // is kept beside data_.
    ~GuardedBuffer() { VirtualFree(base_, 0, MEM_RELEASE); }
    // A copy would share base_ and release the same pages a second time.
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    BYTE* data() { return data_; }
    DEVMODEW* dm() { return reinterpret_cast<DEVMODEW*>(data_); }
    size_t size() const { return size_; }

private:
    BYTE* base_ = nullptr;
    BYTE* data_ = nullptr;
    size_t size_;
};

// Widens char by char without a code page, so it is right for ASCII text only; the printer names
// and captions here are ASCII.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Each option is a subkey of this key and its text is that subkey's default value, for example
// Vel45.Printers\<printer>\DeviceOptions\PaperSize with the value "2".
std::string OptionsKey(const std::string& printer) { return "Vel45.Printers\\" + printer + "\\DeviceOptions"; }

std::string StoredOption(const std::string& printer, const char* option)
{
    char value[16] = {};
    LONG size = sizeof value;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, (OptionsKey(printer) + "\\" + option).c_str(), value, &size) != ERROR_SUCCESS)
        return "<none>";
    return value;
}

// Takes the type and the raw size so that tests can also store values of a wrong kind. For REG_SZ
// the size counts the terminator: a one-digit option is 2 bytes. The ASSERT leaves only this
// helper; the calling test goes on.
void StoreOption(const std::string& printer, const char* option, DWORD type, const void* data, DWORD size)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, (OptionsKey(printer) + "\\" + option).c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueExA(k, nullptr, 0, type, (const BYTE*)data, size);
    RegCloseKey(k);
}

// Gives each test a printer name of its own, built from the process id and a serial number, so
// that settings stored by one test or by another run at the same time do not show up here. No
// printer of that name is installed: the tests pass null handles and the name alone. wprinter is
// not const because the entry points take a writable name through &wprinter[0].
class DriverUi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int serial = 0;
        printer = "VL UI Test " + std::to_string(GetCurrentProcessId()) + " " + std::to_string(++serial);
        wprinter = Wide(printer);
    }
    // The options are nested subkeys, which a plain key deletion would refuse to remove;
    // SHDeleteKeyA deletes the whole tree below the printer's name.
    void TearDown() override { SHDeleteKeyA(HKEY_CLASSES_ROOT, ("Vel45.Printers\\" + printer).c_str()); }

    // The printer's device mode as DrvDocumentProperties answers it.
    DEVMODEW Current()
    {
        // dmSize and dmDriverExtra are set before the call because DrvDocumentProperties takes the
        // room it may fill from the caller's own device mode. Only the DEVMODEW itself is
        // returned; the driver's extra bytes are dropped with the buffer.
        std::vector<BYTE> buffer(VL_DEVMODE_TOTAL, 0);
        DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(buffer.data());
        dm->dmSize = VL_DEVMODE_PUBLIC;
        dm->dmDriverExtra = VL_DEVMODE_EXTRA;
        EXPECT_EQ(DrvDocumentProperties(nullptr, nullptr, &wprinter[0], dm, nullptr, DM_OUT_BUFFER), 1);
        return *dm;
    }

    std::string printer;
    std::wstring wprinter;
};

TEST_F(DriverUi, CapabilitiesOfTheFaxPrinter)
{
    struct Case { WORD cap; DWORD result; };
    // These calls pass no output buffer, so list capabilities answer with their count, such as 3
    // for DC_PAPERS. Extents are in tenths of a millimetre, width in the low word, and are taken
    // per side: the minimum joins A4's width 2100 with Letter's height 2790, the maximum Letter's
    // width 2150 with Legal's height 3560. The unknown capability 999 gives 0.
    const Case plain[] = {
        {DC_FIELDS, 93443},       {DC_DUPLEX, 0},      {DC_SIZE, 220},      {DC_EXTRA, 100},     {DC_VERSION, 0x401},
        {DC_DRIVER, 2},           {DC_TRUETYPE, 1},    {DC_ORIENTATION, 270}, {DC_COPIES, 500}, {DC_FILEDEPENDENCIES, 0},
        {DC_MINEXTENT, MAKELONG(2100, 2790)}, {DC_MAXEXTENT, MAKELONG(2150, 3560)}, {DC_PAPERS, 3}, {DC_PAPERNAMES, 3},
        {DC_ENUMRESOLUTIONS, 2},  {DC_BINS, 1},        {DC_BINNAMES, 1},    {999, 0},
    };
    for (const Case& c : plain)
        EXPECT_EQ(DrvDeviceCapabilities(nullptr, &wprinter[0], c.cap, nullptr, nullptr), c.result) << "capability " << c.cap;

    WORD papers[3] = {};
    EXPECT_EQ(DrvDeviceCapabilities(nullptr, &wprinter[0], DC_PAPERS, papers, nullptr), 3u);
    EXPECT_EQ(std::vector<WORD>(papers, papers + 3), (std::vector<WORD>{DMPAPER_LETTER, DMPAPER_LEGAL, DMPAPER_A4}));
    POINT sizes[3] = {};
    DrvDeviceCapabilities(nullptr, &wprinter[0], DC_PAPERSIZE, sizes, nullptr);
    const POINT expected[3] = {{2150, 2790}, {2150, 3560}, {2100, 2970}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sizes[i].x, expected[i].x) << i;
        EXPECT_EQ(sizes[i].y, expected[i].y) << i;
    }
    WCHAR names[3][64];
    // Every slot starts out nonzero, so the zero found in its last character, index 63, must have
    // been written by the call and shows that the name is padded to the slot's full 64 characters.
    memset(names, 0x55, sizeof names);
    DrvDeviceCapabilities(nullptr, &wprinter[0], DC_PAPERNAMES, names, nullptr);
    const wchar_t* expectedNames[3] = {L"Letter", L"Legal", L"A4"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::wstring(names[i]), expectedNames[i]);
        EXPECT_EQ(names[i][63], 0) << "each slot is filled with zeros";
    }
    // Each resolution is a pair of LONGs, horizontal then vertical, so two resolutions need four
    // elements: 200 by 200 is the fine one and 200 by 100 the standard one.
    LONG resolutions[4] = {};
    DrvDeviceCapabilities(nullptr, &wprinter[0], DC_ENUMRESOLUTIONS, resolutions, nullptr);
    EXPECT_EQ(std::vector<LONG>(resolutions, resolutions + 4), (std::vector<LONG>{200, 200, 200, 100}));
    WCHAR bin[24];
    DrvDeviceCapabilities(nullptr, &wprinter[0], DC_BINNAMES, bin, nullptr);
    EXPECT_EQ(std::wstring(bin), L"Default");
}

// The printer's defaults, and how the stored settings show in the device mode.
TEST_F(DriverUi, DeviceModeMirrorsTheStoredSettings)
{
    // Mode 0 asks only for the size a caller has to allocate: 220 public bytes and 100 driver
    // bytes make 320.
    EXPECT_EQ(DrvDocumentProperties(nullptr, nullptr, &wprinter[0], nullptr, nullptr, 0), 320);
    DEVMODEW dm = Current();
    EXPECT_EQ(std::wstring(dm.dmDeviceName), L"Halvern Raster Driver");
    EXPECT_EQ(dm.dmSpecVersion, 0x401);
    EXPECT_EQ(dm.dmSize, 220);
    EXPECT_EQ(dm.dmDriverExtra, 100);
    // DM_YRESOLUTION is 8192, and 85251 + 8192 = 93443, the DC_FIELDS answer above. The standard
    // resolution thus announces every field the printer reports; the fine one leaves this bit out.
    EXPECT_EQ(dm.dmFields, DWORD(85251 | DM_YRESOLUTION));
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(std::wstring(dm.dmFormName), L"Letter");
    EXPECT_EQ(dm.dmPrintQuality, 200);
    EXPECT_EQ(dm.dmYResolution, 100);
    EXPECT_EQ(dm.dmLogPixels, 204);
    EXPECT_EQ(dm.dmCopies, 1);
    EXPECT_EQ(dm.dmColor, DMCOLOR_MONOCHROME);

    // The stored digits and what they turn into: Orientation 1 is landscape, PaperSize 1 is Legal
    // and 2 is A4, Resolution 1 is fine. The last case stores no Resolution, and the paper's digit
    // 1 is then read as the resolution too, which gives fine.
    struct Case { const char* orientation; const char* paper; const char* resolution; short dmOrientation, dmPaper; bool fine; };
    const Case cases[] = {
        {"1", "2", "1", DMORIENT_LANDSCAPE, DMPAPER_A4, true},
        {"0", "1", "0", DMORIENT_PORTRAIT, DMPAPER_LEGAL, false},
        {"7", "5", "3", DMORIENT_PORTRAIT, DMPAPER_LETTER, false},   // out of range: the defaults
        {"1", "1", nullptr, DMORIENT_LANDSCAPE, DMPAPER_LEGAL, true}, // no Resolution: the paper's digit again
    };
    for (const Case& c : cases) {
        // Clears what the case before stored. Without this the last case would find the Resolution
        // "3" of the third one instead of none.
        SHDeleteKeyA(HKEY_CLASSES_ROOT, ("Vel45.Printers\\" + printer).c_str());
        StoreOption(printer, "Orientation", REG_SZ, c.orientation, 2);
        StoreOption(printer, "PaperSize", REG_SZ, c.paper, 2);
        if (c.resolution)
            StoreOption(printer, "Resolution", REG_SZ, c.resolution, 2);
        dm = Current();
        EXPECT_EQ(dm.dmOrientation, c.dmOrientation) << c.orientation << c.paper;
        EXPECT_EQ(dm.dmPaperSize, c.dmPaper) << c.orientation << c.paper;
        // Fine is expressed by a dmYResolution of 0 with the DM_YRESOLUTION bit clear, standard by
        // 100 with the bit set; both forms keep dmPrintQuality at 200.
        EXPECT_EQ(dm.dmYResolution, c.fine ? 0 : 100) << c.orientation << c.paper;
        EXPECT_EQ((dm.dmFields & DM_YRESOLUTION) != 0, !c.fine);
    }

    // Values of other types and of any length read as not there.
    SHDeleteKeyA(HKEY_CLASSES_ROOT, ("Vel45.Printers\\" + printer).c_str());
    const DWORD one = 1;
    // Each of these values would change a setting if it were read carelessly: the long text cut
    // after its first character would be A4, and the binary byte "1" taken as text would be fine.
    // The defaults expected below show that they are ignored.
    const std::string longText = "2" + std::string(5000, '1');
    StoreOption(printer, "Orientation", REG_DWORD, &one, sizeof one);
    StoreOption(printer, "PaperSize", REG_SZ, longText.c_str(), DWORD(longText.size() + 1));
    StoreOption(printer, "Resolution", REG_BINARY, "1", 1);
    dm = Current();
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(dm.dmYResolution, 100);
}

// An application's device mode becomes the printer's settings, named for that printer only,
// and the application's own device mode stays as it was.
TEST_F(DriverUi, InputBufferIsReadNeverChangedAndStoredForItsPrinterOnly)
{
    // This buffer ends right after the public part and has a dmDriverExtra of 0, so looking for
    // driver bytes behind it would hit the barrier.
    GuardedBuffer in(VL_DEVMODE_PUBLIC, 0);
    in.dm()->dmSize = VL_DEVMODE_PUBLIC;
    in.dm()->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY | DM_PAPERLENGTH | DM_LOGPIXELS;
    in.dm()->dmOrientation = DMORIENT_LANDSCAPE;
    in.dm()->dmPaperSize = DMPAPER_A4;
    // A negative quality is one of the DMRES_ constants and not dots per inch; -4 is DMRES_HIGH
    // and is stored as fine, "1".
    in.dm()->dmPrintQuality = -4;
    // Length and logical pixels are announced in dmFields too, but the printer does not take them
    // over: the answer below holds 0 and its own 204.
    in.dm()->dmPaperLength = 1234;
    in.dm()->dmLogPixels = 96;
    const std::vector<BYTE> before(in.data(), in.data() + in.size());
    GuardedBuffer out(VL_DEVMODE_TOTAL, 0);
    out.dm()->dmSize = VL_DEVMODE_PUBLIC;
    EXPECT_EQ(DrvDocumentProperties(nullptr, nullptr, &wprinter[0], out.dm(), in.dm(), DM_IN_BUFFER | DM_OUT_BUFFER), 1);
    EXPECT_EQ(std::vector<BYTE>(in.data(), in.data() + in.size()), before) << "the caller's device mode is unchanged";
    EXPECT_EQ(StoredOption(printer, "Orientation"), "1");
    EXPECT_EQ(StoredOption(printer, "PaperSize"), "2");
    EXPECT_EQ(StoredOption(printer, "Resolution"), "1");
    EXPECT_EQ(out.dm()->dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(out.dm()->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(out.dm()->dmYResolution, 0);
    EXPECT_EQ(out.dm()->dmPaperLength, 0);
    EXPECT_EQ(out.dm()->dmLogPixels, 204);

    // A call without a printer name stores nothing, not even for the printer of the call before.
    SHDeleteKeyA(HKEY_CLASSES_ROOT, ("Vel45.Printers\\" + printer).c_str());
    // The input asks for A4 landscape, so a name remembered from the first call would bring back
    // the key just deleted. The registry check below looks for the path that an empty name would
    // make, with nothing between the two backslashes.
    EXPECT_EQ(DrvDocumentProperties(nullptr, nullptr, nullptr, nullptr, in.dm(), DM_IN_BUFFER), 1);
    EXPECT_EQ(StoredOption(printer, "PaperSize"), "<none>");
    HKEY k;
    EXPECT_NE(RegOpenKeyA(HKEY_CLASSES_ROOT, "Vel45.Printers\\\\DeviceOptions", &k), ERROR_SUCCESS);
}

// The resolution a device mode asks for, read as the library reads it and written back in its
// own two forms (through DevQueryPrintEx, which checks a job's device mode in place), with the
// other checks of a job's device mode.
TEST_F(DriverUi, JobDeviceModesAreCheckedInPlace)
{
    struct Case { short quality; bool yBit; short y; bool fine; };
    // Of the negative qualities only -1, DMRES_DRAFT, is standard. dmYResolution counts only if
    // its bit is set: {200, true, 100} is standard, while {200, false, 100} ignores the 100 and is
    // fine. With the bit set, 150 is fine and 98 is standard.
    const Case cases[] = {
        {-1, false, 0, false}, {-2, false, 0, true}, {-3, false, 0, true}, {-4, false, 0, true},
        {200, true, 150, true}, {200, true, 100, false}, {200, false, 100, true}, {0, true, 98, false},
    };
    for (const Case& c : cases) {
        DEVMODEW dm = {};
        dm.dmSize = sizeof dm;
        dm.dmFields = DM_PRINTQUALITY | (c.yBit ? DM_YRESOLUTION : 0);
        dm.dmPrintQuality = c.quality;
        dm.dmYResolution = c.y;
        dm.dmOrientation = DMORIENT_PORTRAIT;
        dm.dmPaperSize = DMPAPER_A4;
        VL_DEVQUERYPRINT_INFO info = {sizeof info, 1, nullptr, &dm, nullptr, 0, 0};
        EXPECT_TRUE(DevQueryPrintEx(&info));
        EXPECT_EQ(dm.dmPrintQuality, 200) << c.quality << " " << c.y;
        EXPECT_EQ(dm.dmYResolution, c.fine ? 0 : 100) << c.quality << " " << c.y;
        EXPECT_EQ((dm.dmFields & DM_YRESOLUTION) != 0, !c.fine) << c.quality << " " << c.y;
    }
    struct Fix { short paper, paperOut, orientation, orientationOut, source, sourceOut; };
    // A value the printer does not know is replaced and a known one is kept: paper 8 becomes
    // Letter, but 256, DMPAPER_USER, stays; orientations 5 and 0 become portrait; source 7 becomes
    // 1, while 0 and 1 stay.
    const Fix fixes[] = {
        {8, DMPAPER_LETTER, 5, DMORIENT_PORTRAIT, 7, 1},
        {256, 256, DMORIENT_LANDSCAPE, DMORIENT_LANDSCAPE, 0, 0},
        {DMPAPER_LEGAL, DMPAPER_LEGAL, 0, DMORIENT_PORTRAIT, 1, 1},
    };
    for (const Fix& f : fixes) {
        // dmFields stays 0 here, so these corrections are made even for values that the device
        // mode does not announce. The other members get values unlike the expected ones to make
        // each reset visible.
        DEVMODEW dm = {};
        dm.dmSize = sizeof dm;
        dm.dmPaperSize = f.paper;
        dm.dmOrientation = f.orientation;
        dm.dmDefaultSource = f.source;
        dm.dmPaperLength = 100;
        dm.dmPaperWidth = 100;
        dm.dmScale = 50;
        dm.dmLogPixels = 300;
        dm.dmBitsPerPel = 24;
        VL_DEVQUERYPRINT_INFO info = {sizeof info, 1, nullptr, &dm, nullptr, 0, 0};
        EXPECT_TRUE(DevQueryPrintEx(&info));
        EXPECT_EQ(dm.dmPaperSize, f.paperOut);
        EXPECT_EQ(dm.dmOrientation, f.orientationOut);
        EXPECT_EQ(dm.dmDefaultSource, f.sourceOut);
        EXPECT_EQ(dm.dmPaperLength, 0);
        EXPECT_EQ(dm.dmPaperWidth, 0);
        EXPECT_EQ(dm.dmScale, 0);
        EXPECT_EQ(dm.dmLogPixels, 204);
        EXPECT_EQ(dm.dmBitsPerPel, 1u);
    }
}

// What each kind of caller's buffer receives: never a byte beyond what the caller stated.
TEST_F(DriverUi, OutputBuffersGetWhatTheirCallersStated)
{
    // DrvConvertDevMode with the driver's defaults: (offered size, result, size after, dmDriverExtra).
    struct Convert { LONG offered; BOOL ok; LONG after; WORD extra; };
    // Below the 220 public bytes the call fails and puts the full 320 into size. From there on
    // dmDriverExtra is the room left after the public part, at most 100: 250 gives 250 - 220 = 30,
    // and 400 gives 100 with size lowered to 320.
    const Convert converts[] = {{200, FALSE, 320, 0}, {219, FALSE, 320, 0}, {220, TRUE, 220, 0}, {250, TRUE, 250, 30},
                                {320, TRUE, 320, 100}, {400, TRUE, 320, 100}};
    for (const Convert& c : converts) {
        GuardedBuffer out(size_t(c.offered));
        LONG size = c.offered;
        // Clears the error of an earlier case, so that the code checked below comes from this
        // call.
        SetLastError(0);
        EXPECT_EQ(DrvConvertDevMode(&wprinter[0], nullptr, out.dm(), &size, VL_CDM_DRIVER_DEFAULT), c.ok) << c.offered;
        EXPECT_EQ(size, c.after) << c.offered;
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
            EXPECT_EQ(out.data()[0], 0xCC) << "nothing written";
            continue;
        }
        EXPECT_EQ(out.dm()->dmSize, 220);
        EXPECT_EQ(out.dm()->dmDriverExtra, c.extra) << c.offered;
        EXPECT_EQ(out.dm()->dmSpecVersion, 0x400);
        EXPECT_EQ(out.dm()->dmDriverVersion, 2);
        EXPECT_EQ(out.dm()->dmPaperSize, DMPAPER_LETTER);
        // dmDriverExtra only announces these bytes. They still hold the fill, because this library
        // writes nothing but the public part; with 400 offered, the 80 bytes past 320 are checked
        // as well.
        for (LONG i = 220; i < c.offered; ++i)
            ASSERT_EQ(out.data()[i], 0xCC) << "the rendering driver's bytes are not touched, offset " << i;
    }
    LONG size = 320;
    // Without an output buffer a size of 320 does not help, and without a size pointer the call
    // cannot report one; both fail. A mode it does not know, 0x40, succeeds even with no output
    // buffer.
    EXPECT_FALSE(DrvConvertDevMode(&wprinter[0], nullptr, nullptr, &size, VL_CDM_DRIVER_DEFAULT));
    EXPECT_FALSE(DrvConvertDevMode(&wprinter[0], nullptr, nullptr, nullptr, VL_CDM_DRIVER_DEFAULT));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(DrvConvertDevMode(&wprinter[0], nullptr, nullptr, &size, 0x40));

    // The header of the property-sheet entry with its output size: (size, dmSize, dmDriverExtra).
    struct Sheet { DWORD cbOut; WORD dmSize, extra; };
    // The room comes from cbOut and not from the buffer, whose dmSize is still fill at this point.
    // Up to 220 bytes dmSize follows cbOut; beyond that the rest goes to dmDriverExtra, 300 - 220
    // = 80, and stops at 100 even for 1000 bytes.
    const Sheet sheets[] = {{156, 156, 0}, {220, 220, 0}, {300, 220, 80}, {320, 220, 100}, {1000, 220, 100}};
    for (const Sheet& s : sheets) {
        GuardedBuffer out(s.cbOut);
        VL_DOCUMENTPROPERTYHEADER header = {sizeof header, 0, nullptr, &wprinter[0], nullptr, out.dm(), s.cbOut, DM_OUT_BUFFER};
        // With no sheet information as first argument, the entry takes lParam as the header itself
        // and shows no page.
        EXPECT_EQ(DrvDocumentPropertySheets(nullptr, (LPARAM)&header), 1) << s.cbOut;
        EXPECT_EQ(out.dm()->dmSize, s.dmSize) << s.cbOut;
        EXPECT_EQ(out.dm()->dmDriverExtra, s.extra) << s.cbOut;
        EXPECT_EQ(out.dm()->dmPaperSize, DMPAPER_LETTER);
        for (DWORD i = s.dmSize; i < s.cbOut; ++i)
            ASSERT_EQ(out.data()[i], 0xCC) << s.cbOut << " offset " << i;
    }
    // Too small even for the fields up to dmFields, which end at byte 76, so the call is refused
    // with -1. With mode 0 the same header is a size query and gives 320.
    GuardedBuffer tiny(40);
    VL_DOCUMENTPROPERTYHEADER header = {sizeof header, 0, nullptr, &wprinter[0], nullptr, tiny.dm(), 40, DM_OUT_BUFFER};
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, (LPARAM)&header), -1);
    header.fMode = 0;
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, (LPARAM)&header), 320);

    // A caller whose device mode is 156 bytes (DrvDocumentProperties' output) receives 156.
    GuardedBuffer small(156);
    // Unlike the two entries above, this one gets no separate size, so the caller states its room
    // in the buffer itself.
    small.dm()->dmSize = 156;
    small.dm()->dmDriverExtra = 0;
    EXPECT_EQ(DrvDocumentProperties(nullptr, nullptr, &wprinter[0], small.dm(), nullptr, DM_OUT_BUFFER), 1);
    EXPECT_EQ(small.dm()->dmSize, 156);
    EXPECT_EQ(small.dm()->dmDriverExtra, 0);
    EXPECT_EQ(small.dm()->dmPaperSize, DMPAPER_LETTER);
}

// Device modes of any size and content from a caller, each in a buffer of exactly the size
// it claims, as input of every entry point that reads one.
TEST_F(DriverUi, HostileDeviceModesAreReadWithinTheirBuffers)
{
    struct Hostile { WORD size, extra; DWORD fields; BYTE fill; };
    // The sizes end at or inside members of DEVMODEW: 76 just after dmFields, 78 after
    // dmOrientation, 100 before dmCollate, 156 and 165 inside dmFormName, which the fill leaves
    // without a terminator. 300 claims more than the structure has. With all bits of dmFields set,
    // each member is announced whether or not the size covers it; the last case announces none.
    const Hostile cases[] = {
        {0, 0, 0xFFFFFFFF, 0xFF},   {10, 0, 0xFFFFFFFF, 0x7F}, {70, 0, 0xFFFFFFFF, 0xFF}, {76, 0, 0xFFFFFFFF, 0xFF},
        {78, 0, 0xFFFFFFFF, 0x80},  {100, 0, 0xFFFFFFFF, 0xFF}, {156, 0, 0xFFFFFFFF, 0xFF}, {165, 0, 0xFFFFFFFF, 0x41},
        {220, 0, 0xFFFFFFFF, 0xFF}, {220, 100, 0xFFFFFFFF, 0}, {300, 0, 0xFFFFFFFF, 0xFF}, {156, 0, 0, 0xFF},
    };
    for (const Hostile& h : cases) {
        // Every buffer holds at least the fields up to dmFields.
        const size_t bytes = std::max<size_t>(size_t(h.size) + h.extra, 76);
        GuardedBuffer in(bytes, h.fill);
        in.dm()->dmSize = h.size;
        in.dm()->dmDriverExtra = h.extra;
        in.dm()->dmFields = h.fields;
        const std::vector<BYTE> before(in.data(), in.data() + in.size());
        GuardedBuffer out(VL_DEVMODE_TOTAL, 0);
        out.dm()->dmSize = VL_DEVMODE_PUBLIC;
        EXPECT_EQ(DrvDocumentProperties(nullptr, nullptr, &wprinter[0], out.dm(), in.dm(), DM_IN_BUFFER | DM_OUT_BUFFER), 1);
        LONG size = VL_DEVMODE_TOTAL;
        EXPECT_TRUE(DrvConvertDevMode(&wprinter[0], in.dm(), out.dm(), &size, VL_CDM_CONVERT));
        // This comparison has to come before DevQueryPrintEx below, which corrects the same buffer
        // in place.
        EXPECT_EQ(std::vector<BYTE>(in.data(), in.data() + in.size()), before) << "dmSize " << h.size;
        // Whatever it asked for, the printer's device mode stays within the printer's range.
        const DEVMODEW dm = Current();
        EXPECT_TRUE(dm.dmPaperSize == DMPAPER_LETTER || dm.dmPaperSize == DMPAPER_LEGAL || dm.dmPaperSize == DMPAPER_A4);
        EXPECT_TRUE(dm.dmOrientation == DMORIENT_PORTRAIT || dm.dmOrientation == DMORIENT_LANDSCAPE);
        EXPECT_EQ(dm.dmPrintQuality, 200);
        // A job's device mode of that size is checked within its size.
        if (h.size >= 72) {
            VL_DEVQUERYPRINT_INFO info = {sizeof info, 1, nullptr, in.dm(), nullptr, 0, 0};
            EXPECT_TRUE(DevQueryPrintEx(&info));
        }
        // As the output of the property-sheet entry, with the size the caller stated.
        GuardedBuffer asOut(bytes, h.fill);
        VL_DOCUMENTPROPERTYHEADER header = {sizeof header, 0, nullptr, &wprinter[0], in.dm(), asOut.dm(), DWORD(bytes),
                                            DM_IN_BUFFER | DM_OUT_BUFFER};
        // The result is not compared, since it depends on the size; the check is that neither
        // buffer is overrun into its barrier.
        DrvDocumentPropertySheets(nullptr, (LPARAM)&header);
    }
}

// ------------------------------------------------------------------ property pages

// The property-sheet service as the driver sees it: it records the records of the page that
// the driver adds.
struct Recorded
{
    int calls = 0;
    UINT function = 0;
    VL_COMPROPSHEETUI sheet = {};
    VL_OPTITEM item = {};
    VL_OPTTYPE type = {};
    VL_OPTPARAM param = {};
    VL_DLGPAGE page = {};
    std::wstring caller, itemName, tab;
};
// The callback has no parameter for a context of the test's own, so it writes here. Each call
// overwrites the records and only calls adds up; tests reset this before a sheet and copy it
// before adding another page.
Recorded g_recorded;

// Follows the first item and the first dialog page only, which is all the driver adds. It reports
// one page through lParam2 if that is given and returns 0x4D2 as the page's handle, which
// DocumentSheet::Close later hands back.
LONG_PTR CALLBACK RecordComPropSheet(HANDLE, UINT function, LPARAM lParam1, LPARAM lParam2)
{
    Recorded& r = g_recorded;
    ++r.calls;
    r.function = function;
    const VL_COMPROPSHEETUI* cps = reinterpret_cast<const VL_COMPROPSHEETUI*>(lParam1);
    r.sheet = *cps;
    r.item = *cps->pOptItem;
    r.type = *cps->pOptItem->pOptType;
    r.param = *cps->pOptItem->pOptType->pOptParam;
    r.page = *cps->pDlgPage;
    r.caller = cps->pCallerName;
    r.itemName = cps->pOptItem->pName;
    r.tab = cps->pDlgPage->pTabName;
    if (lParam2)
        *reinterpret_cast<DWORD*>(lParam2) = 1;
    return 0x4D2;
}

// The pages as the service shows them: a property sheet with the recorded pages, modal;
// act runs on it once it is up.
void ShowPages(const std::vector<Recorded>& pages, const char* caption, const std::function<void(HWND)>& act)
{
    std::vector<HPROPSHEETPAGE> handles;
    for (const Recorded& r : pages) {
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_USETITLE;
        // The template is looked up by its id in the module the driver named as caller, so the
        // driver's real dialog and dialog procedure run here.
        page.hInstance = r.sheet.hInstCaller;
        page.pszTemplate = MAKEINTRESOURCEW(r.page.DlgTemplateID);
        page.pfnDlgProc = r.page.DlgProc;
        page.pszTitle = r.tab.c_str();
        handles.push_back(CreatePropertySheetPageW(&page));
    }
    std::wstring title = Wide(caption);
    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_NOAPPLYNOW;
    header.pszCaption = title.c_str();
    header.nPages = UINT(handles.size());
    header.phpage = handles.data();
    vltest::ModalScript script;
    // The script is set up first because PropertySheetW returns only when the sheet is closed. act
    // therefore has to send the key that closes it.
    script.Then(caption, act);
    EXPECT_TRUE(script.Play([&] { PropertySheetW(&header); })) << caption;
}

// On the page: A4, landscape, fine, then the key that closes the sheet.
const char kA4LandscapeFine[] = "{DOWN}{DOWN}{TAB}{DOWN}{TAB}{DOWN}";

// Plays the service's part for one document sheet: INIT, perhaps a header query, then Close. info
// points to header, and header to out and to the caller's printer name, so the object must stay
// where it was built and the name must outlive it. One info serves all reasons, so what the driver
// keeps in it lasts from call to call.
struct DocumentSheet
{
    explicit DocumentSheet(std::wstring& printer)
    {
        // The buffer gets its final size before header takes its address; resizing it later would
        // leave that pointer dangling.
        out.assign(VL_DEVMODE_TOTAL, 0);
        header = {sizeof header, 0, nullptr, &printer[0], nullptr, reinterpret_cast<DEVMODEW*>(out.data()), VL_DEVMODE_TOTAL,
                  DM_IN_PROMPT | DM_OUT_BUFFER};
        info = {sizeof info, 0x100, 0, VL_PROPSHEETUI_REASON_INIT, (HANDLE)0x77, RecordComPropSheet, (LPARAM)&header, 0, 0};
    }
    LONG Reason(WORD reason, LPARAM lParam = 0)
    {
        info.Reason = reason;
        return DrvDocumentPropertySheets(&info, lParam);
    }
    // Reports how the sheet ended, 1 for OK and 2 for Cancel, under the handle the recorder gave
    // out, and then ends the sheet with DESTROY. Tests look at the output device mode after this.
    void Close(LRESULT result)
    {
        VL_SETRESULT_INFO set = {sizeof set, 0, (HANDLE)0x4D2, result};
        EXPECT_EQ(Reason(VL_PROPSHEETUI_REASON_SET_RESULT, (LPARAM)&set), 1);
        EXPECT_EQ(Reason(VL_PROPSHEETUI_REASON_DESTROY), 1);
    }
    const DEVMODEW* Out() const { return reinterpret_cast<const DEVMODEW*>(out.data()); }
    std::vector<BYTE> out;
    VL_DOCUMENTPROPERTYHEADER header;
    VL_PROPSHEETUI_INFO info;
};

TEST_F(DriverUi, DocumentPageIsAddedThroughTheServiceAndStoresItsSettingsOnOk)
{
    g_recorded = Recorded();
    DocumentSheet doc(wprinter);
    ASSERT_EQ(doc.Reason(VL_PROPSHEETUI_REASON_INIT), 1);
    // The refused second INIT must not add a page either: the count checked below is still 1.
    EXPECT_EQ(doc.Reason(VL_PROPSHEETUI_REASON_INIT), -1) << "one document sheet at a time";
    const Recorded r = g_recorded;
    ASSERT_EQ(r.calls, 1);
    EXPECT_EQ(r.function, UINT(VL_CPSFUNC_ADD_PCOMPROPSHEETUIW));
    EXPECT_EQ(r.sheet.Flags, 1);
    EXPECT_EQ(r.caller, L"Halvern");
    EXPECT_EQ(r.itemName, L"Halvern");
    EXPECT_EQ(r.sheet.cOptItem, 1);
    EXPECT_EQ(r.sheet.cDlgPage, 1);
    EXPECT_EQ(r.type.Type, VL_TVOT_PUSHBUTTON);
    EXPECT_EQ(r.type.Count, 1);
    EXPECT_EQ(r.type.Style, 128);
    EXPECT_EQ(r.page.DlgTemplateID, 101u);
    EXPECT_EQ(r.param.lParam, 101);
    // The page has to use the very procedure that the library exports, not just one that behaves
    // alike.
    EXPECT_EQ((FARPROC)r.page.DlgProc, GetProcAddress(GetModuleHandleA("VLPRUI45.dll"), "DevmodeDialogProc"));
    EXPECT_EQ(r.tab, L"\u30C7\u30D0\u30A4\u30B9 \u30AA\u30D7\u30B7\u30E7\u30F3");
    VL_PROPSHEETUI_INFO_HEADER info = {sizeof info};
    EXPECT_EQ(doc.Reason(VL_PROPSHEETUI_REASON_GET_INFO_HEADER, (LPARAM)&info), 1);
    EXPECT_EQ(info.Flags, 6);
    EXPECT_EQ(std::wstring(info.pTitle), L"Halvern Systems, Inc.");

    ShowPages({r}, "Halvern Systems, Inc.", [](HWND sheet) {
        vltest::ModalScript::Shot(sheet, "driverui-document-page");
        // A new printer starts with Letter, portrait and standard. Two DOWN keys go past Legal to
        // A4, and after each TAB one DOWN picks landscape and then fine, hence the stored digits
        // 2, 1 and 1.
        vltest::SendKeys(sheet, kA4LandscapeFine);
        vltest::SendKeys(sheet, "{ENTER}");
    });
    doc.Close(1);
    EXPECT_EQ(StoredOption(printer, "PaperSize"), "2");
    EXPECT_EQ(StoredOption(printer, "Orientation"), "1");
    EXPECT_EQ(StoredOption(printer, "Resolution"), "1");
    EXPECT_EQ(doc.Out()->dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(doc.Out()->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(doc.Out()->dmYResolution, 0);
}

TEST_F(DriverUi, DocumentPageClosedWithCancelStoresNothing)
{
    g_recorded = Recorded();
    DocumentSheet doc(wprinter);
    ASSERT_EQ(doc.Reason(VL_PROPSHEETUI_REASON_INIT), 1);
    ShowPages({g_recorded}, "Halvern Systems, Inc.", [](HWND sheet) {
        vltest::SendKeys(sheet, kA4LandscapeFine);
        vltest::SendKeys(sheet, "{ESC}");
    });
    doc.Close(2);
    EXPECT_EQ(StoredOption(printer, "PaperSize"), "<none>");
    // The buffer started as zeros, so Letter here means that Cancel still fills the output, with
    // the settings as they were before the page was changed.
    EXPECT_EQ(doc.Out()->dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(doc.Out()->dmOrientation, DMORIENT_PORTRAIT);
}

// The document page of one printer and the device page of another, open side by side, each
// keep their own settings.
TEST_F(DriverUi, DocumentAndDevicePagesKeepTheirOwnSettings)
{
    const std::string other = printer + " device";
    std::wstring wother = Wide(other);
    g_recorded = Recorded();
    DocumentSheet doc(wprinter);
    ASSERT_EQ(doc.Reason(VL_PROPSHEETUI_REASON_INIT), 1);
    // Copied now because the device page's INIT below overwrites the one global record.
    const Recorded docPage = g_recorded;
    VL_DEVICEPROPERTYHEADER deviceHeader = {sizeof deviceHeader, 0, nullptr, &wother[0]};
    VL_PROPSHEETUI_INFO device = {sizeof device, 0x100, 0, VL_PROPSHEETUI_REASON_INIT, (HANDLE)0x78, RecordComPropSheet,
                                  (LPARAM)&deviceHeader, 0, 0};
    ASSERT_EQ(DrvDevicePropertySheets(&device, 0), 1);
    const Recorded devicePage = g_recorded;
    EXPECT_EQ(devicePage.sheet.Flags, 0);
    VL_PROPSHEETUI_INFO_HEADER info = {sizeof info};
    device.Reason = VL_PROPSHEETUI_REASON_GET_INFO_HEADER;
    EXPECT_EQ(DrvDevicePropertySheets(&device, (LPARAM)&info), 1);
    EXPECT_EQ(std::wstring(info.pTitle), L"Halvern");

    ShowPages({docPage, devicePage}, "Halvern", [](HWND sheet) {
        vltest::SendKeys(sheet, kA4LandscapeFine);
        // The user clicks the device page's tab, then tabs into the page.
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        SetFocus((HWND)SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
        vltest::PumpFor(100);
        vltest::ModalScript::Shot(sheet, "driverui-device-page");
        // On the device page: Legal.
        vltest::SendKeys(sheet, "{TAB}{DOWN}");
        vltest::SendKeys(sheet, "{ENTER}");
    });
    doc.Close(1);
    // The device sheet gets no SET_RESULT, only DESTROY; its settings are expected to be stored
    // all the same once the sheet was closed with OK.
    device.Reason = VL_PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(DrvDevicePropertySheets(&device, 0), 1);
    EXPECT_EQ(StoredOption(printer, "PaperSize"), "2");
    EXPECT_EQ(StoredOption(printer, "Orientation"), "1");
    EXPECT_EQ(StoredOption(other, "PaperSize"), "1");
    EXPECT_EQ(StoredOption(other, "Orientation"), "0");
    // This key lies beside the fixture printer's key and not below it, so TearDown would leave it
    // behind.
    SHDeleteKeyA(HKEY_CLASSES_ROOT, ("Vel45.Printers\\" + other).c_str());
}

// DrvDocumentProperties asked to prompt shows the page in a sheet of its own, which closes
// with OK (the settings are stored) and with Cancel (they are not).
TEST_F(DriverUi, PromptClosesWithOkAndWithCancel)
{
    for (const char* key : {"{ESC}", "{ENTER}"}) {
        GuardedBuffer out(VL_DEVMODE_TOTAL, 0);
        out.dm()->dmSize = VL_DEVMODE_PUBLIC;
        out.dm()->dmDriverExtra = VL_DEVMODE_EXTRA;
        LONG result = 0;
        vltest::ModalScript script;
        // The driver's own sheet is found by its caption, which is the printer's name. The keys
        // must be scripted before the call, since DrvDocumentProperties returns only after the
        // sheet is closed.
        script.Then(printer.c_str(), [&](HWND sheet) {
            vltest::ModalScript::Shot(sheet, "driverui-prompt");
            vltest::SendKeys(sheet, kA4LandscapeFine);
            vltest::SendKeys(sheet, key);
        });
        ASSERT_TRUE(script.Play([&] {
            result = DrvDocumentProperties(nullptr, nullptr, &wprinter[0], out.dm(), nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
        }));
        const bool ok = strcmp(key, "{ENTER}") == 0;
        EXPECT_EQ(result, ok ? IDOK : IDCANCEL);
        // The output is filled in both cases: with the new A4 after OK, and with the unchanged
        // Letter after Cancel.
        EXPECT_EQ(out.dm()->dmPaperSize, ok ? DMPAPER_A4 : DMPAPER_LETTER);
        EXPECT_EQ(StoredOption(printer, "PaperSize"), ok ? "2" : "<none>");
    }
}

TEST_F(DriverUi, PageTextsFit)
{
    // An empty description means that no text was found too large for its control; otherwise it
    // becomes the failure message.
    const std::string misfits = vltest::DescribeMisfits(vltest::FindTextMisfits("VLPRUI45.dll"));
    EXPECT_TRUE(misfits.empty()) << misfits;
}

}  // namespace
