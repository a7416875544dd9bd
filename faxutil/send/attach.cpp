// Attachment items and lists, their record in job files, and their conversion into what the
// engine sends.
#include "attach.h"

#include <shellapi.h>
#include <tlhelp32.h>
#include <winspool.h>

#include <algorithm>
#include <vector>

#include "bftfile.h"
#include "errexc.h"
#include "faxfile.h"
#include "faxprint.h"
#include "filflt.h"
#include "printerturn.h"
#include "printjob.h"
#include "sendres.h"
#include "submissionfiles.h"
#include "shellres.h"
#include "shellstate.h"
#include "utilshell.h"
#include <cfgids.h>
#include <vlpcfg.h>

namespace {

int HasExt(const CString& path, const char* ext)
{
    CPathString p(path);
    return p.HasExtension(ext);
}

// The number of a captured failure (0 for a plain cancel).
int ConversionError(const CGlbExc& error)
{
    if (error.m_nKind == CGlbExc::none)
        return VLERR_UNKNOWN;
    try {
        error.Throw();
    } catch (CException* e) {
        int n = CErrorException::ExceptionToError(e);
        e->Delete();
        return n;
    }
}

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// The operation text: the format with the path, whose "%%s" is left for the error text.
CString Operation(const CString& format, const CString& path)
{
    CString s;
    s.Format(format, (const char*)path);
    return s;
}

void Status(CJobStatusDialog* status, const CString& format, const CString& a, int n = -1)
{
    if (status == nullptr || status->GetSafeHwnd() == NULL)
        return;
    CString s;
    if (n >= 0)
        s.Format(format, (const char*)a, n);
    else
        s.Format(format, (const char*)a);
    status->ShowStatusText(IDC_SEND_STATUS_TEXT, s);
}

HWND StatusWnd(CJobStatusDialog* status) { return status ? status->GetSafeHwnd() : NULL; }

// Whether the process that owns the window has this library loaded: only a program of this
// suite may hand print jobs their target.
bool OwnedBySuite(HWND wnd)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    if (pid == GetCurrentProcessId())
        return true;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snap == INVALID_HANDLE_VALUE)
        return false;
    MODULEENTRY32 me = {};
    me.dwSize = sizeof me;
    bool found = false;
    for (BOOL ok = Module32First(snap, &me); ok && !found; ok = Module32Next(snap, &me))
        found = lstrcmpiA(me.szModule, "VLUTIL32.dll") == 0;
    CloseHandle(snap);
    return found;
}

struct FindState { HWND found; };

BOOL CALLBACK FindHandshake(HWND wnd, LPARAM lp)
{
    char title[64], cls[16];
    if (GetWindowTextA(wnd, title, sizeof title) && lstrcmpA(title, PRINT_TO_FILE_TITLE) == 0 &&
        GetClassNameA(wnd, cls, sizeof cls) && lstrcmpiA(cls, "static") == 0 && OwnedBySuite(wnd)) {
        reinterpret_cast<FindState*>(lp)->found = wnd;
        return FALSE;
    }
    return TRUE;
}

// The error of a shell refusal (a ShellExecute result of 32 or less); -1 for the user's cancel.
int ShellError(INT_PTR value)
{
    switch (value) {
    case 0: case 8: return VLERR_INSUFFICIENT_MEMORY;
    case 2: case 32: return VLERR_FILE_NOT_FOUND;
    case 3: return VLERR_BAD_PATH;
    case 5: case 28: case 29: case 30: return VLERR_ACCESS_DENIED;
    case 11: return VLERR_INVALID_FORMAT;
    case 26: return VLERR_SHARING_VIOLATION;
    case 27: case 31: return VLERR_NO_ASSOCIATION;
    case 1223: return -1;
    default: return VLERR_UNKNOWN;
    }
}

CString WindowsDevice()
{
    char device[256] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    return device;
}

void SetWindowsDevice(const char* device)
{
    WriteProfileStringA("windows", "device", device);
    SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, (LPARAM) "windows", SMTO_ABORTIFHUNG, 2000, nullptr);
}

// Makes the fax printer the default printer for the time of a print and puts the saved one
// back, whatever happens in between. Nothing is written when there is no default printer or
// the fax printer is the default already.
class CDefaultPrinterSwap
{
public:
    CDefaultPrinterSwap()
    {
        m_strSaved = WindowsDevice();
        CString name = GetConfigString(CFGSTR_FAX_PRINTER, 0);
        CString driver = GetConfigString(CFGSTR_FAX_PRINTER_DRIVER, 0);
        if (m_strSaved.IsEmpty() || (!name.IsEmpty() && m_strSaved.Find(name) >= 0) ||
            (!driver.IsEmpty() && m_strSaved.Find(driver) >= 0))
            return;
        CString device;
        device.Format("%s,%s,COM%lu:", (const char*)name, (const char*)driver,
                      GetConfigOption(CFG_COM_PORT, 0));
        SetWindowsDevice(device);
        m_bSwapped = true;
    }
    ~CDefaultPrinterSwap()
    {
        if (m_bSwapped)
            SetWindowsDevice(m_strSaved);
    }

private:
    CString m_strSaved;
    bool m_bSwapped = false;
};

// The process that took a handshake's target (TransSendPrompt of the print job): the waiting
// side watches it, so that a print job that ended without completing the handshake does not
// keep the wait up.
const char kTakerProperty[] = "PrintToFileTaker";

// The hidden window and atom of one pending handshake; removed when the wait ends, whether
// the driver side completed it or the wait was cancelled, so a window left behind never
// captures the next print job.
class CHandshake
{
public:
    explicit CHandshake(const CString& target) : m_strTarget(target)
    {
        m_atom = GlobalAddAtomA(target);
        m_wnd = CreateWindowExA(0, "static", PRINT_TO_FILE_TITLE, 0, 0, 0, 0, 0, NULL, NULL,
                                AfxGetInstanceHandle(), NULL);
        if (m_wnd && m_atom)
            SetPropA(m_wnd, PRINT_TO_FILE_PROPERTY, (HANDLE)(UINT_PTR)m_atom);
    }
    ~CHandshake()
    {
        if (m_wnd && IsWindow(m_wnd)) {
            RemovePropA(m_wnd, PRINT_TO_FILE_PROPERTY);
            RemovePropA(m_wnd, kTakerProperty);
            DestroyWindow(m_wnd);
        }
        if (Pending())
            GlobalDeleteAtom(m_atom);
    }
    HWND Window() const { return m_wnd; }
    ATOM Atom() const { return m_atom; }
    // The driver side deletes the atom when it finished writing (a number that was freed may
    // come back as another handshake's atom: the name tells).
    bool Pending() const
    {
        char name[MAX_PATH + 1];
        return m_atom && GlobalGetAtomNameA(m_atom, name, sizeof name) != 0 && m_strTarget.CompareNoCase(name) == 0;
    }
    // The process that took the target; 0 while no print job has.
    DWORD Taker() const { return m_wnd && IsWindow(m_wnd) ? (DWORD)(UINT_PTR)GetPropA(m_wnd, kTakerProperty) : 0; }

private:
    CString m_strTarget;
    HWND m_wnd;
    ATOM m_atom;
};

// The program the shell started to print a document. It has no more to do once the print
// is taken (or given up), and nothing else would ever close it: it is asked to close, as
// its user would (each of its windows once, also those it opens meanwhile: a program
// cancelled early may not show one yet). It is never ended by force: it may ask its user a
// question (a document it thinks changed), or its user may have begun working in it.
class CStartedProgram
{
public:
    CStartedProgram() = default;
    ~CStartedProgram() { End(); }
    CStartedProgram(const CStartedProgram&) = delete;
    CStartedProgram& operator=(const CStartedProgram&) = delete;

    void Keep(HANDLE process) { m_process = process; }
    HANDLE Process() const { return m_process; }

    void End()
    {
        if (m_process == NULL)
            return;
        bool ended = WaitForSingleObject(m_process, 0) != WAIT_TIMEOUT;
        const DWORD start = GetTickCount();
        while (!ended && GetTickCount() - start < kCloseMs) {
            EnumWindows(CloseWindows, (LPARAM)this);
            ended = WaitPumping(kStepMs);
        }
        CloseHandle(m_process);
        m_process = NULL;
        m_told.clear();
    }

private:
    enum { kCloseMs = 5000, kStepMs = 100 };

    static BOOL CALLBACK CloseWindows(HWND wnd, LPARAM lp)
    {
        CStartedProgram* self = reinterpret_cast<CStartedProgram*>(lp);
        DWORD pid = 0;
        GetWindowThreadProcessId(wnd, &pid);
        // A window disabled under a dialog of the program's own is reached through that dialog.
        if (pid == GetProcessId(self->m_process) && IsWindowEnabled(wnd) &&
            std::find(self->m_told.begin(), self->m_told.end(), wnd) == self->m_told.end()) {
            self->m_told.push_back(wnd);
            PostMessageA(wnd, WM_CLOSE, 0, 0);
        }
        return TRUE;
    }

    // Waits for the program's end while this thread's windows go on answering what is sent
    // to them (the shell's DDE, a broadcast of a program that closes).
    bool WaitPumping(DWORD ms)
    {
        const DWORD start = GetTickCount();
        for (;;) {
            const DWORD spent = GetTickCount() - start;
            DWORD r = MsgWaitForMultipleObjects(1, &m_process, FALSE, spent < ms ? ms - spent : 0, QS_SENDMESSAGE);
            if (r == WAIT_OBJECT_0)
                return true;
            if (r != WAIT_OBJECT_0 + 1)
                return false;
            MSG msg;
            PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);   // answers the sent ones
        }
    }

    HANDLE m_process = NULL;
    std::vector<HWND> m_told;
};

// Whether the fax printer's queue holds a job: a print on its way to the driver side.
bool FaxPrinterHasJobs()
{
    CString name = GetConfigString(CFGSTR_FAX_PRINTER, 0);
    HANDLE printer = NULL;
    if (name.IsEmpty() || !OpenPrinterA((LPSTR)(const char*)name, &printer, NULL))
        return false;
    DWORD needed = 0, count = 0;
    EnumJobsA(printer, 0, 16, 1, NULL, 0, &needed, &count);
    std::vector<BYTE> jobs(needed ? needed : 1);
    const bool any = needed && EnumJobsA(printer, 0, 16, 1, jobs.data(), needed, &needed, &count) && count > 0;
    ClosePrinter(printer);
    return any;
}

}  // namespace

// ---------------------------------------------------------------- handshake, driver side

HWND UtilFindPrintToFileWindow()
{
    FindState state = {NULL};
    EnumWindows(FindHandshake, reinterpret_cast<LPARAM>(&state));
    return state.found;
}

CString UtilPrintToFileTarget(HWND window)
{
    if (window == NULL)
        return CString();
    ATOM atom = (ATOM)(UINT_PTR)GetPropA(window, PRINT_TO_FILE_PROPERTY);
    char name[256] = {};
    if (atom == 0 || GlobalGetAtomNameA(atom, name, sizeof name) == 0)
        return CString();
    return name;
}

CString UtilTakePrintToFile(HWND window)
{
    CString target = UtilPrintToFileTarget(window);
    if (!target.IsEmpty())
        SetPropA(window, kTakerProperty, (HANDLE)(UINT_PTR)GetCurrentProcessId());
    return target;
}

int UtilReleasePrintToFile(HWND window, const char* target)
{
    // Only the handshake that gave this target: another conversion's wait, in this program
    // or another, is not ended by an unrelated transaction.
    if (window == NULL || target == nullptr || *target == 0 || !IsWindow(window))
        return 0;
    FindState state = {NULL};
    FindHandshake(window, reinterpret_cast<LPARAM>(&state));
    if (state.found != window || UtilPrintToFileTarget(window).CompareNoCase(target) != 0)
        return 0;
    ATOM atom = (ATOM)(UINT_PTR)GetPropA(window, PRINT_TO_FILE_PROPERTY);
    GlobalDeleteAtom(atom);
    // The window belongs to the waiting thread; a window of another process is only told.
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == GetCurrentProcessId())
        DestroyWindow(window);
    else
        PostMessageA(window, WM_CLOSE, 0, 0);
    return 1;
}

// ---------------------------------------------------------------- CAttachmentItem

CAttachmentItem::CAttachmentItem(const char* path, int printedDocument, WORD bitmapID)
    : CBitmapListItem(bitmapID), m_nUseCount(1), m_nKind(kindFax), m_nPageCount(0),
      m_nFirstPage(0), m_nLastPage(0), m_dwOptions(0), m_dwPollValue(0), m_bConverted(0)
{
    m_nFormats = 1 | (GetConfigOption(CFG_FAX_2D_CODING, 0) ? 2 : 0);
    m_nPageSize = (int)GetConfigOption(CFG_PAGE_SIZE, 0);
    m_nResolution = (int)GetConfigOption(CFG_RESOLUTION, 0);
    m_nOrientation = (int)GetConfigOption(CFG_ORIENTATION, 0);
    if (printedDocument)
        m_strPath = CString("<") + (path ? path : "") + ">";
    else if (path != nullptr)
        SetPath(path);
}

CAttachmentItem::CAttachmentItem(const CAttachmentItem& other)
    : CBitmapListItem(other), m_nUseCount(1), m_nKind(other.m_nKind),
      m_nPageCount(other.m_nPageCount), m_nFirstPage(other.m_nFirstPage),
      m_nLastPage(other.m_nLastPage), m_nFormats(other.m_nFormats),
      m_nPageSize(other.m_nPageSize), m_nResolution(other.m_nResolution),
      m_nOrientation(other.m_nOrientation), m_strPath(other.m_strPath),
      m_strHeaderPath(other.m_strHeaderPath), m_dwOptions(other.m_dwOptions), m_dwPollValue(0),
      m_bConverted(0)
{
}

CAttachmentItem::~CAttachmentItem() {}

CString CAttachmentItem::GetItemText(int)
{
    if (IsPrintedDocument())
        return m_strPath;
    return CPathString(m_strPath).GetFileName();
}

CString CAttachmentItem::GetTitle() const
{
    return m_strPath.GetLength() >= 2 ? m_strPath.Mid(1, m_strPath.GetLength() - 2) : CString();
}

void CAttachmentItem::SetPath(const char* path)
{
    m_strPath = path ? path : "";
    Refresh();
}

void CAttachmentItem::Refresh()
{
    if (IsPrintedDocument())
        return;
    if (HasExt(m_strPath, "FAX")) {
        CFaxFile fax;
        if (fax.Open(m_strPath, 0)) {
            m_nKind = kindFax;
            m_nPageCount = fax.GetPageCount();
            m_nFormats = fax.GetFormats();
            m_nResolution = (int)((fax.GetResolution().cy - 1) / 100);
            fax.Close();
        }
    } else if (HasExt(m_strPath, "BFT")) {
        m_nKind = kindData;
    }
}

void CAttachmentItem::SetKind(int kind)
{
    if (HasExt(m_strPath, "BFT"))
        m_nKind = kindData;
    else if (HasExt(m_strPath, "FAX"))
        m_nKind = kindFax;
    else
        m_nKind = kind;
}

int CAttachmentItem::AddUse(int n)
{
    if (HasExt(m_strPath, "FAX")) {
        CFaxFile fax;
        if (!fax.Open(m_strPath, 0))
            return 0;
        fax.SetUseCount((unsigned short)(fax.GetUseCount() + n));
        return fax.Close();
    }
    if (HasExt(m_strPath, "BFT")) {
        CBftFile bft;
        if (!bft.__Open(m_strPath, 0))
            return 0;
        bft.SetUseCount((unsigned short)(bft.GetUseCount() + n));
        return bft.__Close();
    }
    return 0;
}

int CAttachmentItem::ReleaseUse(int n)
{
    if (HasExt(m_strPath, "FAX")) {
        CFaxFile fax;
        if (!fax.Open(m_strPath, 0))
            return 0;
        int count = fax.GetUseCount() - n;
        fax.SetUseCount((unsigned short)(count > 0 ? count : 0));
        int ok = fax.Close();
        if (count <= 0)
            CFaxFile::Remove(m_strPath);
        return ok;
    }
    if (HasExt(m_strPath, "BFT")) {
        CBftFile bft;
        if (!bft.__Open(m_strPath, 0))
            return 0;
        int count = bft.GetUseCount() - n;
        bft.SetUseCount((unsigned short)(count > 0 ? count : 0));
        int ok = bft.__Close();
        if (count <= 0)
            DeleteFileA(m_strPath);
        return ok;
    }
    return 0;
}

int CAttachmentItem::Write(CTaggedFile& file) const
{
    int ok = 1;
    if (!m_strPath.IsEmpty()) {
        unsigned len = (unsigned)m_strPath.GetLength();
        ok = file.CreateField(tagPath, len) && file.Write((const char*)m_strPath, len) == len &&
             file.AscendField();
    }
    uint16_t v[8] = {(uint16_t)m_nKind, (uint16_t)m_nPageCount, (uint16_t)m_nFirstPage,
                     (uint16_t)m_nLastPage, (uint16_t)m_nPageSize, (uint16_t)m_nResolution,
                     (uint16_t)m_nOrientation, (uint16_t)m_nFormats};
    uint8_t bytes[16];
    for (int i = 0; i < 8; ++i) {
        bytes[2 * i] = (uint8_t)v[i];
        bytes[2 * i + 1] = (uint8_t)(v[i] >> 8);
    }
    return ok && file.CreateField(tagValues, 16) && file.Write(bytes, 16) == 16 && file.AscendField();
}

int CAttachmentItem::Read(CTaggedFile& file)
{
    bool values = false, sound = true;
    uint32_t tag, size;
    while (sound && file.DescendField(&tag, &size)) {
        if (tag == tagPath) {
            // No path of an attachment is longer than the engine's file entry holds.
            CString path;
            if (size >= MAX_PATH) {
                sound = false;
            } else if (size > 0) {
                char* p = path.GetBuffer((int)size);
                unsigned got = file.Read(p, size);
                path.ReleaseBuffer((int)got);
                sound = got == size;
            }
            m_strPath = path;
        } else if (tag == tagValues && size >= 16) {
            uint8_t b[16];
            if (file.Read(b, 16) == 16) {
                int v[8];
                for (int i = 0; i < 8; ++i)
                    v[i] = b[2 * i] | b[2 * i + 1] << 8;
                sound = ValuesAreSound(v[0], v[1], v[2], v[3]);
                int* fields[8] = {&m_nKind, &m_nPageCount, &m_nFirstPage, &m_nLastPage,
                                  &m_nPageSize, &m_nResolution, &m_nOrientation, &m_nFormats};
                for (int i = 0; sound && i < 8; ++i)
                    *fields[i] = v[i];
                values = sound;
            }
        }
        file.AscendField();
    }
    if (!sound)
        return 0;
    if (!values)
        Refresh();
    return file.GetLastError() != CTaggedFile::errInvalidFormat;
}

int CAttachmentItem::ValuesAreSound(int kind, int pages, int first, int last)
{
    // A document's pages are numbered in three digits (its page files' extensions); a range
    // of two pages runs forward (0 stands for all pages).
    const bool range = first == 0 || last == 0 || first <= last;
    return (kind == kindFax || kind == kindData) && pages <= maxPages && first <= maxPages && last <= maxPages && range;
}

// ---------------------------------------------------------------- conversion

namespace {

// The longest conversion target path: the handshake's atom holds 255 characters, and the
// page files beside a fax document have names as long as its own.
const int kMaxTargetPath = 255;

// At most bytes characters of a name, never half of a double-byte character.
CString CutName(const CString& name, int bytes)
{
    int n = 0;
    while (n < name.GetLength()) {
        const int step = IsDBCSLeadByte((BYTE)name[n]) && n + 1 < name.GetLength() ? 2 : 1;
        if (n + step > bytes)
            break;
        n += step;
    }
    return name.Left(n);
}

// A new conversion target in the work folder, made empty so that no other process takes it:
// the source's base name, cut so that the whole path fits whatever the source's length, then
// "-2", "-3" ... while a name is taken. A name of the form a submission gives its own files
// (PG000012.FAX) is stepped over, so that the clean-up of submissions never takes a
// prepared document for a leftover. Empty when no name fits or the folder cannot be written.
CString ConversionTarget(const CString& source, const char* ext)
{
    const CString folder = SendWorkFolder();
    CString base = CPathString(source).GetBaseName();
    if (base.IsEmpty())
        base = "DOC";
    for (DWORD i = 1; i < 100000; ++i) {
        CString suffix;
        if (i > 1)
            suffix.Format("-%lu", (unsigned long)i);
        const int room = kMaxTargetPath - folder.GetLength() - 1 - (int)strlen(ext) - suffix.GetLength();
        if (folder.IsEmpty() || room < 1)
            return CString();
        const CString name = CutName(base, room) + suffix + "." + ext;
        if (IsSubmissionFileName(name))
            continue;
        const CString path = folder + name;
        const NewFileResult made = MakeNewFile(path);
        if (made == newFileMade)
            return path;
        if (made == newFileRefused)
            return CString();
    }
    return CString();
}

// What a conversion holds open, closed and forgotten on any failure.
struct CConversion
{
    CAttachmentItem& item;
    CJobStatusDialog* status;
    const CAttachmentTexts& texts;
    CString source, target, operation;
    bool targetMade = false;

    void Fail(int error)
    {
        // A half-written target is of no use to anyone: it goes.
        RemoveTarget();
        if (error > 0) {
            CString errorText = CErrorException::GetErrorString((unsigned)error);
            CString format = operation.IsEmpty() ? CString("%s") : operation;
            CString text;
            text.Format(format, (const char*)errorText);
            MessageBoxA(StatusWnd(status), text, texts.errorCaption, MB_ICONEXCLAMATION | MB_OK);
        }
        ThrowErrorException(0);
    }
    void Fail(const CGlbExc& error) { Fail(ConversionError(error)); }

    void NewTarget(const char* ext)
    {
        target = ConversionTarget(source, ext);
        // A target that could not be made is named by its source: there is no target name.
        operation = Operation(texts.cannotCreate, target.IsEmpty() ? source : target);
        if (target.IsEmpty())
            Fail(VLERR_ACCESS_DENIED);
        targetMade = true;
    }

    // Shows the operation text with a text of its own (not an error code's), then cancels.
    void FailWith(const CString& why)
    {
        RemoveTarget();
        CString text;
        text.Format(operation.IsEmpty() ? CString("%s") : operation, (const char*)why);
        MessageBoxA(StatusWnd(status), text, texts.errorCaption, MB_ICONEXCLAMATION | MB_OK);
        ThrowErrorException(0);
    }

    void RemoveTarget()
    {
        if (targetMade && !target.IsEmpty()) {
            if (HasExt(target, "FAX"))
                CFaxFile::Remove(target);
            else
                DeleteFileA(target);
        }
        targetMade = false;
    }

    void CopyRange()
    {
        Status(status, texts.copying, CPathString(source).GetFileName());
        NewTarget("FAX");
        CFaxFile out, in;
        // Both documents are closed before a failure removes the target: an open target
        // could not be removed and would stay half-written in the work folder.
        auto fail = [&](int error) {
            in.Close();
            out.Close();
            Fail(error);
        };
        if (!out.Open(target, 1))
            fail(VLERR_ACCESS_DENIED);
        operation = Operation(texts.cannotCopy, source);
        if (!in.Open(source, 0))
            fail(VLERR_ACCESS_DENIED);
        operation = Operation(texts.cannotConvert, source);
        if (!out.AttachPages(in, (unsigned short)item.m_nFirstPage, (unsigned short)item.m_nLastPage))
            fail(VLERR_UNKNOWN);
        out.SetUseCount(0);
        in.Close();
        if (!out.Close())
            Fail(VLERR_ACCESS_DENIED);
        item.m_nPageCount = item.m_nLastPage - item.m_nFirstPage + 1;
        item.m_nFirstPage = item.m_nLastPage = 0;
    }

    // Prints pages of a picture file through the conversion document into a new fax document;
    // perPage chooses each page of a document in turn, showPages tells each one.
    void Render(int first, int last, bool perPage, bool showPages)
    {
        CGlbExc error;
        CFilFlt filter;
        filter.SetJobWnd(StatusWnd(status));
        operation = Operation(texts.cannotConvert, source);
        if (!filter.Open(source, nullptr, error))
            Fail(error);
        NewTarget("FAX");
        CCvtDoc doc;
        doc.m_wFormats = (WORD)item.m_nFormats;
        doc.m_wPaperSize = (WORD)item.m_nPageSize;
        doc.m_wResolution = (WORD)item.m_nResolution;
        doc.m_wOrientation = (WORD)item.m_nOrientation;
        doc.m_wFlags = CCvtDoc::flagFollowImageHeight;
        doc.SetJobWnd(StatusWnd(status));
        if (!doc.Open(target, CPathString(source).GetFileName(), error))
            Fail(error);
        operation = Operation(texts.cannotConvert, source);
        for (int page = first; page <= last; ++page) {
            if (showPages)
                Status(status, texts.convertingPage, CPathString(source).GetFileName(), page);
            if ((perPage && !filter.SetPage((unsigned)page, error)) || !doc.Convert(&filter, error)) {
                doc.Close();
                filter.Close();
                Fail(error);
            }
        }
        doc.Close();
        filter.Close();
        // The job reaches the fax printer's port only when the document closes: a port that
        // failed leaves no document, and the conversion fails with its error.
        if (doc.m_error.m_nKind != CGlbExc::none)
            Fail(doc.m_error);
        CFaxFile::SetUseCount(target, 0);
    }

    void Recode()
    {
        item.m_nFormats |= 1;
        int first = item.m_nFirstPage, last = item.m_nLastPage;
        if (first < 1 || last < 1) {
            first = 1;
            last = item.m_nPageCount;
        }
        CString name = CPathString(source).GetFileName();
        if (first == last)
            Status(status, texts.converting, name);
        Render(first, last, true, first != last);
        item.m_nFirstPage = item.m_nLastPage = 0;
    }

    void Pack()
    {
        NewTarget("BFT");
        operation = Operation(texts.cannotConvert, source);
        CBftFile bft;
        bft.SetJobWnd(StatusWnd(status));
        if (!bft.__Open(target, 1) || !bft.__EncodeFile(source)) {
            int error = (int)bft.GetLastError();
            bft.__Close();
            Fail(error ? error : VLERR_UNKNOWN);
        }
        if (!bft.__Close())
            Fail(VLERR_ACCESS_DENIED);
    }

    void PrintByAssociation()
    {
        NewTarget("FAX");
        operation = Operation(texts.cannotConvert, source);
        // The failure of the print is told only once the default printer is the user's again
        // and the handshake is gone: a message shown inside would leave the fax printer the
        // default printer (and the handshake open to any job) while it waits for the user.
        int outcome = kPrinted;
        {
            // The default printer and the handshake are one per machine: another process's
            // conversion or print finishes first (a submission that converts holds the turn
            // already, and takes it again here).
            CFaxPrinterTurn turn(StatusWnd(status));
            if (!turn.Held()) {
                // The user learns which document was not converted, also when the wait for
                // the turn was cancelled; the program's end says nothing.
                if (turn.Result() == CPumpingWait::quit)
                    Fail(0);
                FailWith(Text(turn.Cancelled() ? texts.cancelled : CString(),
                              turn.Cancelled() ? IDS_CONVERSION_CANCELLED : IDS_PRINTER_TURN_REFUSED));
            }
            CDefaultPrinterSwap swap;
            CHandshake handshake(target);
            // Asked to close before the handshake goes and the default printer comes back,
            // whether the print was taken, failed or was cancelled.
            CStartedProgram program;
            if (handshake.Window() == NULL || handshake.Atom() == 0)
                outcome = kQuit;
            else
                outcome = PrintAndWait(handshake, program);
        }
        switch (outcome) {
        case kPrinted: break;
        case kQuit: Fail(0); break;
        case kCancelled: FailWith(Text(texts.cancelled, IDS_CONVERSION_CANCELLED)); break;
        case kNotPrinted: FailWith(Text(texts.notPrinted, IDS_NOT_PRINTED)); break;
        default: Fail(outcome); break;
        }
        // A print job that gave up completes the handshake all the same: a document without
        // pages is no conversion.
        CFaxFile doc;
        const bool pages = doc.Open(target, 0) && doc.GetPageCount() > 0;
        doc.Close();
        if (!pages)
            FailWith(Text(texts.noPages, IDS_NO_PAGES_PRINTED));
        CFaxFile::SetUseCount(target, 0);
    }

    // How a print by association ends: printed, or an error code (above 0), or one of these.
    enum { kPrinted = -1, kQuit = 0, kCancelled = -2, kNotPrinted = -3 };
    // How long a program that ended without printing is given for a print to reach the fax
    // printer's driver side: a launcher that hands the document to a copy of its program
    // already running ends at once, and that copy prints.
    enum { kPrintGraceMs = 10000 };

    static CString Text(const CString& given, UINT id)
    {
        return given.IsEmpty() ? LoadText(id) : given;
    }

    // Has the file's program print it and waits for the driver side to complete the
    // handshake, pumping this thread's messages so the status dialog stays usable. The wait
    // also ends when the user cancels, the program is asked to end, or no print comes: the
    // program the shell started ended and no print job took the target within the grace
    // period (nor is one in the fax printer's queue), or the print job that took it ended
    // without completing it.
    int PrintAndWait(const CHandshake& handshake, CStartedProgram& program)
    {
        CPathString src(source);
        SHELLEXECUTEINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS;
        info.hwnd = StatusWnd(status);
        info.lpVerb = "print";
        CString dir = src.GetDirectory();
        info.lpFile = source;
        info.lpDirectory = dir.IsEmpty() ? nullptr : (const char*)dir;
        info.nShow = SW_SHOWMINIMIZED;
        if (!ShellExecuteExA(&info) || (INT_PTR)info.hInstApp <= 32) {
            INT_PTR value = (INT_PTR)info.hInstApp;
            if (value > 32)
                value = GetLastError() == ERROR_CANCELLED ? 1223 : 1;
            int shellError = ShellError(value);
            if (info.hProcess != NULL)
                CloseHandle(info.hProcess);
            return shellError < 0 ? kQuit : shellError;
        }
        program.Keep(info.hProcess);   // none when a program already running took the print
        CJobWait wait(StatusWnd(status));
        HANDLE taker = NULL;
        DWORD programEnded = 0;        // when the program was seen ended (0: running)
        bool sawEnd = false;
        int outcome = kPrinted;
        while (handshake.Pending()) {
            MSG msg;
            if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    PostQuitMessage((int)msg.wParam);
                    outcome = kQuit;
                    break;
                }
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            } else {
                HANDLE watched[1] = {taker ? taker : program.Process()};
                const DWORD n = watched[0] && !(watched[0] == program.Process() && sawEnd) ? 1 : 0;
                MsgWaitForMultipleObjects(n, watched, FALSE, 100, QS_ALLINPUT);
            }
            if (wait.Cancelled()) {
                outcome = kCancelled;
                break;
            }
            if (taker == NULL) {
                if (DWORD pid = handshake.Taker())
                    taker = OpenProcess(SYNCHRONIZE, FALSE, pid);
            }
            if (taker != NULL) {
                // The print job has the target: it completes the handshake, or ends without.
                if (WaitForSingleObject(taker, 0) == WAIT_OBJECT_0 && handshake.Pending())
                    outcome = kNotPrinted;
            } else if (program.Process() != NULL) {
                if (!sawEnd && WaitForSingleObject(program.Process(), 0) == WAIT_OBJECT_0) {
                    sawEnd = true;
                    programEnded = GetTickCount();
                }
                if (sawEnd && GetTickCount() - programEnded >= kPrintGraceMs && handshake.Pending() &&
                    handshake.Taker() == 0) {
                    if (FaxPrinterHasJobs())
                        programEnded = GetTickCount();   // a job on its way: its print comes
                    else
                        outcome = kNotPrinted;
                }
            }
            if (outcome != kPrinted)
                break;
        }
        if (taker != NULL)
            CloseHandle(taker);
        return outcome;
    }

    // Asks the status dialog whether the user cancelled.
    struct CJobWait
    {
        explicit CJobWait(HWND wnd) : m_wnd(wnd) {}
        bool Cancelled() const
        {
            return m_wnd && IsWindow(m_wnd) && SendMessageA(m_wnd, g_nJobStatusIsCancelledMsg, 0, 0) != 0;
        }
        HWND m_wnd;
    };
};

}  // namespace

CAttachmentTexts CAttachmentTexts::Library()
{
    UTIL_MANAGE_STATE();
    CAttachmentTexts t;
    t.converting = LoadText(IDS_STATUS_CONVERTING);
    t.convertingPage = LoadText(IDS_STATUS_CONVERTING_PAGE);
    t.copying = LoadText(IDS_STATUS_COPYING);
    t.cannotAccess = LoadText(IDS_CANNOT_ACCESS);
    t.cannotConvert = LoadText(IDS_CANNOT_CONVERT);
    t.cannotCopy = LoadText(IDS_CANNOT_COPY);
    t.cannotCreate = LoadText(IDS_CANNOT_CREATE);
    t.errorCaption = LoadText(IDS_UTIL_ERROR_CAPTION);
    t.cancelled = LoadText(IDS_CONVERSION_CANCELLED);
    t.notPrinted = LoadText(IDS_NOT_PRINTED);
    t.noPages = LoadText(IDS_NO_PAGES_PRINTED);
    return t;
}

void CAttachmentItem::Convert(CJobStatusDialog* status, const CAttachmentTexts* texts)
{
    UTIL_MANAGE_STATE();
    const CAttachmentTexts library = texts ? CAttachmentTexts() : CAttachmentTexts::Library();
    const CAttachmentTexts& t = texts ? *texts : library;
    CConversion c{*this, status, t, m_strPath};
    const Source before{m_strPath, m_nPageCount, m_nFirstPage, m_nLastPage, m_nFormats, m_nResolution};
    CString name = CPathString(m_strPath).GetFileName();
    if (HasExt(m_strPath, "FAX") || HasExt(m_strPath, "BFT")) {
        if (m_nKind != kindFax || (m_nFormats & 1)) {
            if (m_nKind == kindFax && m_nFirstPage > 0 && m_nLastPage > 0) {
                c.CopyRange();
            } else if (m_nKind == kindFax && m_nPageCount == 0) {
                c.operation = Operation(t.cannotAccess, m_strPath);
                c.Fail(VLERR_INVALID_FORMAT);
            } else {
                return;   // sent as it is
            }
        } else {
            c.Recode();
        }
    } else {
        Status(status, t.converting, name);
        if (m_nKind != kindFax)
            c.Pack();
        else if (HasExt(m_strPath, "BMP") || HasExt(m_strPath, "PCX"))
            c.Render(1, 1, false, false);
        else
            c.PrintByAssociation();
    }
    CString target = c.target;
    target.MakeLower();
    SetPath(target);
    if (!m_bConverted)
        m_source = before;
    m_bConverted = 1;
}

void CAttachmentItem::UndoConversion()
{
    if (!m_bConverted)
        return;
    if (HasExt(m_strPath, "FAX")) {
        CFaxFile doc;
        bool unused = true;
        if (doc.Open(m_strPath, 0)) {
            unused = doc.GetUseCount() == 0;
            doc.Close();
        }
        if (unused)
            CFaxFile::Remove(m_strPath);
    } else {
        DeleteFileA(m_strPath);
    }
    m_strPath = m_source.path;
    m_nPageCount = m_source.pageCount;
    m_nFirstPage = m_source.firstPage;
    m_nLastPage = m_source.lastPage;
    m_nFormats = m_source.formats;
    m_nResolution = m_source.resolution;
    m_bConverted = 0;
}

// ---------------------------------------------------------------- CAttachmentList

CAttachmentList::~CAttachmentList()
{
    RemoveAll();
}

void CAttachmentList::Append(CAttachmentItem* item, int shared)
{
    if (item == nullptr)
        return;
    if (shared)
        ++item->m_nUseCount;
    AddTail(item);
    m_bModified = 1;
}

void CAttachmentList::Remove(CAttachmentItem* item)
{
    POSITION pos = Find(item);
    if (pos == nullptr)
        return;
    RemoveAt(pos);
    if (--item->m_nUseCount <= 0)
        delete item;
    m_bModified = 1;
}

void CAttachmentList::RemoveAll()
{
    if (!IsEmpty())
        m_bModified = 1;
    while (!IsEmpty()) {
        CAttachmentItem* item = static_cast<CAttachmentItem*>(RemoveHead());
        if (--item->m_nUseCount <= 0)
            delete item;
    }
}

void CAttachmentList::CopyFrom(const CAttachmentList& other)
{
    if (&other == this)
        return;
    RemoveAll();
    POSITION pos = other.GetHeadPosition();
    while (pos != nullptr)
        AddTail(new CAttachmentItem(*other.GetItem(pos)));
    m_bModified = other.m_bModified;
}

int CAttachmentList::Write(CTaggedFile& file) const
{
    POSITION pos = GetHeadPosition();
    while (pos != nullptr) {
        CAttachmentItem* item = GetItem(pos);
        if (!file.CreateField(tagItem, 0) || !item->Write(file) || !file.AscendField())
            return 0;
    }
    return 1;
}

int CAttachmentList::Read(CTaggedFile& file)
{
    uint32_t tag, size;
    while (file.DescendField(&tag, &size)) {
        if (tag == tagItem) {
            CAttachmentItem* item = new CAttachmentItem;
            if (!item->Read(file)) {
                delete item;
                return 0;
            }
            AddTail(item);
        }
        file.AscendField();
    }
    return file.GetLastError() != CTaggedFile::errInvalidFormat;
}

int CAttachmentList::GetPageTotal() const
{
    int total = 0;
    POSITION pos = GetHeadPosition();
    while (pos != nullptr)
        total += GetItem(pos)->m_nPageCount;
    return total;
}
