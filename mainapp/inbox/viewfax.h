// Handing a fax document to the fax viewer: a running viewer gets the open command by DDE
// (service and topic "DuvOzivA"); when none answers, the viewer program is started with the
// document on its command line. The chooser lets the user pick one of several documents.
#pragma once

#include <afxwin.h>

#include <vector>

// The viewer's DDE service and topic.
extern const char kViewerDdeName[];
// How long a running viewer may take to accept the open command.
const DWORD kViewerDdeTimeout = 30000;

// "open(" path ",)": a path holding a character the command's syntax uses (comma,
// parentheses, quotes) or blanks at either end is written in double quotes, with any quote
// inside doubled, so that the viewer reads the path whole.
CString ViewerOpenCommand(const char* path);
// The viewer's command line: the program (quoted when it holds blanks), " /s " and the
// document in double quotes.
CString ViewerCommandLine(const char* viewer, const char* path);

// Opens the fax document in the viewer; messages 61951 (not a fax document) and 238 (the
// viewer could not take it) are shown on failure. TRUE when the viewer took the document.
// A viewer that does not take the command within ddeTimeout milliseconds counts as failed.
BOOL OpenFaxInViewer(CWnd* window, const char* path, DWORD ddeTimeout = kViewerDdeTimeout);

// "View Fax Document": the documents of a task by base name; View opens the selected one and
// the chooser stays open. Modeless, owned by its parent.
class CViewFaxDialog : public CDialog {
 public:
  CViewFaxDialog(const std::vector<CString>* paths, CWnd* parent);
  BOOL CreateChooser();
  CString GetChosenPath() const { return m_strChosen; }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void PostNcDestroy() override {}
  afx_msg void OnSelChange();
  afx_msg void OnView();
  afx_msg void OnHelpButton();
  DECLARE_MESSAGE_MAP()

  const std::vector<CString>* m_pPaths;
  CListBox m_List;
  int m_nSelected = -1;
  CString m_strChosen;
};
