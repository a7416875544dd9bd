// CMemFile: a file in a growing memory block; CSharedFile: the same over a global memory
// block (Windows trees).
#include "afx.h"

#include <stdlib.h>
#include <string.h>

// Serves file reads, writes and seeks from one contiguous buffer, keeping the position, the data
// length and the buffer size as separate counts. Write and SetLength go through GrowFile when the
// buffer is too small, and GrowFile gets its memory from Alloc or Realloc. The Windows class
// replaces these two and Free with calls on a global memory handle and inherits the reading,
// writing and seeking. Close frees the buffer only while m_bAutoDelete is set, and it clears the
// growth size, so a closed file needs a new buffer before it can be written again.
IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(NULL),
      m_bAutoDelete(TRUE) {}

// The buffer stays the caller's, so Close does not free it. One that may grow must come from
// malloc, because GrowFile hands it to Realloc.
CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(nBufferSize),
      m_nFileSize(nGrowBytes == 0 ? nBufferSize : 0), m_lpBuffer(lpBuffer), m_bAutoDelete(FALSE) {}

CMemFile::~CMemFile() {
  if (m_lpBuffer != NULL) Close();
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  if (m_lpBuffer != NULL && m_bAutoDelete) Free(m_lpBuffer);
  m_nGrowBytes = nGrowBytes;
  m_nPosition = 0;
  m_nBufferSize = nBufferSize;
  // A fixed buffer holds its data; a growable one starts empty.
  m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
  m_lpBuffer = lpBuffer;
  m_bAutoDelete = FALSE;
}

// The caller takes over the block. The growth size is kept, so a growable file can be written
// again and starts with a fresh Alloc.
BYTE* CMemFile::Detach() {
  BYTE* lpBuffer = m_lpBuffer;
  m_lpBuffer = NULL;
  m_nFileSize = 0;
  m_nBufferSize = 0;
  m_nPosition = 0;
  return lpBuffer;
}

BYTE* CMemFile::Alloc(DWORD nBytes) { return (BYTE*)malloc(nBytes ? nBytes : 1); }
BYTE* CMemFile::Realloc(BYTE* lpMem, DWORD nBytes) { return (BYTE*)realloc(lpMem, nBytes ? nBytes : 1); }
BYTE* CMemFile::Memcpy(BYTE* lpMemTarget, const BYTE* lpMemSource, UINT nBytes) {
  return (BYTE*)memcpy(lpMemTarget, lpMemSource, nBytes);
}
void CMemFile::Free(BYTE* lpMem) { free(lpMem); }

DWORD CMemFile::GetPosition() const { return m_nPosition; }

void CMemFile::GrowFile(DWORD dwNewLen) {
  if (dwNewLen <= m_nBufferSize) return;
  // A fixed buffer cannot grow.
  if (m_nGrowBytes == 0) AfxThrowMemoryException();
  // Grow in steps of the growth size.
  uint64_t dwNewBufferSize = m_nBufferSize;
  while (dwNewBufferSize < dwNewLen) dwNewBufferSize += m_nGrowBytes;
  // The sum is 64 bits wide so the steps cannot wrap, but the size must fit a DWORD. With a growth
  // size of 1024, an empty buffer and 1500 bytes needed, it ends at 2048.
  if (dwNewBufferSize > 0xFFFFFFFFu) AfxThrowMemoryException();
  BYTE* lpNew = m_lpBuffer == NULL ? Alloc((DWORD)dwNewBufferSize) : Realloc(m_lpBuffer, (DWORD)dwNewBufferSize);
  // Checked before m_lpBuffer changes, so after a failed realloc the file still has its old block
  // and size.
  if (lpNew == NULL) AfxThrowMemoryException();
  m_lpBuffer = lpNew;
  m_nBufferSize = (DWORD)dwNewBufferSize;
}

DWORD CMemFile::GetLength() const { return m_nFileSize; }

void CMemFile::SetLength(DWORD dwNewLen) {
  if (dwNewLen > m_nBufferSize) GrowFile(dwNewLen);
  // Bytes gained read as zero, even where the buffer still holds data cut off by an earlier,
  // shorter length.
  if (dwNewLen > m_nFileSize && m_lpBuffer != NULL) memset(m_lpBuffer + m_nFileSize, 0, dwNewLen - m_nFileSize);
  if (dwNewLen < m_nPosition) m_nPosition = dwNewLen;
  m_nFileSize = dwNewLen;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  // Seek may leave the position beyond the end; returning here keeps the subtraction below from
  // wrapping.
  if (nCount == 0 || m_nPosition >= m_nFileSize) return 0;
  UINT nRead = m_nFileSize - m_nPosition < nCount ? (UINT)(m_nFileSize - m_nPosition) : nCount;
  Memcpy((BYTE*)lpBuf, m_lpBuffer + m_nPosition, nRead);
  m_nPosition += nRead;
  return nRead;
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if ((uint64_t)m_nPosition + nCount > 0xFFFFFFFFu) AfxThrowFileException(CFileException::diskFull);
  DWORD dwEnd = m_nPosition + nCount;
  // Growth can move the block, so it comes before any use of m_lpBuffer. With length 10, position
  // 15 and 5 bytes to write, zeros go to 10 to 14, data to 15 to 19, and the length becomes 20.
  if (dwEnd > m_nBufferSize) GrowFile(dwEnd);
  // A write beyond the end after a seek leaves zeros in the gap.
  if (m_nPosition > m_nFileSize) memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  Memcpy(m_lpBuffer + m_nPosition, (const BYTE*)lpBuf, nCount);
  m_nPosition = dwEnd;
  if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}

LONG CMemFile::Seek(LONG lOff, UINT nFrom) {
  int64_t base;
  switch (nFrom) {
    case begin: base = 0; break;
    case current: base = m_nPosition; break;
    case end: base = m_nFileSize; break;
    default: AfxThrowFileException(CFileException::badSeek); 
  }
  int64_t lNewPos = base + lOff;
  // The upper limit is the largest LONG, the type the position is returned in. A position past the
  // end is accepted and does not change the length.
  if (lNewPos < 0 || lNewPos > 0x7FFFFFFF) AfxThrowFileException(CFileException::badSeek);
  m_nPosition = (DWORD)lNewPos;
  return (LONG)m_nPosition;
}

void CMemFile::Flush() {}

void CMemFile::Close() {
  m_nGrowBytes = 0;
  m_nPosition = 0;
  m_nBufferSize = 0;
  m_nFileSize = 0;
  if (m_lpBuffer != NULL && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = NULL;
}

void CMemFile::Abort() { Close(); }

void CMemFile::LockRange(DWORD, DWORD) { AfxThrowNotSupportedException(); }
void CMemFile::UnlockRange(DWORD, DWORD) { AfxThrowNotSupportedException(); }
CFile* CMemFile::Duplicate() const { AfxThrowNotSupportedException(); }

BOOL CMemFile::GetStatus(CFileStatus& rStatus) const {
  rStatus = CFileStatus();
  rStatus.m_size = (LONG)m_nFileSize;
  return TRUE;
}

UINT CMemFile::GetBufferPtr(UINT nCommand, UINT nCount, void** ppBufStart, void** ppBufMax) {
  (void)nCommand;
  (void)nCount;
  (void)ppBufStart;
  (void)ppBufMax;
  return 0;  // archives copy through their own buffer
}

#if AFX_WINDOWS_TREE

IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)

CSharedFile::CSharedFile(UINT nAllocFlags, UINT nGrowBytes)
    : CMemFile(nGrowBytes), m_nAllocFlags(nAllocFlags), m_hGlobalMemory(NULL), m_bAllowGrow(TRUE) {}

// Closing has to happen here: once the base destructor runs, virtual calls reach CMemFile::Free,
// which would pass global memory to free().
CSharedFile::~CSharedFile() {
  if (m_lpBuffer != NULL) Close();
}

BYTE* CSharedFile::Alloc(DWORD nBytes) {
  HGLOBAL hMem = GlobalAlloc(m_nAllocFlags, nBytes ? nBytes : 1);
  if (hMem == NULL) return NULL;
  m_hGlobalMemory = hMem;
  // The block stays locked while the file uses it, so m_lpBuffer stays valid.
  return (BYTE*)GlobalLock(hMem);
}

BYTE* CSharedFile::Realloc(BYTE*, DWORD nBytes) {
  if (!m_bAllowGrow) return NULL;
  GlobalUnlock(m_hGlobalMemory);
  HGLOBAL hNew = GlobalReAlloc(m_hGlobalMemory, nBytes ? nBytes : 1, m_nAllocFlags);
  if (hNew == NULL) {
    // The block was unlocked for the attempt, so it is locked again and the old data stays usable
    // after GrowFile throws.
    m_lpBuffer = (BYTE*)GlobalLock(m_hGlobalMemory);
    return NULL;
  }
  m_hGlobalMemory = hNew;
  return (BYTE*)GlobalLock(hNew);
}

void CSharedFile::Free(BYTE*) {
  GlobalUnlock(m_hGlobalMemory);
  GlobalFree(m_hGlobalMemory);
  m_hGlobalMemory = NULL;
}

// The caller gets the handle unlocked and has to free it. With the growth size at 0, writes fail
// until SetHandle supplies a block.
HGLOBAL CSharedFile::Detach() {
  HGLOBAL hMem = m_hGlobalMemory;
  if (hMem != NULL) GlobalUnlock(hMem);
  m_hGlobalMemory = NULL;
  m_lpBuffer = NULL;
  m_nFileSize = 0;
  m_nBufferSize = 0;
  m_nPosition = 0;
  m_nGrowBytes = 0;
  return hMem;
}

void CSharedFile::SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow) {
  if (m_lpBuffer != NULL) Close();
  m_hGlobalMemory = hGlobalMemory;
  m_lpBuffer = (BYTE*)GlobalLock(hGlobalMemory);
  m_nBufferSize = m_nFileSize = (DWORD)GlobalSize(hGlobalMemory);
  m_nPosition = 0;
  m_bAllowGrow = bAllowGrow;
  // The file owns the block from here on, as with a block it allocated itself.
  m_bAutoDelete = TRUE;
  // Close sets the growth size to 0, which GrowFile would take for a fixed buffer.
  if (m_nGrowBytes == 0) m_nGrowBytes = 4096;
}

#endif
