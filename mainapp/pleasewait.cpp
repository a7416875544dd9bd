/*
 * The constructor creates the modeless window and the destructor destroys it, so the notice lives
 * as long as its object; Cancel sets a flag for the owner to read.
 */
#include "pleasewait.h"

#include "printjob.h"

CPleaseWaitDialog::CPleaseWaitDialog(UINT templateID, CWnd* parent)
    : CStdModalDialog(templateID, parent), m_bCancelled(FALSE) {
  if (CDialog::Create(templateID, parent)) ShowWindow(SW_SHOW);
}

CPleaseWaitDialog::~CPleaseWaitDialog() {
  if (GetSafeHwnd() != NULL) DestroyWindow();
}

BOOL CPleaseWaitDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  PlaceJobStatusWindow(this);
  return TRUE;
}

void CPleaseWaitDialog::OnCancel() {
  CWaitCursor wait;
  m_bCancelled = TRUE;
}
