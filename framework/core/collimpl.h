// Private to the collection sources: element construction and the array storage rules.
#pragma once

#include "afxcoll.h"

#include <limits.h>
#include <new>
#include <stdlib.h>
#include <string.h>
#include <utility>

namespace afxcoll {

template <class T>
inline void Construct(T* p) {
  ::new ((void*)p) T();
}
template <class T>
inline void Destroy(T* p) {
  p->~T();
}

// String keys hash as the framework always has: h = h * 33 + c over the signed characters.
inline UINT HashString(LPCTSTR key) {
  UINT nHash = 0;
  if (key != NULL) {
    while (*key) nHash = (nHash << 5) + nHash + (UINT)(int)(signed char)*key++;
  }
  return nHash;
}

template <class A>
A** NewBuckets(UINT n) {
  A** p = new (std::nothrow) A*[n];
  if (p == NULL) AfxThrowMemoryException();
  memset(p, 0, sizeof(A*) * n);
  return p;
}

template <class T>
T* AllocElements(int n) {
  if (n < 0 || (size_t)n > (size_t)INT_MAX / sizeof(T)) AfxThrowMemoryException();
  T* p = (T*)malloc((size_t)n * sizeof(T) + 1);
  if (p == NULL) AfxThrowMemoryException();
  return p;
}

template <class T>
void ArrayFree(T*& pData, int& nSize, int& nMaxSize) {
  if (pData != NULL) {
    for (int i = 0; i < nSize; ++i) Destroy(&pData[i]);
    free(pData);
  }
  pData = NULL;
  nSize = nMaxSize = 0;
}

template <class T>
void ArraySetSize(T*& pData, int& nSize, int& nMaxSize, int& nGrowBy, int nNewSize, int nGrowByArg) {
  if (nNewSize < 0) AfxThrowInvalidArgException();
  if (nGrowByArg >= 0) nGrowBy = nGrowByArg;
  if (nNewSize == 0) {
    ArrayFree(pData, nSize, nMaxSize);
    return;
  }
  if (pData == NULL) {
    pData = AllocElements<T>(nNewSize);
    for (int i = 0; i < nNewSize; ++i) Construct(&pData[i]);
    nSize = nMaxSize = nNewSize;
    return;
  }
  if (nNewSize <= nMaxSize) {
    for (int i = nSize; i < nNewSize; ++i) Construct(&pData[i]);
    for (int i = nNewSize; i < nSize; ++i) Destroy(&pData[i]);
    nSize = nNewSize;
    return;
  }
  // Grow by the step, or by an eighth of the size (4 to 1024 elements) when none is set.
  int nStep = nGrowBy;
  if (nStep == 0) {
    nStep = nSize / 8;
    nStep = nStep < 4 ? 4 : (nStep > 1024 ? 1024 : nStep);
  }
  long long nNewMax = (long long)nMaxSize + nStep;
  if (nNewMax < nNewSize) nNewMax = nNewSize;
  if (nNewMax > INT_MAX) nNewMax = nNewSize;
  T* pNewData = AllocElements<T>((int)nNewMax);
  for (int i = 0; i < nSize; ++i) {
    ::new ((void*)&pNewData[i]) T(std::move(pData[i]));
    Destroy(&pData[i]);
  }
  for (int i = nSize; i < nNewSize; ++i) Construct(&pNewData[i]);
  free(pData);
  pData = pNewData;
  nSize = nNewSize;
  nMaxSize = (int)nNewMax;
}

template <class T>
void ArrayFreeExtra(T*& pData, int& nSize, int& nMaxSize) {
  if (nSize == nMaxSize) return;
  if (nSize == 0) {
    ArrayFree(pData, nSize, nMaxSize);
    return;
  }
  T* pNewData = AllocElements<T>(nSize);
  for (int i = 0; i < nSize; ++i) {
    ::new ((void*)&pNewData[i]) T(std::move(pData[i]));
    Destroy(&pData[i]);
  }
  free(pData);
  pData = pNewData;
  nMaxSize = nSize;
}

// Makes room for nCount elements at nIndex (the caller fills them).
template <class T>
void ArrayOpenGap(T*& pData, int& nSize, int& nMaxSize, int& nGrowBy, int nIndex, int nCount) {
  if ((long long)nIndex + nCount > INT_MAX || (long long)nSize + nCount > INT_MAX) AfxThrowMemoryException();
  if (nIndex >= nSize) {
    ArraySetSize(pData, nSize, nMaxSize, nGrowBy, nIndex + nCount, -1);
    return;
  }
  int nOldSize = nSize;
  ArraySetSize(pData, nSize, nMaxSize, nGrowBy, nSize + nCount, -1);
  for (int i = nOldSize - 1; i >= nIndex; --i) pData[i + nCount] = std::move(pData[i]);
}

template <class T>
void ArrayCloseGap(T* pData, int& nSize, int nIndex, int nCount) {
  for (int i = nIndex; i + nCount < nSize; ++i) pData[i] = std::move(pData[i + nCount]);
  for (int i = nSize - nCount; i < nSize; ++i) Destroy(&pData[i]);
  nSize -= nCount;
}

// Loading grows a collection in pieces, so a count larger than the data costs no more than
// the data itself.
inline DWORD LoadPiece(DWORD nDone, DWORD nCount) {
  DWORD nPiece = nCount - nDone < 4096 ? nCount - nDone : 4096;
  if ((uint64_t)nDone + nPiece > (uint64_t)INT_MAX) AfxThrowMemoryException();
  return nPiece;
}

}  // namespace afxcoll
