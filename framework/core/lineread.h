// Private to the file and archive sources: a line of text read a byte at a time.
#pragma once

namespace afxline {

// Reads the next line of a source (any class with Read(void*, UINT)) into rString without its
// break: up to "\n", and a "\r" just before it is dropped too. FALSE when the source had
// nothing left to read.
template <class Source>
BOOL ReadLine(Source& source, CString& rString) {
  rString.Empty();
  bool bAny = false;
  char buf[256];
  int nBuf = 0;
  for (;;) {
    char ch;
    if (source.Read(&ch, 1) != 1) break;
    bAny = true;
    if (ch == '\n') break;
    buf[nBuf++] = ch;
    if (nBuf == (int)sizeof(buf)) {
      rString += CString(buf, nBuf);
      nBuf = 0;
    }
  }
  if (nBuf) rString += CString(buf, nBuf);
  if (rString.Right(1) == "\r") rString = rString.Left(rString.GetLength() - 1);
  return bAny ? TRUE : FALSE;
}

}  // namespace afxline
