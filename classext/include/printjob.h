// Cancellable jobs: a job asks its job window whether the user cancelled; a print job is
// also asked by the spooler's abort procedure while pages spool. The job-status dialog is a
// modeless window with a Cancel button that disables its owner while it is up.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

#include "cextver.h"

// Registered message sent to a job window: the answer is nonzero when the user cancelled.
#define JOBSTATUS_ISCANCELLED_MESSAGE "ridarezu_jobstatus_IsCancelled"
extern CEXT_API UINT g_nJobStatusIsCancelledMsg;

class CEXT_API CJob
{
public:
  CJob();

  void SetJobWnd(HWND wnd) { m_hJobWnd = wnd; }
  HWND GetJobWnd() const { return m_hJobWnd; }
  void Cancel() { m_bCancelled = TRUE; }

protected:
  // With pump, dispatches the waiting messages (dialog messages go to the job window) and
  // asks the job window after each; a quit message is posted again for the program's own
  // loop and ends the pumping. Answers the cancelled mark.
  int IsCancelled(int pump);

  HWND m_hJobWnd;
  int m_bCancelled;
};

class CEXT_API CPrintJob : public CJob
{
public:
  CPrintJob();
  // A job leaves the job map when it goes, so the abort procedure never reaches a job that
  // no longer exists.
  ~CPrintJob();

  // Maps the device context to this job and installs the abort procedure on it; 0 removes
  // the job from the map.
  void SetJobDC(HDC dc);
  HDC GetJobDC() const { return m_hJobDC; }

  static CMapPtrToPtr JobMap;  // printer device context -> CPrintJob*

private:
  static BOOL CALLBACK AbortProc(HDC dc, int code);

  HDC m_hJobDC;
};

// Places a status window as the job-status dialog opens: centred on its owner when the owner
// is visible, else centred across the screen and a little above the middle of its height.
CEXT_API void PlaceJobStatusWindow(CWnd* wnd);

class CEXT_API CJobStatusDialog : public CDialog
{
public:
  CJobStatusDialog(UINT id, CWnd* owner = NULL);
  virtual ~CJobStatusDialog();

  // Creates the dialog on first use, then sets the item's text when it differs.
  void ShowStatusText(UINT itemId, const char* text);
  int IsCancelled(int pump);
  void SetDisableF1Key(int disable) { m_bDisableF1 = disable; }
  // Enables the owner again when this dialog disabled it (an owner that was disabled already,
  // say under a modal dialog, stays so), gives the activation back to the window that had it
  // before, then destroys the window.
  virtual BOOL DestroyWindow();

  BOOL Create();

protected:
  virtual BOOL OnInitDialog();
  virtual void OnCancel();
  afx_msg LRESULT OnIsCancelled(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  int m_bCancelled;
  HWND m_hOwner;
  UINT m_nTemplateID;
  int m_bDisableF1;
  HWND m_hDisabledOwner = NULL;  // the owner this dialog disabled
  HWND m_hActiveBefore = NULL;   // the active window when the dialog opened
};
