// Stackable file objects. A filter owns no bytes: every file operation goes to the file
// object attached to it. A file-format filter opens a document and positions itself on one
// page's coded data; a data filter attached to it turns those bytes into page lines (or page
// lines into bytes), handing each line over in the line record.
#pragma once

#include <afx.h>

#include "format.h"

class CFilter : public CFile {
  DECLARE_DYNAMIC(CFilter)
 public:
  CFilter();
  virtual ~CFilter();

  // Opens the filter's own file and attaches it. Never throws: a failure returns 0 with its
  // cause in *pError (none for a quiet cancel, generic when the content was refused).
  virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL) override;
  virtual void Abort() override;
  virtual void Close() override;

  virtual DWORD GetPosition() const override;
  virtual LONG Seek(LONG lOff, UINT nFrom) override;
  virtual void SetLength(DWORD dwNewLen) override;
  virtual DWORD GetLength() const override;
  virtual UINT Read(void* lpBuf, UINT nCount) override;
  virtual void Write(const void* lpBuf, UINT nCount) override;
  virtual void SetFilePath(LPCTSTR lpszNewName) override;
  virtual void Flush() override;

  virtual BOOL Attach(CFile* pFile, UINT nFlags, BOOL bAutoDelete);
  // Hands back the attached file without closing it.
  virtual CFile* Detach();

  CFile* GetAttached() const { return m_pFile; }
  UINT GetOpenFlags() const { return m_nOpenFlags; }
  BOOL IsWriting() const { return (m_nOpenFlags & CFile::modeCreate) != 0; }

 protected:
  // Opens the own file and calls the attach step (Attach, or AttachFile for containers).
  BOOL OpenWith(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError, BOOL bContainer);
  virtual BOOL AttachOwn(LPCTSTR lpszFileName, UINT nOpenFlags);
  CFile* Attached() const;  // throws when nothing is attached

  CFile m_file;  // used when the filter is opened by name
  CFile* m_pFile;
  UINT m_nOpenFlags;
  BOOL m_bAutoDelete;
};

// Capabilities a container can have.
enum {
  FILTER_CAN_OPEN = 0,
  FILTER_CAN_SAVE = 1,
  FILTER_STORES_MARKUP = 2,
  FILTER_STORES_ROTATION = 3,
  FILTER_MULTI_PAGE = 4,
  FILTER_CAPABILITY_5 = 5,
};

// A container of pages (a document file format).
class CFileFilter : public CFilter {
  DECLARE_DYNAMIC(CFileFilter)
 public:
  CFileFilter();
  virtual ~CFileFilter();

  // Part `index` of the line-feed separated description (0 and 2 the caption, 1 and 3 the
  // extension with its dot); empty past the last part.
  virtual void GetFilterString(CString* pOut, int index);
  virtual BOOL HasCapability(int code);
  virtual BOOL AttachFile(CFile* pFile, LPCTSTR lpszName, UINT nFlags, BOOL bAutoDelete);
  virtual int GetUseCount();
  virtual int GetPageCount();
  virtual int GetFormatCount();
  virtual CFormat* GetFormat(int index);
  virtual int AddFormat(CFormat* pFormat);
  virtual BOOL OpenPage(int page, UINT nFlags, CFileException* pError);
  virtual void ClosePage();
  virtual BOOL BeginPageData(int format, UINT nFlags, CFileException* pError);
  virtual void EndPageData();
  virtual BOOL BeginMarkup(UINT nFlags, CFileException* pError);
  virtual void EndMarkup();
  virtual int GetRotation();
  virtual void SetRotation(int rotation);
  virtual void Remove(LPCTSTR lpszName);

 protected:
  virtual BOOL AttachOwn(LPCTSTR lpszFileName, UINT nOpenFlags) override;
  // The description text of the filter (empty in the base).
  virtual LPCTSTR FilterText() const;
};

// A page-line coder. The line record: run i covers pixels [m_pBoundary[i], m_pBoundary[i+1])
// with the palette index m_pValue[i], for i from 0 to m_nRunCount - 2.
class CDataFilter : public CFilter {
  DECLARE_DYNAMIC(CDataFilter)
 public:
  CDataFilter();
  virtual ~CDataFilter();

  virtual CFile* Detach() override;

  virtual void Reset();
  virtual BOOL IsFormatSupported(CFormat* pFormat, UINT nFlags);
  virtual BOOL AttachData(CFormat* pFormat, CFile* pFile, UINT nFlags, BOOL bAutoDelete);
  virtual int GetLevels();
  virtual COLORREF GetLevelColor(int level);
  virtual void BeginRead();
  virtual void EndRead();
  virtual void BeginWrite(int capacity);
  virtual void EndWrite();
  virtual BOOL IsEndOfData();
  virtual BOOL SeekLine(int line);
  virtual BOOL ReadLine();
  virtual BOOL WriteLine();
  virtual int GetLineCount();

  // The line record.
  int m_nLine;         // current line index, -1 before the first
  int m_nLineHeight;   // rows per line
  int m_nRunCount;     // entries used in the boundary array
  int m_nRunCapacity;  // width + 2 when reading
  int* m_pBoundary;
  int* m_pValue;

  int GetWidth() const { return m_nWidth; }

 protected:
  // Buffered byte input: the next byte, or -1 at the end of the data.
  int GetByte();
  // Refills the buffer from the attached file; the number of bytes now held (0: end).
  int FillBuffer();
  void PutByte(BYTE b);
  void FlushBuffer();
  void FreeArrays();
  void AllocArrays(int capacity);

  int m_nBufRead;
  int m_nBufFill;
  int m_nBufferSize;
  DWORD m_dwDataStart;
  BYTE* m_pBuffer;
  int m_nWidth;
};
