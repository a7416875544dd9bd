// The conversion document on the fax printer, and fax pages printed on real printers.
#include "faxprint.h"

#include "dib.h"
#include "faxfile.h"
#include "guard.h"
#include "noroom.h"
#include "printerturn.h"
#include "printport.h"
#include "shellstate.h"
#include "utilshell.h"
#include "vlpcfg.h"

#include <stdio.h>
#include <string.h>

namespace {

// Entry into the library's long operations; a refusal (the user was told) is a cancel.
bool Refused(CUtilityDllEntry& entry, CGlbExc& error)
{
    if (entry.IsEntered())
        return false;
    CException cancel;
    error.Copy(&cancel);
    return true;
}

// A print call that failed: a job the user cancelled ends as a cancel; any other failure is
// the driver's and is told (a job that could not start is no cancel).
void CheckPrint(int result, CUtilPrintJob& job)
{
    if (result > 0)
        return;
    if ((result == 0 || result == SP_ERROR) && !job.WasCancelled())
        ThrowErrorException(VLERR_DRIVER);
    ThrowPrintException(result);
}

const long kBandRows = 256;

void StartDocument(HDC dc, const char* name, const char* output, CUtilPrintJob& job)
{
    DOCINFOA info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.lpszDocName = name ? name : "";
    info.lpszOutput = output;
    CheckPrint(StartDocA(dc, &info), job);
}

}  // namespace

// ---- CCvtDoc ----
// Every exported member works in the library's module state: its resources (the error texts
// among them) are used whoever calls it.

CCvtDoc::CCvtDoc()
    : m_wFormats(WORD(GetConfigOption(CFG_FAX_2D_CODING, 0) ? 3 : 1)),
      m_wFlags(0),
      m_wPaperSize(WORD(GetConfigOption(CFG_PAGE_SIZE, 0))),
      m_wResolution(WORD(GetConfigOption(CFG_RESOLUTION, 0))),
      m_wOrientation(WORD(GetConfigOption(CFG_ORIENTATION, 0))),
      m_hDC(NULL), m_nPages(0), m_nDelivery(0)
{
}

CCvtDoc::~CCvtDoc()
{
    UTIL_MANAGE_STATE();
    Close();
}

void CCvtDoc::BuildDevMode(DEVMODEA& mode, long imageHeight) const
{
    UTIL_MANAGE_STATE();
    static_assert(sizeof(DEVMODEA) == 156, "the device mode the fax printer expects");
    memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_DEFAULTSOURCE | DM_PRINTQUALITY;
    mode.dmOrientation = m_wOrientation == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    switch (m_wPaperSize) {
    case paperLetter: mode.dmPaperSize = DMPAPER_LETTER; break;
    case paperLegal: mode.dmPaperSize = DMPAPER_LEGAL; break;
    case paperA4: mode.dmPaperSize = DMPAPER_A4; break;
    default: mode.dmPaperSize = DMPAPER_USER; break;
    }
    mode.dmPrintQuality = m_wResolution == 1 ? DMRES_HIGH : DMRES_DRAFT;
    // Tells the fax printer's driver the codings to write.
    mode.dmDefaultSource = short(0xFF00 + m_wFormats);
    if (imageHeight > 0 && (m_wFlags & flagFollowImageHeight)) {
        mode.dmFields |= DM_PAPERLENGTH;
        mode.dmPaperLength = short(-(imageHeight > 0x7FFF ? 0x7FFF : imageHeight));
    }
}

void CCvtDoc::SetMapping()
{
    SetMapMode(m_hDC, MM_ISOTROPIC);
    SetWindowExtEx(m_hDC, 2, 2, NULL);
    SetViewportExtEx(m_hDC, 2, 2, NULL);
}

void CCvtDoc::Discard()
{
    if (!m_hDC)
        return;
    m_job.SetJobDC(NULL);
    DeleteDC(m_hDC);
    m_hDC = NULL;
}

int CCvtDoc::Open(const char* output, const char* documentName, CGlbExc& error)
{
    UTIL_MANAGE_STATE();
    Close();
    const int ok = UtilGuarded(error, [&] {
        // Another process's print onto the fax printer goes first (see printerturn.h).
        m_pTurn = new CFaxPrinterTurn(GetJobWnd());
        if (!m_pTurn->Held())
            ThrowNullException();
        DEVMODEA mode;
        BuildDevMode(mode, 0);
        const CString device = GetConfigString(CFGSTR_FAX_PRINTER, 0);
        const CString driver = GetConfigString(CFGSTR_FAX_PRINTER_DRIVER, 0);
        m_hDC = CreateDCA(driver, device, output, &mode);
        if (!m_hDC)
            ThrowErrorException(VLERR_DRIVER);
        m_job.SetJobDC(m_hDC);
        StartDocument(m_hDC, documentName, output, m_job);
        m_strOutput = output;
        m_nPages = 0;
        m_nDelivery = portNothingToDo;
        SetMapping();
    });
    if (!ok) {
        Discard();
        ReleaseTurn();
    }
    return ok;
}

void CCvtDoc::Close()
{
    UTIL_MANAGE_STATE();
    if (!m_hDC) {
        ReleaseTurn();
        return;
    }
    const int ended = EndDoc(m_hDC);
    Discard();
    // Under Wine the job reached the output file as PostScript, past the fax printer's port.
    // A job the printer could not end reached no document at all.
    m_nDelivery = ended > 0 ? DeliverOutputToPort(GetConfigString(CFGSTR_FAX_PRINTER, 0), m_strOutput, m_wFormats,
                                                  m_wResolution)
                            : portFailed;
    if (m_nDelivery == portFailed)
        UtilGuarded(m_error, [] { ThrowErrorException(VLERR_DRIVER); });
    ReleaseTurn();
}

void CCvtDoc::ReleaseTurn()
{
    delete m_pTurn;
    m_pTurn = nullptr;
}

int CCvtDoc::Finish(CGlbExc& error)
{
    UTIL_MANAGE_STATE();
    if (!m_hDC)
        return 1;
    const CString output = m_strOutput;
    const int pages = m_nPages;
    m_error = CGlbExc();
    Close();
    bool ok = m_error.m_nKind == CGlbExc::none;
    if (ok && (m_nDelivery == portDelivered || m_nDelivery == portNotPostScript)) {
        // The printer may end its job well while the disk took only part of the document.
        CFaxFile document;
        ok = document.Open(output, 0) && document.GetPageCount() >= pages;
        document.Close();
    }
    if (ok)
        return 1;
    if (VlNoRoomBeside(output))
        UtilGuarded(m_error, [] { ThrowErrorException(VLERR_DISK_FULL); });
    else if (m_error.m_nKind == CGlbExc::none)
        UtilGuarded(m_error, [] { ThrowErrorException(VLERR_FILE); });
    error = m_error;
    return 0;
}

namespace {

// Under Wine the fax printer's driver side reads the job as PostScript, through which the
// device mode's paper length does not pass: the page carries it as a comment of its own.
void NotePaperLength(HDC dc, short length)
{
    char data[64];
    const int n = snprintf(data + 2, sizeof data - 2, "\n%%%%VlPaperLength: %d\n", int(length));
    const WORD count = WORD(n);
    memcpy(data, &count, sizeof count);
    ExtEscape(dc, PASSTHROUGH, n + 2, data, 0, NULL);
}

}  // namespace

int CCvtDoc::Convert(CFilFlt* source, CGlbExc& error)
{
    UTIL_MANAGE_STATE();
    CUtilityDllEntry entry(GetJobWnd());
    if (Refused(entry, error))
        return 0;
    const int ok = UtilGuarded(error, [&] {
        if (!m_hDC)
            ThrowErrorException(VLERR_DRIVER);
        CPrinterDib picture;
        short paperLength = 0;
        const bool withPicture = source && source->IsOpen();
        if (withPicture) {
            source->SetJobWnd(GetJobWnd());
            CGlbExc readError;
            if (!source->ReadDib(picture, readError))
                readError.Throw();
            if (m_wFlags & flagFollowImageHeight) {
                DEVMODEA mode;
                BuildDevMode(mode, picture.GetHeight());
                if (!ResetDCA(m_hDC, &mode))
                    ThrowErrorException(VLERR_DRIVER);
                paperLength = mode.dmPaperLength;
            }
        }
        CheckPrint(StartPage(m_hDC), m_job);
        if (paperLength < 0)
            NotePaperLength(m_hDC, paperLength);
        SetMapping();
        const int width = GetDeviceCaps(m_hDC, HORZRES);
        const int height = GetDeviceCaps(m_hDC, VERTRES);
        if (withPicture) {
            if ((m_wFlags & flagCenter) && picture.GetWidth() < width)
                SetWindowOrgEx(m_hDC, -(width - picture.GetWidth()) / 2, 0, NULL);
            CDC* dc = CDC::FromHandle(m_hDC);
            for (long top = 0; top < height && top < picture.GetHeight(); top += kBandRows) {
                picture.PrintBand(dc, CRect(0, int(top), width, int(top + kBandRows)));
                if (m_job.Poll())
                    ThrowNullException();
            }
            SetWindowOrgEx(m_hDC, 0, 0, NULL);
        }
        RECT page = {0, 0, width, height};
        GenerateRect(&page);
        CheckPrint(EndPage(m_hDC), m_job);
        ++m_nPages;
    });
    if (!ok) {
        m_error = error;
        Discard();
    }
    return ok;
}

int CCvtDoc::GenerateRect(RECT*)
{
    return 1;
}

// ---- CFilPrn ----

CFilPrn::CFilPrn(HDC printer) : m_hDC(printer), m_bStarted(0) {}

CFilPrn::~CFilPrn()
{
    UTIL_MANAGE_STATE();
    EndJob();
    if (m_hDC)
        DeleteDC(m_hDC);
}

int CFilPrn::StartJob(const char* documentName, CGlbExc& error)
{
    UTIL_MANAGE_STATE();
    return UtilGuarded(error, [&] {
        if (!m_hDC)
            ThrowErrorException(VLERR_DRIVER);
        m_job.SetJobDC(m_hDC);
        StartDocument(m_hDC, documentName, NULL, m_job);
        m_bStarted = 1;
    });
}

void CFilPrn::FinishJob(bool abort)
{
    if (!m_bStarted)
        return;
    if (abort)
        AbortDoc(m_hDC);
    else
        EndDoc(m_hDC);
    m_job.SetJobDC(NULL);
    m_bStarted = 0;
}

void CFilPrn::EndJob()
{
    UTIL_MANAGE_STATE();
    FinishJob(false);
}

void CFilPrn::AbortJob()
{
    UTIL_MANAGE_STATE();
    FinishJob(true);
}

CFilPrn::Layout CFilPrn::PlanPage(long width, long height, int printWidth, int printHeight, int dpiX, int dpiY)
{
    Layout l;
    // Fax pels are 204 x 196 dots per inch: normally the width fills the printable width.
    l.windowExt.cx = width;
    l.windowExt.cy = MulDiv(int(width), 196, 204);
    l.viewportExt.cx = printWidth;
    l.viewportExt.cy = MulDiv(printWidth, dpiY, dpiX);
    l.offsetX = 0;
    l.rowsPerSheet = l.viewportExt.cy > 0 ? MulDiv(printHeight, l.windowExt.cy, l.viewportExt.cy) : height;
    // A picture only a little longer than one sheet is fitted to one sheet by its height.
    const long over = height - l.rowsPerSheet;
    if (over >= 1 && over <= 73) {
        l.windowExt.cx = MulDiv(int(height), 204, 196);
        l.windowExt.cy = height;
        l.viewportExt.cx = MulDiv(printHeight, dpiX, dpiY);
        l.viewportExt.cy = printHeight;
        // Centred: the picture's own width, in device dots, within the printable width.
        const int shown = l.windowExt.cx > 0 ? MulDiv(int(width), l.viewportExt.cx, l.windowExt.cx) : 0;
        l.offsetX = shown < printWidth ? (printWidth - shown) / 2 : 0;
        l.rowsPerSheet = height;
    }
    if (l.rowsPerSheet <= 0)
        l.rowsPerSheet = 1;
    return l;
}

int CFilPrn::PrintPage(CFilFlt* filter, CGlbExc& error)
{
    UTIL_MANAGE_STATE();
    CUtilityDllEntry entry(GetJobWnd());
    if (Refused(entry, error))
        return 0;
    if (!filter)
        return UtilGuarded(error, [] { ThrowErrorException(VLERR_INVALID_FILE); });
    filter->SetJobWnd(GetJobWnd());
    CPrinterDib picture;
    if (!filter->ReadDib(picture, error))
        return 0;
    return UtilGuarded(error, [&] {
        if (!m_hDC || !m_bStarted)
            ThrowErrorException(VLERR_DRIVER);
        const long width = picture.GetWidth(), height = picture.GetHeight();
        const Layout l = PlanPage(width, height, GetDeviceCaps(m_hDC, HORZRES), GetDeviceCaps(m_hDC, VERTRES),
                                  GetDeviceCaps(m_hDC, LOGPIXELSX), GetDeviceCaps(m_hDC, LOGPIXELSY));
        CDC* dc = CDC::FromHandle(m_hDC);
        for (long top = 0; top < height;) {
            CheckPrint(StartPage(m_hDC), m_job);
            SetMapMode(m_hDC, MM_ANISOTROPIC);
            SetWindowExtEx(m_hDC, l.windowExt.cx, l.windowExt.cy, NULL);
            SetViewportExtEx(m_hDC, l.viewportExt.cx, l.viewportExt.cy, NULL);
            SetWindowOrgEx(m_hDC, 0, int(top), NULL);
            SetViewportOrgEx(m_hDC, l.offsetX, 0, NULL);
            const long end = top + l.rowsPerSheet < height ? top + l.rowsPerSheet : height;
            for (long band = top; band < end; band += kBandRows) {
                picture.PrintBand(dc, CRect(0, int(band), int(width), int(band + kBandRows < end ? band + kBandRows : end)));
                if (m_job.Poll())
                    ThrowNullException();
            }
            top = end;
            CheckPrint(EndPage(m_hDC), m_job);
        }
    });
}
