// Page image transfer: copies a page image from one file to another, recoding it through the
// data filters when the two formats differ (size, resolution, coding or palette polarity).
#pragma once

#include <afx.h>

#include "filter.h"
#include "format.h"

// What a transfer reports its progress to and asks whether to stop.
class CTransferProgress {
 public:
  virtual ~CTransferProgress() {}
  virtual BOOL IsCancelled() = 0;
  virtual int GetStepRange() = 0;
  virtual void SetStepPos(int pos) = 0;
};

// A new data filter of the first class that takes the format, attached to the file, or NULL.
// The classes are tried in the document's order: T.4 one- and two-dimensional, BMP, PCX.
CDataFilter* FindDataFilter(CFormat* pFormat, CFile* pFile, UINT nFlags, BOOL bAutoDelete);

// The lines the image in pFile (described by pFormat, positioned at the data's start) holds,
// as its data filter counts them; -1 when no data filter reads the format. The file is left
// at the data's start.
int CountDataLines(CFormat* pFormat, CFile* pFile);

// Whether some data filter class reads the format.
BOOL IsFormatReadable(CFormat* pFormat);

// Whether the transfer between the two formats recodes the image (else it copies bytes).
BOOL TransferRecodes(const CFormat* pTarget, const CFormat* pSource);

// Copies or recodes the image in `source` (described by pSourceFormat) into `target`
// (described by pTargetFormat). A format no data filter takes throws CArchiveException with
// cause 5; a cancel from the progress throws CUserException; a source whose lines end before
// the target's height is reached throws CFileException with cause endOfFile (the target is
// then incomplete and must not be kept).
void TransferImage(CFile* target, CFormat* pTargetFormat, CFile* source, CFormat* pSourceFormat,
                   CTransferProgress* pProgress);
