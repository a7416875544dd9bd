// The sample dialog DLL: its exported functions switch to the DLL's module state, so its
// dialog template and strings come from the DLL even when the program has resources with
// the same numbers.
#include "afxdlgs.h"
#include "sample_resource.h"
#include "sampledll.h"

#include <string.h>

namespace {

// Gives a host program a dialog, a string and a property sheet to run from this DLL. Each exported
// function enters the module state first, then builds its windows as locals. Results collect in
// members of the dialog, the pages and the one application object, and are copied out after the
// modal loop ends.
class CSampleDllApp : public CWinApp {
 public:
  CSampleDllApp() : CWinApp(NULL), m_bInitialized(FALSE) {}
  BOOL InitInstance() override {
    m_bInitialized = TRUE;
    return TRUE;
  }
  // Help goes nowhere in the tests: the context asked for is kept.
  void WinHelp(DWORD_PTR dwData, UINT) override { m_nHelpContext = (unsigned)dwData; }
  BOOL m_bInitialized;
  unsigned m_nHelpContext = 0;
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
    // Read while the dialog's window still exists; the member outlives it. AfxGetAppName follows
    // the module state SampleRunDialog set. Cancelling skips this, so the result stays empty.
    m_strResult = caption + "|" + text + "|" + AfxGetAppName();
    CDialog::OnOK();
  }
};

class CSampleNamePage : public CPropertyPage {
 public:
  CSampleNamePage() : CPropertyPage(IDD_SAMPLE_PAGE1) {}
  CString m_strName = "Initial";
  int m_nCount = 5;
  int m_nApplied = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_SAMPLE_NAME, m_strName);
    // Each DDV check directly follows the DDX call of its field, because a failed check returns
    // the focus to the control exchanged last. A count of 0 or 100 is refused, 1 and 99 pass.
    DDV_MaxChars(pDX, m_strName, 20);
    DDX_Text(pDX, IDC_SAMPLE_COUNT, m_nCount);
    DDV_MinMaxInt(pDX, m_nCount, 1, 99);
  }
  BOOL OnApply() override {
    m_nApplied++;
    return CPropertyPage::OnApply();
  }
};

class CSampleFlagPage : public CPropertyPage {
 public:
  CSampleFlagPage() : CPropertyPage(IDD_SAMPLE_PAGE2, IDS_SAMPLE_PAGE2) {}
  int m_nFlag = 0;
  int m_nApplied = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override { DDX_Check(pDX, IDC_SAMPLE_FLAG, m_nFlag); }
  BOOL OnApply() override {
    m_nApplied++;
    return CPropertyPage::OnApply();
  }
};

// Truncates to fit and always terminates a usable buffer: "Sample" with cbOut 4 gives "Sam". A
// null or empty buffer is left alone.
void CopyOut(const CString& s, char* out, int cbOut) {
  if (out == NULL || cbOut <= 0) return;
  strncpy(out, s, (size_t)cbOut - 1);
  out[cbOut - 1] = '\0';
}

}  // namespace

SAMPLEDLG_API int SampleRunDialog(char* out, int cbOut) {
  // Must precede the dialog, whose template is looked up in the current state; the previous state
  // returns on scope exit.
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
  // The address comparison comes first, so a foreign application object is never read through the
  // cast pointer.
  return pApp == &theDllApp && pApp->m_bInitialized;
}

SAMPLEDLG_API int SampleRunSheet(HWND hWndOwner, SampleSheetResult* pResult) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The application object outlives each run, so an earlier help context would otherwise show up
  // in this result.
  theDllApp.m_nHelpContext = 0;
  CSampleNamePage page1;
  CSampleFlagPage page2;
  CPropertySheet sheet(IDS_SAMPLE_SHEET, CWnd::FromHandle(hWndOwner));
  sheet.m_psh.dwFlags |= PSH_HASHELP;
  sheet.AddPage(&page1);
  sheet.AddPage(&page2);
  int nResult = (int)sheet.DoModal();
  if (pResult != NULL) {
    pResult->nResult = nResult;
    // The sheet's windows are gone by now, but the page objects are locals and still hold their
    // values.
    CopyOut(page1.m_strName, pResult->szName, sizeof(pResult->szName));
    pResult->nCount = page1.m_nCount;
    pResult->nFlag = page2.m_nFlag;
    pResult->nApplied = page1.m_nApplied + page2.m_nApplied;
    pResult->nHelpContext = theDllApp.m_nHelpContext;
  }
  return nResult;
}
