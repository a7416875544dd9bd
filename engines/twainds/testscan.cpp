// The stand-in TWAIN data source: two test scanners under the system's source manager, a
// flatbed ("Vellora Test Scanner", one page per opening) and one with a document feeder
// ("Vellora Test Feeder", every page in the feeder). Each page is a drawn test page: a frame,
// a black square an inch from the top left corner and the text "Test page N", at the
// resolution and pixel type the application negotiated, handed over by native transfer as a
// packed device-independent bitmap.
//
// Its window ("Vellora Test Scanner") offers Scan and Close. Settings for tests, from the
// environment of the calling process:
//   VL_TESTSCAN_UI      "auto": scan as soon as the window is up; "close": ask to be closed
//                       at once; otherwise the user chooses
//   VL_TESTSCAN_PAGES   pages in the feeder (default 3)
//   VL_TESTSCAN_RES     a resolution the scanner keeps whatever is asked (e.g. 300)
//   VL_TESTSCAN_PIXEL   "gray": the scanner delivers grey pages whatever is asked
//   VL_TESTSCAN_REFUSE  "1": the source refuses to open
//   VL_TESTSCAN_LOG     a file that gets a line for each negotiation and transfer
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "testscanres.h"
#include "twaindefs.h"

namespace {

// The two names double as keys: MSG_OPENDS compares the requested ProductName with kFeeder to pick
// the device, and the window takes its title from the same string.
const char kFlatbed[] = "Vellora Test Scanner";
const char kFeeder[] = "Vellora Test Feeder";

// The dialog template is loaded from this module's resources, so the instance handle from DllMain
// is kept for MSG_ENABLEDS.
HINSTANCE g_module;

// The whole state of the one source that can be open at a time. MSG_OPENDS replaces it with a
// fresh Source, so negotiated values, page numbers and the feeder's load start again with each
// opening. MSG_CLOSEDS clears just the window and the open and enabled flags.
struct Source {
    bool open = false;
    bool feeder = false;  // the opened device has the document feeder
    TW_IDENTITY self = {};
    TW_IDENTITY app = {};
    // The reason for the last failure, stored by Fail and held until DAT_STATUS reads it.
    TW_UINT16 condition = TWCC_SUCCESS;
    // Negotiated values.
    int xres = 200, yres = 200;
    TW_UINT16 pixelType = TWPT_BW;
    bool feederEnabled = false, autoFeed = false;
    // A negative count means as many pages as the feeder holds.
    int xferCount = -1;
    // State of a scan.
    bool enabled = false;
    // Set by StartScan and counted down by MSG_ENDXFER, not by the transfer itself.
    int pending = 0;      // images the source holds
    int pageInFeeder = 0; // pages fed so far since the source opened
    // Goes down by one with each page transferred while the feeder and automatic feeding are both
    // on. Disabling the source does not refill it.
    int pagesLeft = 0;    // pages still in the feeder
    // Raised before a page is drawn, so the first page is 1. Numbering runs on over several scans
    // until the source is opened again.
    int scanned = 0;      // page number of the next image
    HWND window = NULL;
} g_src;

// Which device the source manager's enumeration is given next.
int g_nextIdentity = 0;

// An unset, empty or overlong variable gives an empty string. When the buffer is too small the
// call returns the size needed, which is not below 512, so the value is dropped instead of being
// used cut short.
std::string Env(const char* name)
{
    char value[512];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

// Appends one line and closes the file again, so that a test can read each step as soon as it has
// been logged. Binary mode keeps the line end a single \n.
void Log(const char* format, ...)
{
    const std::string path = Env("VL_TESTSCAN_LOG");
    if (path.empty())
        return;
    FILE* f = fopen(path.c_str(), "ab");
    if (f == NULL)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(f, format, args);
    va_end(args);
    fputc('\n', f);
    fclose(f);
}

// Leaves id->Id alone, because the source manager assigns that number; MSG_OPENDS copies it over
// separately.
void FillIdentity(TW_IDENTITY* id, const char* product)
{
    id->Version.MajorNum = 1;
    id->Version.MinorNum = 0;
    id->Version.Language = TWLG_USA;
    id->Version.Country = TWCY_USA;
    lstrcpynA(id->Version.Info, "Test scanner 1.0", sizeof id->Version.Info);
    id->ProtocolMajor = 1;
    id->ProtocolMinor = 5;
    id->SupportedGroups = DG_CONTROL | DG_IMAGE;
    lstrcpynA(id->Manufacturer, "Vellora", sizeof id->Manufacturer);
    lstrcpynA(id->ProductFamily, "Test Scanners", sizeof id->ProductFamily);
    lstrcpynA(id->ProductName, product, sizeof id->ProductName);
}

// Tells the application through the source manager (ready image, close request).
void Notify(TW_UINT16 msg)
{
    // The source manager is looked up among the modules already loaded, not loaded here. If it or
    // its entry point is not found, the message is silently dropped. The source is the origin and
    // the application the destination, the reverse of the application's own calls.
    HMODULE dsm = GetModuleHandleA("twain_32.dll");
    DSMENTRYPROC entry = dsm ? (DSMENTRYPROC)(void*)GetProcAddress(dsm, "DSM_Entry") : NULL;
    if (entry != NULL)
        entry(&g_src.self, &g_src.app, DG_CONTROL, DAT_NULL, msg, NULL);
}

// The forced resolution takes effect where a page is measured or drawn. Capability goes on
// accepting and reporting the negotiated value, so an application learns the real one from
// DAT_IMAGEINFO or the bitmap's header.
int EffectiveX()
{
    const std::string forced = Env("VL_TESTSCAN_RES");
    return forced.empty() ? g_src.xres : atoi(forced.c_str());
}
int EffectiveY()
{
    const std::string forced = Env("VL_TESTSCAN_RES");
    return forced.empty() ? g_src.yres : atoi(forced.c_str());
}
// Anything but black and white comes out as 8-bit grey, TWPT_RGB included.
int EffectiveBits()
{
    return Env("VL_TESTSCAN_PIXEL") == "gray" || g_src.pixelType != TWPT_BW ? 8 : 1;
}

// Paper: 8.5 by 11 inches.
int PageWidth() { return EffectiveX() * 17 / 2; }
// At 200 dpi a page is 200 * 17 / 2 = 1700 pixels wide and 200 * 11 = 2200 high. The width rounds
// down: 75 dpi gives 637.
int PageHeight() { return EffectiveY() * 11; }

// Reached from the Scan button, the posted WM_APP and a hidden-interface enable. It does nothing
// while images are still held, so the application has to end or reset its pending transfers before
// another scan can start.
void StartScan()
{
    if (!g_src.enabled || g_src.pending > 0)
        return;
    if (g_src.feeder && g_src.feederEnabled && g_src.autoFeed) {
        if (g_src.pagesLeft <= 0)
            return;
        // The smaller of the requested count and the pages left. With 3 pages left, a count of 2
        // gives 2, while -1 or 5 gives 3.
        g_src.pending = g_src.xferCount < 0 || g_src.xferCount > g_src.pagesLeft ? g_src.pagesLeft : g_src.xferCount;
    } else {
        g_src.pending = 1;
    }
    Log("SCAN pending=%d", g_src.pending);
    // The pending count must be set before this call: the application may ask for the image in
    // response, and Image refuses while nothing is pending.
    Notify(MSG_XFERREADY);
}

// The dialog never destroys itself. Closing it only sends MSG_CLOSEDSREQ, and the window goes when
// the application answers with MSG_DISABLEDS or MSG_CLOSEDS.
INT_PTR CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_TESTSCAN_SCAN) {
            StartScan();
            return TRUE;
        }
        // The Esc key arrives here as well, turned into IDCANCEL by IsDialogMessageA in the
        // DAT_EVENT handling.
        if (LOWORD(wParam) == IDCANCEL) {
            Notify(MSG_CLOSEDSREQ);
            return TRUE;
        }
        break;
    case WM_CLOSE:
        Notify(MSG_CLOSEDSREQ);
        return TRUE;
    // Posted by MSG_ENABLEDS, so it runs from the application's message loop rather than inside
    // the enable call.
    case WM_APP:  // what the test settings ask for once the window is up
        if (Env("VL_TESTSCAN_UI") == "auto")
            StartScan();
        else if (Env("VL_TESTSCAN_UI") == "close")
            Notify(MSG_CLOSEDSREQ);
        return TRUE;
    }
    return FALSE;
}

// The page as a packed DIB in global memory, or NULL.
HGLOBAL DrawPage(int number)
{
    const int width = PageWidth(), height = PageHeight(), bits = EffectiveBits();
    const int colours = bits == 1 ? 2 : 256;
    // Rows of a DIB are padded to whole 32-bit units. A 1700 pixel row takes (1700 + 31) / 32 * 4
    // = 216 bytes at 1 bit and 1700 bytes at 8 bits.
    const int stride = (width * bits + 31) / 32 * 4;
    // The colour table sits between header and pixels: 40 + 2 * 4 = 48 bytes for 1 bit, 40 + 256 *
    // 4 = 1064 for 8 bits. A reader of the packed DIB finds the pixels by this same sum.
    const SIZE_T header = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, header + SIZE_T(stride) * height);
    if (memory == NULL)
        return NULL;
    BITMAPINFO* info = (BITMAPINFO*)GlobalLock(memory);
    // Only the header and colour table are cleared; the copy loop further down overwrites every
    // pixel row.
    memset(info, 0, header);
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = WORD(bits);
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biSizeImage = DWORD(stride) * height;
    // Pixels per metre from dots per inch, an inch being 0.0254 m: 200 * 10000 / 254 = 7874.
    info->bmiHeader.biXPelsPerMeter = EffectiveX() * 10000 / 254;
    info->bmiHeader.biYPelsPerMeter = EffectiveY() * 10000 / 254;
    // Zero means the full table for the bit depth, which matches the 2 or 256 entries written
    // below.
    info->bmiHeader.biClrUsed = 0;
    for (int i = 0; i < colours; ++i) {
        const BYTE v = BYTE(bits == 1 ? (i == 0 ? 0 : 255) : i);  // 1-bit: 0 black, 1 white
        info->bmiColors[i] = {v, v, v, 0};
    }
    // Drawn top-down in a section of the same layout, then copied bottom-up.
    struct {
        // BITMAPINFO declares room for a single colour, so this copy has its own table, large
        // enough for either depth.
        BITMAPINFOHEADER h;
        RGBQUAD c[256];
    } top;
    memcpy(&top, info, header);
    // A negative height makes the section top-down. Width and depth are unchanged, so both bitmaps
    // have the same stride and rows can be copied whole.
    top.h.biHeight = -height;
    void* drawn = NULL;
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP section = CreateDIBSection(dc, (BITMAPINFO*)&top, DIB_RGB_COLORS, &drawn, NULL, 0);
    if (section == NULL) {
        DeleteDC(dc);
        GlobalUnlock(memory);
        GlobalFree(memory);
        return NULL;
    }
    HGDIOBJ old = SelectObject(dc, section);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    // One inch in pixels each way; all positions below are multiples of it, so the drawing keeps
    // its physical size at any resolution, even when the two differ.
    const int inchX = EffectiveX(), inchY = EffectiveY();
    PatBlt(dc, inchX, inchY, inchX, inchY, BLACKNESS);
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    // A quarter inch inside the paper's edge: at 200 dpi from (50, 50) to (1650, 2150).
    RECT frame = {inchX / 4, inchY / 4, width - inchX / 4, height - inchY / 4};
    FrameRect(dc, &frame, black);
    // The negative height asks for a character height of a third of an inch, 66 pixels at 200 dpi.
    // Without antialiasing the letters stay pure black on white on grey pages too.
    HFONT font = CreateFontA(-inchY / 3, -inchX / 6 > 0 ? 0 : 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0,
                             NONANTIALIASED_QUALITY, 0, "DejaVu Sans");
    HGDIOBJ oldFont = SelectObject(dc, font);
    char text[64];
    snprintf(text, sizeof text, "Test page %d", number);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    // Starts 2.5 inches from the left, clear of the square that ends at 2 inches, and level with
    // its top.
    TextOutA(dc, inchX * 5 / 2, inchY, text, (int)strlen(text));
    // GDI may still hold the drawing calls in its batch; they must be finished before the
    // section's memory is read directly.
    GdiFlush();
    BYTE* target = (BYTE*)info + header;
    // A positive biHeight means the bottom row is stored first, so of 2200 rows the drawn row 0
    // goes to row 2199.
    for (int y = 0; y < height; ++y)
        memcpy(target + SIZE_T(height - 1 - y) * stride, (BYTE*)drawn + SIZE_T(y) * stride, SIZE_T(stride));
    // The font and the section have to be out of the device context before they can be deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
    GlobalUnlock(memory);
    // The block is handed over unlocked and belongs to the caller; Image passes it on to the
    // application, which frees it under the TWAIN rules.
    return memory;
}

// Lets a handler record the reason and return failure in one step. A later success does not clear
// the condition.
TW_UINT16 Fail(TW_UINT16 condition)
{
    g_src.condition = condition;
    return TWRC_FAILURE;
}

// A one-value container in new global memory.
TW_UINT16 ReplyOneValue(TW_CAPABILITY* cap, TW_UINT16 type, TW_UINT32 item)
{
    // The container becomes the application's to free, as TWAIN requires for replies to MSG_GET.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(TW_ONEVALUE));
    if (h == NULL)
        return Fail(TWCC_LOWMEMORY);
    TW_ONEVALUE* v = (TW_ONEVALUE*)GlobalLock(h);
    v->ItemType = type;
    v->Item = item;
    GlobalUnlock(h);
    cap->ConType = TWON_ONEVALUE;
    cap->hContainer = h;
    return TWRC_SUCCESS;
}

// A TW_FIX32 travels in the 32-bit Item as its raw bytes, so it is copied rather than converted by
// value.
TW_UINT32 Fix(int whole)
{
    TW_FIX32 f = {TW_INT16(whole), 0};
    TW_UINT32 item;
    memcpy(&item, &f, sizeof item);
    return item;
}

// The reverse of Fix; a fraction is dropped, so 203.5 counts as 203.
int Whole(TW_UINT32 item)
{
    TW_FIX32 f;
    memcpy(&f, &item, sizeof f);
    return f.Whole;
}

// Control lets this run only while the source is open and not enabled, so values cannot change
// during a scan. The feeder capabilities are refused as unknown on the flatbed, for reading and
// setting alike.
TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY* cap)
{
    if (cap == NULL)
        return Fail(TWCC_BADVALUE);
    const bool hasFeeder = g_src.feeder;
    const bool feederCap = cap->Cap == CAP_FEEDERENABLED || cap->Cap == CAP_FEEDERLOADED || cap->Cap == CAP_AUTOFEED;
    if (feederCap && !hasFeeder)
        return Fail(TWCC_BADCAP);
    // Both messages get the current value alone; MSG_GET lists no other supported values.
    if (msg == MSG_GET || msg == MSG_GETCURRENT) {
        switch (cap->Cap) {
        // The casts through 16 bits keep the upper half of Item zero: -1 is sent as 0x0000FFFF.
        // MSG_SET turns it back into -1 the same way.
        case CAP_XFERCOUNT: return ReplyOneValue(cap, TWTY_INT16, TW_UINT32(TW_UINT16(TW_INT16(g_src.xferCount))));
        case ICAP_PIXELTYPE: return ReplyOneValue(cap, TWTY_UINT16, g_src.pixelType);
        case ICAP_XRESOLUTION: return ReplyOneValue(cap, TWTY_FIX32, Fix(g_src.xres));
        case ICAP_YRESOLUTION: return ReplyOneValue(cap, TWTY_FIX32, Fix(g_src.yres));
        case CAP_FEEDERENABLED: return ReplyOneValue(cap, TWTY_BOOL, g_src.feederEnabled);
        // Pages are reported only once the feeder is enabled, so CAP_FEEDERENABLED has to be set
        // before this answer means anything.
        case CAP_FEEDERLOADED: return ReplyOneValue(cap, TWTY_BOOL, g_src.feederEnabled && g_src.pagesLeft > 0);
        case CAP_AUTOFEED: return ReplyOneValue(cap, TWTY_BOOL, g_src.autoFeed);
        }
        return Fail(TWCC_BADCAP);
    }
    if (msg != MSG_SET)
        return Fail(TWCC_BADPROTOCOL);
    if (cap->ConType != TWON_ONEVALUE || cap->hContainer == NULL)
        return Fail(TWCC_BADVALUE);
    const TW_ONEVALUE* v = (const TW_ONEVALUE*)GlobalLock(cap->hContainer);
    if (v == NULL)
        return Fail(TWCC_BADVALUE);
    // Both fields are copied out before the unlock, after which the pointer may no longer be used.
    // The container stays the application's and is not freed here.
    const TW_UINT32 item = v->Item;
    const TW_UINT16 type = v->ItemType;
    GlobalUnlock(cap->hContainer);
    switch (cap->Cap) {
    case CAP_XFERCOUNT:
        g_src.xferCount = TW_INT16(TW_UINT16(item));
        Log("SET XFERCOUNT %d", g_src.xferCount);
        return TWRC_SUCCESS;
    case ICAP_PIXELTYPE:
        if (type != TWTY_UINT16 || item > TWPT_RGB)
            return Fail(TWCC_BADVALUE);
        g_src.pixelType = TW_UINT16(item);
        Log("SET PIXELTYPE %u", g_src.pixelType);
        return TWRC_SUCCESS;
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        // A resolution sent as a plain integer type is accepted too, its Item taken as the number
        // itself.
        const int dpi = type == TWTY_FIX32 ? Whole(item) : int(item);
        if (dpi < 50 || dpi > 600)
            return Fail(TWCC_BADVALUE);
        (cap->Cap == ICAP_XRESOLUTION ? g_src.xres : g_src.yres) = dpi;
        Log("SET %cRESOLUTION %d", cap->Cap == ICAP_XRESOLUTION ? 'X' : 'Y', dpi);
        return TWRC_SUCCESS;
    }
    // Enabling the feeder is not enough for several pages: without CAP_AUTOFEED as well, StartScan
    // offers one page per scan.
    case CAP_FEEDERENABLED:
        g_src.feederEnabled = item != 0;
        Log("SET FEEDERENABLED %d", int(g_src.feederEnabled));
        return TWRC_SUCCESS;
    case CAP_AUTOFEED:
        g_src.autoFeed = item != 0;
        Log("SET AUTOFEED %d", int(g_src.autoFeed));
        return TWRC_SUCCESS;
    }
    return Fail(TWCC_BADCAP);
}

// Keeps the order of a TWAIN session: open, negotiate, enable, transfer, disable, close. Calls
// that come too early or too late mostly fail with TWCC_SEQERROR.
TW_UINT16 Control(TW_IDENTITY* origin, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    switch (dat) {
    case DAT_IDENTITY:
        if (msg == MSG_GET) {
            // The source manager enumerates the devices by asking again until a name repeats.
            TW_IDENTITY* id = (TW_IDENTITY*)data;
            // With a device open the answer is that device, and the enumeration does not move on.
            if (g_src.open) {
                *id = g_src.self;
                return TWRC_SUCCESS;
            }
            // Successive calls give flatbed, feeder, flatbed, so the third answer is the repeat
            // that ends the list.
            FillIdentity(id, g_nextIdentity++ % 2 == 0 ? kFlatbed : kFeeder);
            return TWRC_SUCCESS;
        }
        if (msg == MSG_OPENDS) {
            TW_IDENTITY* id = (TW_IDENTITY*)data;
            if (g_src.open)
                return Fail(TWCC_SEQERROR);
            if (Env("VL_TESTSCAN_REFUSE") == "1")
                return Fail(TWCC_OPERATIONERROR);
            // Read before the identity is overwritten below. Any name other than the feeder's
            // opens the flatbed.
            const bool feeder = strcmp(id->ProductName, kFeeder) == 0;
            g_src = Source();
            g_src.open = true;
            g_src.feeder = feeder;
            FillIdentity(&g_src.self, feeder ? kFeeder : kFlatbed);
            // Notify passes self as the origin, so it must carry the number by which the source
            // manager knows this source.
            g_src.self.Id = id->Id;
            *id = g_src.self;
            if (origin != NULL)
                g_src.app = *origin;
            const std::string pages = Env("VL_TESTSCAN_PAGES");
            g_src.pagesLeft = feeder ? (pages.empty() ? 3 : atoi(pages.c_str())) : 0;
            Log("OPEN %s", g_src.self.ProductName);
            return TWRC_SUCCESS;
        }
        if (msg == MSG_CLOSEDS) {
            if (g_src.window != NULL)
                DestroyWindow(g_src.window);
            g_src.window = NULL;
            g_src.open = false;
            g_src.enabled = false;
            Log("CLOSE");
            return TWRC_SUCCESS;
        }
        return Fail(TWCC_BADPROTOCOL);
    case DAT_CAPABILITY:
        if (!g_src.open || g_src.enabled)
            return Fail(TWCC_SEQERROR);
        return Capability(msg, (TW_CAPABILITY*)data);
    case DAT_USERINTERFACE: {
        TW_USERINTERFACE* ui = (TW_USERINTERFACE*)data;
        if (msg == MSG_ENABLEDS) {
            if (!g_src.open || g_src.enabled || ui == NULL)
                return Fail(TWCC_SEQERROR);
            g_src.enabled = true;
            // The window is modeless and depends on the application's message loop, which offers
            // its messages through DAT_EVENT.
            ui->ModalUI = FALSE;
            Log("ENABLE %s", ui->ShowUI ? "show" : "hide");
            g_src.window = CreateDialogParamA(g_module, MAKEINTRESOURCEA(IDD_TESTSCAN), (HWND)ui->hParent, WindowProc, 0);
            if (g_src.window != NULL) {
                SetWindowTextA(g_src.window, g_src.self.ProductName);
                ShowWindow(g_src.window, SW_SHOW);
                SetActiveWindow(g_src.window);
                PostMessageA(g_src.window, WM_APP, 0, 0);
            } else if (!ui->ShowUI) {
                // With no window to post to, a scan without interface starts here, and the ready
                // message goes out before the enable call returns.
                StartScan();
            }
            return TWRC_SUCCESS;
        }
        if (msg == MSG_DISABLEDS) {
            if (!g_src.enabled)
                return Fail(TWCC_SEQERROR);
            if (g_src.window != NULL)
                DestroyWindow(g_src.window);
            g_src.window = NULL;
            g_src.enabled = false;
            Log("DISABLE");
            return TWRC_SUCCESS;
        }
        return Fail(TWCC_BADPROTOCOL);
    }
    case DAT_EVENT: {
        // Keyboard use of the source's window: its dialog keys are the source's own events.
        TW_EVENT* event = (TW_EVENT*)data;
        if (msg != MSG_PROCESSEVENT || event == NULL)
            return Fail(TWCC_BADPROTOCOL);
        // Ready and close messages go through Notify, so no event ever carries one.
        event->TWMessage = MSG_NULL;
        // IsDialogMessageA has already handled the message when it returns true; TWRC_DSEVENT
        // tells the application not to dispatch it again.
        if (g_src.window != NULL && event->pEvent != NULL && IsDialogMessageA(g_src.window, (MSG*)event->pEvent))
            return TWRC_DSEVENT;
        return TWRC_NOTDSEVENT;
    }
    case DAT_PENDINGXFERS: {
        TW_PENDINGXFERS* p = (TW_PENDINGXFERS*)data;
        // The count returned tells the application whether to go on: three pending images give 2,
        // 1 and then 0. MSG_RESET drops the images still held but leaves their pages in the
        // feeder.
        if (msg == MSG_ENDXFER) {
            if (g_src.pending > 0)
                --g_src.pending;
        } else if (msg == MSG_RESET) {
            g_src.pending = 0;
        } else if (msg != MSG_GET) {
            return Fail(TWCC_BADPROTOCOL);
        }
        Log("%s pending=%d", msg == MSG_ENDXFER ? "ENDXFER" : msg == MSG_RESET ? "RESET" : "PENDING", g_src.pending);
        if (p != NULL)
            p->Count = TW_UINT16(g_src.pending);
        return TWRC_SUCCESS;
    }
    case DAT_STATUS: {
        TW_STATUS* s = (TW_STATUS*)data;
        if (s != NULL)
            s->ConditionCode = g_src.condition;
        // Reading clears the condition, so a second query reports success.
        g_src.condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    }
    return Fail(TWCC_BADPROTOCOL);
}

// Both requests need a pending image. DAT_IMAGEINFO uses nothing up and can be repeated; its
// figures come from the same functions as DrawPage's, so they agree with the bitmap.
TW_UINT16 Image(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (msg != MSG_GET || g_src.pending <= 0)
        return Fail(TWCC_SEQERROR);
    if (dat == DAT_IMAGEINFO) {
        TW_IMAGEINFO* info = (TW_IMAGEINFO*)data;
        memset(info, 0, sizeof *info);
        info->XResolution.Whole = TW_INT16(EffectiveX());
        info->YResolution.Whole = TW_INT16(EffectiveY());
        info->ImageWidth = PageWidth();
        info->ImageLength = PageHeight();
        info->SamplesPerPixel = 1;
        info->BitsPerSample[0] = TW_INT16(EffectiveBits());
        info->BitsPerPixel = TW_INT16(EffectiveBits());
        info->PixelType = TW_INT16(EffectiveBits() == 1 ? TWPT_BW : TWPT_GRAY);
        return TWRC_SUCCESS;
    }
    if (dat == DAT_IMAGENATIVEXFER) {
        HGLOBAL page = DrawPage(++g_src.scanned);
        if (page == NULL)
            return Fail(TWCC_LOWMEMORY);
        // Only a page that was really drawn leaves the feeder.
        if (g_src.feeder && g_src.feederEnabled && g_src.autoFeed && g_src.pagesLeft > 0)
            --g_src.pagesLeft;
        *(TW_HANDLE*)data = page;
        Log("XFER %d %dx%d %d-bit", g_src.scanned, PageWidth(), PageHeight(), EffectiveBits());
        // The application must follow this with MSG_ENDXFER, which is what lowers the pending
        // count.
        return TWRC_XFERDONE;
    }
    return Fail(TWCC_BADPROTOCOL);
}

}  // namespace

// The entry point through which the source manager passes every operation, sorted here by data
// group. Groups other than control and image are refused.
extern "C" TW_UINT16 WINAPI DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                      TW_MEMREF pData)
{
    if (DG == DG_CONTROL)
        return Control(pOrigin, DAT, MSG, pData);
    if (DG == DG_IMAGE)
        return Image(DAT, MSG, pData);
    return Fail(TWCC_BADPROTOCOL);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_module = instance;
    return TRUE;
}
