// The viewer's document working store: every page image of an open document lives in a
// private compound file without a name, which the system deletes when it is released. Each
// page has a storage of its own in it ("Page n"); each coding of the page's image is a
// stream in that storage ("Format n"). Copied pages share the storage of their source.
#pragma once

#include <afxwin.h>
#include <objbase.h>

#include "filter.h"
#include "format.h"
#include "transfer.h"

class CFaxDoc;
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

class CFaxDoc : public CCompDocument {
  DECLARE_DYNCREATE(CFaxDoc)
 public:
  CFaxDoc();
  virtual ~CFaxDoc();

  virtual void DeleteContents() override;

  int GetPageCount() const { return (int)m_pages.GetSize(); }
  CFaxPage* GetPage(int index) const;
  BOOL PageHasMarkup(int index) const;
  void InsertPage(int index, CFaxPage* pPage);
  void RemovePage(int index);
  void CopyPage(int source, int target);
  void ReplacePage(int index, CFaxPage* pPage);
  CString NewPageName();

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

  int m_nNextPage;
  CObArray m_pages;
  CFileFilter* m_pFileFilter;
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
