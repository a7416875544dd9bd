/*
 * Keeps a fax document as a list of pages whose image data lies in streams of a compound file. The
 * document owns the root storage, the pages and a table that counts, by name, the uses of each
 * page storage, so copied pages can share one. A page finds its formats by index, and a format's
 * name is also the name of its stream. Image data passes between outside files and the shared
 * streams through cloned CStreamFile objects, each with its own position. Inserting, replacing or
 * removing pages and markup objects sets the modified flag and tells the views by hints. The root
 * storage must exist before page storages are made, and is released after them.
 */
#include "faxdoc.h"

#include <afxwin.h>

#include "markup.h"
#include "storeres.h"

IMPLEMENT_DYNAMIC(COleException, CException)
IMPLEMENT_DYNAMIC(CStreamFile, CFile)

void AfxThrowOleException(SCODE sc) { throw new COleException(sc); }

namespace {

// Element names of a compound file are wide strings.
struct WideName {
  explicit WideName(const CString& s) {
    // The length -1 makes the call convert the terminator too, so 31 characters fit. "Page 12"
    // takes 8 of the 32 places. A longer name makes the call return 0, and the name becomes empty
    // instead of staying unterminated.
    const int n = MultiByteToWideChar(CP_ACP, 0, s, -1, text, 32);
    if (n == 0) text[0] = 0;
  }
  WCHAR text[32];
};

}  // namespace

// ---------------------------------------------------------------------------- CStreamFile

CStreamFile::CStreamFile(IStream* pStream) : m_pStream(pStream) {}

CStreamFile::~CStreamFile() { Abort(); }

// Turns a storage error into the CFileException that users of CFile expect, and keeps the original
// HRESULT as its OS error. It always throws, so callers need no return after it.
void CStreamFile::Fail(HRESULT hr) const {
  int cause = CFileException::generic;
  if (hr == STG_E_ACCESSDENIED) cause = CFileException::accessDenied;
  else if (hr == STG_E_MEDIUMFULL) cause = CFileException::diskFull;
  else if (hr == STG_E_INVALIDFUNCTION || hr == STG_E_INVALIDPOINTER) cause = CFileException::badSeek;
  AfxThrowFileException(cause, (LONG)hr, m_strFileName);
}

// A cloned stream shares the bytes but has its own seek pointer, so the duplicate can be read or
// moved without disturbing this file. The caller owns the result, which takes over the clone's
// single reference.
CFile* CStreamFile::Duplicate() const {
  if (m_pStream == NULL) AfxThrowFileException(CFileException::invalidFile);
  IStream* clone = NULL;
  const HRESULT hr = m_pStream->Clone(&clone);
  if (FAILED(hr)) Fail(hr);
  CStreamFile* f = new CStreamFile(clone);
  f->m_strFileName = m_strFileName;
  return f;
}

DWORD CStreamFile::GetPosition() const {
  if (m_pStream == NULL) AfxThrowFileException(CFileException::invalidFile);
  LARGE_INTEGER zero = {};
  ULARGE_INTEGER pos = {};
  // Moving by zero from the current position changes nothing but reports where the stream stands.
  const HRESULT hr = m_pStream->Seek(zero, STREAM_SEEK_CUR, &pos);
  if (FAILED(hr)) Fail(hr);
  return (DWORD)pos.QuadPart;
}

LONG CStreamFile::Seek(LONG lOff, UINT nFrom) {
  if (m_pStream == NULL) AfxThrowFileException(CFileException::invalidFile);
  LARGE_INTEGER off;
  off.QuadPart = lOff;
  ULARGE_INTEGER pos = {};
  // Any origin other than current or end counts as the beginning. The offset is signed, so -10
  // from the end lands ten bytes before it.
  const DWORD origin = nFrom == CFile::current ? STREAM_SEEK_CUR : nFrom == CFile::end ? STREAM_SEEK_END : STREAM_SEEK_SET;
  const HRESULT hr = m_pStream->Seek(off, origin, &pos);
  if (FAILED(hr)) Fail(hr);
  return (LONG)pos.QuadPart;
}

void CStreamFile::SetLength(DWORD dwNewLen) {
  if (m_pStream == NULL) AfxThrowFileException(CFileException::invalidFile);
  ULARGE_INTEGER size;
  size.QuadPart = dwNewLen;
  const HRESULT hr = m_pStream->SetSize(size);
  if (FAILED(hr)) Fail(hr);
}

DWORD CStreamFile::GetLength() const {
  if (m_pStream == NULL) AfxThrowFileException(CFileException::invalidFile);
  STATSTG st = {};
  // STATFLAG_NONAME keeps Stat from allocating the name, which would otherwise have to be freed
  // here.
  const HRESULT hr = m_pStream->Stat(&st, STATFLAG_NONAME);
  if (FAILED(hr)) Fail(hr);
  return (DWORD)st.cbSize.QuadPart;
}

UINT CStreamFile::Read(void* lpBuf, UINT nCount) {
  if (m_pStream == NULL) AfxThrowFileException(CFileException::invalidFile);
  ULONG got = 0;
  const HRESULT hr = m_pStream->Read(lpBuf, nCount, &got);
  if (FAILED(hr)) Fail(hr);
  // Fewer bytes than asked for is no error: it is how the caller learns of the end of the stream.
  return got;
}

void CStreamFile::Write(const void* lpBuf, UINT nCount) {
  if (m_pStream == NULL) AfxThrowFileException(CFileException::invalidFile);
  ULONG put = 0;
  const HRESULT hr = m_pStream->Write(lpBuf, nCount, &put);
  if (FAILED(hr)) Fail(hr);
  // A stream may report success and still take only part of the data; this is treated as a full
  // disk.
  if (put != nCount) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

void CStreamFile::Flush() {}

// Releases the reference that the constructor took over without an AddRef. Clearing the pointer
// lets Close, Abort and the destructor follow one another in any order, and makes later reads,
// writes and seeks throw invalidFile.
void CStreamFile::Abort() {
  if (m_pStream != NULL) m_pStream->Release();
  m_pStream = NULL;
}

void CStreamFile::Close() { Abort(); }

// -------------------------------------------------------------------------- CCompDocument

IMPLEMENT_DYNAMIC(CCompDocument, CDocument)

CCompDocument::CCompDocument() : m_bCompoundFile(1), m_lpRootStg(NULL) {}

CCompDocument::~CCompDocument() { ReleaseRoot(); }

void CCompDocument::ReleaseRoot() {
  if (m_lpRootStg != NULL) m_lpRootStg->Release();
  m_lpRootStg = NULL;
}

BOOL CCompDocument::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  // The base call above has already run DeleteContents, so the pages have let go of their storages
  // before the old root goes.
  ReleaseRoot();
  IStorage* stg = NULL;
  // With no name given, the system makes a temporary file under a name of its own, and
  // STGM_DELETEONRELEASE removes it once the root is released.
  const HRESULT hr = StgCreateDocfile(NULL,
                                      STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE |
                                          STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                                      0, &stg);
  if (FAILED(hr)) {
    AfxMessageBox(hr == STG_E_SHAREREQUIRED ? IDS_SHARE_REQUIRED : IDS_NO_STORAGE);
    return FALSE;
  }
  m_lpRootStg = stg;
  return TRUE;
}

void CCompDocument::OnCloseDocument() {
  // The framework's closing must not delete the document before the storage is released.
  const BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;
  CDocument::OnCloseDocument();
  // The base class has closed the views and emptied the document by now, so no page storage
  // outlives its root.
  ReleaseRoot();
  if (autoDelete) delete this;
}

// -------------------------------------------------------------------------------- CFaxDoc

IMPLEMENT_DYNCREATE(CFaxDoc, CCompDocument)

CFaxDoc::CFaxDoc() : m_nNextPage(1), m_pFileFilter(NULL), m_pInPlace(NULL) {}

// Runs before the base destructor releases the root, so pages and their storages go first here as
// well.
CFaxDoc::~CFaxDoc() { DeleteContents(); }

// The framework also calls this before a document is created or opened anew, so it must leave an
// empty document that can be used again, not just free memory. The edit ends first, while its
// object and page still exist.
void CFaxDoc::DeleteContents() {
  EndInPlaceEdit();
  for (int i = 0; i < m_pages.GetSize(); ++i) delete static_cast<CFaxPage*>(m_pages[i]);
  m_pages.RemoveAll();
  SetFileFilter(NULL);
  // Pages release their storages; whatever is left (none in a sound document) goes too.
  POSITION pos = m_storageUse.GetStartPosition();
  while (pos != NULL) {
    CString name;
    void* p;
    m_storageUse.GetNextAssoc(pos, name, p);
    ReleaseUse(static_cast<StorageUse*>(p));
  }
  m_storageUse.RemoveAll();
  // Numbering can start over because no storage name is in use any more.
  m_nNextPage = 1;
  // No view may keep a page that is gone.
  SendInitialUpdate();
}

// The document owns its filter and deletes the one it replaces. Setting the same filter again
// keeps it alive.
void CFaxDoc::SetFileFilter(CFileFilter* pFilter) {
  if (m_pFileFilter != NULL && m_pFileFilter != pFilter) delete m_pFileFilter;
  m_pFileFilter = pFilter;
}

CFaxPage* CFaxDoc::GetPage(int index) const {
  if (index < 0 || index >= m_pages.GetSize()) return NULL;
  return static_cast<CFaxPage*>(m_pages[index]);
}

// Index -1 asks about the whole document; any other index without a page gives FALSE.
BOOL CFaxDoc::PageHasMarkup(int index) const {
  if (index == -1) {
    for (int i = 0; i < m_pages.GetSize(); ++i)
      if (GetPage(i)->GetObjectCount() > 0) return TRUE;
    return FALSE;
  }
  CFaxPage* p = GetPage(index);
  return p != NULL && p->GetObjectCount() > 0;
}

// Takes ownership of the page. An index out of range appends, and the hint carries the index
// really used.
void CFaxDoc::InsertPage(int index, CFaxPage* pPage) {
  if (index < 0 || index > m_pages.GetSize()) index = (int)m_pages.GetSize();
  m_pages.InsertAt(index, pPage);
  SetModifiedFlag();
  CPageHint hint(index, -1, pPage);
  UpdateAllViews(NULL, 5, &hint);
}

void CFaxDoc::RemovePage(int index) {
  CFaxPage* p = GetPage(index);
  if (p == NULL) return;
  m_pages.RemoveAt(index);
  delete p;
  SetModifiedFlag();
  // The page is already deleted, so the hint gives the views only its former index.
  CPageHint hint(index, -1, NULL);
  UpdateAllViews(NULL, 4, &hint);
}

void CFaxDoc::CopyPage(int source, int target) {
  CFaxPage* src = GetPage(source);
  if (src == NULL) return;
  CFaxPage* p = new CFaxPage(this);
  try {
    // The copy is filled before it enters the list, so a failure leaves the document's pages as
    // they were. Deleting the half-filled copy gives back the storage use it may have taken.
    p->CopyFrom(src);
  } catch (CException*) {
    delete p;
    throw;
  }
  if (target < 0 || target > m_pages.GetSize()) target = (int)m_pages.GetSize();
  m_pages.InsertAt(target, p);
  SetModifiedFlag();
  CPageHint hint(target, source, p);
  UpdateAllViews(NULL, 3, &hint);
}

void CFaxDoc::ReplacePage(int index, CFaxPage* pPage) {
  // The new page goes in behind the old one, which is then removed, so it ends up at the old
  // index. With index 2 it enters at 3 and moves down to 2. If both share a storage, the use count
  // never reaches zero in between.
  m_pages.InsertAt(index + 1, pPage);
  SetModifiedFlag();
  CPageHint hint(index + 1, index, pPage);
  UpdateAllViews(NULL, 3, &hint);
  RemovePage(index);
}

CString CFaxDoc::NewPageName() {
  CString name;
  do {
    // The counter moves on even when a name is taken, so two calls in a row give different names
    // before either is used. If "Page 1" is in use, the first call gives "Page 2".
    name.Format("Page %lu", (unsigned long)m_nNextPage++);
  } while (FindUse(name) != NULL);
  return name;
}

// Only one object is edited at a time. The previous edit ends even if the new one can't start, and
// m_pInPlace is set only after BeginEdit succeeds.
BOOL CFaxDoc::BeginInPlaceEdit(const CMarkupView* pView, CAnnotationObject* pObject) {
  EndInPlaceEdit();
  if (pView == NULL || pObject == NULL || !pObject->BeginEdit(pView)) return FALSE;
  m_pInPlace = pObject;
  return TRUE;
}

void CFaxDoc::EndInPlaceEdit() {
  // Forgotten before the object hears of it: ending may change the page's markup.
  CAnnotationObject* o = m_pInPlace;
  m_pInPlace = NULL;
  if (o != NULL) o->EndEdit();
}

CFaxDoc::StorageUse* CFaxDoc::FindUse(const CString& name) const {
  void* p = NULL;
  return m_storageUse.Lookup(name, p) ? static_cast<StorageUse*>(p) : NULL;
}

// Counts one more use and makes the entry if needed. A new entry has no storage until SetStorage
// supplies one, and GetSharedStream returns NULL until then.
int CFaxDoc::AddStorageUse(const CString& name) {
  StorageUse* use = FindUse(name);
  if (use == NULL) {
    use = new StorageUse;
    use->nUses = 0;
    use->pStg = NULL;
    m_storageUse.SetAt(name, use);
  }
  return ++use->nUses;
}

int CFaxDoc::GetStorageUse(const CString& name) const {
  StorageUse* use = FindUse(name);
  return use ? use->nUses : 0;
}

// Counts a use on every call, but keeps only the first storage given for a name. It adds its own
// reference, so the caller still has to release the one it holds.
void CFaxDoc::SetStorage(const CString& name, IStorage* pStg) {
  AddStorageUse(name);
  StorageUse* use = FindUse(name);
  if (use->pStg == NULL) {
    use->pStg = pStg;
    pStg->AddRef();
  }
}

// Streams are released before their storage is reverted and released. The caller must take the
// entry out of m_storageUse, since it is deleted here.
void CFaxDoc::ReleaseUse(StorageUse* use) {
  POSITION pos = use->streams.GetStartPosition();
  while (pos != NULL) {
    CString name;
    void* p;
    use->streams.GetNextAssoc(pos, name, p);
    static_cast<IStream*>(p)->Release();
  }
  use->streams.RemoveAll();
  if (use->pStg != NULL) {
    // Nothing is kept of a storage no page uses any more.
    use->pStg->Revert();
    use->pStg->Release();
  }
  delete use;
}

int CFaxDoc::ReleaseStorageUse(const CString& name) {
  StorageUse* use = FindUse(name);
  if (use == NULL) return 0;
  // With a page and one copy the count is 2: the first release returns 1 and keeps the storage
  // open, the second frees it. An unknown name gives 0.
  if (--use->nUses > 0) return use->nUses;
  m_storageUse.RemoveKey(name);
  ReleaseUse(use);
  return 0;
}

// The returned stream is borrowed: the table holds the reference, and a caller that wants to keep
// it must add its own. NULL means that the name has no storage; a failed open or create throws.
IStream* CFaxDoc::GetSharedStream(const CString& storage, const CString& stream, BOOL bCreate) {
  StorageUse* use = FindUse(storage);
  if (use == NULL || use->pStg == NULL) return NULL;
  void* p = NULL;
  // A stream opened with STGM_SHARE_EXCLUSIVE can't be opened a second time, so it stays in the
  // table for later callers. For a stream found here bCreate has no effect, and its old contents
  // remain.
  if (use->streams.Lookup(stream, p)) return static_cast<IStream*>(p);
  IStream* s = NULL;
  WideName wide(stream);
  const DWORD mode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
  const HRESULT hr = bCreate ? use->pStg->CreateStream(wide.text, mode | STGM_CREATE, 0, 0, &s)
                             : use->pStg->OpenStream(wide.text, NULL, mode, 0, &s);
  if (FAILED(hr)) {
    const int cause = hr == STG_E_ACCESSDENIED ? CFileException::accessDenied
                      : hr == STG_E_FILENOTFOUND ? CFileException::fileNotFound
                                                 : CFileException::generic;
    AfxThrowFileException(cause, (LONG)hr, stream);
  }
  use->streams.SetAt(stream, s);
  return s;
}

// ------------------------------------------------------------------------------- CFaxPage

CFaxPage::CFaxPage(CFaxDoc* pDoc) : m_pDoc(pDoc), m_pStg(NULL), m_nNextFormat(1), m_nRotation(0) {}

CFaxPage::~CFaxPage() { Clear(); }

void CFaxPage::CreatePageStorage(const CString& name) {
  IStorage* root = m_pDoc->GetRootStorage();
  if (root == NULL) AfxThrowOleException(E_UNEXPECTED);
  IStorage* stg = NULL;
  WideName wide(name);
  const HRESULT hr = root->CreateStorage(
      wide.text, STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &stg);
  if (FAILED(hr)) AfxThrowOleException(hr);
  m_pDoc->SetStorage(name, stg);
  stg->Release();  // the document's storage use holds it
  // The page keeps a bare pointer without a reference; it stays valid as long as the page's
  // storage use is counted.
  m_pStg = stg;
  m_strStorage = name;
}

// Stores a clone, so the caller keeps pFormat. The result is the index in m_formatNames, which
// fixes the order, while the map finds the format by name.
int CFaxPage::AddFormat(CFormat* pFormat) {
  CString name;
  void* p;
  do {
    name.Format("Format %lu", (unsigned long)m_nNextFormat++);
  } while (m_formats.Lookup(name, p));
  CFormat* clone = pFormat->Clone();
  m_formats.SetAt(name, clone);
  return (int)m_formatNames.Add(name);
}

CString CFaxPage::GetFormatName(int index) const {
  if (index < 0 || index >= m_formatNames.GetSize()) return CString();
  return m_formatNames[index];
}

CFormat* CFaxPage::GetFormat(int index) const {
  if (index < 0 || index >= m_formatNames.GetSize()) return NULL;
  void* p = NULL;
  return m_formats.Lookup(m_formatNames[index], p) ? static_cast<CFormat*>(p) : NULL;
}

// Returns a new file at position zero that the caller must delete, or NULL if the page has no
// storage. A bad index throws instead.
CFile* CFaxPage::StreamFile(int index, BOOL bCreate) {
  if (m_pStg == NULL) return NULL;
  if (index < 0 || index >= m_formatNames.GetSize()) AfxThrowFileException(CFileException::badPath);
  const CString name = m_formatNames[index];
  IStream* s = m_pDoc->GetSharedStream(m_strStorage, name, bCreate);
  CStreamFile shared(s);
  // The wrapper's destructor releases one reference, but the stream belongs to the document's
  // table. This AddRef makes up for it, also when a later step throws.
  s->AddRef();
  shared.m_strFileName = name;
  // A stream that was already open is handed out with its old data, so it has to be emptied here.
  // Otherwise a shorter image would keep the tail of a longer one.
  if (bCreate) shared.SetLength(0);
  CFile* dup = shared.Duplicate();
  try {
    // A clone starts at the position of the stream it was made from, which need not be the
    // beginning.
    dup->Seek(0, CFile::begin);
  } catch (CException*) {
    delete dup;
    throw;
  }
  return dup;
}

CFile* CFaxPage::CreateFormatStream(int index) { return StreamFile(index, TRUE); }
CFile* CFaxPage::OpenFormatStream(int index) { return StreamFile(index, FALSE); }

// The stream is disposed of here only when no filter is found for the format.
CDataFilter* CFaxPage::OpenDataFilter(int index) {
  CFile* f = OpenFormatStream(index);
  if (f == NULL) return NULL;
  CDataFilter* d = m_pDoc->FindDataFilter(GetFormat(index), f, 0, TRUE);
  if (d == NULL) {
    f->Abort();
    delete f;
  }
  return d;
}

// The stream is the page's own end of the transfer, the same object as either target or source. It
// is closed and deleted here on success and on failure, while the other file stays with the
// caller. NULL, from a page without storage, throws.
void CFaxPage::TransferThrough(CFile* stream, CFile* target, CFormat* pTargetFormat, CFile* source,
                               CFormat* pSourceFormat, CTransferProgress* pProgress) {
  if (stream == NULL) AfxThrowFileException(CFileException::invalidFile);
  try {
    m_pDoc->TransferImage(target, pTargetFormat, source, pSourceFormat, pProgress);
    stream->Close();
  } catch (CException*) {
    stream->Abort();
    delete stream;
    throw;
  }
  delete stream;
}

void CFaxPage::ImportFormat(CFile* source, CFormat* pSourceFormat, int index, CTransferProgress* pProgress) {
  // Opening for creation empties the format's stream before the transfer starts, so a failed
  // import doesn't bring the old image back.
  CFile* f = CreateFormatStream(index);
  CFormat* own = GetFormat(index);
  TransferThrough(f, f, own, source, pSourceFormat ? pSourceFormat : own, pProgress);
}

void CFaxPage::ExportFormat(CFile* target, CFormat* pTargetFormat, int index, CTransferProgress* pProgress) {
  CFile* f = OpenFormatStream(index);
  CFormat* own = GetFormat(index);
  TransferThrough(f, target, pTargetFormat ? pTargetFormat : own, f, own, pProgress);
}

SIZE CFaxPage::GetPageSize(int index) {
  SIZE size = {1728, 2156};
  CFormat* f = GetFormat(index);
  if (f == NULL) return size;
  // An unknown height is found by counting lines through the data filter and is stored in the
  // format, so later calls needn't count again. If that fails, the exception is dropped and the
  // height stays unknown.
  if (f->GetHeight() <= 0) {
    try {
      CDataFilter* d = OpenDataFilter(index);
      if (d != NULL) {
        const int lines = d->GetLineCount();
        f->SetSize(f->GetWidth(), lines);
        d->Close();
        delete d;
      }
    } catch (CException* e) {
      e->Delete();
    }
  }
  size.cx = f->GetWidth();
  // Lines are repeated to make up for a coarser vertical resolution. With 200 by 100 the ratio is
  // 2, and 1100 lines give a height of 2200. The division is a whole-number one, and a result of
  // zero ends at the fallback of 269.
  const int ratio = f->GetYResolution() > 0 ? f->GetXResolution() / f->GetYResolution() : 0;
  size.cy = ratio * f->GetHeight();
  if (size.cy <= 0) size.cy = 269;
  return size;
}

SIZE CFaxPage::GetResolution(int index) const {
  CFormat* f = GetFormat(index);
  SIZE r;
  if (f == NULL) {
    // Without a format, the defaults of a newly made CFaxFormat serve as the resolution.
    CFaxFormat fresh;
    r.cx = fresh.GetXResolution();
    r.cy = fresh.GetYResolution();
  } else {
    r.cx = f->GetXResolution();
    r.cy = f->GetYResolution();
  }
  return r;
}

void CFaxPage::SetRotation(int rotation) {
  if (rotation == m_nRotation) return;
  CFileFilter* ff = m_pDoc->GetFileFilter();
  // Rotation counts as a change to the document only if it can be saved: with a filter that can't
  // store it, the page turns but the document stays unmodified.
  if (ff == NULL || ff->HasCapability(FILTER_STORES_ROTATION)) m_pDoc->SetModifiedFlag();
  m_nRotation = rotation;
}

// Sets the back pointer of annotation objects; other objects are left as they are.
void CFaxPage::Adopt(CObject* pObject) {
  if (CAnnotationObject* a = DYNAMIC_DOWNCAST(CAnnotationObject, pObject)) a->m_pPage = this;
}

int CFaxPage::AddObject(CObject* pObject) { return InsertObject(-1, pObject); }

// The page takes ownership of the object. An index out of range, such as the -1 from AddObject,
// appends, and the index really used is returned.
int CFaxPage::InsertObject(int index, CObject* pObject) {
  if (index < 0 || index > m_objects.GetSize()) index = (int)m_objects.GetSize();
  m_objects.InsertAt(index, pObject);
  Adopt(pObject);
  m_pDoc->SetModifiedFlag();
  CMarkupHint hint(-1, pObject);
  m_pDoc->UpdateAllViews(NULL, 6, &hint);
  return index;
}

void CFaxPage::ReplaceObject(int index, CObject* pObject) {
  if (index < 0 || index >= m_objects.GetSize()) return;
  CObject* old = m_objects[index];
  // The edit must end before the object is deleted, or the document would keep a pointer to it.
  if (old == m_pDoc->GetInPlaceObject()) m_pDoc->EndInPlaceEdit();
  m_pDoc->SetModifiedFlag();
  CMarkupHint before(-1, old);
  // The views are told while the old object still exists, because the hint points to it. A second
  // hint follows for the new one.
  m_pDoc->UpdateAllViews(NULL, 6, &before);
  delete old;
  m_objects[index] = pObject;
  Adopt(pObject);
  CMarkupHint after(-1, pObject);
  m_pDoc->UpdateAllViews(NULL, 6, &after);
}

void CFaxPage::RemoveObject(int index) {
  if (index < 0 || index >= m_objects.GetSize()) return;
  CObject* old = m_objects[index];
  if (old == m_pDoc->GetInPlaceObject()) m_pDoc->EndInPlaceEdit();
  m_pDoc->SetModifiedFlag();
  CMarkupHint hint(index, old);
  // Sent before the deletion, so that both the index and the object in the hint are still valid
  // for the views.
  m_pDoc->UpdateAllViews(NULL, 7, &hint);
  delete old;
  m_objects.RemoveAt(index);
}

// Adds to the markup already there and passes ownership from the list to the page. It neither
// marks the document modified nor tells the views.
void CFaxPage::LoadMarkup(CFile* file) {
  CObList loaded;
  LoadMarkupList(file, loaded);
  for (POSITION pos = loaded.GetHeadPosition(); pos != NULL;) {
    CObject* o = loaded.GetNext(pos);
    m_objects.Add(o);
    Adopt(o);
  }
}

void CFaxPage::SaveMarkup(CFile* file) {
  CObList list;
  // The list only borrows the pointers; CObList doesn't delete its elements, so the page still
  // owns them.
  for (int i = 0; i < m_objects.GetSize(); ++i) list.AddTail(m_objects[i]);
  StoreMarkupList(file, list);
}

void CFaxPage::AdoptObjects(const CFaxPage* other) {
  for (int i = 0; i < other->m_objects.GetSize(); ++i) {
    CAnnotationObject* a = DYNAMIC_DOWNCAST(CAnnotationObject, other->m_objects[i]);
    if (a == NULL) continue;
    CObject* c = a->Clone();
    m_objects.Add(c);
    Adopt(c);
  }
}

// Shares the image data instead of copying it: both pages use the same storage and streams, so
// writing a format through one changes it for the other. Formats and annotations are cloned.
void CFaxPage::CopyFrom(const CFaxPage* other) {
  if (other->m_pStg != NULL) {
    // The use is counted before m_pStg is set, so Clear gives back exactly one use even if a later
    // step throws.
    m_pDoc->AddStorageUse(other->m_strStorage);
    m_pStg = other->m_pStg;
    m_strStorage = other->m_strStorage;
  }
  // A new page numbers its formats from "Format 1" in the source's order. They reach the same
  // streams only if the source's names also run from 1 without a gap.
  for (int i = 0; i < other->GetFormatCount(); ++i) AddFormat(other->GetFormat(i));
  AdoptObjects(other);
  m_nRotation = other->m_nRotation;
}

// Leaves the page empty and can be called again: with m_pStg cleared, the storage use isn't given
// back twice.
void CFaxPage::Clear() {
  POSITION pos = m_formats.GetStartPosition();
  while (pos != NULL) {
    CString name;
    void* p;
    m_formats.GetNextAssoc(pos, name, p);
    delete static_cast<CFormat*>(p);
  }
  m_formats.RemoveAll();
  m_formatNames.RemoveAll();
  for (int i = 0; i < m_objects.GetSize(); ++i) {
    if (m_pDoc != NULL && m_objects[i] == m_pDoc->GetInPlaceObject()) m_pDoc->EndInPlaceEdit();
    delete m_objects[i];
  }
  m_objects.RemoveAll();
  // The last page of a storage closes its streams and reverts and releases it.
  if (m_pStg != NULL) m_pDoc->ReleaseStorageUse(m_strStorage);
  m_pStg = NULL;
  m_strStorage.Empty();
}
