// Document templates: the document, frame and view classes of one kind of document and its
// strings; the single-document template keeps one document and one frame for the program.
#include "afximpl.h"

// Creates documents, frames and views from the runtime classes handed to the constructor, and
// opens files into them. The base class walks its documents through GetFirstDocPosition and
// GetNextDoc, which the single-document class answers from m_pOnlyDoc. OpenDocumentFile is the
// main path: it takes or creates the document, makes sure there is a frame, loads or starts the
// content, and then runs the views' initial update. AddDocument and RemoveDocument keep the
// document's back pointer and m_pOnlyDoc in step.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() {}

void CDocTemplate::LoadTemplate() {
  if (m_strDocStrings.IsEmpty()) m_strDocStrings.LoadString(m_nIDResource);
}

// Cuts one field out of the newline-separated resource string. With "a\nbc\nd" and index 1, the
// loop moves nStart to 2, the next newline is at 4, and the result is "bc". FALSE means there is
// no such field; a field that is present but empty gives TRUE, so callers test for both.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
  rString.Empty();
  CString strings = m_strDocStrings;
  // Being const, this loads into the local copy and leaves m_strDocStrings as it was.
  if (strings.IsEmpty() && !strings.LoadString(m_nIDResource)) return FALSE;
  int nStart = 0;
  for (int i = 0; i < (int)index; i++) {
    int n = strings.Find('\n', nStart);
    if (n < 0) return FALSE;
    nStart = n + 1;
  }
  int nEnd = strings.Find('\n', nStart);
  rString = nEnd < 0 ? strings.Mid(nStart) : strings.Mid(nStart, nEnd - nStart);
  return TRUE;
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = NULL; }

CDocument* CDocTemplate::CreateNewDocument() {
  if (m_pDocClass == NULL) return NULL;
  CDocument* pDoc = (CDocument*)m_pDocClass->CreateObject();
  if (pDoc == NULL) return NULL;
  // The single-document override also records the document in m_pOnlyDoc here, so OpenDocumentFile
  // need not do it.
  AddDocument(pDoc);
  return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  if (m_pFrameClass == NULL) return NULL;
  CFrameWnd* pFrame = (CFrameWnd*)m_pFrameClass->CreateObject();
  if (pFrame == NULL) return NULL;
  // A frame that fails to load has deleted itself (PostNcDestroy).
  if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE | FWS_PREFIXTITLE, NULL, &context)) return NULL;
  return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
  POSITION pos = GetFirstDocPosition();
  while (pos != NULL) {
    CDocument* pDoc = GetNextDoc(pos);
    // The first refusal stops the walk, though documents before it may already have been saved.
    if (!pDoc->SaveModified()) return FALSE;
  }
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  POSITION pos = GetFirstDocPosition();
  while (pos != NULL) {
    // The position moves on before the close, because closing may delete the document.
    CDocument* pDoc = GetNextDoc(pos);
    pDoc->OnCloseDocument();
  }
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch) {
  rpDocMatch = NULL;
  POSITION pos = GetFirstDocPosition();
  while (pos != NULL) {
    CDocument* pDoc = GetNextDoc(pos);
    if (pDoc->GetPathName().CompareNoCase(lpszPathName) == 0) {
      rpDocMatch = pDoc;
      return yesAlreadyOpen;
    }
  }
  CString strExt;
  if (GetDocString(strExt, filterExt) && !strExt.IsEmpty()) {
    CString path(lpszPathName);
    int n = path.ReverseFind('.');
    // Mid(n) keeps the dot, so the filter string must have one too: "C:\a.memo" gives n = 4 and
    // compares ".memo".
    if (n >= 0 && path.Mid(n).CompareNoCase(strExt) == 0) return yesAttemptNative;
  }
  return yesAttemptForeign;
}

void CDocTemplate::OnIdle() {
  POSITION pos = GetFirstDocPosition();
  while (pos != NULL) GetNextDoc(pos)->OnIdle();
}

/////////////////////////////////////////////////////////////////////////////
// CSingleDocTemplate

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_pOnlyDoc(NULL) {
  LoadTemplate();
}

CSingleDocTemplate::~CSingleDocTemplate() {
  // This clears the document's pointer to the dying template; the document itself is not deleted.
  if (m_pOnlyDoc != NULL) CDocTemplate::RemoveDocument(m_pOnlyDoc);
}

// The value 1 is a marker for "the one document", not an address; GetNextDoc turns it into NULL,
// which ends the caller's loop after one round.
POSITION CSingleDocTemplate::GetFirstDocPosition() const { return m_pOnlyDoc == NULL ? NULL : (POSITION)1; }

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
  CDocument* pDoc = rPos == (POSITION)1 ? m_pOnlyDoc : NULL;
  rPos = NULL;
  return pDoc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  if (m_pOnlyDoc == pDoc) m_pOnlyDoc = NULL;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString strDocName;
  if (!GetDocString(strDocName, docName) || strDocName.IsEmpty()) strDocName.LoadString(AFX_IDS_UNTITLED);
  pDocument->SetTitle(strDocName);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* pDocument = NULL;
  CFrameWnd* pFrame = NULL;
  BOOL bCreated = FALSE;      // the document object is new
  BOOL bWasModified = FALSE;

  if (m_pOnlyDoc != NULL) {
    // The one document is reused: it may refuse to be given up.
    pDocument = m_pOnlyDoc;
    if (!pDocument->SaveModified()) return NULL;
    POSITION pos = pDocument->GetFirstViewPosition();
    // The frame is reached through the first view. A document without views leaves pFrame NULL and
    // gets a new frame below.
    if (pos != NULL) pFrame = pDocument->GetNextView(pos)->GetParentFrame();
  } else {
    pDocument = CreateNewDocument();
    if (pDocument == NULL) {
      AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
      return NULL;
    }
    bCreated = TRUE;
  }

  BOOL bFrameCreated = FALSE;
  if (pFrame == NULL) {
    // The frame comes first, so the document has its view when it loads.
    BOOL bAutoDelete = pDocument->m_bAutoDelete;
    // If the frame fails to load, its view goes too and could take an auto-delete document with
    // it. With the flag off, pDocument stays valid for the clean-up below, which deletes it only
    // if it was created here.
    pDocument->m_bAutoDelete = FALSE;
    pFrame = CreateNewFrame(pDocument, NULL);
    pDocument->m_bAutoDelete = bAutoDelete;
    if (pFrame == NULL) {
      AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
      if (bCreated) delete pDocument;
      return NULL;
    }
    bFrameCreated = TRUE;
  }

  if (lpszPathName == NULL) {
    SetDefaultTitle(pDocument);
    if (!bMakeVisible) pDocument->m_bEmbedded = TRUE;
    if (!pDocument->OnNewDocument()) {
      if (bFrameCreated) pFrame->DestroyWindow();  // the document goes with its view
      return NULL;
    }
  } else {
    CWaitCursor wait;
    bWasModified = pDocument->IsModified();
    // With the flag cleared first, a set flag after a failed open shows that reading had begun to
    // change the document. The old value is kept because a document whose changes the user
    // declined to save is still marked modified.
    pDocument->SetModifiedFlag(FALSE);
    if (!pDocument->OnOpenDocument(lpszPathName)) {
      if (bFrameCreated) {
        pFrame->DestroyWindow();
      } else if (!pDocument->IsModified()) {
        // Nothing was read: the document is as it was.
        pDocument->SetModifiedFlag(bWasModified);
      } else {
        // Partly read: it becomes a new, untitled document.
        SetDefaultTitle(pDocument);
        if (!pDocument->OnNewDocument()) pDocument->OnCloseDocument();
      }
      return NULL;
    }
    pDocument->SetPathName(lpszPathName);
  }

  CWinThread* pThread = AfxGetThread();
  // A main window that is already set is left alone, so only the first frame takes that place.
  if (bFrameCreated && pThread != NULL && pThread->m_pMainWnd == NULL) pThread->m_pMainWnd = pFrame;
  // This runs for a reused frame as well, so the views start over with the new content.
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  return pDocument;
}
