// The viewer's progress display: a bar drawn over a button of a dialog template, and the
// modeless progress dialog that every long operation shows (OCR, printing, merging markup,
// converting scanned pages). The dialog disables its owner while it is up; Cancel only sets
// a flag, which the operation reads between its steps.
#pragma once

#include <afxwin.h>

#include "transfer.h"

class CProgressBar : public CWnd {
 public:
  CProgressBar();

  // Minimum the smaller, maximum the larger; the position is clamped into the range.
  void SetRange(int a, int b, BOOL bUpdate = FALSE);
  // Repaints only when the clamped position changed.
  void SetPos(int pos, BOOL bUpdate = FALSE);
  int GetMin() const { return m_nMin; }
  int GetMax() const { return m_nMax; }
  int GetPos() const { return m_nPos; }
  // "n%" of the position within the range; empty when the range is empty.
  CString GetText() const;

 protected:
  void Repaint(BOOL bUpdate);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  int m_nMin;
  int m_nMax;
  int m_nPos;
};

class CProgressDialog : public CDialog, public CTransferProgress {
 public:
  // The template (IDD_OCR_STATUS, IDD_PRINTING, IDD_MERGING_MARKUP, IDD_CONVERTING) and the
  // owner; without one the main window owns the dialog.
  explicit CProgressDialog(UINT nIDTemplate, CWnd* pParent = NULL);
  virtual ~CProgressDialog();

  // Creates the modeless dialog; its owner is repainted and disabled. Every other
  // operation creates the dialog first when it is not up yet.
  int Create();
  void SetText(LPCTSTR lpszText);
  // A new overall range n; position, step range and step position 0.
  void SetRange(int n);
  // The finished step's range joins the overall position; a new step of range n begins.
  void NextStep(int n);
  void SetStepPos(int pos);
  void AddRange(int n);
  int GetStepPos() const { return m_nStepPos; }
  int GetStepRange() override { return m_nStepRange; }
  int GetRange() const { return m_nRange; }
  int GetOverallPos() const { return m_nPos; }
  // Pumps the waiting messages when asked; answers whether Cancel was pressed.
  int CheckCancel(BOOL bPump = TRUE);
  BOOL IsCancelled() override { return CheckCancel(TRUE); }
  // Gives the owner its input back (unless it had none before) and destroys the dialog
  // (the destructor does it too).
  void Close();

  CProgressBar& GetBar() { return m_bar; }

 protected:
  virtual BOOL OnInitDialog() override;
  virtual void OnCancel() override;
  virtual void OnOK() override;
  virtual void PostNcDestroy() override;
  void Ensure();
  void ShowPosition();

  UINT m_nIDTemplate;
  CWnd* m_pOwner;
  BOOL m_bOwnerWasEnabled;
  int m_bCancelled;
  int m_nRange;
  int m_nPos;
  int m_nStepRange;
  int m_nStepPos;
  CProgressBar m_bar;
};
