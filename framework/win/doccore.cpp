// Documents: title and path, the modified flag, the list of views, and the new, open, save
// and close operations with the standard prompts.
#include "afximpl.h"
#include "afxdlgs.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() : m_bAutoDelete(TRUE), m_bEmbedded(FALSE), m_pDocTemplate(NULL), m_bModified(FALSE) {}

CDocument::~CDocument() {
  // Views still attached lose their document.
  while (!m_viewList.IsEmpty()) {
    CView* pView = (CView*)m_viewList.RemoveHead();
    pView->m_pDocument = NULL;
  }
  if (m_pDocTemplate != NULL) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle) {
  m_strTitle = lpszTitle;
  UpdateFrameCounts();
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
  // The full path, so the same file opened by two names is one document.
  char szFull[MAX_PATH];
  LPSTR pszFile = NULL;
  DWORD n = ::GetFullPathNameA(lpszPathName, MAX_PATH, szFull, &pszFile);
  if (n == 0 || n >= MAX_PATH) {
    lstrcpynA(szFull, lpszPathName, MAX_PATH);
    pszFile = NULL;
  }
  m_strPathName = szFull;
  CString strTitle = pszFile != NULL ? CString(pszFile) : m_strPathName;
  SetTitle(strTitle);
  if (bAddToMRU) {
    if (CWinApp* pApp = AfxGetApp()) pApp->AddToRecentFileList(m_strPathName);
  }
}

void CDocument::AddView(CView* pView) {
  m_viewList.AddTail(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
  POSITION pos = m_viewList.Find(pView);
  if (pos == NULL) return;
  m_viewList.RemoveAt(pos);
  pView->m_pDocument = NULL;
  OnChangedViewList();
}

void CDocument::OnChangedViewList() {
  // A document without views that deletes itself closes now.
  if (m_viewList.IsEmpty() && m_bAutoDelete) {
    OnCloseDocument();
    return;
  }
  UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts() {
  // Each frame's caption shows the document's title.
  POSITION pos = GetFirstViewPosition();
  while (pos != NULL) {
    CView* pView = GetNextView(pos);
    CFrameWnd* pFrame = pView->GetParentFrame();
    if (pFrame != NULL && pFrame->m_hWnd != NULL) pFrame->OnUpdateFrameTitle(TRUE);
  }
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  POSITION pos = GetFirstViewPosition();
  while (pos != NULL) {
    CView* pView = GetNextView(pos);
    if (pView != pSender) pView->OnUpdate(pSender, lHint, pHint);
  }
}

void CDocument::SendInitialUpdate() {
  POSITION pos = GetFirstViewPosition();
  while (pos != NULL) GetNextView(pos)->OnInitialUpdate();
}

void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

CFile* CDocument::GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  CFile* pFile = new CFile;
  if (!pFile->Open(lpszFileName, nOpenFlags, pError)) {
    delete pFile;
    return NULL;
  }
  return pFile;
}

void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort) {
  if (bAbort) pFile->Abort();
  else pFile->Close();
  delete pFile;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
  CFileException fe;
  CFile* pFile = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
  if (pFile == NULL) {
    ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  DeleteContents();
  // Until the whole file is read the document counts as changed (damaged on failure).
  SetModifiedFlag();
  try {
    CArchive ar(pFile, CArchive::load | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    CWaitCursor wait;
    Serialize(ar);
    ar.Close();
    ReleaseFile(pFile, FALSE);
  } catch (CException* e) {
    ReleaseFile(pFile, TRUE);
    DeleteContents();
    ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    e->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

namespace {

// A file name in the target's folder that does not exist yet.
CString SiblingTempName(LPCTSTR lpszPathName) {
  char szFull[MAX_PATH];
  LPSTR pszFile = NULL;
  if (::GetFullPathNameA(lpszPathName, MAX_PATH, szFull, &pszFile) == 0 || pszFile == NULL) return CString();
  *pszFile = '\0';
  char szTemp[MAX_PATH];
  if (::GetTempFileNameA(szFull, "sav", 0, szTemp) == 0) return CString();
  return CString(szTemp);
}

}  // namespace

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName) {
  CString strTemp = SiblingTempName(lpszPathName);
  if (strTemp.IsEmpty()) {
    CFileException fe(CFileException::badPath, (LONG)::GetLastError(), lpszPathName);
    ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_INVALID_FILENAME);
    return FALSE;
  }
  CFileException fe;
  CFile* pFile = GetFile(strTemp, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe);
  if (pFile == NULL) {
    ::DeleteFileA(strTemp);
    fe.m_strFileName = lpszPathName;
    ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_INVALID_FILENAME);
    return FALSE;
  }
  try {
    CArchive ar(pFile, CArchive::store | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = this;
    CWaitCursor wait;
    Serialize(ar);
    ar.Close();
    // The bytes are on the device before the new file replaces the old one: a volume that
    // took them into the system's cache may find no room only when it writes them back.
    pFile->Flush();
    CFile* pWritten = pFile;
    pFile = NULL;
    ReleaseFile(pWritten, FALSE);
    if (!::MoveFileExA(strTemp, lpszPathName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
      AfxThrowFileException(CFileException::OsErrorToException((LONG)::GetLastError()), (LONG)::GetLastError(), lpszPathName);
  } catch (CException* e) {
    if (pFile != NULL) ReleaseFile(pFile, TRUE);
    ::DeleteFileA(strTemp);
    ReportSaveLoadException(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    e->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) {
  (void)bSaving;
  // A user exception was reported (or was a quiet cancel) where it was thrown.
  if (e != NULL && e->IsKindOf(RUNTIME_CLASS(CUserException))) return;
  CString prompt;
  if (e != NULL && e->IsKindOf(RUNTIME_CLASS(CFileException))) {
    CFileException* fe = (CFileException*)e;
    if (fe->m_strFileName.IsEmpty()) fe->m_strFileName = lpszPathName;
    char sz[512];
    if (fe->m_cause != CFileException::none && fe->GetErrorMessage(sz, sizeof(sz))) prompt = sz;
  } else if (e != NULL && e->IsKindOf(RUNTIME_CLASS(CArchiveException))) {
    CArchiveException* ae = (CArchiveException*)e;
    if (ae->m_strFileName.IsEmpty()) ae->m_strFileName = lpszPathName;
    char sz[512];
    if (ae->m_cause != CArchiveException::none && ae->GetErrorMessage(sz, sizeof(sz))) prompt = sz;
  } else if (e != NULL && e->IsKindOf(RUNTIME_CLASS(CMemoryException))) {
    nIDPDefault = AFX_IDP_FAILED_MEMORY_ALLOC;
  }
  if (prompt.IsEmpty()) {
    AfxMessageBox(nIDPDefault, MB_ICONEXCLAMATION);
    return;
  }
  AfxMessageBox(prompt, MB_ICONEXCLAMATION, nIDPDefault);
}

void CDocument::OnCloseDocument() {
  // Destroying the frames destroys the views, which must not close the document again.
  BOOL bAutoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;
  while (!m_viewList.IsEmpty()) {
    CView* pView = (CView*)m_viewList.GetHead();
    CFrameWnd* pFrame = pView->GetParentFrame();
    if (pFrame != NULL) {
      PreCloseFrame(pFrame);
      pFrame->DestroyWindow();
    } else {
      pView->DestroyWindow();
    }
    // A view that did not leave the list (no window) is taken out here.
    if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView) RemoveView(pView);
  }
  m_bAutoDelete = bAutoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name = m_strPathName;
  if (name.IsEmpty()) {
    name = m_strTitle;
    if (name.IsEmpty()) name.LoadString(AFX_IDS_UNTITLED);
  } else {
    int n = name.ReverseFind('\\');
    int m = name.ReverseFind('/');
    if (m > n) n = m;
    if (n >= 0) name = name.Mid(n + 1);
  }
  CString prompt;
  AfxFormatString1(prompt, AFX_IDP_ASK_TO_SAVE, name);
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return DoFileSave();
    default:
      return TRUE;
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrameArg) {
  // Another frame on the document keeps it open; the last one asks.
  POSITION pos = GetFirstViewPosition();
  while (pos != NULL) {
    CFrameWnd* pFrame = GetNextView(pos)->GetParentFrame();
    if (pFrame != NULL && pFrame != pFrameArg) return TRUE;
  }
  return SaveModified();
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

BOOL CDocument::DoFileSave() {
  DWORD dwAttrib = m_strPathName.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(m_strPathName);
  if (dwAttrib != INVALID_FILE_ATTRIBUTES && (dwAttrib & FILE_ATTRIBUTE_READONLY)) return DoSave(NULL);
  return DoSave(m_strPathName.IsEmpty() ? NULL : (LPCTSTR)m_strPathName);
}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace) {
  CString newName = lpszPathName;
  if (newName.IsEmpty()) {
    newName = m_strPathName;
    if (bReplace && newName.IsEmpty()) {
      // The title, cut where a file name cannot go on, with the template's extension.
      newName = m_strTitle;
      int iBad = newName.FindOneOf(" #%;/\\");
      if (iBad >= 0) newName = newName.Left(iBad);
      CString strExt;
      if (m_pDocTemplate != NULL && m_pDocTemplate->GetDocString(strExt, CDocTemplate::filterExt) && !strExt.IsEmpty())
        newName += strExt;
    }
    CWinApp* pApp = AfxGetApp();
    if (pApp == NULL ||
        !pApp->DoPromptFileName(newName, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, m_pDocTemplate))
      return FALSE;
  }
  CWaitCursor wait;
  if (!OnSaveDocument(newName)) return FALSE;
  if (bReplace) SetPathName(newName);
  return TRUE;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // The template has the next chance.
  return m_pDocTemplate != NULL && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }
void CDocument::OnFileSaveAs() { DoSave(NULL); }
