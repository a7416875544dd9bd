// CFilFlt: the facade over the file filters.
#include "filflt.h"

#include "filters.h"
#include "guard.h"

#include <string.h>

#if defined(_WIN32) && VLUTIL_IMAGING_WIN
#include "dib.h"
#include "printjob.h"
#include "shellstate.h"
#include "utilshell.h"

// Every exported member works in the library's module state: its resources (the error texts
// among them) are used whoever calls it.
#define FILFLT_MANAGE_STATE() UTIL_MANAGE_STATE()

// The filters' job link: asks the job-status window, pumping messages meanwhile.
class CFilFltJob : public CJob, public CFilterCancel
{
public:
    int Poll() override { return IsCancelled(1); }
};
#else
// Without the Windows imaging build there is no job-status window to ask, so Poll answers 0 and
// CheckCancel lets the work run on. The class keeps the same name so that CFilFlt can create, pass
// on and delete m_pJob alike in both builds.
class CFilFltJob : public CFilterCancel
{
public:
    int Poll() override { return 0; }
};
#endif

#if !(defined(_WIN32) && VLUTIL_IMAGING_WIN)
#define FILFLT_MANAGE_STATE() ((void)0)
#endif

namespace {

// Thrown inside the UtilGuarded blocks below, so a call on a closed object ends as a result of 0
// with the error recorded.
[[noreturn]] void NeedOpen() { ThrowErrorException(VLERR_INVALID_FILE); }

}  // namespace

CFilFlt::CFilFlt() : m_pFilter(NULL), m_pJob(new CFilFltJob) {}

// Close runs before the job link is deleted, because the filter holds the pointer it got through
// SetCancel.
CFilFlt::~CFilFlt()
{
    FILFLT_MANAGE_STATE();
    Close();
    delete m_pJob;
}

// Shared by Open and Create. Whatever was open is closed first, so a failed open leaves the object
// closed and does not bring the earlier file back.
int CFilFlt::OpenFilter(const char* path, const char* type, int create, CGlbExc& error)
{
    Close();
    return UtilGuarded(error, [&] {
        CFilFltBase* filter = CFilFltBase::CreateFilter(path, type);
        filter->SetCancel(m_pJob);
        try {
            if (create)
                filter->OpenWrite(path);
            else
                filter->OpenRead(path);
        } catch (...) {
            // The filter is not yet in m_pFilter, so nothing else would free it. Its destructor
            // also removes a temporary file that was already begun.
            delete filter;
            throw;
        }
        // Stored only once the file is open: a non-null m_pFilter is what IsOpen and the other
        // methods take as the sign of an open file.
        m_pFilter = filter;
    });
}

int CFilFlt::Open(const char* path, const char* type, CGlbExc& error)
{
    FILFLT_MANAGE_STATE();
    return OpenFilter(path, type, 0, error);
}

int CFilFlt::Create(const char* path, const char* type, CGlbExc& error)
{
    FILFLT_MANAGE_STATE();
    return OpenFilter(path, type, 1, error);
}

// May be called repeatedly; a closed object returns at once. There is no error parameter, so a
// failure while closing goes to m_error, where GetError finds it.
void CFilFlt::Close()
{
    FILFLT_MANAGE_STATE();
    if (!m_pFilter)
        return;
    CFilFltBase* filter = m_pFilter;
    // Cleared before the file is closed, so the object already counts as closed if CloseFile
    // fails. The guard keeps such a failure from skipping the delete.
    m_pFilter = NULL;
    UtilGuarded(m_error, [&] { filter->CloseFile(); });
    delete filter;
}

unsigned CFilFlt::GetPage() const { return m_pFilter ? m_pFilter->GetPage() : 0; }

unsigned CFilFlt::GetPageCount() const { return m_pFilter ? m_pFilter->GetPageCount() : 0; }

const char* CFilFlt::GetType() const { return m_pFilter ? m_pFilter->GetType() : NULL; }

int CFilFlt::SetPage(unsigned page, CGlbExc& error)
{
    FILFLT_MANAGE_STATE();
    return UtilGuarded(error, [&] {
        if (!m_pFilter)
            NeedOpen();
        m_pFilter->SetPage(page);
    });
}

int CFilFlt::ReadImage(DibImage& image, CGlbExc& error)
{
    FILFLT_MANAGE_STATE();
    return UtilGuarded(error, [&] {
        if (!m_pFilter)
            NeedOpen();
        m_pFilter->ReadDib(image);
    });
}

int CFilFlt::WriteImage(const DibImage& image, CGlbExc& error)
{
    FILFLT_MANAGE_STATE();
    return UtilGuarded(error, [&] {
        if (!m_pFilter)
            NeedOpen();
        m_pFilter->WriteDib(image);
    });
}

// Works on the current page of both objects and changes neither selection in the source. Filters
// of equal type hand over the page itself through CopyPage; otherwise the page goes through a
// DibImage in memory.
int CFilFlt::Convert(CFilFlt* source, CGlbExc& error)
{
    FILFLT_MANAGE_STATE();
#if defined(_WIN32) && VLUTIL_IMAGING_WIN
    CUtilityDllEntry entry(GetJobWnd());
    if (!entry.IsEntered()) {
        // Refused: the entry guard told the user; the caller sees a cancel.
        CException cancel;
        error.Copy(&cancel);
        return 0;
    }
    // The source's filter polls the source's own job link, so it must be given this window for a
    // cancel to be noticed while the page is read. The source keeps the window afterwards.
    if (source)
        source->SetJobWnd(GetJobWnd());
#endif
    return UtilGuarded(error, [&] {
        if (!m_pFilter || !source || !source->m_pFilter)
            NeedOpen();
        // GetType returns text, so the contents are compared and not the pointers.
        if (strcmp(m_pFilter->GetType(), source->m_pFilter->GetType()) == 0) {
            m_pFilter->CopyPage(*source->m_pFilter);
        } else {
            DibImage image;
            source->m_pFilter->ReadDib(image);
            m_pFilter->WriteDib(image);
        }
    });
}

#if defined(_WIN32) && VLUTIL_IMAGING_WIN
void CFilFlt::SetJobWnd(HWND wnd) { m_pJob->SetJobWnd(wnd); }

HWND CFilFlt::GetJobWnd() const { return m_pJob->GetJobWnd(); }

// Reads into a DibImage first and touches the caller's CDib only after that has worked; a page
// that cannot be read leaves the CDib as it was.
int CFilFlt::ReadDib(CDib& dib, CGlbExc& error)
{
    FILFLT_MANAGE_STATE();
    DibImage image;
    if (!ReadImage(image, error))
        return 0;
    return UtilGuarded(error, [&] {
        dib.Destroy();
        dib.Create(reinterpret_cast<const BITMAPINFOHEADER*>(&image.header),
                   image.colors.empty() ? NULL : reinterpret_cast<const RGBQUAD*>(image.colors.data()),
                   reinterpret_cast<const char*>(image.bits.data()));
    });
}

int CFilFlt::WriteDib(const CDib& dib, CGlbExc& error)
{
    FILFLT_MANAGE_STATE();
    return UtilGuarded(error, [&] {
        // Tested before the open check, so an empty bitmap is reported as a bad format even when
        // no file is open.
        if (dib.IsEmpty() || !dib.GetBits())
            ThrowErrorException(VLERR_INVALID_FORMAT);
        DibImage image;
        memcpy(&image.header, dib.GetHeader(), sizeof image.header);
        // Only the basic header is copied, whatever size the bitmap's own header states, so biSize
        // is set to match what the DibImage really holds.
        image.header.biSize = DIB_HEADER_SIZE;
        const char* colors = reinterpret_cast<const char*>(dib.GetColors());
        image.colors.assign(colors, colors + dib.GetColorSize());
        image.bits.assign(dib.GetBits(), dib.GetBits() + dib.GetImageSize());
        if (!m_pFilter)
            NeedOpen();
        m_pFilter->WriteDib(image);
    });
}
#elif defined(_WIN32)
void CFilFlt::SetJobWnd(HWND) {}
HWND CFilFlt::GetJobWnd() const { return NULL; }
#endif
