// Saving received items to files of the user's choice: the save file dialog (fax, any-file
// and sound modes), the page-range dialog, and the copies themselves. A save never leaves a
// partial file: the target is written under a scratch name beside it and takes the target's
// name only when it is whole, so a file the user chose to replace survives a failed save.
#pragma once

#include <afxwin.h>

#include "errexc.h"
#include "stdfiledlg.h"

class CFilFlt;
class CJobStatusDialog;

namespace inbox {

// True when both names reach the same file: the full paths agree without regard to case, or
// both files exist and the system reports the same file (aliases, short names, links).
bool IsSameFile(const char* a, const char* b);

// The text of a failure record ("" when it carries no error).
CString ErrorText(const CGlbExc& error);

// Writes pages first to last (from 1) of the open source into target (a fax document, BMP or
// PCX file by its extension). status (may be null) shows "Saving as NAME, page i of n" and
// can cancel. 1 on success; 0 with the failure in error (a cancel is a plain exception).
int SaveFaxPages(CFilFlt& source, const char* target, unsigned first, unsigned last, CJobStatusDialog* status,
                 CGlbExc& error);
// Restores the data file of a BFT package into target.
int SaveDataFile(const char* package, const char* target, CJobStatusDialog* status, CGlbExc& error);
// Copies a voice message file into target.
int SaveVoiceFile(const char* source, const char* target, CGlbExc& error);

// The dialog's extension ("FAX" for "x.fax"), upper case; "" when the name has none.
CString ExtensionOf(const char* path);

}  // namespace inbox

// The save file dialog of the inbox. The chosen name gets the default extension when it has
// none; a name that reaches the source file itself is refused with a warning and the dialog
// stays open.
class CSaveAsFileDialog : public CStdFileDialog {
 public:
  enum Mode { modeFax, modeAnyFile, modeSound };
  CSaveAsFileDialog(Mode mode, const char* source, const char* initialName, CWnd* parent);
  INT_PTR DoModal() override;
  // The accepted path.
  CString GetChosenPath() const { return m_strChosen; }

 protected:
  BOOL OnFileNameOK() override;

  CString m_strSource;
  CString m_strChosen;
  CString m_strTitle;
};

// The page range of a save: all pages, or a range; in single-page mode one page only.
class CSavePagesDialog : public CDialog {
 public:
  CSavePagesDialog(unsigned count, BOOL singlePage, CWnd* parent);
  unsigned m_nFirst = 1, m_nLast = 1;
  // Shows the dialog when the count exceeds 1 (else the range is the one page); FALSE when
  // the user cancelled.
  BOOL AskRange();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnFromChange();
  afx_msg void OnToChange();
  DECLARE_MESSAGE_MAP()

  unsigned m_nCount;
  BOOL m_bSingle;
  BOOL m_bFilling = FALSE;
};
