// The standard file dialog: F1 help with its own help id, the default extension following the
// chosen file type, and multiple selections read name by name as full paths.
#pragma once

#include <afxdlgs.h>

#include "cextver.h"
#include "stdmodaldlg.h"

class CEXT_API CStdFileDialog : public CFileDialog {
  DECLARE_DYNAMIC(CStdFileDialog)

 public:
  CStdFileDialog(int openDialog, const char* defaultExtension = NULL,
                 const char* fileName = NULL,
                 unsigned long flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                 const char* filter = NULL, CWnd* parent = NULL);
  ~CStdFileDialog() override;

  void SetHelpID(UINT id) { m_nHelpID = id; }
  UINT GetHelpID() const { return m_nHelpID; }
  INT_PTR DoModal() override;

  CString GetDlgItemString(int id) { return StdDlgGetItemString(Frame(), id); }
  int GetDlgItemLength(int id) { return StdDlgGetItemLength(Frame(), id); }
  int EnableDlgItem(int id, int enable) { return StdDlgEnableItem(Frame(), id, enable); }
  int IsDlgItemEnabled(int id) { return StdDlgIsItemEnabled(Frame(), id); }

  // With a multiple selection and a name chosen by GetFirstName/GetNextName: that name as a
  // full path; otherwise the framework's path name.
  CString GetPathName() const;
  // 1 when there is a (first) name, 0 when the selection is empty.
  int GetFirstName();
  // Moves to the next name of a multiple selection: 1, or 0 after the last.
  int GetNextName();

 protected:
  // Text after the dot of the pattern of filter entry (1-based; 0 or below: the type chosen
  // in the dialog) when it names one extension, else the default extension.
  const char* GetDefExtension(int entry);
  // The pattern of filter entry (1-based; 0 or below: the type chosen in the dialog); null
  // without a filter.
  const char* GetFilterString(int entry);

  BOOL OnInitDialog() override;
  BOOL OnFileNameOK() override;
  void OnTypeChange() override;
  void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;
  afx_msg LRESULT OnF1Help(WPARAM wParam, LPARAM lParam);
  afx_msg void OnHelp();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // The window that holds the dialog's standard controls (the explorer frame when the object
  // is its template child).
  CWnd* Frame();
  void ApplyDefExtension();

  UINT m_nHelpID;
  const char* m_pszDefaultExtension;
  WORD m_nReadPos;       // 0: before the first name
  char* m_pBigBuffer;    // the name buffer of a multiple selection
  CString m_strDefExtension;
};
