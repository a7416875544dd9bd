/*
 * Wraps the structured storage calls that read and write a report's streams and child storages.
 * Names pass through CElementName, which turns them into UTF-16 and cuts them to length. Elements
 * are opened with kReportMode, so a stream or storage still held open cannot be opened a second
 * time. The helpers that hand out a child clear the output pointer first, so a failure leaves NULL
 * there.
 */
#include "report.h"

CElementName::CElementName(LPCSTR lpszName, int nMax) {
  text[0] = 0;
  if (lpszName == NULL) return;
  if (nMax > MAX_PATH - 1) nMax = MAX_PATH - 1;
  // The count n includes the closing zero. A name too long for MAX_PATH makes the call return 0,
  // which gives an empty name, not a cut one.
  int n = ::MultiByteToWideChar(CP_ACP, 0, lpszName, -1, text, MAX_PATH);
  if (n <= 0) {
    text[0] = 0;
    return;
  }
  // A name of 40 characters gives n = 41; 40 is over 31, so text[31] becomes the end.
  if (n - 1 > nMax) text[nMax] = 0;
}

HRESULT WriteWhole(IStream* pStream, const void* pData, ULONG n) {
  if (n == 0) return S_OK;
  ULONG written = 0;
  HRESULT hr = pStream->Write(pData, n, &written);
  if (FAILED(hr)) return hr;
  return written == n ? S_OK : STG_E_MEDIUMFULL;
}

ULONGLONG StreamSize(IStream* pStream) {
  STATSTG stat = {};
  if (pStream == NULL || FAILED(pStream->Stat(&stat, STATFLAG_NONAME))) return 0;
  return stat.cbSize.QuadPart;
}

HRESULT WriteTextStream(IStorage* pStorage, LPCSTR lpszName, const CString& text) {
  if (pStorage == NULL) return E_POINTER;
  CRef<IStream> stream;
  HRESULT hr = pStorage->CreateStream(CElementName(lpszName).text, kReportMode | STGM_CREATE, 0, 0, &stream);
  if (FAILED(hr)) return hr;
  return WriteWhole(stream, (LPCTSTR)text, (ULONG)text.GetLength() + 1);
}

BOOL ReadTextStream(IStorage* pStorage, LPCSTR lpszName, UINT nMax, CString& text) {
  CRef<IStream> stream;
  if (pStorage == NULL || FAILED(pStorage->OpenStream(CElementName(lpszName).text, NULL, kReportMode, 0, &stream)))
    return FALSE;
  CString buffer;
  // One byte more than nMax, for the zero set after a full read.
  LPSTR p = buffer.GetBuffer((int)nMax + 1);
  ULONG got = 0;
  if (FAILED(stream->Read(p, nMax, &got)) || got > nMax) got = 0;
  p[got] = '\0';
  buffer.ReleaseBuffer();  // up to the first zero byte
  text = buffer;
  return TRUE;
}

HRESULT CreateChildStorage(IStorage* pParent, LPCSTR lpszName, BOOL bReplace, IStorage** ppChild) {
  *ppChild = NULL;
  if (pParent == NULL) return E_POINTER;
  return pParent->CreateStorage(CElementName(lpszName).text, kReportMode | (bReplace ? STGM_CREATE : STGM_FAILIFTHERE),
                                0, 0, ppChild);
}

HRESULT OpenChildStorage(IStorage* pParent, LPCSTR lpszName, IStorage** ppChild) {
  *ppChild = NULL;
  if (pParent == NULL) return E_POINTER;
  return pParent->OpenStorage(CElementName(lpszName).text, NULL, kReportMode, NULL, 0, ppChild);
}

HRESULT OpenChildStream(IStorage* pParent, LPCSTR lpszName, IStream** ppChild) {
  *ppChild = NULL;
  if (pParent == NULL) return E_POINTER;
  return pParent->OpenStream(CElementName(lpszName).text, NULL, kReportMode, 0, ppChild);
}
