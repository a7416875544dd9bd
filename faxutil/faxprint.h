// Pages printed: CCvtDoc prints pages on the fax printer, whose output is a fax document, so
// every page it renders (a picture printed in bands, then whatever a subclass draws in
// GenerateRect) becomes a page of that document; CFilPrn prints the current page of a
// CFilFlt on any printer, scaled to the paper and split over several sheets when it is
// longer than one.
//
// Results are 1 for success and 0 for failure, with the failure in the given error record.
#pragma once

#include <afxwin.h>

#include "errexc.h"
#include "filflt.h"
#include "printjob.h"
#include "utilver.h"

// A print job that can be asked for a cancel by its users.
class CUtilPrintJob : public CPrintJob
{
public:
    int Poll() { return IsCancelled(1); }
    // Whether the job was cancelled already (asks nobody).
    int WasCancelled() { return IsCancelled(0); }
};

class CFaxPrinterTurn;

class UTIL_API CCvtDoc
{
public:
    // Bits of m_wFlags.
    enum { flagCenter = 1, flagFollowImageHeight = 4 };
    // Paper size codes.
    enum { paperLetter = 0, paperLegal = 1, paperA4 = 2, paperDriver = 3 };

    // Reads the coding, page size, resolution and orientation options; flags 0.
    CCvtDoc();
    virtual ~CCvtDoc();

    // Starts a print job on the fax printer whose output is the fax document `output`.
    int Open(const char* output, const char* documentName, CGlbExc& error);
    void Close();
    // Ends the print job as Close does, then checks that the fax document reached its output
    // whole, with every page rendered: 0, with the failure in error, when the printer or the
    // disk failed it (a full disk is told as such). 1 when no job was open.
    int Finish(CGlbExc& error);
    // Renders one page: the source's current page as the picture (none when the source is
    // null or closed), then GenerateRect.
    int Convert(CFilFlt* source, CGlbExc& error);

    void SetJobWnd(HWND wnd) { m_job.SetJobWnd(wnd); }
    HWND GetJobWnd() const { return m_job.GetJobWnd(); }
    HDC GetDC() const { return m_hDC; }

    // The device mode handed to the fax printer; with a picture height and the flag to
    // follow it, the paper length is minus that height.
    void BuildDevMode(DEVMODEA& mode, long imageHeight) const;

    CUtilPrintJob m_job;
    WORD m_wFormats;      // 1, plus 2 for two-dimensional coding
    WORD m_wFlags;
    WORD m_wPaperSize;
    WORD m_wResolution;   // 0 standard, 1 fine
    WORD m_wOrientation;  // 0 portrait, 1 landscape
    CGlbExc m_error;

protected:
    // Draws on the page after its picture, in logical units of one device dot; the base
    // draws nothing and returns 1.
    virtual int GenerateRect(RECT* page);

    HDC m_hDC;

private:
    CCvtDoc(const CCvtDoc&) = delete;
    CCvtDoc& operator=(const CCvtDoc&) = delete;
    void SetMapping();
    void Discard();
    void ReleaseTurn();

    CString m_strOutput;  // the fax document the printer writes
    CFaxPrinterTurn* m_pTurn = nullptr;  // the fax printer's turn, from Open to Close
    int m_nPages;         // pages rendered since Open
    int m_nDelivery;      // how the last job's output reached its document (a PortDelivery)
};

class UTIL_API CFilPrn
{
public:
    // Takes ownership of the printer's device context.
    explicit CFilPrn(HDC printer);
    ~CFilPrn();

    // Error 30 when there is no device context.
    int StartJob(const char* documentName, CGlbExc& error);
    // Prints the filter's current page on as many sheets as it needs.
    int PrintPage(CFilFlt* filter, CGlbExc& error);
    void EndJob();
    void AbortJob();

    void SetJobWnd(HWND wnd) { m_job.SetJobWnd(wnd); }
    HWND GetJobWnd() const { return m_job.GetJobWnd(); }

    // How a picture of width x height pels (taken as 204 x 196 dpi) goes onto sheets of the
    // printable size at the printer's resolution.
    struct Layout
    {
        SIZE windowExt;
        SIZE viewportExt;
        int offsetX;       // viewport origin, to centre a picture fitted by its height
        long rowsPerSheet;
    };
    static Layout PlanPage(long width, long height, int printWidth, int printHeight, int dpiX, int dpiY);

private:
    CFilPrn(const CFilPrn&) = delete;
    CFilPrn& operator=(const CFilPrn&) = delete;
    void FinishJob(bool abort);

    CUtilPrintJob m_job;
    HDC m_hDC;
    int m_bStarted;
};
