// CFilFlt: page images of fax documents, BMP files and PCX files behind one interface.
// Open a file by its type (or its extension), select a page, read the page as a
// device-independent bitmap, write a bitmap as a page, or copy the current page of another
// file into this one.
//
// Results are 1 for success and 0 for failure, with the failure in the given error record
// (a cancel by the user is a plain exception there).
//
// Calling order: Open, then SetPage and ReadDib per page, Close.
#pragma once

#include <afx.h>

#include "dibformat.h"
#include "errexc.h"
#include "utilver.h"

class CFilFltBase;
class CFilFltJob;
#if defined(_WIN32)
class CDib;
#endif

class UTIL_API CFilFlt
{
public:
    CFilFlt();
    ~CFilFlt();

    // The type is "BMP", "PCX" or "FAX" in any case; null takes the path's extension.
    // Any other type is error 24.
    int Open(const char* path, const char* type, CGlbExc& error);
    // A BMP or PCX file being created takes the place of an existing file of that name only
    // when its page was written whole.
    int Create(const char* path, const char* type, CGlbExc& error);
    void Close();

    unsigned GetPage() const;
    unsigned GetPageCount() const;
    int SetPage(unsigned page, CGlbExc& error);

    // The current page as a bottom-up picture, and a picture written as a page.
    int ReadImage(DibImage& image, CGlbExc& error);
    int WriteImage(const DibImage& image, CGlbExc& error);
#if defined(_WIN32)
    int ReadDib(CDib& dib, CGlbExc& error);
    int WriteDib(const CDib& dib, CGlbExc& error);
    // The job-status window asked for a cancel while data is copied.
    void SetJobWnd(HWND wnd);
    HWND GetJobWnd() const;
#endif
    // Copies the source's current page into this file: between fax documents the page
    // itself, into a BMP or PCX file the page's image.
    int Convert(CFilFlt* source, CGlbExc& error);

    int IsOpen() const { return m_pFilter != NULL; }
    // "BMP", "PCX" or "FAX"; null when closed.
    const char* GetType() const;
    // The record of the last failure of an operation that takes none.
    const CGlbExc& GetError() const { return m_error; }

private:
    CFilFlt(const CFilFlt&) = delete;
    CFilFlt& operator=(const CFilFlt&) = delete;

    int OpenFilter(const char* path, const char* type, int create, CGlbExc& error);

    CFilFltBase* m_pFilter;  // owned; null when closed
    CGlbExc m_error;
    CFilFltJob* m_pJob;      // the job link (Windows)
};
