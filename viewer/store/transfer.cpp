/*
 * Moves a page image between two files, either byte for byte or decoded line by line and coded
 * again. TransferImage asks TransferRecodes which way applies; the recoding path takes a reader
 * and a writer from FindDataFilter and passes each line across as a record of run boundaries and
 * values. Both paths report through Step, where a cancel becomes an exception, so a stopped
 * transfer unwinds like a failed one. Attached filters belong to the function that asked for them,
 * which detaches and deletes them on success and on failure.
 */
#include "transfer.h"

#include <limits.h>

#include "bmpfilter.h"
#include "t4filter.h"

namespace {

// FindDataFilter and IsFormatReadable walk this table and the first match wins. A class listed
// here needs MFC's dynamic creation, since CreateObject returns NULL without it and both loops
// then pass over the class.
CRuntimeClass* const kDataFilterClasses[] = {
    RUNTIME_CLASS(CFaxDataFilter),
    RUNTIME_CLASS(CFax2DDataFilter),
    RUNTIME_CLASS(CBmpDataFilter),
    RUNTIME_CLASS(CPcxDataFilter),
};

// Whether palette entry 1 is darker than entry 0 (a missing entry counts as white).
BOOL OneIsDarker(const CFormat* f) {
  const COLORREF c0 = f->GetPaletteSize() > 0 ? f->GetPaletteEntry(0) : 0xFFFFFF;
  const COLORREF c1 = f->GetPaletteSize() > 1 ? f->GetPaletteEntry(1) : 0xFFFFFF;
  return (DWORD)c1 < (DWORD)c0;
}

BOOL PalettesDisagree(const CFormat* a, const CFormat* b) { return OneIsDarker(a) != OneIsDarker(b); }

void Step(CTransferProgress* p, DWORD done, DWORD total) {
  if (p == NULL) return;
  // Cancel is tested before the zero total, so a transfer of unknown length can still be stopped.
  if (p->IsCancelled()) AfxThrowUserException();
  if (total == 0) return;
  // Widened to 64 bits because the product outgrows an int: a range of 100 at 50,000,000 bytes is
  // 5,000,000,000.
  p->SetStepPos((int)((LONGLONG)p->GetStepRange() * done / total));
}

void CopyBytes(CFile* target, CFile* source, CTransferProgress* pProgress) {
  BYTE block[4096];
  const DWORD length = source->GetLength();
  for (;;) {
    const UINT n = source->Read(block, sizeof block);
    if (n == 0) break;
    target->Write(block, n);
    Step(pProgress, source->GetPosition(), length);
  }
}

void DropFilter(CDataFilter*& f) {
  if (f == NULL) return;
  // Detaching a writer finishes its data; on the way out of a failure that may throw too.
  try {
    f->Detach();
  } catch (CException* e) {
    e->Delete();
  }
  delete f;
  f = NULL;
}

void Recode(CFile* target, CFormat* pTargetFormat, CFile* source, CFormat* pSourceFormat,
            CTransferProgress* pProgress) {
  const BOOL invert = PalettesDisagree(pTargetFormat, pSourceFormat);
  CDataFilter* reader = NULL;
  CDataFilter* writer = NULL;
  try {
    reader = FindDataFilter(pSourceFormat, source, 0, FALSE);
    writer = FindDataFilter(pTargetFormat, target, CFile::modeCreate, FALSE);
    if (reader == NULL || writer == NULL) AfxThrowArchiveException(5);

    // Without a known height (the T.4 readers count no lines ahead) every line the reader
    // delivers is copied; the progress then follows the source position.
    int limit = pSourceFormat->GetHeight();
    if (limit <= 0) limit = reader->GetLineCount();
    const DWORD length = limit > 0 ? 0 : source->GetLength();
    reader->BeginRead();
    writer->BeginWrite(reader->m_nRunCapacity);
    const int width = writer->GetWidth();
    const int levels = writer->GetLevels();
    const int rh = reader->m_nLineHeight;
    const int wh = writer->m_nLineHeight;
    const int repeat = rh - (rh < wh ? rh : wh) + 1;

    while (reader->ReadLine() && (limit <= 0 || reader->m_nLine < limit)) {
      if ((reader->m_nLine * rh) % wh != 0) continue;
      const int cap = writer->m_nRunCapacity;
      int used = 0;
      for (int i = 0; i < reader->m_nRunCount && used < cap; ++i) {
        int b = reader->m_pBoundary[i];
        int v = reader->m_pValue[i];
        if (invert) v = levels - v - 1;
        // A run entry says where a value starts, and the last one closes the line. Narrowing to
        // 1000 turns boundaries 0, 900, 1200, 1728 into 0, 900, 1000.
        const BOOL last = b >= width;
        if (last) b = width;
        writer->m_pBoundary[used] = b;
        writer->m_pValue[used] = v;
        ++used;
        if (last) break;
      }
      // The source line is narrower than the target. Widening 1728 to 2000, boundaries 0, 1728
      // become 0, 2000; but 0, 100, 1728 with values 0, 1, 0 already start a run of 0 at 1728, so
      // a closing entry at 2000 with value 1 is added.
      if (used > 0 && writer->m_pBoundary[used - 1] < width) {
        if (used < cap && writer->m_pValue[used - 1] == writer->m_pValue[0]) {
          writer->m_pBoundary[used] = width;
          writer->m_pValue[used] = levels - writer->m_pValue[used - 1] - 1;
          ++used;
        } else {
          writer->m_pBoundary[used - 1] = width;
        }
      }
      writer->m_nRunCount = used;
      for (int r = 0; r < repeat; ++r) writer->WriteLine();
      if (limit > 0)
        Step(pProgress, (DWORD)(reader->m_nLine + 1), (DWORD)limit);
      else
        Step(pProgress, source->GetPosition(), length);
    }
    // A target whose height was set beforehand (a bitmap's header) that got fewer lines
    // would be a picture with rows of nothing: the source is short of its height.
    if (pTargetFormat->GetHeight() > 0 && writer->m_nLine + 1 < pTargetFormat->GetHeight())
      AfxThrowFileException(CFileException::endOfFile);
    writer->Detach();
    reader->Detach();
    delete writer;
    delete reader;
  } catch (CException*) {
    // DropFilter accepts a NULL filter and swallows what Detach throws, so the rethrow passes on
    // the first failure.
    DropFilter(writer);
    DropFilter(reader);
    throw;
  }
}

}  // namespace

CDataFilter* FindDataFilter(CFormat* pFormat, CFile* pFile, UINT nFlags, BOOL bAutoDelete) {
  if (pFormat == NULL || pFile == NULL) return NULL;
  for (CRuntimeClass* rc : kDataFilterClasses) {
    CDataFilter* f = static_cast<CDataFilter*>(rc->CreateObject());
    if (f == NULL) continue;
    if (f->IsFormatSupported(pFormat, nFlags) && f->AttachData(pFormat, pFile, nFlags, bAutoDelete)) return f;
    delete f;
  }
  return NULL;
}

int CountDataLines(CFormat* pFormat, CFile* pFile) {
  CDataFilter* reader = FindDataFilter(pFormat, pFile, 0, FALSE);
  if (reader == NULL) return -1;
  int lines = -1;
  try {
    // Skipping to the end counts the lines (the T.4 readers skip by their EOLs).
    reader->BeginRead();
    // The target lies beyond the last line, so the seek runs out and m_nLine is left at that
    // line's zero-based index.
    reader->SeekLine(INT_MAX);
    lines = reader->m_nLine + 1;
    reader->Detach();
  } catch (CException*) {
    DropFilter(reader);
    pFile->Seek(0, CFile::begin);
    throw;
  }
  delete reader;
  pFile->Seek(0, CFile::begin);
  return lines;
}

BOOL IsFormatReadable(CFormat* pFormat) {
  if (pFormat == NULL) return FALSE;
  for (CRuntimeClass* rc : kDataFilterClasses) {
    CDataFilter* f = static_cast<CDataFilter*>(rc->CreateObject());
    if (f == NULL) continue;
    const BOOL ok = f->IsFormatSupported(pFormat, 0);
    delete f;
    if (ok) return TRUE;
  }
  return FALSE;
}

BOOL TransferRecodes(const CFormat* t, const CFormat* s) {
  return PalettesDisagree(t, s) || t->GetXResolution() != s->GetXResolution() ||
         t->GetYResolution() != s->GetYResolution() || t->GetWidth() != s->GetWidth() ||
         t->GetHeight() != s->GetHeight() || t->GetRuntimeClass() != s->GetRuntimeClass();
}

void TransferImage(CFile* target, CFormat* pTargetFormat, CFile* source, CFormat* pSourceFormat,
                   CTransferProgress* pProgress) {
  if (TransferRecodes(pTargetFormat, pSourceFormat))
    Recode(target, pTargetFormat, source, pSourceFormat, pProgress);
  else
    CopyBytes(target, source, pProgress);
}
