// The command side of the viewer's document: opening a file by its content (fax document,
// BMP or PCX picture), importing pages, saving in a chosen format, exporting pages, reverting,
// and the markup a format cannot keep.
#include <afxdlgs.h>
#include <dlgs.h>

#include <algorithm>
#include <vector>

#include "bmpfilter.h"
#include "cextstr.h"
#include "faxdoc.h"
#include "faxfilter.h"
#include "markup.h"
#include "storeres.h"
#include "viewcmds.h"

namespace {

const UINT kIddMergingMarkup = 117;
const UINT kStrMergingPage = 1026;  // "Merging %s, page %d of %d"

const UINT kRead = CFile::modeRead | CFile::shareDenyWrite;
const UINT kWrite = 0x1012;  // create, read-write, share-exclusive

// The file-filter classes, in the order a file's content is tried.
CRuntimeClass* const kFileFilters[] = {RUNTIME_CLASS(CFaxFileFilter), RUNTIME_CLASS(CBmpFileFilter),
                                       RUNTIME_CLASS(CPcxFileFilter)};
const int kFileFilterCount = 3;

CFileFilter* NewFilter(CRuntimeClass* pClass) { return static_cast<CFileFilter*>(pClass->CreateObject()); }

[[noreturn]] void ThrowBadFile(LPCTSTR lpszPath) { AfxThrowArchiveException(5, lpszPath); }

// The files that make up a document of `pages` pages at the path in the filter's format: a
// fax document keeps each page in a file of its own beside it.
void DocumentFiles(CFileFilter* pFilter, const CString& path, int pages, CStringArray& out) {
  out.RemoveAll();
  out.Add(path);
  if (pFilter->IsKindOf(RUNTIME_CLASS(CFaxFileFilter)))
    for (int p = 0; p < pages; ++p) out.Add(CFaxFileFilter::PageFileName(path, p));
}

// The files of whatever document is at the path now (a fax document with its page files, or
// a single file).
void ExistingFiles(const CString& path, CStringArray& out) {
  out.RemoveAll();
  if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return;
  CFaxFileFilter doc;
  if (doc.Open(path, CFile::modeRead | CFile::shareDenyNone, NULL)) {
    const int pages = doc.GetPageCount();
    doc.Close();
    DocumentFiles(&doc, path, pages, out);
  } else {
    out.Add(path);
  }
}

// The pages of a document being read that are damaged, told together once the pages that
// could be read are in (page numbers from 1, as the document's own).
class CDamagedPages {
 public:
  void Cut(int page) { Add(IDS_PAGE_CUT, page); }
  void Unreadable(int page) { Add(IDS_PAGE_UNREADABLE, page); }
  void Report() const {
    if (!m_strText.IsEmpty()) AfxMessageBox(m_strText, MB_ICONEXCLAMATION);
  }

 private:
  void Add(UINT nIDText, int page) {
    CString number, line;
    number.Format("%d", page + 1);
    AfxFormatString1(line, nIDText, number);
    if (!m_strText.IsEmpty()) m_strText += "\n";
    m_strText += line;
  }
  CString m_strText;
};

}  // namespace

// A fax document is only written under its own extension, hence the path's extension.
CString SiblingName(const CString& path, LPCTSTR lpszPrefix) {
  char szFull[MAX_PATH];
  LPSTR pszFile = NULL;
  if (::GetFullPathNameA(path, MAX_PATH, szFull, &pszFile) == 0 || pszFile == NULL)
    AfxThrowFileException(CFileException::badPath, (LONG)::GetLastError(), path);
  const CString file(pszFile);
  const int dot = file.ReverseFind('.');
  const CString ext = dot >= 0 ? file.Mid(dot) : CString();
  *pszFile = '\0';
  const CString folder(szFull);
  DWORD seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    CString name;
    name.Format("%s%s%05lX%s", (LPCTSTR)folder, lpszPrefix, (unsigned long)((seed + (DWORD)attempt) & 0xFFFFF), (LPCTSTR)ext);
    HANDLE h = ::CreateFileA(name, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h != INVALID_HANDLE_VALUE) {
      ::CloseHandle(h);
      return name;
    }
    const DWORD err = ::GetLastError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS)
      AfxThrowFileException(CFileException::OsErrorToException((LONG)err), (LONG)err, path);
  }
  AfxThrowFileException(CFileException::tooManyOpenFiles, -1, path);
}

namespace {

void DeleteFiles(const CStringArray& files) {
  for (int i = 0; i < files.GetSize(); ++i) ::DeleteFileA(files[i]);
}

[[noreturn]] void ThrowLastError(const CString& path) {
  const LONG err = (LONG)::GetLastError();
  AfxThrowFileException(CFileException::OsErrorToException(err), err, path);
}

// Puts the newly written files in the places of their targets. The old document's files are
// first moved aside and only deleted once every new file is in place; when a move fails,
// everything goes back to how it was and the exception passes on.
void PutInPlace(const CStringArray& written, const CStringArray& targets, const CStringArray& old) {
  CStringArray asideFrom, asideTo;
  int moved = 0;
  try {
    for (int i = 0; i < old.GetSize(); ++i) {
      if (::GetFileAttributesA(old[i]) == INVALID_FILE_ATTRIBUTES) continue;
      const CString aside = SiblingName(old[i], "vlo");
      if (!::MoveFileExA(old[i], aside, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileA(aside);
        ThrowLastError(old[i]);
      }
      asideFrom.Add(old[i]);
      asideTo.Add(aside);
    }
    for (; moved < written.GetSize(); ++moved)
      if (!::MoveFileExA(written[moved], targets[moved], MOVEFILE_REPLACE_EXISTING)) ThrowLastError(targets[moved]);
  } catch (CException*) {
    for (int i = 0; i < moved; ++i) ::MoveFileExA(targets[i], written[i], MOVEFILE_REPLACE_EXISTING);
    for (int i = 0; i < asideFrom.GetSize(); ++i) ::MoveFileExA(asideTo[i], asideFrom[i], MOVEFILE_REPLACE_EXISTING);
    throw;
  }
  DeleteFiles(asideTo);
}

// `name` with the extension `ext` in place of its own: a name without a "." gains one, a name
// that begins with a "." becomes "*." and the extension.
CString TypedNameWithExtension(const CString& name, const CString& ext) {
  const int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
  const int dot = name.ReverseFind('.');
  if (dot <= slash) return name + "." + ext;
  if (name.GetLength() > slash + 1 && name[slash + 1] == '.') return name.Left(slash + 1) + "*." + ext;
  return name.Left(dot + 1) + ext;
}

// The name field of a file dialog: the combo box of the newer layout, else the edit.
int FileNameFieldId(HWND dialog) { return ::GetDlgItem(dialog, cmb13) != NULL ? cmb13 : edt1; }

// The file dialog of the document's commands: the default extension follows the chosen type,
// and a fax document is only saved under a .FAX name.
class CFilterFileDialog : public CFileDialog {
 public:
  CFilterFileDialog(BOOL bOpen, LPCTSTR lpszFile, DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParent)
      : CFileDialog(bOpen, NULL, lpszFile, dwFlags, lpszFilter, pParent), m_bOpen(bOpen) {}

  // The extension of the selected type's pattern ("*.fax" gives "fax"), empty for "*.*".
  CString SelectedExtension() const {
    const char* p = m_ofn.lpstrFilter;
    for (DWORD i = 1; p != NULL && *p != '\0'; ++i) {
      p += strlen(p) + 1;  // the description
      if (i == m_ofn.nFilterIndex) {
        const char* dot = strchr(p, '.');
        if (dot == NULL || strpbrk(dot + 1, "*?") != NULL) return CString();
        return CString(dot + 1);
      }
      p += strlen(p) + 1;  // the pattern
    }
    return CString();
  }

 protected:
  void OnInitDone() override { SetDefExt(SelectedExtension()); }
  void OnTypeChange() override {
    const CString ext = SelectedExtension();
    SetDefExt(ext);
    // The name typed so far takes the new type's extension.
    if (ext.IsEmpty() || m_hWnd == NULL) return;
    HWND dialog = ::GetParent(m_hWnd);
    char typed[_MAX_PATH] = "";
    if (::SendMessage(dialog, CDM_GETSPEC, sizeof(typed), (LPARAM)typed) <= 0) return;
    CString name(typed);
    if (name.IsEmpty()) return;
    SetControlText(FileNameFieldId(dialog), TypedNameWithExtension(name, ext));
  }
  BOOL OnFileNameOK() override {
    if (m_bOpen) return FALSE;
    CString name(m_ofn.lpstrFile);
    const int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    const int dot = name.ReverseFind('.');
    if (dot > slash && SelectedExtension().CompareNoCase("FAX") == 0 && name.Mid(dot + 1).CompareNoCase("FAX") != 0) {
      AfxMessageBox(IDS_FAX_EXTENSION, MB_ICONEXCLAMATION);
      return TRUE;
    }
    return FALSE;
  }

 private:
  BOOL m_bOpen;
};

// A read-only file over bytes in memory (a page's bitmap bits handed to the BMP data filter).
class CBytesFile : public CFile {
 public:
  explicit CBytesFile(std::vector<BYTE>& bytes) : m_bytes(bytes), m_pos(0) {}
  DWORD GetPosition() const override { return m_pos; }
  LONG Seek(LONG lOff, UINT nFrom) override {
    const LONG base = nFrom == CFile::begin ? 0 : nFrom == CFile::current ? (LONG)m_pos : (LONG)m_bytes.size();
    const LONG pos = base + lOff;
    if (pos < 0) AfxThrowFileException(CFileException::badSeek);
    m_pos = (DWORD)pos;
    return pos;
  }
  DWORD GetLength() const override { return (DWORD)m_bytes.size(); }
  void SetLength(DWORD) override { AfxThrowFileException(CFileException::accessDenied); }
  UINT Read(void* lpBuf, UINT nCount) override {
    if (m_pos >= m_bytes.size()) return 0;
    const UINT n = std::min(nCount, (UINT)(m_bytes.size() - m_pos));
    memcpy(lpBuf, &m_bytes[m_pos], n);
    m_pos += n;
    return n;
  }
  void Write(const void*, UINT) override { AfxThrowFileException(CFileException::accessDenied); }
  void Flush() override {}
  void Close() override {}
  void Abort() override {}
  CFile* Duplicate() const override { return new CBytesFile(m_bytes); }

 private:
  std::vector<BYTE>& m_bytes;
  DWORD m_pos;
};

// Closes and deletes a progress display however the command ends.
struct ProgressHolder {
  explicit ProgressHolder(CDocProgress* p) : p(p) {}
  ~ProgressHolder() {
    if (p != NULL) p->Close();
  }
  CDocProgress* p;
};

// Renders one page with its markup into a 1-bit bitmap and reads the rows back bottom-up
// (rows padded to 32 bits), with the bitmap's two palette colours.
void RenderPageBits(CFaxPage* page, HDC dc, int width, int height, CTransferProgress* progress,
                    std::vector<BYTE>& bits, COLORREF palette[2]) {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } bmi = {};
  bmi.h.biSize = sizeof(bmi.h);
  bmi.h.biWidth = width;
  bmi.h.biHeight = height;
  bmi.h.biPlanes = 1;
  bmi.h.biBitCount = 1;
  bmi.colors[1].rgbRed = bmi.colors[1].rgbGreen = bmi.colors[1].rgbBlue = 255;
  HBITMAP bmp = ::CreateBitmap(width, height, 1, 1, NULL);
  if (bmp == NULL) AfxThrowMemoryException();
  HGDIOBJ old = ::SelectObject(dc, bmp);
  ::PatBlt(dc, 0, 0, width, height, WHITENESS);
  ::SetMapMode(dc, MM_TEXT);
  BOOL done = FALSE;
  try {
    done = CFaxDoc::s_services.pfnRenderPage(page, dc, width, height, progress);
  } catch (CException*) {
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    throw;
  }
  ::SelectObject(dc, old);
  if (!done) {
    ::DeleteObject(bmp);
    AfxThrowUserException();
  }
  bits.assign((size_t)(((width + 31) / 32) * 4) * (size_t)height, 0);
  const int got = ::GetDIBits(dc, bmp, 0, (UINT)height, bits.data(), (BITMAPINFO*)&bmi, DIB_RGB_COLORS);
  ::DeleteObject(bmp);
  if (got != height) AfxThrowMemoryException();
  for (int i = 0; i < 2; ++i) palette[i] = RGB(bmi.colors[i].rgbRed, bmi.colors[i].rgbGreen, bmi.colors[i].rgbBlue);
}

}  // namespace

// -------------------------------------------------------------------------------- CPageSet

CPageSet::CPageSet() : m_nLowest(INT_MAX), m_nHighest(INT_MIN) {}

void CPageSet::Add(int index) {
  if (index < 0) return;
  const int word = index / 32;
  if ((int)m_bits.size() <= word) m_bits.resize((size_t)word + 1, 0);
  m_bits[(size_t)word] |= 1u << (index % 32);
  if (index < m_nLowest) m_nLowest = index;
  if (index > m_nHighest) m_nHighest = index;
}

BOOL CPageSet::Contains(int index) const {
  if (index < m_nLowest || index > m_nHighest) return FALSE;
  return (m_bits[(size_t)(index / 32)] >> (index % 32)) & 1;
}

int CPageSet::Count() const {
  int n = 0;
  for (int i = m_nLowest; i <= m_nHighest && m_nHighest >= 0; ++i) n += Contains(i) ? 1 : 0;
  return n;
}

BOOL CPageSet::Next(int& cursor) const {
  for (int i = std::max(cursor + 1, m_nLowest); i <= m_nHighest; ++i) {
    if (Contains(i)) {
      cursor = i;
      return TRUE;
    }
  }
  return FALSE;
}

// ------------------------------------------------------------------------- opening a file

CFaxDocServices CFaxDoc::s_services;
BOOL CFaxDoc::s_bFirstPageOnly = FALSE;
BOOL CFaxDoc::s_bScanAndExitSaving = FALSE;

BEGIN_MESSAGE_MAP(CFaxDoc, CCompDocument)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateFileSaveAs)
  ON_COMMAND(ID_FILE_REVERT, OnFileRevert)
  ON_UPDATE_COMMAND_UI(ID_FILE_REVERT, OnUpdateFileRevert)
  ON_COMMAND(ID_FILE_IMPORT, OnFileImport)
  ON_UPDATE_COMMAND_UI(ID_FILE_IMPORT, OnUpdateFileImport)
  ON_COMMAND(ID_FILE_MERGE, OnFileMerge)
  ON_UPDATE_COMMAND_UI(ID_FILE_MERGE, OnUpdateFileMerge)
END_MESSAGE_MAP()

CFileFilter* CFaxDoc::FindFileFilter(CFile* pFile, LPCTSTR lpszPath, UINT nFlags, BOOL bAutoDelete) {
  const DWORD start = pFile->GetPosition();
  for (int i = 0; i < kFileFilterCount; ++i) {
    CFileFilter* f = NewFilter(kFileFilters[i]);
    try {
      pFile->Seek((LONG)start, CFile::begin);
      if (f->AttachFile(pFile, lpszPath, nFlags, bAutoDelete)) return f;
    } catch (CException*) {
      f->Detach();
      delete f;
      throw;
    }
    f->Detach();
    delete f;
  }
  pFile->Seek((LONG)start, CFile::begin);
  return NULL;
}

BOOL CFaxDoc::IsFaxDocument(LPCTSTR lpszPath) {
  // The path may come from another program (the shell's print command): a device is no
  // document, and reading one could wait for ever; nor is anything that is not a file.
  if (lpszPath == NULL || *lpszPath == '\0' || CPathString::IsDeviceName(lpszPath)) return FALSE;
  const DWORD attributes = ::GetFileAttributesA(lpszPath);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return FALSE;
  CFaxFileFilter doc;
  if (!doc.Open(lpszPath, kRead, NULL)) return FALSE;
  doc.Close();
  return TRUE;
}

void CFaxDoc::LoadFile(LPCTSTR lpszPath, BOOL bReplace) {
  // A device is no document, and opening one (a serial port, the console) can wait for ever.
  if (CPathString::IsDeviceName(lpszPath)) ThrowBadFile(lpszPath);
  CFile* pFile = new CFile;
  CFileException fe;
  if (!pFile->Open(lpszPath, kRead, &fe)) {
    delete pFile;
    AfxThrowFileException(fe.m_cause, fe.m_lOsError, lpszPath);
  }
  CFileFilter* pFilter = NULL;
  try {
    pFilter = FindFileFilter(pFile, lpszPath, kRead, TRUE);
  } catch (CException*) {
    delete pFile;
    throw;
  }
  if (pFilter == NULL) {
    delete pFile;
    ThrowBadFile(lpszPath);
  }
  CWaitCursor wait;
  CFaxPage* pPage = NULL;
  CDamagedPages damaged;
  try {
    if (bReplace) {
      // A failure from here on leaves the document changed (the framework retitles it).
      SetFileFilter(NULL);
      DeleteContents();
      if (!CCompDocument::OnNewDocument()) AfxThrowMemoryException();
      SetModifiedFlag();
    }
    int pages = pFilter->GetPageCount();
    if (s_bFirstPageOnly && pages > 1) pages = 1;
    // A fax document keeps each page in a file of its own: a page file that cannot be read
    // is one damaged page, and the pages that can be read are shown all the same.
    CFaxFileFilter* pFaxFilter = DYNAMIC_DOWNCAST(CFaxFileFilter, pFilter);
    int loaded = 0;
    for (int p = 0; p < pages; ++p) {
      if (!pFilter->OpenPage(p, kRead, NULL)) {
        if (pFaxFilter == NULL) ThrowBadFile(lpszPath);
        damaged.Unreadable(p);
        continue;
      }
      try {
        // The first of the page's codings that a data filter reads.
        int iFormat = -1;
        for (int i = 0; i < pFilter->GetFormatCount() && iFormat < 0; ++i)
          if (IsFormatReadable(pFilter->GetFormat(i))) iFormat = i;
        CFormat* pFormat = iFormat >= 0 ? pFilter->GetFormat(iFormat) : NULL;
        if (pFormat == NULL || !pFilter->BeginPageData(iFormat, kRead, NULL)) {
          if (pFaxFilter == NULL) ThrowBadFile(lpszPath);
          pFilter->ClosePage();
          damaged.Unreadable(p);
          continue;
        }
        // A fax page's stored height is the page file's claim; the page is the lines its
        // data codes. One that differs is damage: the page shows every line there is, and
        // nothing below them.
        if (pFaxFilter != NULL) {
          const int lines = CountDataLines(pFormat, pFilter);
          if (lines >= 0 && lines != pFormat->GetHeight()) pFormat->SetSize(pFormat->GetWidth(), lines);
          if (pFaxFilter->IsPageCut()) {
            // A page file cut short shows as far as its lines go; with none, not at all.
            if (lines <= 0) {
              pFilter->EndPageData();
              pFilter->ClosePage();
              damaged.Unreadable(p);
              continue;
            }
            damaged.Cut(p);
          }
        }
        pPage = new CFaxPage(this);
        pPage->CreatePageStorage(NewPageName());
        const int own = pPage->AddFormat(pFormat);
        pPage->GetFormat(own)->SetSize(1728, pFormat->GetHeight());
        pPage->ImportFormat(pFilter, pFormat, own, NULL);
        pPage->GetPageSize(own);
        pFilter->EndPageData();
        if (pFilter->BeginMarkup(kRead, NULL)) {
          pPage->LoadMarkup(pFilter);
          pFilter->EndMarkup();
        }
        pPage->SetRotation(pFilter->GetRotation());
        CFaxPage* done = pPage;
        pPage = NULL;
        if (bReplace) m_pages.Add(done);
        else InsertPage(-1, done);
        ++loaded;
        pFilter->ClosePage();
      } catch (CException*) {
        pFilter->ClosePage();
        delete pPage;
        pPage = NULL;
        throw;
      }
    }
    // Nothing of the document could be read: it is no document.
    if (loaded == 0 && pages > 0) ThrowBadFile(lpszPath);
    pFilter->Close();
    if (bReplace) {
      SetFileFilter(pFilter);
      SetModifiedFlag(FALSE);
    } else {
      delete pFilter;
    }
  } catch (CException*) {
    pFilter->Abort();
    delete pFilter;
    throw;
  }
  damaged.Report();
}

BOOL CFaxDoc::OnNewDocument() {
  if (!CCompDocument::OnNewDocument()) return FALSE;
  SendInitialUpdate();
  return TRUE;
}

BOOL CFaxDoc::OnOpenDocument(LPCTSTR lpszPathName) {
  try {
    // A device is no document, and opening one (a serial port, the console) can wait for ever.
    if (lpszPathName == NULL || *lpszPathName == '\0' || CPathString::IsDeviceName(lpszPathName))
      ThrowBadFile(lpszPathName);
    WCHAR wide[MAX_PATH];
    if (::MultiByteToWideChar(CP_ACP, 0, lpszPathName, -1, wide, MAX_PATH) > 0 && ::StgIsStorageFile(wide) == S_OK)
      ThrowBadFile(lpszPathName);
    LoadFile(lpszPathName, TRUE);
    return TRUE;
  } catch (CException* e) {
    if (IsModified()) {
      // The load had begun: what is left is an empty, damaged document. The views let go
      // of the pages before the message box lets them paint again.
      DeleteContents();
      CCompDocument::OnNewDocument();
      SendInitialUpdate();
      SetModifiedFlag();
    }
    ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    e->Delete();
    return FALSE;
  }
}

void CFaxDoc::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) {
  if (e != NULL && e->IsKindOf(RUNTIME_CLASS(CMemoryException))) nIDPDefault = AFX_IDP_FAILED_MEMORY_ALLOC;
  CCompDocument::ReportSaveLoadException(lpszPathName, e, bSaving, nIDPDefault);
}

void CFaxDoc::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
  if (s_services.pfnChangeToPathDirectory != NULL && lpszPathName != NULL && *lpszPathName != '\0')
    s_services.pfnChangeToPathDirectory(lpszPathName);
  CCompDocument::SetPathName(lpszPathName, bAddToMRU);
}

BOOL CFaxDoc::SaveModified() {
  if (GetPageCount() == 0) return TRUE;
  return CCompDocument::SaveModified();
}

// -------------------------------------------------------------------------- writing files

void CFaxDoc::WritePagesInto(LPCTSTR lpszPath, CFileFilter* pFilter, const CPageSet& pages) {
  CFileException fe;
  if (!pFilter->Open(lpszPath, kWrite, &fe)) AfxThrowFileException(fe.m_cause, fe.m_lOsError, lpszPath);
  try {
    // Every page is written at the document's highest resolution.
    int maxX = 0, maxY = 0;
    for (int i = pages.GetLowest() - 1; pages.Next(i);) {
      if (CFaxPage* page = GetPage(i)) {
        const SIZE r = page->GetResolution(0);
        maxX = std::max(maxX, (int)r.cx);
        maxY = std::max(maxY, (int)r.cy);
      }
    }
    int n = 0;
    for (int i = pages.GetLowest() - 1; pages.Next(i);) {
      CFaxPage* page = GetPage(i);
      if (page == NULL) continue;
      CFileException pe;
      if (!pFilter->OpenPage(n, kWrite, &pe))
        AfxThrowFileException(pe.m_cause != CFileException::none ? pe.m_cause : CFileException::generic, pe.m_lOsError,
                              lpszPath);
      try {
        const SIZE size = page->GetPageSize(0);
        const SIZE res = page->GetResolution(0);
        CFormat* own = page->GetFormat(0);
        const int lines = own != NULL ? own->GetHeight() : 0;
        for (int k = 0; k < pFilter->GetFormatCount(); ++k) {
          CFormat* f = pFilter->GetFormat(k);
          const int x = std::max(f->GetXResolution(), maxX);
          const int y = std::max(f->GetYResolution(), maxY);
          f->SetResolution(x, y);
          const int rowsPerLine = res.cy > 0 ? (int)(res.cx / res.cy) : 1;
          const int ratio = y > 0 && x / y > 0 ? x / y : 1;
          f->SetSize(size.cx, rowsPerLine * lines / ratio);
          if (!pFilter->BeginPageData(k, kWrite, NULL)) AfxThrowFileException(CFileException::generic, -1, lpszPath);
          page->ExportFormat(pFilter, f, 0, NULL);
          pFilter->EndPageData();
        }
        if (page->GetObjectCount() > 0 && pFilter->HasCapability(FILTER_STORES_MARKUP)) {
          if (!pFilter->BeginMarkup(kWrite, NULL)) AfxThrowFileException(CFileException::generic, -1, lpszPath);
          page->SaveMarkup(pFilter);
          pFilter->EndMarkup();
        }
        if (pFilter->HasCapability(FILTER_STORES_ROTATION)) pFilter->SetRotation(page->GetRotation());
        pFilter->ClosePage();
      } catch (CException*) {
        pFilter->ClosePage();
        throw;
      }
      ++n;
    }
    pFilter->Close();
  } catch (CException*) {
    pFilter->Abort();
    throw;
  }
}

void CFaxDoc::WritePages(LPCTSTR lpszPath, CFileFilter* pFilter, const CPageSet& pages) {
  CWaitCursor wait;
  const CString target(lpszPath);
  // The new document is written under a name of its own beside the target.
  const CString scratch = SiblingName(target, "vls");
  const int count = pages.Count();
  CStringArray written, targets, old;
  DocumentFiles(pFilter, scratch, count, written);
  DocumentFiles(pFilter, target, count, targets);
  try {
    WritePagesInto(scratch, pFilter, pages);
    ExistingFiles(target, old);
    PutInPlace(written, targets, old);
  } catch (CException* e) {
    DeleteFiles(written);
    // The scratch names are this function's own: a failure in one of them is the user's
    // document's failure, and is told with the name the user chose.
    CString* pName = NULL;
    if (CFileException* fe = DYNAMIC_DOWNCAST(CFileException, e)) pName = &fe->m_strFileName;
    else if (CArchiveException* ae = DYNAMIC_DOWNCAST(CArchiveException, e)) pName = &ae->m_strFileName;
    if (pName != NULL)
      for (int i = 0; i < written.GetSize(); ++i)
        if (pName->CompareNoCase(written[i]) == 0) *pName = target;
    throw;
  }
}

BOOL CFaxDoc::SaveFile(LPCTSTR lpszPath, CFileFilter* pFilter, const CPageSet& pages) {
  // What is being typed into a text box belongs to the document saved.
  EndInPlaceEdit();
  if (pFilter == NULL) return FALSE;
  BOOL bHasMarkup = FALSE;
  for (int i = pages.GetLowest() - 1; pages.Next(i);) bHasMarkup = bHasMarkup || PageHasMarkup(i);
  if (bHasMarkup && !pFilter->HasCapability(FILTER_STORES_MARKUP)) {
    switch (AfxMessageBox(IDS_MERGE_QUESTION, MB_YESNOCANCEL | MB_ICONQUESTION)) {
      case IDYES:
        if (!MergeMarkup()) return FALSE;
        break;
      case IDNO:
        RemoveAllMarkup();
        break;
      default:
        return FALSE;
    }
  }
  try {
    WritePages(lpszPath, pFilter, pages);
  } catch (CException* e) {
    ReportSaveLoadException(lpszPath, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

void CFaxDoc::RemoveAllMarkup() {
  EndInPlaceEdit();
  // The page tells the views of each object (hint 7) while the object still exists, and
  // deletes it after.
  for (int p = 0; p < GetPageCount(); ++p) {
    CFaxPage* page = GetPage(p);
    for (int i = page->GetObjectCount() - 1; i >= 0; --i) page->RemoveObject(i);
  }
}

BOOL CFaxDoc::MergeMarkup() {
  // Merging draws the markup into the page images through the views' renderer; a program
  // without one cannot merge.
  if (s_services.pfnRenderPage == NULL) return FALSE;
  ProgressHolder progress(s_services.pfnNewProgress != NULL ? s_services.pfnNewProgress(kIddMergingMarkup) : NULL);
  int total = 0;
  for (int i = 0; i < GetPageCount(); ++i) total += PageHasMarkup(i) ? 1 : 0;
  if (total == 0) return FALSE;
  HDC dc = ::CreateCompatibleDC(NULL);
  if (dc == NULL) AfxThrowMemoryException();
  CArray<CFaxPage*, CFaxPage*> merged;
  merged.SetSize(GetPageCount());
  try {
    int k = 0;
    for (int i = 0; i < GetPageCount(); ++i) {
      if (!PageHasMarkup(i)) continue;
      CFaxPage* old = GetPage(i);
      if (progress.p != NULL) {
        CString format, text;
        format.LoadString(kStrMergingPage);
        text.Format(format.IsEmpty() ? "%s %d/%d" : (LPCTSTR)format, (LPCTSTR)GetTitle(), ++k, total);
        progress.p->SetText(text);
        progress.p->SetRange(200);
        progress.p->NextStep(100);
      }
      const SIZE size = old->GetPageSize(0);
      std::vector<BYTE> bits;
      COLORREF palette[2];
      RenderPageBits(old, dc, size.cx, size.cy, progress.p, bits, palette);
      if (progress.p != NULL) {
        if (progress.p->IsCancelled()) AfxThrowUserException();
        progress.p->NextStep(100);
      }
      CBitmapFormat source;
      source.SetSize(size.cx, size.cy);
      source.SetResolution(204, 196);
      source.SetPaletteSize(2);
      source.SetPaletteEntry(0, palette[0]);
      source.SetPaletteEntry(1, palette[1]);
      source.SetBitsPerPixel(1);
      CBytesFile file(bits);
      CFaxPage* page = new CFaxPage(this);
      merged[i] = page;
      page->CreatePageStorage(NewPageName());
      CFormat* proto = old->GetFormat(0);
      CFormat* fresh = proto != NULL ? proto->Clone() : new CFax1DFormat;
      fresh->SetResolution(204, 196);
      fresh->SetSize(size.cx, size.cy);
      const int own = page->AddFormat(fresh);
      delete fresh;
      page->ImportFormat(&file, &source, own, progress.p);
      page->GetPageSize(own);
      if (progress.p != NULL && progress.p->IsCancelled()) AfxThrowUserException();
    }
  } catch (CException* e) {
    ::DeleteDC(dc);
    for (int i = 0; i < merged.GetSize(); ++i) delete merged[i];
    if (e->IsKindOf(RUNTIME_CLASS(CUserException))) {
      e->Delete();
      return FALSE;
    }
    throw;
  }
  ::DeleteDC(dc);
  for (int i = 0; i < merged.GetSize(); ++i)
    if (merged[i] != NULL) ReplacePage(i, merged[i]);
  UpdateAllViews(NULL, 0, NULL);
  return TRUE;
}

BOOL CFaxDoc::ChooseFile(CString& rPath, UINT nIDTitle, DWORD dwFlags, BOOL bOpen, int nPageCount,
                         CFileFilter** ppFilter) {
  CString filter;
  CRuntimeClass* classes[kFileFilterCount];
  int taken = 0;
  int initial = 0;
  CString defExt;
  for (int i = 0; i < kFileFilterCount; ++i) {
    CFileFilter* f = NewFilter(kFileFilters[i]);
    const BOOL take = bOpen ? f->HasCapability(FILTER_CAN_OPEN)
                            : f->HasCapability(FILTER_CAN_SAVE) && (nPageCount < 2 || f->HasCapability(FILTER_MULTI_PAGE));
    if (take) {
      CString desc, ext;
      f->GetFilterString(&desc, bOpen ? 0 : 2);
      f->GetFilterString(&ext, bOpen ? 1 : 3);
      filter += desc + "|*" + ext + "|";
      if (taken == 0 || (m_pFileFilter != NULL && m_pFileFilter->IsKindOf(kFileFilters[i]))) {
        initial = taken;
        defExt = ext.Mid(1);
      }
      classes[taken++] = kFileFilters[i];
    }
    delete f;
  }
  if (taken == 0) return FALSE;
  if (bOpen) {
    CString all;
    all.LoadString(AFX_IDS_ALLFILTER);
    filter += all + "|*.*|";
  }
  filter += "|";
  CFilterFileDialog dlg(bOpen, rPath, (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | dwFlags) & ~OFN_SHOWHELP, filter,
                        AfxGetMainWnd());
  CString title;  // without the string, the dialog's own title rather than none
  if (title.LoadString(nIDTitle)) dlg.m_ofn.lpstrTitle = title;
  dlg.m_ofn.nFilterIndex = (DWORD)initial + 1;
  dlg.m_ofn.lpstrDefExt = defExt;
  if (dlg.DoModal() != IDOK) return FALSE;
  rPath = dlg.GetPathName();
  if (ppFilter != NULL) {
    int chosen = (int)dlg.m_ofn.nFilterIndex - 1;
    if (chosen < 0 || chosen >= taken) chosen = 0;
    if (m_pFileFilter != NULL && m_pFileFilter->IsKindOf(classes[chosen])) *ppFilter = m_pFileFilter;
    else *ppFilter = NewFilter(classes[chosen]);
  }
  return TRUE;
}

BOOL CFaxDoc::SaveWithFilter(LPCTSTR lpszPath, CFileFilter* pChosen, BOOL bReplace) {
  CFileFilter* pPrevious = m_pFileFilter;
  CFileFilter* pUsed = pChosen != NULL ? pChosen : pPrevious;
  m_pFileFilter = pUsed;
  CPageSet all;
  for (int i = 0; i < GetPageCount(); ++i) all.Add(i);
  CWaitCursor wait;
  const BOOL ok = SaveFile(lpszPath, pUsed, all);
  if (ok && bReplace) {
    // The document is now the file written: its path and format.
    if (pPrevious != NULL && pPrevious != pUsed) delete pPrevious;
    SetPathName(lpszPath);
  } else {
    m_pFileFilter = pPrevious;
    if (pUsed != NULL && pUsed != pPrevious) delete pUsed;
  }
  if (ok) SetModifiedFlag(FALSE);
  return ok;
}

BOOL CFaxDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace) {
  EndInPlaceEdit();
  CString path(lpszPathName);
  CFileFilter* pChosen = NULL;
  // A format that holds one page cannot take more: Save asks for a name and format then.
  if (!path.IsEmpty() && m_pFileFilter != NULL && GetPageCount() > 1 && !m_pFileFilter->HasCapability(FILTER_MULTI_PAGE) &&
      !s_bScanAndExitSaving)
    path.Empty();
  if (path.IsEmpty()) {
    path = GetPathName();
    if (bReplace && path.IsEmpty()) {
      path = GetTitle().Left(8);
      const int bad = path.FindOneOf(" #%;/\\");
      if (bad >= 0) path = path.Left(bad);
      CString ext;
      if (GetDocTemplate() != NULL) GetDocTemplate()->GetDocString(ext, CDocTemplate::filterExt);
      path += ext;
    }
    if (!ChooseFile(path, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                    FALSE, GetPageCount(), &pChosen))
      return FALSE;
    if (pChosen == m_pFileFilter) pChosen = NULL;
  } else if (s_bScanAndExitSaving) {
    pChosen = new CFaxFileFilter;
  }
  if (pChosen == NULL && m_pFileFilter == NULL) pChosen = new CFaxFileFilter;
  return SaveWithFilter(path, pChosen, bReplace);
}

BOOL CFaxDoc::SaveAs(LPCTSTR lpszPath, CFileFilter* pFilter, BOOL bReplace) {
  if (pFilter == m_pFileFilter) pFilter = NULL;
  return SaveWithFilter(lpszPath, pFilter, bReplace);
}

BOOL CFaxDoc::ExportPagesTo(LPCTSTR lpszPath, CFileFilter* pFilter, const CPageSet& pages) {
  CWaitCursor wait;
  return SaveFile(lpszPath, pFilter, pages);
}

BOOL CFaxDoc::ExportPages(const CPageSet& pages) {
  CString path;
  CFileFilter* pFilter = NULL;
  if (!ChooseFile(path, IDS_FILE_EXPORT, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, FALSE, pages.Count(), &pFilter))
    return FALSE;
  const BOOL ok = ExportPagesTo(path, pFilter, pages);
  if (pFilter != m_pFileFilter) delete pFilter;
  return ok;
}

// --------------------------------------------------------------------------------- commands

void CFaxDoc::OnFileOpen() {
  EndInPlaceEdit();
  CString path;
  if (!ChooseFile(path, AFX_IDS_OPENFILE, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, TRUE, 0, NULL)) return;
  AfxGetApp()->OpenDocumentFile(path);
}

void CFaxDoc::OnUpdateFileSave(CCmdUI* pCmdUI) { pCmdUI->Enable(GetPageCount() > 0 && IsModified()); }
void CFaxDoc::OnUpdateFileSaveAs(CCmdUI* pCmdUI) { pCmdUI->Enable(GetPageCount() > 0); }

void CFaxDoc::OnFileRevert() {
  EndInPlaceEdit();
  if (!IsModified() || GetPathName().IsEmpty()) return;
  if (AfxMessageBox(IDS_DISCARD_CHANGES, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  const CString path = GetPathName();
  SetModifiedFlag(FALSE);
  if (OnNewDocument()) AfxGetApp()->OpenDocumentFile(path);
}

void CFaxDoc::OnUpdateFileRevert(CCmdUI* pCmdUI) { pCmdUI->Enable(IsModified() && !GetPathName().IsEmpty()); }

void CFaxDoc::OnFileImport() {
  EndInPlaceEdit();
  CString path;
  if (!ChooseFile(path, IDS_FILE_IMPORT, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, TRUE, 0, NULL)) return;
  try {
    LoadFile(path, FALSE);
    UpdateAllViews(NULL, 0, NULL);
  } catch (CException* e) {
    SendInitialUpdate();
    ReportSaveLoadException(path, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    e->Delete();
  }
}

void CFaxDoc::OnUpdateFileImport(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pFileFilter == NULL || m_pFileFilter->HasCapability(FILTER_MULTI_PAGE));
}

void CFaxDoc::OnFileMerge() {
  EndInPlaceEdit();
  try {
    MergeMarkup();
  } catch (CException* e) {
    ReportSaveLoadException(GetPathName(), e, FALSE, AFX_IDP_FAILED_TO_SAVE_DOC);
    e->Delete();
  }
}

void CFaxDoc::OnUpdateFileMerge(CCmdUI* pCmdUI) { pCmdUI->Enable(PageHasMarkup(-1)); }
