// The "Fax Annotation" clipboard format: a framework archive of the markup objects copied
// from one page (a WORD count, the page's rotation as a WORD, then each object as the archive
// writes objects). Any process can put data under the format, so reading checks every count
// and length against the block's own size before it believes them.
#pragma once

#include <afxwin.h>

#include "markup.h"

extern const TCHAR kMarkupClipFormatName[];

// A movable, zero-initialised block holding the objects in list order; `hasPage` FALSE
// writes only a zero count. NULL when memory runs out.
HGLOBAL StoreMarkupClip(const CObList& objects, int rotation, BOOL hasPage);

// Appends the objects of a clipboard block to `objects` and gives the source rotation (0 when
// the block holds no object). Throws CArchiveException for data that is not such a block;
// then nothing is appended.
void LoadMarkupClip(HGLOBAL hData, CObList& objects, int* rotation);
void LoadMarkupClipBytes(const void* data, size_t size, CObList& objects, int* rotation);
