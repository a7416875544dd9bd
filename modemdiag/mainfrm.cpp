/*
 * Sets up the main window and passes messages on to the open report. Creation builds the bars,
 * applies the on-top flag and the rectangle that OnClose stored in the registry, and posts the
 * command that switches logging, so the report handles it once the message loop runs. Engine
 * notices come in as window messages and are handed to the active document, which reads them. One
 * flag holds the on-top state for creation, the menu command, its check mark and closing.
 */
#include "mainfrm.h"

#include "fapirec.h"
#include "helpctx.h"
#include "medapp.h"
#include "medfapidoc.h"
#include "resource.h"
#include "toolreg.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_COMMAND(ID_VIEW_ONTOP, OnViewOnTop)
  ON_UPDATE_COMMAND_UI(ID_VIEW_ONTOP, OnUpdateViewOnTop)
  ON_MESSAGE(FAPI_NOTICE_MESSAGE, OnMonitorNotice)
  ON_COMMAND(ID_HELP, OnHelpContext)
  ON_COMMAND(ID_HELP_TOPICS, OnHelpTopics)
END_MESSAGE_MAP()

namespace {

const UINT kButtons[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, ID_EDIT_COPY, ID_SEPARATOR, ID_FILE_PRINT};
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_PROBLEM, ID_INDICATOR_USERINFO, ID_INDICATOR_REGISTRY};
const char kOnTop[] = "OnTop";
// OnClose pairs these names by index with its array of values, and RestorePosition spells the same
// names out, so a change here has to be made in both places.
const char* const kPositions[] = {"PositionTop", "PositionBottom", "PositionLeft", "PositionRight"};

}  // namespace

CMainFrame::CMainFrame() : m_bOnTop(FALSE) { HelpContext() = 0; }
CMainFrame::~CMainFrame() {}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC) ||
      !m_wndToolBar.SetButtons(kButtons, (int)(sizeof kButtons / sizeof kButtons[0])) ||
      !m_wndToolBar.LoadBitmap(IDR_MAINFRAME))
    return -1;
  if (!m_wndStatusBar.Create(this) ||
      !m_wndStatusBar.SetIndicators(kIndicators, (int)(sizeof kIndicators / sizeof kIndicators[0])))
    return -1;
  HKEY hKey = NULL;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, ToolKeyPath(), 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
    DWORD onTop = 0;
    // The low 16 bits decide: a stored 1 counts as on, a stored 0x00010000 as off.
    if (ReadRegNumber(hKey, kOnTop, onTop) && LOWORD(onTop) != 0) {
      m_bOnTop = TRUE;
      SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    ::RegCloseKey(hKey);
  }
  // A window with no place of its own to go back to opens centred on the work area.
  if (!RestorePosition()) CenterWindow();
  // InitInstance sets m_bViewRegistry before it runs the shell command that creates this window,
  // so the flag is final here.
  CMedFapiApp* pApp = (CMedFapiApp*)AfxGetApp();
  if (pApp == NULL || !pApp->m_bViewRegistry) {
    CMenu* pMenu = GetMenu();
    // The menu is found by position, the third on the bar; if the menus are reordered, the
    // registry command is no longer found here.
    CMenu* pLog = pMenu != NULL ? pMenu->GetSubMenu(2) : NULL;
    if (pLog != NULL) pLog->DeleteMenu(ID_LOG_VIEWREGISTRY, MF_BYCOMMAND);
  }
  return 0;
}

BOOL CMainFrame::RestorePosition() {
  HKEY hKey = NULL;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, ToolKeyPath(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return FALSE;
  DWORD top = 0, bottom = 0, right = 0, left = 0;
  const BOOL bAll = ReadRegNumber(hKey, "PositionTop", top) && ReadRegNumber(hKey, "PositionBottom", bottom) &&
                    ReadRegNumber(hKey, "PositionRight", right) && ReadRegNumber(hKey, "PositionLeft", left);
  ::RegCloseKey(hKey);
  if (!bAll) return FALSE;
  // A rectangle off the screen (or partly at negative places) is not taken.
  if ((LONG)top > ::GetSystemMetrics(SM_CYFULLSCREEN) || (LONG)left > ::GetSystemMetrics(SM_CXFULLSCREEN) ||
      (LONG)bottom < 0 || (LONG)right < 0)
    return FALSE;
  // MoveWindow takes a size, not corners: left 100 and right 900 give a width of 800.
  MoveWindow((LONG)left, (LONG)top, (LONG)right - (LONG)left, (LONG)bottom - (LONG)top, TRUE);
  return TRUE;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  if (!CFrameWnd::OnCreateClient(lpcs, pContext)) return FALSE;
  // Logging starts with the program: the first report was made before this window existed.
  PostMessage(WM_COMMAND, ID_LOG_MODEM, 0);
  return TRUE;
}

void CMainFrame::OnUpdateFrameTitle(BOOL) {
  CDocument* pDoc = GetActiveDocument();
  CString path = pDoc != NULL ? pDoc->GetPathName() : CString();
  // A report without a path gets the same name that OnNewDocument puts in the title, so the two
  // agree.
  const CString title = CMedFapiDoc::TitleFor(path.IsEmpty() ? "untitled.lmr" : (LPCTSTR)path);
  CString now;
  GetWindowText(now);
  if (now != title) SetWindowText(title);
}

// The settings are written before the base call, because that call may destroy the window whose
// rectangle is read here.
void CMainFrame::OnClose() {
  HKEY hKey = NULL;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, ToolKeyPath(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL) ==
      ERROR_SUCCESS) {
    WriteRegNumber(hKey, kOnTop, m_bOnTop ? 1 : 0);
    CRect rc;
    GetWindowRect(rc);
    const LONG values[] = {rc.top, rc.bottom, rc.left, rc.right};
    for (int i = 0; i < 4 && WriteRegNumber(hKey, kPositions[i], (DWORD)values[i]); i++) {
    }
    ::RegCloseKey(hKey);
  }
  CFrameWnd::OnClose();
}

void CMainFrame::OnViewOnTop() {
  // The flag still holds the old state here, so the choice looks reversed; it flips after the
  // call.
  SetWindowPos(m_bOnTop ? &CWnd::wndNoTopMost : &CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  m_bOnTop = !m_bOnTop;
}

void CMainFrame::OnUpdateViewOnTop(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bOnTop); }

LRESULT CMainFrame::OnMonitorNotice(WPARAM, LPARAM lParam) {
  // The cast gives NULL without a document or with one of another class, and the notice is then
  // dropped.
  CMedFapiDoc* pDoc = DYNAMIC_DOWNCAST(CMedFapiDoc, GetActiveDocument());
  if (pDoc != NULL) pDoc->OnMonitorNotice(lParam);
  return 1;
}

void CMainFrame::OnHelpContext() { AfxGetApp()->WinHelp(HelpContext(), HELP_CONTEXT); }
void CMainFrame::OnHelpTopics() { AfxGetApp()->WinHelp(0, HELP_FINDER); }
