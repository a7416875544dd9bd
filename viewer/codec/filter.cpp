/*
 * Layers file objects on one another: each filter forwards reads, writes, seeks and length calls
 * to the file attached to it. Opening by name opens the embedded file and hands it to a virtual
 * attach step, where a derived class can refuse the content. Close and Abort take the file back
 * through Detach, so a line coder first returns its unread bytes or flushes its output. A coder is
 * attached with AttachData, BeginRead or BeginWrite then allocates the line record and the byte
 * buffer, and a derived ReadLine or WriteLine does the coding. Both directions share that buffer
 * and its m_nBufFill counter.
 */
#include "filter.h"

#include <string.h>

IMPLEMENT_DYNAMIC(CFilter, CFile)
IMPLEMENT_DYNAMIC(CFileFilter, CFilter)
IMPLEMENT_DYNAMIC(CDataFilter, CFilter)

// ---------------------------------------------------------------------------------- CFilter

CFilter::CFilter() : m_pFile(NULL), m_nOpenFlags(0), m_bAutoDelete(FALSE) {}

CFilter::~CFilter() {
  try {
    Abort();
  } catch (CException* e) {
    e->Delete();
  }
}

CFile* CFilter::Attached() const {
  if (m_pFile == NULL) AfxThrowFileException(CFileException::invalidFile);
  return m_pFile;
}

BOOL CFilter::AttachOwn(LPCTSTR, UINT nOpenFlags) { return Attach(&m_file, nOpenFlags, FALSE); }

BOOL CFilter::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  return OpenWith(lpszFileName, nOpenFlags, pError, FALSE);
}

// Failures come from two places: m_file.Open fills *pError itself, while an exception from the
// attach step is translated by its type below.
BOOL CFilter::OpenWith(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError, BOOL) {
  if (!m_file.Open(lpszFileName, nOpenFlags, pError)) return FALSE;
  try {
    // A plain refusal becomes an exception so that it takes the same clean-up path as a failure
    // inside the attach step.
    if (!AttachOwn(lpszFileName, nOpenFlags)) AfxThrowFileException(CFileException::generic, -1, lpszFileName);
  } catch (CException* e) {
    if (pError != NULL) {
      if (e->IsKindOf(RUNTIME_CLASS(CUserException))) {
        pError->m_cause = CFileException::none;
      } else if (CFileException* fe = DYNAMIC_DOWNCAST(CFileException, e)) {
        pError->m_cause = fe->m_cause;
        pError->m_lOsError = fe->m_lOsError;
      } else {
        pError->m_cause = CFileException::generic;
      }
      pError->m_strFileName = lpszFileName;
    }
    e->Delete();
    // The attach step may have stored &m_file before it failed. Unhooking it keeps a later Close
    // or Detach from using the aborted file.
    if (m_pFile == &m_file) {
      m_pFile = NULL;
      m_nOpenFlags = 0;
    }
    m_file.Abort();
    return FALSE;
  }
  return TRUE;
}

void CFilter::Close() {
  CFile* f = Detach();
  if (f != NULL) {
    // CFilter::Detach leaves m_bAutoDelete as it was, because the flag is still needed here to
    // decide who frees the object.
    f->Close();
    if (m_bAutoDelete) delete f;
  }
  m_bAutoDelete = FALSE;
}

void CFilter::Abort() {
  CFile* f = NULL;
  try {
    f = Detach();
  } catch (CException* e) {
    // Aborting never throws: what could not be finished is dropped.
    e->Delete();
    // A derived Detach that threw never reached the base version, so m_pFile still holds the file
    // and is taken directly.
    f = m_pFile;
    m_pFile = NULL;
    m_nOpenFlags = 0;
  }
  if (f != NULL) {
    f->Abort();
    if (m_bAutoDelete) delete f;
  }
  m_bAutoDelete = FALSE;
}

DWORD CFilter::GetPosition() const { return Attached()->GetPosition(); }
LONG CFilter::Seek(LONG lOff, UINT nFrom) { return Attached()->Seek(lOff, nFrom); }
void CFilter::SetLength(DWORD dwNewLen) { Attached()->SetLength(dwNewLen); }
DWORD CFilter::GetLength() const { return Attached()->GetLength(); }
UINT CFilter::Read(void* lpBuf, UINT nCount) { return Attached()->Read(lpBuf, nCount); }
void CFilter::Write(const void* lpBuf, UINT nCount) { Attached()->Write(lpBuf, nCount); }
void CFilter::SetFilePath(LPCTSTR lpszNewName) { m_strFileName = lpszNewName; }
void CFilter::Flush() {
  if (m_pFile != NULL) m_pFile->Flush();
}

BOOL CFilter::Attach(CFile* pFile, UINT nFlags, BOOL bAutoDelete) {
  m_pFile = pFile;
  m_nOpenFlags = nFlags;
  m_bAutoDelete = bAutoDelete;
  return TRUE;
}

CFile* CFilter::Detach() {
  CFile* f = m_pFile;
  m_pFile = NULL;
  m_nOpenFlags = 0;
  return f;
}

// ------------------------------------------------------------------------------ CFileFilter

CFileFilter::CFileFilter() {}
CFileFilter::~CFileFilter() {}

// Sends the open to AttachFile so that a container also receives the name, for which Attach has no
// parameter.
BOOL CFileFilter::AttachOwn(LPCTSTR lpszFileName, UINT nOpenFlags) {
  return AttachFile(&m_file, lpszFileName, nOpenFlags, FALSE);
}

LPCTSTR CFileFilter::FilterText() const { return ""; }

// Skips one line feed per index. With "Fax\n.fax", index 1 gives ".fax" and index 2 runs out of
// line feeds and leaves the result empty.
void CFileFilter::GetFilterString(CString* pOut, int index) {
  pOut->Empty();
  if (index < 0) return;
  const char* p = FilterText();
  for (int i = 0; i < index; ++i) {
    p = strchr(p, '\n');
    if (p == NULL) return;
    ++p;
  }
  const char* e = strchr(p, '\n');
  *pOut = e ? CString(p, (int)(e - p)) : CString(p);
}

BOOL CFileFilter::HasCapability(int) { return FALSE; }
BOOL CFileFilter::AttachFile(CFile* pFile, LPCTSTR, UINT nFlags, BOOL bAutoDelete) {
  return Attach(pFile, nFlags, bAutoDelete);
}
int CFileFilter::GetUseCount() { return -1; }
int CFileFilter::GetPageCount() { return 1; }
int CFileFilter::GetFormatCount() { return 1; }
CFormat* CFileFilter::GetFormat(int) { return NULL; }
int CFileFilter::AddFormat(CFormat*) { return -1; }
BOOL CFileFilter::OpenPage(int, UINT, CFileException*) { return TRUE; }
void CFileFilter::ClosePage() {}
BOOL CFileFilter::BeginPageData(int, UINT, CFileException*) { return TRUE; }
void CFileFilter::EndPageData() {}
BOOL CFileFilter::BeginMarkup(UINT, CFileException*) { return FALSE; }
void CFileFilter::EndMarkup() {}
int CFileFilter::GetRotation() { return 0; }
void CFileFilter::SetRotation(int) {}
void CFileFilter::Remove(LPCTSTR lpszName) { CFile::Remove(lpszName); }

// ------------------------------------------------------------------------------ CDataFilter

CDataFilter::CDataFilter()
    : m_nLine(-1),
      m_nLineHeight(1),
      m_nRunCount(0),
      m_nRunCapacity(0),
      m_pBoundary(NULL),
      m_pValue(NULL),
      m_nBufRead(0),
      m_nBufFill(0),
      m_nBufferSize(0),
      m_dwDataStart(0),
      m_pBuffer(NULL),
      m_nWidth(0) {}

CDataFilter::~CDataFilter() {
  // The filter's own Abort runs in the CFilter destructor, after this class is gone; end the
  // open direction here, while the coder's overrides still exist, without writing anything.
  FreeArrays();
  delete[] m_pBuffer;
  m_pBuffer = NULL;
}

void CDataFilter::FreeArrays() {
  delete[] m_pBoundary;
  delete[] m_pValue;
  m_pBoundary = NULL;
  m_pValue = NULL;
  m_nRunCapacity = 0;
}

void CDataFilter::AllocArrays(int capacity) {
  FreeArrays();
  if (capacity <= 0) return;
  try {
    m_pBoundary = new int[capacity];
    m_pValue = new int[capacity];
  } catch (std::bad_alloc&) {
    FreeArrays();
    AfxThrowMemoryException();
  }
  for (int i = 0; i < capacity; ++i) {
    m_pBoundary[i] = 0;
    // Values start as 0, 1, 0, 1, so runs alternate between the two levels even before a coder
    // writes any value.
    m_pValue[i] = i & 1;
  }
  m_nRunCapacity = capacity;
}

// The open direction must end while m_pFile is still set: EndWrite flushes to it and EndRead seeks
// in it.
CFile* CDataFilter::Detach() {
  if (m_pFile != NULL) {
    if (IsWriting())
      EndWrite();
    else
      EndRead();
  }
  return CFilter::Detach();
}

void CDataFilter::Reset() {
  m_nLine = -1;
  m_nBufRead = 0;
  m_nBufFill = 0;
}

BOOL CDataFilter::IsFormatSupported(CFormat*, UINT) { return FALSE; }

BOOL CDataFilter::AttachData(CFormat* pFormat, CFile* pFile, UINT nFlags, BOOL bAutoDelete) {
  if (pFormat == NULL || pFile == NULL || !IsFormatSupported(pFormat, nFlags)) return FALSE;
  // The line height divides rows; resolutions that give none describe no page.
  const int lineHeight = pFormat->GetLineHeight();
  if (lineHeight <= 0 || pFormat->GetWidth() <= 0) return FALSE;
  if (!Attach(pFile, nFlags, bAutoDelete)) return FALSE;
  m_nLineHeight = lineHeight;
  m_nWidth = pFormat->GetWidth();
  // The data starts wherever the file stands now, so the caller must position it first; SeekLine
  // rewinds to this offset.
  m_dwDataStart = pFile->GetPosition();
  Reset();
  return TRUE;
}

int CDataFilter::GetLevels() { return 2; }

COLORREF CDataFilter::GetLevelColor(int level) { return level <= 0 ? 0xFFFFFF : 0x000000; }

void CDataFilter::BeginRead() {
  EndRead();
  m_nRunCount = 0;
  // A line of w one-pixel runs needs w + 1 boundaries, from 0 to w, and one entry stays spare: a
  // width of 1728 gives 1730.
  AllocArrays(m_nWidth + 2);
  m_nBufRead = m_nBufFill = 0;
  if (m_nBufferSize > 0 && m_pBuffer == NULL) m_pBuffer = new BYTE[m_nBufferSize];
}

// Gives back what was read ahead, so the file stands just after the last byte handed out. With 512
// bytes buffered and 100 taken, it seeks back 412.
void CDataFilter::EndRead() {
  const int unread = m_nBufFill - m_nBufRead;
  m_nBufRead = m_nBufFill = 0;
  if (unread > 0 && m_pFile != NULL) Seek(-unread, CFile::current);
  delete[] m_pBuffer;
  m_pBuffer = NULL;
  FreeArrays();
}

void CDataFilter::BeginWrite(int capacity) {
  EndWrite();
  m_nRunCount = 0;
  AllocArrays(capacity);
  m_nBufFill = 0;
  if (m_nBufferSize > 0 && m_pBuffer == NULL) m_pBuffer = new BYTE[m_nBufferSize];
}

void CDataFilter::EndWrite() {
  FlushBuffer();
  delete[] m_pBuffer;
  m_pBuffer = NULL;
  FreeArrays();
}

BOOL CDataFilter::IsEndOfData() { return TRUE; }

BOOL CDataFilter::SeekLine(int line) {
  if (line - 1 == m_nLine) return !IsEndOfData();
  if (line - 1 < m_nLine) {
    Reset();
    Seek((LONG)m_dwDataStart, CFile::begin);
  }
  while (m_nLine < line - 1)
    if (!ReadLine()) return FALSE;
  return TRUE;
}

BOOL CDataFilter::ReadLine() { return FALSE; }
BOOL CDataFilter::WriteLine() { return FALSE; }
int CDataFilter::GetLineCount() { return 0; }

int CDataFilter::FillBuffer() {
  m_nBufRead = 0;
  m_nBufFill = 0;
  if (m_pBuffer == NULL || m_pFile == NULL) return 0;
  m_nBufFill = (int)Read(m_pBuffer, (UINT)m_nBufferSize);
  return m_nBufFill;
}

int CDataFilter::GetByte() {
  if (m_nBufRead >= m_nBufFill && FillBuffer() <= 0) return -1;
  return m_pBuffer[m_nBufRead++];
}

void CDataFilter::PutByte(BYTE b) {
  if (m_pBuffer == NULL) {
    Write(&b, 1);
    return;
  }
  if (m_nBufFill >= m_nBufferSize) FlushBuffer();
  m_pBuffer[m_nBufFill++] = b;
}

void CDataFilter::FlushBuffer() {
  if (m_nBufFill > 0 && m_pBuffer != NULL && m_pFile != NULL) {
    const int n = m_nBufFill;
    // Cleared before the Write, so that bytes whose Write throws are not sent again by a later
    // flush.
    m_nBufFill = 0;
    Write(m_pBuffer, (UINT)n);
  }
  m_nBufFill = 0;
}
