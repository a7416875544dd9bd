// Arrays of the framework's basic types.
// Generated with gencoll.py from one template; edit the template, not the copies.
#include "afxcoll.h"

#include "collimpl.h"

// Growable arrays of bytes, words, double words, unsigned ints, untyped pointers, object pointers
// and strings, with one class per element type and nearly the same body in each. A class keeps its
// elements in a malloc block at m_pData: the first m_nSize slots hold constructed elements, and
// m_nMaxSize slots fit. The afxcoll templates receive these fields by reference and update them on
// a change of size. Add goes through SetAtGrow, which calls SetSize, so a single growth rule
// serves them. Five of the classes also store themselves as a count followed by the elements, and
// load in bounded pieces.
IMPLEMENT_SERIAL(CByteArray, CObject, 0)

CByteArray::CByteArray() : m_pData(NULL), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}

// ArrayFree destroys the first m_nSize elements before it frees the block. Slots from m_nSize up
// to m_nMaxSize hold no live element, so they must not be destroyed.
CByteArray::~CByteArray() { afxcoll::ArrayFree(m_pData, m_nSize, m_nMaxSize); }

// Zero frees the block and a negative size throws. An nGrowBy of 0 or more replaces the stored
// step, while a negative one keeps it. The first allocation is exact; later growth within
// m_nMaxSize only constructs the new slots. Beyond that, a new block gets m_nMaxSize plus the
// step, or nNewSize if that is larger. With step 0 the step is an eighth of the size, held to 4 to
// 1024: a full array of 100 grows to 112 slots, a full one of 16 to 20.
void CByteArray::SetSize(int nNewSize, int nGrowBy) {
  afxcoll::ArraySetSize(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nNewSize, nGrowBy);
}

// Moves the elements to a block of exactly m_nSize slots, so pointers into the old block become
// invalid. An empty array gives up its block, and one without spare slots is left as it is.
void CByteArray::FreeExtra() { afxcoll::ArrayFreeExtra(m_pData, m_nSize, m_nMaxSize); }

// Replaces an existing element only: an index equal to m_nSize throws. SetAtGrow is the variant
// that extends the array.
void CByteArray::SetAt(int nIndex, BYTE newElement) {
  if (nIndex < 0 || nIndex >= m_nSize) AfxThrowInvalidArgException();
  m_pData[nIndex] = newElement;
}

// Writing past the end extends the array, and the skipped slots are zero because new elements are
// value-initialized. With size 2, setting index 5 gives size 6 with zeros at 2, 3 and 4.
void CByteArray::SetAtGrow(int nIndex, BYTE newElement) {
  if (nIndex < 0) AfxThrowInvalidArgException();
  BYTE element(newElement);  // the argument may live in this array
  // The -1 keeps the stored growth step; a 0 here would reset it to the automatic one.
  if (nIndex >= m_nSize) SetSize(nIndex + 1, -1);
  m_pData[nIndex] = element;
}

// The old size is taken first because SetAtGrow changes m_nSize; it is the index of the new
// element.
int CByteArray::Add(BYTE newElement) {
  int nIndex = m_nSize;
  SetAtGrow(nIndex, newElement);
  return nIndex;
}

// Returns the index where the appended elements begin, which is the old size even when src is
// empty.
int CByteArray::Append(const CByteArray& src) {
  int nOldSize = m_nSize;
  // Self-append needs a separate source, since SetSize would also raise src.m_nSize, the bound of
  // the loop below. With 3 elements the size would become 6 and the loop would write up to index
  // 8. The nested call gets a different object, so it goes no deeper than one level.
  if (this == &src) {
    CByteArray copy;
    copy.Copy(src);
    return Append(copy);
  }
  SetSize(m_nSize + src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[nOldSize + i] = src.m_pData[i];
  return nOldSize;
}

// Makes the size equal to that of src, so surplus elements are destroyed and an empty src frees
// this array's block. The growth step of src is not taken over.
void CByteArray::Copy(const CByteArray& src) {
  if (this == &src) return;
  SetSize(src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
}

// Puts nCount copies of one value at nIndex. An index past the end is allowed: the array extends
// to nIndex + nCount, with zeros in the slots between the old end and nIndex.
void CByteArray::InsertAt(int nIndex, BYTE newElement, int nCount) {
  if (nIndex < 0 || nCount < 0) AfxThrowInvalidArgException();
  if (nCount == 0) return;
  BYTE element(newElement);
  // Elements shift from the last one down, so none is overwritten before it has moved. Inserting 2
  // at index 1 of 5 elements resizes to 7 and then moves 4 to 6, 3 to 5, 2 to 4 and 1 to 3,
  // leaving slots 1 and 2 to fill.
  afxcoll::ArrayOpenGap(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nIndex, nCount);
  for (int i = 0; i < nCount; ++i) m_pData[nIndex + i] = element;
}

// Later elements move down and the leftover tail is destroyed: removing 2 at index 1 of 5 moves 3
// to 1 and 4 to 2 and leaves size 3. The block keeps its capacity until FreeExtra or a resize to
// zero.
void CByteArray::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nCount < 0 || nIndex + nCount > m_nSize) AfxThrowInvalidArgException();
  afxcoll::ArrayCloseGap(m_pData, m_nSize, nIndex, nCount);
}

// Inserts all elements of another array in order; an empty source changes nothing, even when
// nStartIndex lies past the end.
void CByteArray::InsertAt(int nStartIndex, CByteArray* pNewArray) {
  if (pNewArray == NULL || nStartIndex < 0) AfxThrowInvalidArgException();
  if (pNewArray->GetSize() == 0) return;
  CByteArray copy;
  copy.Copy(*pNewArray);  // the source may be this array
  // Opens the whole gap in one step, filled with the first element as a placeholder, and the loop
  // then writes the real values. Inserting 7, 8 at index 1 of 1, 2, 3 gives 1, 7, 7, 2, 3 and then
  // 1, 7, 8, 2, 3.
  InsertAt(nStartIndex, copy.GetAt(0), copy.GetSize());
  for (int i = 0; i < copy.GetSize(); ++i) SetAt(nStartIndex + i, copy.GetAt(i));
}

// Bytes go to the archive as a single block after the count, unlike the element-wise transfer in
// the other classes.
void CByteArray::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)m_nSize);
    ar.Write(m_pData, (UINT)m_nSize);
  } else {
    // The count decides nothing before the bytes are there: read in pieces.
    DWORD nCount = ar.ReadCount();
    // Drops the old contents first, so a stored count of 0 really leaves the array empty, as the
    // loop then never runs.
    SetSize(0);
    for (DWORD nDone = 0; nDone < nCount;) {
      // A piece is at most 4096 elements, so a count of 10000 loads as 4096, 4096 and 1808.
      // LoadPiece throws once the total would pass INT_MAX, which keeps the casts to int in range.
      DWORD nPiece = afxcoll::LoadPiece(nDone, nCount);
      SetSize((int)(nDone + nPiece));
      if (ar.Read(m_pData + nDone, nPiece) != nPiece) {
        // On a short read the size returns to the last complete piece before the throw, so the
        // array does not expose slots that were only partly filled.
        SetSize((int)nDone);
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
      }
      nDone += nPiece;
    }
  }
}

IMPLEMENT_SERIAL(CWordArray, CObject, 0)

CWordArray::CWordArray() : m_pData(NULL), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}

CWordArray::~CWordArray() { afxcoll::ArrayFree(m_pData, m_nSize, m_nMaxSize); }

// Each reallocation moves the elements, so addresses taken from the array do not survive growth
// beyond m_nMaxSize.
void CWordArray::SetSize(int nNewSize, int nGrowBy) {
  afxcoll::ArraySetSize(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nNewSize, nGrowBy);
}

void CWordArray::FreeExtra() { afxcoll::ArrayFreeExtra(m_pData, m_nSize, m_nMaxSize); }

void CWordArray::SetAt(int nIndex, WORD newElement) {
  if (nIndex < 0 || nIndex >= m_nSize) AfxThrowInvalidArgException();
  m_pData[nIndex] = newElement;
}

// The slot must exist before the assignment, so the resize comes first. An index inside the array
// overwrites in place and leaves the size alone.
void CWordArray::SetAtGrow(int nIndex, WORD newElement) {
  if (nIndex < 0) AfxThrowInvalidArgException();
  WORD element(newElement);  // the argument may live in this array
  if (nIndex >= m_nSize) SetSize(nIndex + 1, -1);
  m_pData[nIndex] = element;
}

int CWordArray::Add(WORD newElement) {
  int nIndex = m_nSize;
  SetAtGrow(nIndex, newElement);
  return nIndex;
}

int CWordArray::Append(const CWordArray& src) {
  int nOldSize = m_nSize;
  if (this == &src) {
    CWordArray copy;
    copy.Copy(src);
    return Append(copy);
  }
  // One resize for the total avoids repeated reallocation, and nOldSize was saved beforehand
  // because m_nSize now counts the new slots too.
  SetSize(m_nSize + src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[nOldSize + i] = src.m_pData[i];
  return nOldSize;
}

void CWordArray::Copy(const CWordArray& src) {
  if (this == &src) return;
  SetSize(src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
}

void CWordArray::InsertAt(int nIndex, WORD newElement, int nCount) {
  if (nIndex < 0 || nCount < 0) AfxThrowInvalidArgException();
  if (nCount == 0) return;
  WORD element(newElement);
  afxcoll::ArrayOpenGap(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nIndex, nCount);
  for (int i = 0; i < nCount; ++i) m_pData[nIndex + i] = element;
}

// nIndex + nCount may equal m_nSize, which cuts off the tail without moving anything.
void CWordArray::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nCount < 0 || nIndex + nCount > m_nSize) AfxThrowInvalidArgException();
  afxcoll::ArrayCloseGap(m_pData, m_nSize, nIndex, nCount);
}

void CWordArray::InsertAt(int nStartIndex, CWordArray* pNewArray) {
  if (pNewArray == NULL || nStartIndex < 0) AfxThrowInvalidArgException();
  if (pNewArray->GetSize() == 0) return;
  CWordArray copy;
  copy.Copy(*pNewArray);  // the source may be this array
  InsertAt(nStartIndex, copy.GetAt(0), copy.GetSize());
  for (int i = 0; i < copy.GetSize(); ++i) SetAt(nStartIndex + i, copy.GetAt(i));
}

// The count comes first in both directions, since loading needs it to know how many words to read.
// Storing and loading must keep the same order and element type.
void CWordArray::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)m_nSize);
    for (int i = 0; i < m_nSize; ++i) ar << m_pData[i];
  } else {
    // The count decides nothing before the elements are there: grow in pieces.
    DWORD nCount = ar.ReadCount();
    SetSize(0);
    for (DWORD nDone = 0; nDone < nCount;) {
      DWORD nPiece = afxcoll::LoadPiece(nDone, nCount);
      SetSize((int)(nDone + nPiece));
      // Slots are constructed as zero before they are read into. If an extraction throws, the
      // array keeps the size reached for this piece, with zeros in the unread slots.
      for (DWORD i = 0; i < nPiece; ++i) ar >> m_pData[nDone + i];
      nDone += nPiece;
    }
  }
}

IMPLEMENT_SERIAL(CDWordArray, CObject, 0)

CDWordArray::CDWordArray() : m_pData(NULL), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}

CDWordArray::~CDWordArray() { afxcoll::ArrayFree(m_pData, m_nSize, m_nMaxSize); }

// Shrinking to a size above zero keeps the block, so growing back within m_nMaxSize needs no
// allocation; the slots that come back are zero again, not their former values.
void CDWordArray::SetSize(int nNewSize, int nGrowBy) {
  afxcoll::ArraySetSize(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nNewSize, nGrowBy);
}

void CDWordArray::FreeExtra() { afxcoll::ArrayFreeExtra(m_pData, m_nSize, m_nMaxSize); }

void CDWordArray::SetAt(int nIndex, DWORD newElement) {
  if (nIndex < 0 || nIndex >= m_nSize) AfxThrowInvalidArgException();
  m_pData[nIndex] = newElement;
}

void CDWordArray::SetAtGrow(int nIndex, DWORD newElement) {
  if (nIndex < 0) AfxThrowInvalidArgException();
  DWORD element(newElement);  // the argument may live in this array
  if (nIndex >= m_nSize) SetSize(nIndex + 1, -1);
  m_pData[nIndex] = element;
}

int CDWordArray::Add(DWORD newElement) {
  int nIndex = m_nSize;
  SetAtGrow(nIndex, newElement);
  return nIndex;
}

// Appending 2 elements to an array of 3 returns 3, and the new values sit at indexes 3 and 4.
int CDWordArray::Append(const CDWordArray& src) {
  int nOldSize = m_nSize;
  if (this == &src) {
    CDWordArray copy;
    copy.Copy(src);
    return Append(copy);
  }
  SetSize(m_nSize + src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[nOldSize + i] = src.m_pData[i];
  return nOldSize;
}

void CDWordArray::Copy(const CDWordArray& src) {
  if (this == &src) return;
  SetSize(src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
}

void CDWordArray::InsertAt(int nIndex, DWORD newElement, int nCount) {
  if (nIndex < 0 || nCount < 0) AfxThrowInvalidArgException();
  if (nCount == 0) return;
  DWORD element(newElement);
  afxcoll::ArrayOpenGap(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nIndex, nCount);
  for (int i = 0; i < nCount; ++i) m_pData[nIndex + i] = element;
}

void CDWordArray::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nCount < 0 || nIndex + nCount > m_nSize) AfxThrowInvalidArgException();
  afxcoll::ArrayCloseGap(m_pData, m_nSize, nIndex, nCount);
}

// The private copy is taken before the gap opens, so shifting this array cannot alter the values
// still to be written when source and target are the same.
void CDWordArray::InsertAt(int nStartIndex, CDWordArray* pNewArray) {
  if (pNewArray == NULL || nStartIndex < 0) AfxThrowInvalidArgException();
  if (pNewArray->GetSize() == 0) return;
  CDWordArray copy;
  copy.Copy(*pNewArray);  // the source may be this array
  InsertAt(nStartIndex, copy.GetAt(0), copy.GetSize());
  for (int i = 0; i < copy.GetSize(); ++i) SetAt(nStartIndex + i, copy.GetAt(i));
}

void CDWordArray::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)m_nSize);
    for (int i = 0; i < m_nSize; ++i) ar << m_pData[i];
  } else {
    // The count decides nothing before the elements are there: grow in pieces.
    DWORD nCount = ar.ReadCount();
    SetSize(0);
    // nDone counts finished elements and stays below nCount inside the loop, so the unsigned
    // difference in LoadPiece cannot wrap. Memory therefore grows with the data read rather than
    // with the stored count.
    for (DWORD nDone = 0; nDone < nCount;) {
      DWORD nPiece = afxcoll::LoadPiece(nDone, nCount);
      SetSize((int)(nDone + nPiece));
      for (DWORD i = 0; i < nPiece; ++i) ar >> m_pData[nDone + i];
      nDone += nPiece;
    }
  }
}

// Run-time class information only; unlike the classes declared with IMPLEMENT_SERIAL, this one
// defines no Serialize here.
IMPLEMENT_DYNAMIC(CUIntArray, CObject)

CUIntArray::CUIntArray() : m_pData(NULL), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}

CUIntArray::~CUIntArray() { afxcoll::ArrayFree(m_pData, m_nSize, m_nMaxSize); }

void CUIntArray::SetSize(int nNewSize, int nGrowBy) {
  afxcoll::ArraySetSize(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nNewSize, nGrowBy);
}

void CUIntArray::FreeExtra() { afxcoll::ArrayFreeExtra(m_pData, m_nSize, m_nMaxSize); }

void CUIntArray::SetAt(int nIndex, UINT newElement) {
  if (nIndex < 0 || nIndex >= m_nSize) AfxThrowInvalidArgException();
  m_pData[nIndex] = newElement;
}

// Repeated growth by one is cheap because spare slots are reserved: from empty, the first element
// gets a block of 1 and the second a block of 5 under the automatic step.
void CUIntArray::SetAtGrow(int nIndex, UINT newElement) {
  if (nIndex < 0) AfxThrowInvalidArgException();
  UINT element(newElement);  // the argument may live in this array
  if (nIndex >= m_nSize) SetSize(nIndex + 1, -1);
  m_pData[nIndex] = element;
}

int CUIntArray::Add(UINT newElement) {
  int nIndex = m_nSize;
  SetAtGrow(nIndex, newElement);
  return nIndex;
}

int CUIntArray::Append(const CUIntArray& src) {
  int nOldSize = m_nSize;
  if (this == &src) {
    CUIntArray copy;
    copy.Copy(src);
    return Append(copy);
  }
  SetSize(m_nSize + src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[nOldSize + i] = src.m_pData[i];
  return nOldSize;
}

void CUIntArray::Copy(const CUIntArray& src) {
  if (this == &src) return;
  SetSize(src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
}

// A count of 0 returns before the gap opens, so a large nIndex does not extend the array in that
// case.
void CUIntArray::InsertAt(int nIndex, UINT newElement, int nCount) {
  if (nIndex < 0 || nCount < 0) AfxThrowInvalidArgException();
  if (nCount == 0) return;
  UINT element(newElement);
  afxcoll::ArrayOpenGap(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nIndex, nCount);
  for (int i = 0; i < nCount; ++i) m_pData[nIndex + i] = element;
}

void CUIntArray::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nCount < 0 || nIndex + nCount > m_nSize) AfxThrowInvalidArgException();
  afxcoll::ArrayCloseGap(m_pData, m_nSize, nIndex, nCount);
}

void CUIntArray::InsertAt(int nStartIndex, CUIntArray* pNewArray) {
  if (pNewArray == NULL || nStartIndex < 0) AfxThrowInvalidArgException();
  if (pNewArray->GetSize() == 0) return;
  CUIntArray copy;
  copy.Copy(*pNewArray);  // the source may be this array
  InsertAt(nStartIndex, copy.GetAt(0), copy.GetSize());
  for (int i = 0; i < copy.GetSize(); ++i) SetAt(nStartIndex + i, copy.GetAt(i));
}

IMPLEMENT_DYNAMIC(CPtrArray, CObject)

CPtrArray::CPtrArray() : m_pData(NULL), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}

// Frees the block of addresses only. What the pointers refer to is not deleted, so its release is
// left to other code.
CPtrArray::~CPtrArray() { afxcoll::ArrayFree(m_pData, m_nSize, m_nMaxSize); }

// Slots added by growth hold NULL, so readers of an array sized in advance must expect null
// entries.
void CPtrArray::SetSize(int nNewSize, int nGrowBy) {
  afxcoll::ArraySetSize(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nNewSize, nGrowBy);
}

void CPtrArray::FreeExtra() { afxcoll::ArrayFreeExtra(m_pData, m_nSize, m_nMaxSize); }

void CPtrArray::SetAt(int nIndex, void* newElement) {
  if (nIndex < 0 || nIndex >= m_nSize) AfxThrowInvalidArgException();
  m_pData[nIndex] = newElement;
}

void CPtrArray::SetAtGrow(int nIndex, void* newElement) {
  if (nIndex < 0) AfxThrowInvalidArgException();
  void* element(newElement);  // the argument may live in this array
  if (nIndex >= m_nSize) SetSize(nIndex + 1, -1);
  m_pData[nIndex] = element;
}

int CPtrArray::Add(void* newElement) {
  int nIndex = m_nSize;
  SetAtGrow(nIndex, newElement);
  return nIndex;
}

int CPtrArray::Append(const CPtrArray& src) {
  int nOldSize = m_nSize;
  if (this == &src) {
    CPtrArray copy;
    copy.Copy(src);
    return Append(copy);
  }
  SetSize(m_nSize + src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[nOldSize + i] = src.m_pData[i];
  return nOldSize;
}

// Copies the addresses, so afterwards both arrays refer to the same targets.
void CPtrArray::Copy(const CPtrArray& src) {
  if (this == &src) return;
  SetSize(src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
}

// With nCount above 1 the same address is stored several times, which matters to code that frees
// the targets while walking the array.
void CPtrArray::InsertAt(int nIndex, void* newElement, int nCount) {
  if (nIndex < 0 || nCount < 0) AfxThrowInvalidArgException();
  if (nCount == 0) return;
  void* element(newElement);
  afxcoll::ArrayOpenGap(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nIndex, nCount);
  for (int i = 0; i < nCount; ++i) m_pData[nIndex + i] = element;
}

// Drops the addresses without touching their targets; a caller that needs to free them must fetch
// the pointers first.
void CPtrArray::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nCount < 0 || nIndex + nCount > m_nSize) AfxThrowInvalidArgException();
  afxcoll::ArrayCloseGap(m_pData, m_nSize, nIndex, nCount);
}

void CPtrArray::InsertAt(int nStartIndex, CPtrArray* pNewArray) {
  if (pNewArray == NULL || nStartIndex < 0) AfxThrowInvalidArgException();
  if (pNewArray->GetSize() == 0) return;
  CPtrArray copy;
  copy.Copy(*pNewArray);  // the source may be this array
  InsertAt(nStartIndex, copy.GetAt(0), copy.GetSize());
  for (int i = 0; i < copy.GetSize(); ++i) SetAt(nStartIndex + i, copy.GetAt(i));
}

IMPLEMENT_SERIAL(CObArray, CObject, 0)

CObArray::CObArray() : m_pData(NULL), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}

// The objects are not deleted with the array, although the elements are CObject pointers.
CObArray::~CObArray() { afxcoll::ArrayFree(m_pData, m_nSize, m_nMaxSize); }

void CObArray::SetSize(int nNewSize, int nGrowBy) {
  afxcoll::ArraySetSize(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nNewSize, nGrowBy);
}

void CObArray::FreeExtra() { afxcoll::ArrayFreeExtra(m_pData, m_nSize, m_nMaxSize); }

// The previous pointer is overwritten without deleting its object.
void CObArray::SetAt(int nIndex, CObject* newElement) {
  if (nIndex < 0 || nIndex >= m_nSize) AfxThrowInvalidArgException();
  m_pData[nIndex] = newElement;
}

void CObArray::SetAtGrow(int nIndex, CObject* newElement) {
  if (nIndex < 0) AfxThrowInvalidArgException();
  CObject* element(newElement);  // the argument may live in this array
  if (nIndex >= m_nSize) SetSize(nIndex + 1, -1);
  m_pData[nIndex] = element;
}

int CObArray::Add(CObject* newElement) {
  int nIndex = m_nSize;
  SetAtGrow(nIndex, newElement);
  return nIndex;
}

int CObArray::Append(const CObArray& src) {
  int nOldSize = m_nSize;
  if (this == &src) {
    CObArray copy;
    copy.Copy(src);
    return Append(copy);
  }
  SetSize(m_nSize + src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[nOldSize + i] = src.m_pData[i];
  return nOldSize;
}

// A shallow copy: the objects themselves are shared between the two arrays, not cloned.
void CObArray::Copy(const CObArray& src) {
  if (this == &src) return;
  SetSize(src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
}

void CObArray::InsertAt(int nIndex, CObject* newElement, int nCount) {
  if (nIndex < 0 || nCount < 0) AfxThrowInvalidArgException();
  if (nCount == 0) return;
  CObject* element(newElement);
  afxcoll::ArrayOpenGap(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nIndex, nCount);
  for (int i = 0; i < nCount; ++i) m_pData[nIndex + i] = element;
}

void CObArray::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nCount < 0 || nIndex + nCount > m_nSize) AfxThrowInvalidArgException();
  afxcoll::ArrayCloseGap(m_pData, m_nSize, nIndex, nCount);
}

void CObArray::InsertAt(int nStartIndex, CObArray* pNewArray) {
  if (pNewArray == NULL || nStartIndex < 0) AfxThrowInvalidArgException();
  if (pNewArray->GetSize() == 0) return;
  CObArray copy;
  copy.Copy(*pNewArray);  // the source may be this array
  InsertAt(nStartIndex, copy.GetAt(0), copy.GetSize());
  for (int i = 0; i < copy.GetSize(); ++i) SetAt(nStartIndex + i, copy.GetAt(i));
}

// Elements pass through the archive's operators for CObject pointers, so the objects are written
// and read back rather than their addresses.
void CObArray::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)m_nSize);
    for (int i = 0; i < m_nSize; ++i) ar << m_pData[i];
  } else {
    // The count decides nothing before the elements are there: grow in pieces.
    DWORD nCount = ar.ReadCount();
    // Forgets the old pointers but does not delete their objects, so a caller that still needs
    // those must hold them elsewhere before loading into a filled array.
    SetSize(0);
    for (DWORD nDone = 0; nDone < nCount;) {
      DWORD nPiece = afxcoll::LoadPiece(nDone, nCount);
      SetSize((int)(nDone + nPiece));
      for (DWORD i = 0; i < nPiece; ++i) ar >> m_pData[nDone + i];
      nDone += nPiece;
    }
  }
}

IMPLEMENT_SERIAL(CStringArray, CObject, 0)

CStringArray::CStringArray() : m_pData(NULL), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}

CStringArray::~CStringArray() { afxcoll::ArrayFree(m_pData, m_nSize, m_nMaxSize); }

// Unlike the numeric arrays, elements here have real constructors and destructors. Growth
// therefore moves each string into the new block and destroys the old one instead of copying raw
// bytes, and shrinking destroys the dropped strings at once.
void CStringArray::SetSize(int nNewSize, int nGrowBy) {
  afxcoll::ArraySetSize(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nNewSize, nGrowBy);
}

void CStringArray::FreeExtra() { afxcoll::ArrayFreeExtra(m_pData, m_nSize, m_nMaxSize); }

void CStringArray::SetAt(int nIndex, LPCTSTR newElement) {
  if (nIndex < 0 || nIndex >= m_nSize) AfxThrowInvalidArgException();
  m_pData[nIndex] = newElement;
}

// newElement may point into the text of a string stored here. Growth can destroy that string, so
// the text is copied into element before SetSize runs.
void CStringArray::SetAtGrow(int nIndex, LPCTSTR newElement) {
  if (nIndex < 0) AfxThrowInvalidArgException();
  CString element(newElement);  // the argument may live in this array
  if (nIndex >= m_nSize) SetSize(nIndex + 1, -1);
  m_pData[nIndex] = element;
}

// Takes plain text; the overload for CString below follows the same path through its own
// SetAtGrow.
int CStringArray::Add(LPCTSTR newElement) {
  int nIndex = m_nSize;
  SetAtGrow(nIndex, newElement);
  return nIndex;
}

int CStringArray::Append(const CStringArray& src) {
  int nOldSize = m_nSize;
  if (this == &src) {
    CStringArray copy;
    copy.Copy(src);
    return Append(copy);
  }
  SetSize(m_nSize + src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[nOldSize + i] = src.m_pData[i];
  return nOldSize;
}

void CStringArray::Copy(const CStringArray& src) {
  if (this == &src) return;
  SetSize(src.m_nSize);
  for (int i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
}

void CStringArray::InsertAt(int nIndex, LPCTSTR newElement, int nCount) {
  if (nIndex < 0 || nCount < 0) AfxThrowInvalidArgException();
  if (nCount == 0) return;
  // Taken before the gap opens, because resizing and shifting can invalidate text that belongs to
  // one of this array's own strings.
  CString element(newElement);
  afxcoll::ArrayOpenGap(m_pData, m_nSize, m_nMaxSize, m_nGrowBy, nIndex, nCount);
  // The gap slots are constructed strings, some of them just moved from, so they are filled by
  // assignment and not by construction.
  for (int i = 0; i < nCount; ++i) m_pData[nIndex + i] = element;
}

// Moving the later strings down leaves moved-from strings at the end, and these are destroyed
// before the size drops.
void CStringArray::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nCount < 0 || nIndex + nCount > m_nSize) AfxThrowInvalidArgException();
  afxcoll::ArrayCloseGap(m_pData, m_nSize, nIndex, nCount);
}

void CStringArray::InsertAt(int nStartIndex, CStringArray* pNewArray) {
  if (pNewArray == NULL || nStartIndex < 0) AfxThrowInvalidArgException();
  if (pNewArray->GetSize() == 0) return;
  CStringArray copy;
  copy.Copy(*pNewArray);  // the source may be this array
  InsertAt(nStartIndex, copy.GetAt(0), copy.GetSize());
  for (int i = 0; i < copy.GetSize(); ++i) SetAt(nStartIndex + i, copy.GetAt(i));
}

void CStringArray::SetAt(int nIndex, const CString& newElement) {
  if (nIndex < 0 || nIndex >= m_nSize) AfxThrowInvalidArgException();
  m_pData[nIndex] = newElement;
}

// The reference may name an element of this array, which would dangle once SetSize switches to a
// new block; the local copy is what gets stored.
void CStringArray::SetAtGrow(int nIndex, const CString& newElement) {
  if (nIndex < 0) AfxThrowInvalidArgException();
  CString element(newElement);
  if (nIndex >= m_nSize) SetSize(nIndex + 1, -1);
  m_pData[nIndex] = element;
}

int CStringArray::Add(const CString& newElement) {
  int nIndex = m_nSize;
  SetAtGrow(nIndex, newElement);
  return nIndex;
}

// Forwards to the LPCTSTR overload, which checks the arguments and opens the gap. The local string
// keeps the passed text alive for the whole call, even if newElement is an element of this array.
void CStringArray::InsertAt(int nIndex, const CString& newElement, int nCount) {
  CString element(newElement);
  InsertAt(nIndex, (LPCTSTR)element, nCount);
}

void CStringArray::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)m_nSize);
    for (int i = 0; i < m_nSize; ++i) ar << m_pData[i];
  } else {
    // The count decides nothing before the elements are there: grow in pieces.
    DWORD nCount = ar.ReadCount();
    // Destroys the old strings, so the loop fills only newly constructed, empty ones.
    SetSize(0);
    for (DWORD nDone = 0; nDone < nCount;) {
      DWORD nPiece = afxcoll::LoadPiece(nDone, nCount);
      // With the automatic step, a count of 10000 resizes to 4096, 8192 and 10000, each time with
      // an exact block, since the step of at most 1024 falls short of the next piece.
      SetSize((int)(nDone + nPiece));
      for (DWORD i = 0; i < nPiece; ++i) ar >> m_pData[nDone + i];
      nDone += nPiece;
    }
  }
}

