// The viewer's document working store: every page image of an open document lives in a
// private compound file without a name, which the system deletes when it is released. Each
// page has a storage of its own in it ("Page n"); each coding of the page's image is a
// stream in that storage ("Format n"). Copied pages share the storage of their source.
#pragma once

#include <afxwin.h>
#include <objbase.h>

#include <vector>

#include "filter.h"
#include "format.h"
#include "markup.h"
#include "transfer.h"

class CFaxDoc;

// A name beside the path that no file has yet, with the path's extension and the prefix
// given; the file is made, empty, so that no one else takes the name. A file that must make
// way waits under it until its replacement is in place. Throws a CFileException when no
// name can be made.
CString SiblingName(const CString& path, LPCTSTR lpszPrefix);
class CFaxPage;

// A failure of the structured storage; m_sc holds its status code.
class COleException : public CException {
  DECLARE_DYNAMIC(COleException)
 public:
  explicit COleException(SCODE sc = S_OK) : m_sc(sc) {}
  SCODE m_sc;
};
[[noreturn]] void AfxThrowOleException(SCODE sc);

// A file object over a stream of a compound file. The object holds one reference to the
// stream; Duplicate answers a file with its own seek position on the same stream.
class CStreamFile : public CFile {
  DECLARE_DYNAMIC(CStreamFile)
 public:
  explicit CStreamFile(IStream* pStream);  // takes over the caller's reference
  virtual ~CStreamFile();

  IStream* GetStream() const { return m_pStream; }

  virtual CFile* Duplicate() const override;
  virtual DWORD GetPosition() const override;
  virtual LONG Seek(LONG lOff, UINT nFrom) override;
  virtual void SetLength(DWORD dwNewLen) override;
  virtual DWORD GetLength() const override;
  virtual UINT Read(void* lpBuf, UINT nCount) override;
  virtual void Write(const void* lpBuf, UINT nCount) override;
  virtual void Abort() override;
  virtual void Flush() override;
  virtual void Close() override;

 private:
  [[noreturn]] void Fail(HRESULT hr) const;
  IStream* m_pStream;
};

// Update hints and their objects.
class CPageHint : public CObject {
 public:
  CPageHint(int index, int source, CFaxPage* pPage) : m_nIndex(index), m_nSource(source), m_pPage(pPage) {}
  int m_nIndex;
  int m_nSource;
  CFaxPage* m_pPage;
};

class CMarkupHint : public CObject {
 public:
  CMarkupHint(int index, CObject* pObject) : m_nIndex(index), m_pObject(pObject) {}
  int m_nIndex;
  CObject* m_pObject;
};

// A document that keeps its pages in a working store: the framework's document with a root
// storage of its own, created new for every new document and released when it closes.
class CCompDocument : public CDocument {
  DECLARE_DYNAMIC(CCompDocument)
 public:
  CCompDocument();
  virtual ~CCompDocument();

  virtual BOOL OnNewDocument() override;
  virtual void OnCloseDocument() override;

  IStorage* GetRootStorage() const { return m_lpRootStg; }

  int m_bCompoundFile;

 protected:
  void ReleaseRoot();
  IStorage* m_lpRootStg;
};

// A set of page indices (the pages Save and Export write).
class CPageSet {
 public:
  CPageSet();
  void Add(int index);
  BOOL Contains(int index) const;
  int Count() const;
  // Moves the cursor (start it at GetLowest() - 1) to the next member; FALSE when none is left.
  BOOL Next(int& cursor) const;
  int GetLowest() const { return m_nLowest; }
  int GetHighest() const { return m_nHighest; }

 private:
  int m_nLowest;
  int m_nHighest;
  std::vector<DWORD> m_bits;
};

// The progress display of a long document command (merging markup into the pages).
class CDocProgress : public CTransferProgress {
 public:
  virtual void SetText(LPCTSTR lpszText) = 0;
  virtual void SetRange(int n) = 0;
  virtual void NextStep(int n) = 0;
  virtual void Close() = 0;
};

// What the document needs of the layers above it (the application, the views and the
// dialogs), set by the program that uses it. Each may be left NULL: the document then does
// without (no directory change, no progress display, markup not merged).
struct CFaxDocServices {
  // Makes the directory of a path the current one.
  BOOL (*pfnChangeToPathDirectory)(LPCTSTR lpszPath) = NULL;
  // Draws the page unrotated with its markup into the 1-bit bitmap selected into hdc (width
  // by height pixels, page units 1:1); FALSE when the progress reported a cancel.
  BOOL (*pfnRenderPage)(CFaxPage* pPage, HDC hdc, int width, int height, CTransferProgress* pProgress) = NULL;
  // A new progress display of the dialog template; NULL for none.
  CDocProgress* (*pfnNewProgress)(UINT nIDTemplate) = NULL;
};

class CFaxDoc : public CCompDocument {
  DECLARE_DYNCREATE(CFaxDoc)
 public:
  CFaxDoc();
  virtual ~CFaxDoc();

  virtual void DeleteContents() override;
  virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
  virtual BOOL OnNewDocument() override;
  virtual BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  virtual void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) override;
  // A document without pages has nothing to lose.
  virtual BOOL SaveModified() override;
  virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;

  static CFaxDocServices s_services;
  // Only the first page of a document is read.
  static BOOL s_bFirstPageOnly;
  // The application saves a scan and quits: the target is written as a fax document.
  static BOOL s_bScanAndExitSaving;

  // The first file-filter class (fax document, BMP, PCX) that accepts the file's content,
  // attached to it; NULL when none does.
  static CFileFilter* FindFileFilter(CFile* pFile, LPCTSTR lpszPath, UINT nFlags, BOOL bAutoDelete);
  // Whether the file holds a fax document.
  static BOOL IsFaxDocument(LPCTSTR lpszPath);
  // Reads the file's pages: in place of the document's (bReplace) or added at its end.
  // Throws on failure.
  void LoadFile(LPCTSTR lpszPath, BOOL bReplace);
  // Writes the pages of the set through the filter to a new file (or files) beside the
  // target, and puts them in the target's place only when all was written: a failure leaves
  // what was at the target as it was. Throws on failure.
  void WritePages(LPCTSTR lpszPath, CFileFilter* pFilter, const CPageSet& pages);
  // The markup question for a format without markup, then WritePages; failures are
  // reported. Whether the file was written.
  BOOL SaveFile(LPCTSTR lpszPath, CFileFilter* pFilter, const CPageSet& pages);
  void RemoveAllMarkup();
  // Merges every page's markup into its image (new pages in place of the old ones). FALSE
  // when cancelled or when nothing could be merged; other failures throw.
  BOOL MergeMarkup();
  // The file dialog of Open, Import, Save As and Export. With ppFilter, the filter of the type
  // chosen (the current filter when of that class, else a new one the caller owns).
  BOOL ChooseFile(CString& rPath, UINT nIDTitle, DWORD dwFlags, BOOL bOpen, int nPageCount, CFileFilter** ppFilter);
  // The view's Export: the pages of the set to a file of a chosen format.
  BOOL ExportPages(const CPageSet& pages);
  // Export without the dialog: the pages through the filter (which the caller keeps).
  BOOL ExportPagesTo(LPCTSTR lpszPath, CFileFilter* pFilter, const CPageSet& pages);
  // Save As without the dialog: the document in the filter's format (the document takes
  // the filter over when bReplace), as a chosen type in the dialog would.
  BOOL SaveAs(LPCTSTR lpszPath, CFileFilter* pFilter, BOOL bReplace);

  int GetPageCount() const { return (int)m_pages.GetSize(); }
  CFaxPage* GetPage(int index) const;
  BOOL PageHasMarkup(int index) const;
  void InsertPage(int index, CFaxPage* pPage);
  void RemovePage(int index);
  void CopyPage(int source, int target);
  void ReplacePage(int index, CFaxPage* pPage);
  CString NewPageName();

  // The document's one markup object in in-place editing (a text object with its edit
  // control on a page view). Beginning ends any other first; TRUE when the object took the
  // editing. Every document command ends it first, so what is typed is in the object.
  BOOL BeginInPlaceEdit(const CMarkupView* pView, CAnnotationObject* pObject);
  void EndInPlaceEdit();
  CAnnotationObject* GetInPlaceObject() const { return m_pInPlace; }

  int AddStorageUse(const CString& name);
  int ReleaseStorageUse(const CString& name);
  int GetStorageUse(const CString& name) const;

  // The stream `stream` of the page storage `storage`, opened once for every page that shares
  // the storage (a storage refuses a second open of an open element). The store keeps the
  // reference; it lives until the storage's last page lets it go.
  IStream* GetSharedStream(const CString& storage, const CString& stream, BOOL bCreate);

  CFileFilter* GetFileFilter() const { return m_pFileFilter; }
  void SetFileFilter(CFileFilter* pFilter);  // takes ownership

  CDataFilter* FindDataFilter(CFormat* pFormat, CFile* pFile, UINT nFlags, BOOL bAutoDelete) {
    return ::FindDataFilter(pFormat, pFile, nFlags, bAutoDelete);
  }
  void TransferImage(CFile* target, CFormat* pTargetFormat, CFile* source, CFormat* pSourceFormat,
                     CTransferProgress* pProgress) {
    ::TransferImage(target, pTargetFormat, source, pSourceFormat, pProgress);
  }

 private:
  friend class CFaxPage;
  struct StorageUse {
    int nUses;
    IStorage* pStg;
    CMapStringToPtr streams;  // name -> IStream*
  };
  StorageUse* FindUse(const CString& name) const;
  void SetStorage(const CString& name, IStorage* pStg);
  void ReleaseUse(StorageUse* use);

  afx_msg void OnFileOpen();
  afx_msg void OnUpdateFileSave(CCmdUI* pCmdUI);
  afx_msg void OnUpdateFileSaveAs(CCmdUI* pCmdUI);
  afx_msg void OnFileRevert();
  afx_msg void OnUpdateFileRevert(CCmdUI* pCmdUI);
  afx_msg void OnFileImport();
  afx_msg void OnUpdateFileImport(CCmdUI* pCmdUI);
  afx_msg void OnFileMerge();
  afx_msg void OnUpdateFileMerge(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

  // The pages through the filter into the files of lpszPath (throws).
  void WritePagesInto(LPCTSTR lpszPath, CFileFilter* pFilter, const CPageSet& pages);
  BOOL SaveWithFilter(LPCTSTR lpszPath, CFileFilter* pChosen, BOOL bReplace);

  int m_nNextPage;
  CObArray m_pages;
  CFileFilter* m_pFileFilter;
  CAnnotationObject* m_pInPlace;
  CMapStringToPtr m_storageUse;  // name -> StorageUse*
};

class CFaxPage : public CObject {
 public:
  explicit CFaxPage(CFaxDoc* pDoc);
  virtual ~CFaxPage();

  CFaxDoc* GetDocument() const { return m_pDoc; }
  const CString& GetStorageName() const { return m_strStorage; }
  IStorage* GetStorage() const { return m_pStg; }

  void CreatePageStorage(const CString& name);
  int AddFormat(CFormat* pFormat);
  int GetFormatCount() const { return (int)m_formatNames.GetSize(); }
  CFormat* GetFormat(int index) const;
  CString GetFormatName(int index) const;
  CFile* CreateFormatStream(int index);
  CFile* OpenFormatStream(int index);
  CDataFilter* OpenDataFilter(int index);
  void ImportFormat(CFile* source, CFormat* pSourceFormat, int index, CTransferProgress* pProgress);
  void ExportFormat(CFile* target, CFormat* pTargetFormat, int index, CTransferProgress* pProgress);
  SIZE GetPageSize(int index);
  SIZE GetResolution(int index) const;
  int GetRotation() const { return m_nRotation; }
  void SetRotation(int rotation);

  int GetObjectCount() const { return (int)m_objects.GetSize(); }
  CObject* GetObject(int index) const { return m_objects[index]; }
  int AddObject(CObject* pObject);
  int InsertObject(int index, CObject* pObject);
  void ReplaceObject(int index, CObject* pObject);
  void RemoveObject(int index);
  void LoadMarkup(CFile* file);
  void SaveMarkup(CFile* file);
  void AdoptObjects(const CFaxPage* other);
  void CopyFrom(const CFaxPage* other);
  void Clear();

 private:
  CFile* StreamFile(int index, BOOL bCreate);
  // Transfers between the files and closes the page's stream file (aborts it on failure).
  void TransferThrough(CFile* stream, CFile* target, CFormat* pTargetFormat, CFile* source,
                       CFormat* pSourceFormat, CTransferProgress* pProgress);
  void Adopt(CObject* pObject);

  CFaxDoc* m_pDoc;
  CObArray m_objects;
  CString m_strStorage;
  IStorage* m_pStg;
  int m_nNextFormat;
  CStringArray m_formatNames;
  CMapStringToPtr m_formats;  // name -> CFormat*
  int m_nRotation;
};
