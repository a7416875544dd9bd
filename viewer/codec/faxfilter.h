// The fax document container: a document file (".fax") and one page file per page, all
// tagged files. Hands the page's coded data to the T.4 data filters and keeps the viewer's
// markup field in each page file.
#pragma once

#include <vector>

#include "tagstream.h"

class CFaxFileFilter : public CFileFilter {
  DECLARE_DYNCREATE(CFaxFileFilter)
 public:
  enum : DWORD {
    tagDocument = 0xF0434F44,
    tagUseCount = 0x20000000,
    tagDocInfo = 0x00000001,
    tagDescription = 0x1000000A,
    tagKeywords = 0x10000014,
    tagPage = 0xF0474150,
    tagPageHeight = 0x00000000,
    tagImage = 0xF000000A,
    tagMarkup = 0xF000001E,
    tagCoded1D = 1,
    tagCoded2D = 2,
    tagCodedT6 = 6,
  };
  enum { infoPageCount, infoWidth, infoXRes, infoYRes, infoRotation, infoFormats, infoWords };

  CFaxFileFilter();
  virtual ~CFaxFileFilter();

  virtual CFile* Detach() override;

  virtual BOOL HasCapability(int code) override;
  virtual BOOL AttachFile(CFile* pFile, LPCTSTR lpszName, UINT nFlags, BOOL bAutoDelete) override;
  virtual int GetUseCount() override;
  virtual int GetPageCount() override;
  virtual int GetFormatCount() override;
  virtual CFormat* GetFormat(int index) override;
  virtual int AddFormat(CFormat* pFormat) override;
  virtual BOOL OpenPage(int page, UINT nFlags, CFileException* pError) override;
  virtual void ClosePage() override;
  virtual BOOL BeginPageData(int format, UINT nFlags, CFileException* pError) override;
  virtual void EndPageData() override;
  virtual BOOL BeginMarkup(UINT nFlags, CFileException* pError) override;
  virtual void EndMarkup() override;
  virtual int GetRotation() override;
  virtual void SetRotation(int rotation) override;
  virtual void Remove(LPCTSTR lpszName) override;

  // The file of page index `page` (from 0): the document's name with its extension (of the
  // file name, never of a folder) replaced by ".001", ".002" ...
  // Opens page `page` on a file of the caller's (a memory file, say) instead of the page
  // file by name; the page is read or written as OpenPage does.
  BOOL OpenPageFile(CFile* pFile, int page, UINT nFlags, CFileException* pError);

  static CString PageFileName(LPCTSTR lpszDocument, int page);

  const CString& GetDescription() const { return m_strDescription; }
  const CString& GetKeywords() const { return m_strKeywords; }
  void SetDescription(LPCTSTR s) { m_strDescription = s; m_bDocChanged = TRUE; }
  void SetKeywords(LPCTSTR s) { m_strKeywords = s; m_bDocChanged = TRUE; }
  WORD GetInfo(int word) const { return m_info[word]; }
  int GetPageHeight() const { return m_nPageHeight; }
  CTaggedStream& PageStream() { return m_page; }
  // Whether the open page's file is shorter than its fields claim: the page is damaged, and
  // only what is there can be read.
  BOOL IsPageCut() const { return m_page.GetAttached() != NULL && m_page.IsCut(); }

 protected:
  virtual LPCTSTR FilterText() const override;

 private:
  void FreeFormats();
  void BuildFormats();
  // Searches the open field's children from its start for the tag; enters it.
  BOOL DescendTo(DWORD tag);
  void WriteDocument();
  BOOL StartPage(int page, UINT nFlags, CFileException* pError);
  void AttachInner(UINT nFlags);
  void DetachInner();

  CString m_strPath;
  CTaggedStream m_doc;
  CTaggedStream m_page;
  BOOL m_bDocChanged;
  BOOL m_bHeightChanged;
  BOOL m_bDataOpen;
  BOOL m_bMarkupOpen;
  WORD m_nUseCount;
  CString m_strDescription;
  CString m_strKeywords;
  std::vector<BYTE> m_kept;  // top-level fields other than the document's, as read
  WORD m_info[infoWords];
  WORD m_nPageHeight;
  std::vector<CFormat*> m_formats;
  CFile* m_pSavedFile;
  UINT m_nSavedFlags;
};
