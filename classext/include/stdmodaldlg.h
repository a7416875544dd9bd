// Modal dialogs that answer F1 with their own help topic, and a dialog that ignores F1.
#pragma once

#include <afxwin.h>

#include "cextver.h"

// Registered message posted to a standard dialog when F1 is pressed in it (wParam: the window
// that had the keyboard focus, lParam 0); registered when the library loads.
#define STDDLGS_F1_HELP_MESSAGE "ridarezu_stddlgs_F1_Help"
extern CEXT_API UINT g_nStdDlgsF1HelpMsg;

// Item helpers shared by the standard dialogs: the text of an item (empty without the item),
// its length (0 without it), enabling (what the framework's enabling answers: nonzero when the
// item was disabled before; 0 without it) and whether it exists and is enabled.
CEXT_API CString StdDlgGetItemString(CWnd* dialog, int id);
CEXT_API int StdDlgGetItemLength(CWnd* dialog, int id);
CEXT_API int StdDlgEnableItem(CWnd* dialog, int id, int enable);
CEXT_API int StdDlgIsItemEnabled(CWnd* dialog, int id);

// The F1 filter of the standard dialogs: a thread message-filter hook that exists while at
// least one standard dialog runs modally. It turns F1 in a dialog box into the registered
// message "ridarezu_stddlgs_F1_Help" posted to the parent of the window that had the key.
class CEXT_API CStdDlgF1Filter {
 public:
  CStdDlgF1Filter();   // one more modal standard dialog: the first installs the hook
  ~CStdDlgF1Filter();  // one less: the last removes it
  CStdDlgF1Filter(const CStdDlgF1Filter&) = delete;
  CStdDlgF1Filter& operator=(const CStdDlgF1Filter&) = delete;
  static BOOL IsInstalled();
  // A window whose F1 message goes to another window (an explorer-style file dialog's frame
  // hands it to the dialog object's window); null target removes the entry.
  static void Redirect(HWND from, HWND to);
};

class CEXT_API CStdModalDialog : public CDialog {
  DECLARE_DYNAMIC(CStdModalDialog)

 public:
  CStdModalDialog(UINT id, CWnd* parent = NULL);

  void SetHelpID(UINT id) { m_nHelpID = id; }
  UINT GetHelpID() const { return m_nHelpID; }
  INT_PTR DoModal() override;

  CString GetDlgItemString(int id) { return StdDlgGetItemString(this, id); }
  int GetDlgItemLength(int id) { return StdDlgGetItemLength(this, id); }
  int EnableDlgItem(int id, int enable) { return StdDlgEnableItem(this, id, enable); }
  int IsDlgItemEnabled(int id) { return StdDlgIsItemEnabled(this, id); }

 protected:
  CStdModalDialog();
  // The dialog's help id goes to the help system unchanged (no application help base).
  void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;
  afx_msg LRESULT OnF1Help(WPARAM wParam, LPARAM lParam);
  afx_msg void OnHelp();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  UINT m_nHelpID;
};

// A dialog on template id without parent in which F1 shows no help.
class CEXT_API CDisableF1Dialog : public CDialog {
  DECLARE_DYNAMIC(CDisableF1Dialog)

 public:
  explicit CDisableF1Dialog(UINT id);

 protected:
  afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// Calls the help system for a standard dialog: the current thread's main window (or none),
// the application's help file, the command and the data unchanged.
CEXT_API void StdDlgWinHelp(DWORD_PTR dwData, UINT nCmd);
