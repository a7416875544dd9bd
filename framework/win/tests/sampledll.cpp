// The sample dialog DLL: its exported functions switch to the DLL's module state, so its
// dialog template and strings come from the DLL even when the program has resources with
// the same numbers.
#include "afxwin.h"
#include "sample_resource.h"
#include "sampledll.h"

#include <string.h>

namespace {

class CSampleDllApp : public CWinApp {
 public:
  CSampleDllApp() : CWinApp(NULL), m_bInitialized(FALSE) {}
  BOOL InitInstance() override {
    m_bInitialized = TRUE;
    return TRUE;
  }
  BOOL m_bInitialized;
};

CSampleDllApp theDllApp;

class CSampleDialog : public CDialog {
 public:
  CSampleDialog() : CDialog(IDD_SAMPLE) {}
  CString m_strResult;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CString text;
    text.LoadString(IDS_SAMPLE);
    SetDlgItemText(IDC_SAMPLE_TEXT, text);
    return TRUE;
  }
  void OnOK() override {
    CString caption, text;
    GetWindowText(caption);
    GetDlgItemText(IDC_SAMPLE_TEXT, text);
    m_strResult = caption + "|" + text + "|" + AfxGetAppName();
    CDialog::OnOK();
  }
};

void CopyOut(const CString& s, char* out, int cbOut) {
  if (out == NULL || cbOut <= 0) return;
  strncpy(out, s, (size_t)cbOut - 1);
  out[cbOut - 1] = '\0';
}

}  // namespace

SAMPLEDLG_API int SampleRunDialog(char* out, int cbOut) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CSampleDialog dlg;
  int nResult = (int)dlg.DoModal();
  CopyOut(dlg.m_strResult, out, cbOut);
  return nResult;
}

SAMPLEDLG_API int SampleLoadString(char* out, int cbOut) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CString s;
  BOOL bOK = s.LoadString(IDS_SAMPLE);
  CopyOut(s, out, cbOut);
  return bOK;
}

SAMPLEDLG_API int SampleAppInitialized() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CSampleDllApp* pApp = static_cast<CSampleDllApp*>(AfxGetApp());
  return pApp == &theDllApp && pApp->m_bInitialized;
}
