// The application's document services: templates, File New and Open, the recent-file list,
// the shell's DDE open conversation and the printer choice.
#include "afximpl.h"
#include "afxdlgs.h"

#include <dde.h>
#include <winspool.h>

// LoadTemplate runs before the template joins the list, so the loops over the list meet templates
// that are already loaded. The order of adding matters: OnFileNew takes the first template, and
// OpenDocumentFile keeps the earlier of two equally good matches.
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  pTemplate->LoadTemplate();
  m_templateList.AddTail(pTemplate);
}

int CWinApp::GetOpenDocumentCount() {
  int n = 0;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos != NULL) {
    CDocTemplate* pTemplate = GetNextDocTemplate(pos);
    POSITION posDoc = pTemplate->GetFirstDocPosition();
    while (posDoc != NULL) {
      // The document itself is not needed; the call moves posDoc on, and without it the loop would
      // not end.
      pTemplate->GetNextDoc(posDoc);
      n++;
    }
  }
  return n;
}

// Cleans the name, makes it a full path, asks the templates about it, then activates the open
// document or has the best template open the file. NULL means nothing was opened; OnOpenRecentFile
// takes that as the reason to drop its entry.
CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) {
  if (lpszFileName == NULL || *lpszFileName == '\0') return NULL;
  // A name in double quotes (from the command line or the shell) loses them.
  CString strName(lpszFileName);
  // The length test keeps a lone quote from counting as both the first and the last. "C:\a.txt" in
  // quotes has 10 characters, and Mid(1, 8) leaves the path.
  if (strName.GetLength() >= 2 && strName[0] == '"' && strName[strName.GetLength() - 1] == '"')
    strName = strName.Mid(1, strName.GetLength() - 2);
  char szPath[MAX_PATH];
  LPSTR pszFile = NULL;
  DWORD n = ::GetFullPathNameA(strName, MAX_PATH, szPath, &pszFile);
  // On success the result is the length without the terminator. When the buffer is too small it is
  // the size needed, so a value of MAX_PATH or more means szPath was not filled.
  if (n == 0 || n >= MAX_PATH) {
    AfxMessageBox(AFX_IDP_INVALID_FILENAME);
    return NULL;
  }

  // The template most sure of the file; a document already open is only activated.
  CDocTemplate* pBestTemplate = NULL;
  CDocument* pOpenDocument = NULL;
  // A template must answer above noAttempt to be chosen at all. If none does, pBestTemplate stays
  // NULL and the user gets the failure message.
  CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos != NULL) {
    CDocTemplate* pTemplate = GetNextDocTemplate(pos);
    CDocument* pOpen = NULL;
    CDocTemplate::Confidence match = pTemplate->MatchDocType(szPath, pOpen);
    if (match > bestMatch) {
      bestMatch = match;
      pBestTemplate = pTemplate;
    }
    if (match == CDocTemplate::yesAlreadyOpen) {
      pOpenDocument = pOpen;
      break;
    }
  }
  if (pOpenDocument != NULL) {
    // A document without a view or frame is still returned; only the activation is skipped.
    POSITION posView = pOpenDocument->GetFirstViewPosition();
    if (posView != NULL) {
      CFrameWnd* pFrame = pOpenDocument->GetNextView(posView)->GetParentFrame();
      if (pFrame != NULL) pFrame->ActivateFrame();
    }
    return pOpenDocument;
  }
  if (pBestTemplate == NULL) {
    AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);
    return NULL;
  }
  return pBestTemplate->OpenDocumentFile(szPath);
}

void CWinApp::OnFileNew() {
  // With several templates the first serves: the suite's programs have one each.
  POSITION pos = GetFirstDocTemplatePosition();
  if (pos == NULL) return;
  // A NULL path asks the template for a new, untitled document.
  GetNextDocTemplate(pos)->OpenDocumentFile(NULL);
}

namespace {

// "Description|*.ext|" pairs of the templates, then all files.
CString TemplateFilters(const CPtrList& templates, CDocTemplate* pOnly, CString* pDefExt) {
  CString strFilter;
  POSITION pos = templates.GetHeadPosition();
  while (pos != NULL) {
    CDocTemplate* pTemplate = (CDocTemplate*)templates.GetNext(pos);
    // GetNext has already moved pos, so skipping here cannot stall the loop.
    if (pOnly != NULL && pTemplate != pOnly) continue;
    CString strName, strExt;
    // A template lacking either string adds nothing, because half a pair would shift the names and
    // patterns that follow.
    if (pTemplate->GetDocString(strName, CDocTemplate::filterName) && !strName.IsEmpty() &&
        pTemplate->GetDocString(strExt, CDocTemplate::filterExt) && !strExt.IsEmpty()) {
      strFilter += strName + "|*" + strExt + "|";
      if (pDefExt != NULL && pDefExt->IsEmpty()) *pDefExt = strExt.Mid(1);
    }
  }
  CString strAll;
  if (!strAll.LoadString(AFX_IDS_ALLFILTER)) strAll = "All Files (*.*)";
  // The second bar at the end closes the list, as CFileDialog expects.
  strFilter += strAll + "|*.*||";
  return strFilter;
}

}  // namespace

// fileName works both ways: it fills the edit field at the start and gets the chosen path on OK.
// After a cancel it is unchanged. The title and path buffers are locals that m_ofn only points to,
// so they have to live until DoModal returns.
BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate) {
  CString strDefExt;
  CString strFilter = TemplateFilters(m_templateList, pTemplate, &strDefExt);
  CFileDialog dlg(bOpenFileDialog, strDefExt.IsEmpty() ? NULL : (LPCTSTR)strDefExt, NULL,
                  lFlags | (bOpenFileDialog ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT), strFilter);
  CString strTitle;
  strTitle.LoadString(nIDSTitle);
  // A NULL title leaves the dialog with the system's own caption.
  dlg.m_ofn.lpstrTitle = strTitle.IsEmpty() ? NULL : (LPCTSTR)strTitle;
  char szFile[MAX_PATH];
  // A name too long for the buffer is cut, but still ends in a terminator.
  lstrcpynA(szFile, fileName, MAX_PATH);
  dlg.m_ofn.lpstrFile = szFile;
  dlg.m_ofn.nMaxFile = MAX_PATH;
  if (dlg.DoModal() != IDOK) return FALSE;
  fileName = szFile;
  return TRUE;
}

void CWinApp::OnFileOpen() {
  CString newName;
  if (!DoPromptFileName(newName, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, NULL)) return;
  OpenDocumentFile(newName);
}

BOOL CWinApp::SaveAllModified() {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos != NULL) {
    // The first template that answers FALSE ends the walk, so the templates after it are not
    // asked.
    if (!GetNextDocTemplate(pos)->SaveAllModified()) return FALSE;
  }
  return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos != NULL) GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

/////////////////////////////////////////////////////////////////////////////
// Recent files

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
  // Deleting and clearing first lets this be called again with another size. With nMaxMRU of 0 the
  // pointer stays NULL, which the other recent-file methods test for.
  delete m_pRecentFileList;
  m_pRecentFileList = NULL;
  if (nMaxMRU == 0) return;
  if (nMaxMRU > 16) nMaxMRU = 16;
  // The entries are stored as File1, File2 and so on; the start value 0 makes the first menu item
  // number 1.
  m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", (int)nMaxMRU);
  m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList != NULL) m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName) {
  if (m_pRecentFileList != NULL) m_pRecentFileList->Add(lpszPathName);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  if (m_pRecentFileList == NULL) {
    pCmdUI->Enable(FALSE);
    return;
  }
  m_pRecentFileList->UpdateMenu(pCmdUI);
}

// Turns the command id into a list index: ID_FILE_MRU_FILE1 + 2 is index 2, the third file. FALSE
// means the id names no filled entry. TRUE is returned even if the file failed to open, since the
// command has been dealt with.
BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  if (m_pRecentFileList == NULL) return FALSE;
  int nIndex = (int)nID - ID_FILE_MRU_FILE1;
  if (nIndex < 0 || nIndex >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[nIndex].IsEmpty()) return FALSE;
  // The path is copied, so a change to the list during the opening cannot alter the name in use.
  CString strPath = (*m_pRecentFileList)[nIndex];
  // A file that cannot be opened leaves the list.
  if (OpenDocumentFile(strPath) == NULL) m_pRecentFileList->Remove(nIndex);
  return TRUE;
}

// The list owns a fixed array of nSize strings, freed in the destructor. They start empty, and an
// empty string marks a free place.
CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen)
    : m_arrNames(new CString[nSize]), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat),
      m_nStart(nStart), m_nSize(nSize), m_nMaxDisplayLength(nMaxDispLen) {}

CRecentFileList::~CRecentFileList() { delete[] m_arrNames; }

// Moves a known name to the front, or puts a new one there. With A, B, C in a list of three,
// adding C gives C, A, B, and adding D gives D, A, B with C dropped. Case is ignored in the
// comparison.
void CRecentFileList::Add(LPCTSTR lpszPathName) {
  int iMRU;
  // The last place is not compared: whether it matches or not, it is the one to be overwritten.
  for (iMRU = 0; iMRU < m_nSize - 1; iMRU++) {
    if (m_arrNames[iMRU].CompareNoCase(lpszPathName) == 0) break;
  }
  // Everything before the old place (or the last entry) moves down one.
  for (; iMRU > 0; iMRU--) m_arrNames[iMRU] = m_arrNames[iMRU - 1];
  m_arrNames[0] = lpszPathName;
}

// Closes the gap so that the filled entries stay together at the front; UpdateMenu stops at the
// first empty one.
void CRecentFileList::Remove(int nIndex) {
  if (nIndex < 0 || nIndex >= m_nSize) return;
  for (int i = nIndex; i < m_nSize - 1; i++) m_arrNames[i] = m_arrNames[i + 1];
  // After the shift the last place still holds a copy of its neighbour, or the removed name itself
  // if that was last.
  m_arrNames[m_nSize - 1].Empty();
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir, BOOL) const {
  // FALSE for an empty place is also how UpdateMenu finds the end of the files.
  if (nIndex < 0 || nIndex >= m_nSize || m_arrNames[nIndex].IsEmpty()) return FALSE;
  // With C:\Docs current, C:\Docs\a.txt becomes a.txt. C:\Docs\Sub\a.txt keeps its path because of
  // the further backslash, and C:\Docs2\a.txt because no backslash follows the folder's name.
  strName = m_arrNames[nIndex];
  // A file of the current folder shows by its name.
  if (lpszCurDir != NULL && nCurDir > 0 && strName.GetLength() > nCurDir &&
      _strnicmp(strName, lpszCurDir, nCurDir) == 0 && strName.Find('\\', nCurDir + 1) < 0 &&
      (strName[nCurDir] == '\\' || lpszCurDir[nCurDir - 1] == '\\'))
    strName = strName.Mid(strName[nCurDir] == '\\' ? nCurDir + 1 : nCurDir);
  if (strName.GetLength() > m_nMaxDisplayLength) {
    // Keep the drive or share and the file name, with "..." between.
    int nFile = strName.ReverseFind('\\');
    // With a limit of 20, C:\Projects\Reports\summary.txt becomes C:\...\summary.txt. The limit
    // decides whether to shorten but does not bound the result: a long file name stays whole.
    CString strFile = nFile >= 0 ? strName.Mid(nFile + 1) : strName;
    int nRoot = strName.Find('\\');
    CString strRoot = nRoot >= 0 ? strName.Left(nRoot + 1) : CString();
    CString strShort = strRoot + "...\\" + strFile;
    // The dots can make a short folder longer: C:\ab\name would grow to C:\...\name, so the bare
    // file name is used instead.
    strName = strShort.GetLength() < strName.GetLength() ? strShort : strFile;
  }
  return TRUE;
}

// Called for the one menu item that stands for the list, and replaces it by an item per file.
// Without a menu there is only an enabled state to set.
void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
  CMenu* pMenu = pCmdUI->m_pMenu;
  if (pMenu == NULL) {
    pCmdUI->Enable(!m_arrNames[0].IsEmpty());
    return;
  }
  if (m_arrNames[0].IsEmpty()) {
    // The placeholder item stays, disabled, with its own text.
    pCmdUI->Enable(FALSE);
    return;
  }
  // Take out the entries of the last showing, then insert one item per file.
  for (int i = 0; i < m_nSize; i++) pMenu->DeleteMenu(pCmdUI->m_nID + i, MF_BYCOMMAND);
  char szCurDir[MAX_PATH];
  int nCurDir = (int)::GetCurrentDirectoryA(MAX_PATH, szCurDir);
  // A path too long for the buffer was not copied; a length of 0 makes GetDisplayName skip the
  // current-folder step.
  if (nCurDir >= MAX_PATH) nCurDir = 0;
  int iMRU;
  for (iMRU = 0; iMRU < m_nSize; iMRU++) {
    CString strName;
    if (!GetDisplayName(strName, iMRU, szCurDir, nCurDir)) break;
    // An ampersand in a name shows as itself.
    CString strEscaped;
    for (int i = 0; i < strName.GetLength(); i++) {
      if (strName[i] == '&') strEscaped += '&';
      strEscaped += strName[i];
    }
    CString strItem;
    // The digit after the ampersand is the item's access key. With a start of 0 the items run 1 to
    // 9, the tenth shows 0 and the eleventh 1 again.
    strItem.Format("&%d %s", (iMRU + 1 + (int)m_nStart) % 10, (LPCTSTR)strEscaped);
    // Position and id advance together, so the ids follow the list order that OnOpenRecentFile
    // turns back into an index.
    pMenu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID++, strItem);
  }
  // The items inserted are past; the update loop goes on after them.
  pCmdUI->m_nIndex--;
  // The menu's length has changed, so the update loop needs the new end.
  pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
  // Marks the item as handled, so that the command routing does not disable it for want of an
  // answer.
  pCmdUI->m_bEnableChanged = TRUE;
}

void CRecentFileList::ReadList() {
  CWinApp* pApp = AfxGetApp();
  for (int i = 0; i < m_nSize; i++) {
    CString strEntry;
    strEntry.Format(m_strEntryFormat, i + 1);
    m_arrNames[i] = pApp->GetProfileString(m_strSectionName, strEntry);
  }
}

void CRecentFileList::WriteList() {
  CWinApp* pApp = AfxGetApp();
  for (int i = 0; i < m_nSize; i++) {
    CString strEntry;
    strEntry.Format(m_strEntryFormat, i + 1);
    // A NULL value below deletes the stored entry; otherwise a removed file would come back at the
    // next ReadList.
    if (!m_arrNames[i].IsEmpty()) pApp->WriteProfileString(m_strSectionName, strEntry, m_arrNames[i]);
    else pApp->WriteProfileString(m_strSectionName, strEntry, NULL);
  }
}

/////////////////////////////////////////////////////////////////////////////
// The shell's DDE conversation

void CWinApp::EnableShellOpen() {
  // A second call would add another reference to the same global atoms.
  if (m_atomApp != 0 || m_atomSystemTopic != 0) return;
  m_atomApp = ::GlobalAddAtomA(m_pszExeName);
  m_atomSystemTopic = ::GlobalAddAtomA("system");
}

namespace {

// The argument of "name(arg)" in a bracketed command: a quoted text whole, else up to ")".
BOOL CommandArgument(const CString& strCommand, LPCTSTR lpszVerb, CString& rArg) {
  // The bracket and the parenthesis are part of the prefix, so "print" does not match a command
  // that begins with [printto(.
  CString strPrefix;
  strPrefix.Format("[%s(", lpszVerb);
  if (strCommand.GetLength() < strPrefix.GetLength() ||
      strCommand.Left(strPrefix.GetLength()).CompareNoCase(strPrefix) != 0)
    return FALSE;
  CString strRest = strCommand.Mid(strPrefix.GetLength());
  if (!strRest.IsEmpty() && strRest[0] == '"') {
    // Inside quotes a ")" belongs to the name, as in [open("C:\a (1).txt")].
    int nEnd = strRest.Find('"', 1);
    if (nEnd < 0) return FALSE;
    rArg = strRest.Mid(1, nEnd - 1);
    strRest = strRest.Mid(nEnd + 1);
  } else {
    int nEnd = strRest.Find(')');
    if (nEnd < 0) return FALSE;
    rArg = strRest.Left(nEnd);
    // The ")" is kept here for the closing test, just as the quoted branch leaves it behind the
    // quote.
    strRest = strRest.Mid(nEnd);
  }
  strRest.TrimLeft();
  // More arguments fail this test: [open("a","b")] leaves a comma in front. rArg has been set by
  // then, so it counts only when the result is TRUE.
  return strRest.Left(2) == ")]";
}

}  // namespace

// TRUE means the command was understood, even if the file could not be opened; FALSE is for a
// command that is neither open nor print.
BOOL CWinApp::OnDDECommand(LPTSTR lpszCommand) {
  CString strCommand(lpszCommand);
  CString strFile;
  if (CommandArgument(strCommand, "open", strFile)) {
    if (m_pMainWnd != NULL && !m_pMainWnd->IsWindowVisible()) m_pMainWnd->ShowWindow(SW_SHOWNORMAL);
    OpenDocumentFile(strFile);
    return TRUE;
  }
  if (CommandArgument(strCommand, "print", strFile)) {
    CDocument* pDoc = OpenDocumentFile(strFile);
    if (pDoc == NULL) return TRUE;
    POSITION pos = pDoc->GetFirstViewPosition();
    // SendMessage returns after the view has handled the print command, so the shell's command is
    // not answered before that.
    if (pos != NULL) pDoc->GetNextView(pos)->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    return TRUE;
  }
  return FALSE;
}

/////////////////////////////////////////////////////////////////////////////
// Printer choice

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLG* pPrintDlg) {
  // The system default is fetched only while no printer has been chosen.
  UpdatePrinterSelection(m_hDevNames == NULL);
  if (m_hDevNames == NULL) return FALSE;
  // These are the application's own handles, not copies, and it goes on using them after the call.
  pPrintDlg->hDevNames = m_hDevNames;
  pPrintDlg->hDevMode = m_hDevMode;
  return TRUE;
}

void CWinApp::UpdatePrinterSelection(BOOL bForceDefaults) {
  if (!bForceDefaults && m_hDevNames != NULL) return;
  // The system's default printer.
  CPrintDialog pd(TRUE);
  // The blocks pass to SelectPrinter, which keeps them. If the system has no default printer the
  // present choice stays.
  if (pd.GetDefaults()) SelectPrinter(pd.m_pd.hDevNames, pd.m_pd.hDevMode);
}

// Takes over both blocks. The comparisons keep a handle that is handed in again from being freed
// just before it is stored.
void CWinApp::SelectPrinter(HANDLE hDevNames, HANDLE hDevMode, BOOL bFreeOld) {
  if (bFreeOld) {
    if (m_hDevNames != NULL && m_hDevNames != hDevNames) ::GlobalFree(m_hDevNames);
    if (m_hDevMode != NULL && m_hDevMode != hDevMode) ::GlobalFree(m_hDevMode);
  }
  m_hDevNames = (HGLOBAL)hDevNames;
  m_hDevMode = (HGLOBAL)hDevMode;
}

// Looks the printer up by name, builds the two memory blocks that the print dialogs use, and hands
// them to the other SelectPrinter. The present choice is untouched until the names block exists.
BOOL CWinApp::SelectPrinter(LPCTSTR lpszPrinterName) {
  HANDLE hPrinter = NULL;
  if (!::OpenPrinterA((LPSTR)lpszPrinterName, &hPrinter, NULL)) return FALSE;
  DWORD cbNeeded = 0;
  ::GetPrinterA(hPrinter, 2, NULL, 0, &cbNeeded);
  // The first GetPrinterA call had no buffer and served only to learn the size.
  BYTE* pBuf = cbNeeded != 0 ? new BYTE[cbNeeded] : NULL;
  BOOL bOK = pBuf != NULL && ::GetPrinterA(hPrinter, 2, pBuf, cbNeeded, &cbNeeded);
  HGLOBAL hNames = NULL, hMode = NULL;
  if (bOK) {
    PRINTER_INFO_2A* pInfo = (PRINTER_INFO_2A*)pBuf;
    // These strings lie inside pBuf, so it may be freed only after they have been copied and used
    // below.
    LPCSTR pszDriver = pInfo->pDriverName != NULL ? pInfo->pDriverName : "";
    LPCSTR pszDevice = pInfo->pPrinterName != NULL ? pInfo->pPrinterName : lpszPrinterName;
    LPCSTR pszPort = pInfo->pPortName != NULL ? pInfo->pPortName : "";
    size_t nDriver = strlen(pszDriver) + 1, nDevice = strlen(pszDevice) + 1, nPort = strlen(pszPort) + 1;
    // A DEVNAMES block is a header followed by three terminated strings, found by offsets from its
    // start. The header is 8 bytes, so a driver named "winspool" (9 bytes with its terminator)
    // puts the device name at 17.
    hNames = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + nDriver + nDevice + nPort);
    if (DEVNAMES* p = hNames ? (DEVNAMES*)::GlobalLock(hNames) : NULL) {
      char* base = (char*)p;
      p->wDriverOffset = sizeof(DEVNAMES);
      p->wDeviceOffset = (WORD)(p->wDriverOffset + nDriver);
      p->wOutputOffset = (WORD)(p->wDeviceOffset + nDevice);
      memcpy(base + p->wDriverOffset, pszDriver, nDriver);
      memcpy(base + p->wDeviceOffset, pszDevice, nDevice);
      memcpy(base + p->wOutputOffset, pszPort, nPort);
      ::GlobalUnlock(hNames);
    }
    // The driver's own settings for the printer.
    LONG cbMode = ::DocumentPropertiesA(NULL, hPrinter, (LPSTR)pszDevice, NULL, NULL, 0);
    if (cbMode > 0) {
      // The size comes from the driver, because its private data may follow the public DEVMODEA
      // fields.
      hMode = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)cbMode);
      if (DEVMODEA* pMode = hMode ? (DEVMODEA*)::GlobalLock(hMode) : NULL) {
        if (::DocumentPropertiesA(NULL, hPrinter, (LPSTR)pszDevice, pMode, NULL, DM_OUT_BUFFER) != IDOK) {
          ::GlobalUnlock(hMode);
          ::GlobalFree(hMode);
          // The printer can still be chosen without its settings, so this failure does not end the
          // call.
          hMode = NULL;
        } else {
          ::GlobalUnlock(hMode);
        }
      }
    }
  }
  delete[] pBuf;
  ::ClosePrinter(hPrinter);
  if (hNames == NULL) {
    if (hMode != NULL) ::GlobalFree(hMode);
    return FALSE;
  }
  SelectPrinter(hNames, hMode);
  return TRUE;
}

INT_PTR CWinApp::DoPrintDialog(CPrintDialog* pPD) {
  // Makes sure that the dialog opens on a printer if the system has one.
  UpdatePrinterSelection(FALSE);
  pPD->m_pd.hDevMode = m_hDevMode;
  pPD->m_pd.hDevNames = m_hDevNames;
  INT_PTR nResponse = pPD->DoModal();
  // The dialog may have replaced the blocks; the choice made is the application's now.
  m_hDevMode = pPD->m_pd.hDevMode;
  // Both handles are taken back whatever button closed the dialog, since an old handle may no
  // longer be valid.
  m_hDevNames = pPD->m_pd.hDevNames;
  return nResponse;
}

BOOL CWinApp::CreatePrinterDC(CDC& dc) {
  CPrintDialog pd(FALSE);
  if (!GetPrinterDeviceDefaults(&pd.m_pd)) return FALSE;
  HDC hDC = pd.CreatePrinterDC();
  // Attach gives the device context to dc, which deletes it when dc goes.
  return hDC != NULL && dc.Attach(hDC);
}

void CWinApp::OnFilePrintSetup() {
  CPrintDialog pd(TRUE);
  // The TRUE above asks for the setup form of the dialog; DoPrintDialog stores the choice, so the
  // response is not needed.
  DoPrintDialog(&pd);
}
