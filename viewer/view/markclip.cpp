/*
 * Turns a list of markup objects into a clipboard memory block and back through an MFC archive.
 * Storing writes to a growable shared file first, then copies exactly the bytes written into a new
 * block that the caller owns. Loading locks the block, copies its bytes and rebuilds the objects
 * in a local list, which is handed over only once the whole read has succeeded. Storing reports
 * failure as NULL, whereas loading throws.
 */
#include "markclip.h"

#include <string.h>

#include <set>
#include <vector>

const TCHAR kMarkupClipFormatName[] = _T("Fax Annotation");

namespace {
const UINT kArchiveBuffer = 1024;
}

HGLOBAL StoreMarkupClip(const CObList& objects, int rotation, BOOL hasPage) {
  HGLOBAL block = NULL;
  try {
    CSharedFile file(GMEM_MOVEABLE | GMEM_SHARE, 4096);
    {
      CArchive ar(&file, CArchive::store, kArchiveBuffer);
      // A page with no objects gives four bytes, a zero count and the rotation; without a page the
      // block holds the two count bytes alone.
      ar << WORD(hasPage ? objects.GetCount() : 0);
      if (hasPage) {
        ar << WORD(rotation & 3);
        for (POSITION pos = objects.GetHeadPosition(); pos != NULL;) ar.WriteObject(objects.GetNext(pos));
      }
      // Closing flushes the archive's buffer into the file; the length taken below would otherwise
      // miss the buffered bytes.
      ar.Close();
    }
    const DWORD length = (DWORD)file.GetLength();
    std::vector<BYTE> bytes(length);
    file.SeekToBegin();
    if (length > 0 && file.Read(bytes.data(), length) != length) AfxThrowFileException(CFileException::endOfFile);
    block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length > 0 ? length : 1);
    if (block == NULL) return NULL;
    void* p = ::GlobalLock(block);
    if (p == NULL) {
      ::GlobalFree(block);
      return NULL;
    }
    if (length > 0) memcpy(p, bytes.data(), length);
    ::GlobalUnlock(block);
    return block;
  } catch (CException* e) {
    e->Delete();
    if (block != NULL) ::GlobalFree(block);
    return NULL;
  }
}

void LoadMarkupClipBytes(const void* data, size_t size, CObList& objects, int* rotation) {
  if (rotation != NULL) *rotation = 0;
  if (data == NULL || size < sizeof(WORD) || size > 0x7FFFFFFF)
    AfxThrowArchiveException(CArchiveException::endOfFile);
  // A private copy: the block may be changed by its owner while it is read.
  std::vector<BYTE> bytes(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
  CMemFile file(bytes.data(), (UINT)bytes.size());
  CArchive ar(&file, CArchive::load, kArchiveBuffer);
  // CObList does not delete its elements: on failure they must be deleted explicitly, on success
  // their pointers pass to the caller's list.
  CObList loaded;
  try {
    WORD count = 0;
    ar >> count;
    if (count > 0) {
      // Each object takes at least its two-byte class tag.
      if (count > (size - 2 * sizeof(WORD)) / 2) AfxThrowArchiveException(CArchiveException::endOfFile);
      WORD turns = 0;
      ar >> turns;
      if (turns > 3) AfxThrowArchiveException(CArchiveException::badSchema);
      std::set<const CObject*> seen;
      for (WORD i = 0; i < count; ++i) {
        CAnnotationObject* o = ReadMarkupListEntry(ar, seen);
        if (o == NULL) AfxThrowArchiveException(CArchiveException::badClass);
        loaded.AddTail(o);
      }
      if (rotation != NULL) *rotation = turns;
    }
    ar.Close();
  } catch (CException*) {
    // Abort detaches the archive without raising another exception, so the original one can be
    // rethrown.
    ar.Abort();
    DeleteMarkupList(loaded);
    throw;
  }
  objects.AddTail(&loaded);
}

void LoadMarkupClip(HGLOBAL hData, CObList& objects, int* rotation) {
  if (hData == NULL) AfxThrowArchiveException(CArchiveException::endOfFile);
  const SIZE_T size = ::GlobalSize(hData);
  const void* p = ::GlobalLock(hData);
  if (p == NULL) AfxThrowArchiveException(CArchiveException::endOfFile);
  try {
    LoadMarkupClipBytes(p, size, objects, rotation);
  } catch (CException*) {
    ::GlobalUnlock(hData);
    throw;
  }
  ::GlobalUnlock(hData);
}
