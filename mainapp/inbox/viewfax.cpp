/*
 * Passes a fax document to the viewer program and lets the user pick one document out of several.
 * OpenFaxInViewer first tries to reach a running viewer by DDE and sends it an open command; only
 * when no link comes about does it start the program with a command line. The chooser fills its
 * list from the caller's vector of paths and hands the picked one to the same function.
 */
#include "viewfax.h"

#include <ddeml.h>

#include "cextdde.h"
#include "cextstr.h"
#include "cfgids.h"
#include "inboxres.h"
#include "resource.h"
#include "vlpcfg.h"

const char kViewerDdeName[] = "DuvOzivA";

namespace {

bool NeedsQuotes(const CString& path) {
  if (path.IsEmpty()) return false;
  if (path[0] == ' ' || path[path.GetLength() - 1] == ' ') return true;
  return path.FindOneOf(",()\"") >= 0;
}

CString Quoted(const CString& text) {
  CString out = "\"";
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == '"') out += '"';
    out += text[i];
  }
  return out + "\"";
}

CString ExtensionOf(const CString& path) {
  const int slash = path.ReverseFind('\\');
  // A dot counts only after the last backslash, so one in a folder name is not taken for an
  // extension.
  const int dot = path.ReverseFind('.');
  CString ext = dot > slash ? path.Mid(dot + 1) : CString();
  ext.MakeUpper();
  return ext;
}

void Tell(CWnd* window, UINT text) {
  ::MessageBoxA(window ? window->GetSafeHwnd() : NULL, CResString(text), CResString(IDS_ERROR),
                MB_OK | MB_ICONINFORMATION);
}

}  // namespace

CString ViewerOpenCommand(const char* path) {
  const CString p = path;
  // The path C:\In\a,b.fax becomes open("C:\In\a,b.fax",) while C:\In\a.fax goes in without
  // quotes.
  return CString("open(") + (NeedsQuotes(p) ? Quoted(p) : p) + ",)";
}

CString ViewerCommandLine(const char* viewer, const char* path) {
  CString program = viewer;
  program.TrimLeft();
  program.TrimRight();
  if (program.Find(' ') >= 0 && program[0] != '"') program = Quoted(program);
  return program + " /s " + Quoted(path);
}

BOOL OpenFaxInViewer(CWnd* window, const char* path, DWORD ddeTimeout) {
  CWaitCursor wait;
  const CString viewer = GetConfigString(CFGSTR_VIEWER_PROGRAM, 0);
  if (ExtensionOf(path) != "FAX") {
    Tell(window, IDS_ONLY_FAX);
    return FALSE;
  }
  // The program's own DDE node serves when there is one; otherwise a client-only node is
  // made for this conversation.
  CDdeNode* own = NULL;
  if (CDdeNode::GetDdeNode() == NULL) {
    own = new CDdeNode;
    if (own->Initialize(APPCMD_CLIENTONLY) != DMLERR_NO_ERROR) {
      delete own;
      own = NULL;
    }
  }
  BOOL ok = FALSE;
  {
    // The inner block ends the link before the node it runs on is deleted below.
    CDdeLink link;
    if (CDdeNode::GetDdeNode() != NULL && link.Connect(kViewerDdeName, kViewerDdeName)) {
      DWORD result = 0;
      // A viewer that answered but did not take the command is not started a second time; ok stays
      // FALSE and the message follows.
      ok = link.Execute(ViewerOpenCommand(path), ddeTimeout, &result);
      link.Disconnect();
    } else {
      const CString line = ViewerCommandLine(viewer, path);
      // WinExec reports success with a value above 31.
      ok = ::WinExec(line, SW_SHOWNORMAL) > 31;
    }
  }
  delete own;
  if (!ok) Tell(window, IDS_NO_VIEWER);
  return ok;
}

// ---------------------------------------------------------------- chooser

BEGIN_MESSAGE_MAP(CViewFaxDialog, CDialog)
  ON_LBN_SELCHANGE(IDC_VIEWFAX_LIST, OnSelChange)
  ON_LBN_DBLCLK(IDC_VIEWFAX_LIST, OnView)
  ON_BN_CLICKED(IDC_VIEWFAX_VIEW, OnView)
  ON_BN_CLICKED(IDC_HELP_BUTTON, OnHelpButton)
END_MESSAGE_MAP()

CViewFaxDialog::CViewFaxDialog(const std::vector<CString>* paths, CWnd* parent)
    : CDialog(IDD_VIEW_FAX, parent), m_pPaths(paths) {}

BOOL CViewFaxDialog::CreateChooser() { return Create(IDD_VIEW_FAX, m_pParentWnd); }

BOOL CViewFaxDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_List.SubclassDlgItem(IDC_VIEWFAX_LIST, this);
  // OnView uses the row number as index into this vector, so rows must keep its order and the
  // vector must outlive the dialog.
  for (const CString& path : *m_pPaths) {
    CString name = path;
    const int slash = name.ReverseFind('\\');
    if (slash >= 0) name = name.Mid(slash + 1);
    const int dot = name.ReverseFind('.');
    // A name that only begins with a dot is kept whole, so its row is not blank.
    if (dot > 0) name = name.Left(dot);
    m_List.AddString(name);
  }
  GetDlgItem(IDC_VIEWFAX_VIEW)->EnableWindow(FALSE);
  if (m_pParentWnd) CenterWindow(m_pParentWnd);
  return TRUE;
}

void CViewFaxDialog::OnSelChange() {
  m_nSelected = m_List.GetCurSel();
  GetDlgItem(IDC_VIEWFAX_VIEW)->EnableWindow(m_nSelected >= 0);
}

void CViewFaxDialog::OnView() {
  m_nSelected = m_List.GetCurSel();
  if (m_nSelected < 0 || m_nSelected >= (int)m_pPaths->size()) {
    ::MessageBoxA(m_hWnd, CResString(IDS_NOTHING_SELECTED), CResString(IDS_ERROR), MB_OK | MB_ICONINFORMATION);
    return;
  }
  m_strChosen = (*m_pPaths)[(size_t)m_nSelected];
  OpenFaxInViewer(this, m_strChosen);
}

void CViewFaxDialog::OnHelpButton() {
  CWinApp* app = AfxGetApp();
  ::WinHelpA(m_hWnd, app ? app->m_pszHelpFilePath : NULL, HELP_CONTEXT, IDD_VIEW_FAX);
}

// The dialog is modeless, so its window is destroyed instead of ended with EndDialog; the object
// stays for its owner to delete.
void CViewFaxDialog::OnCancel() { DestroyWindow(); }
