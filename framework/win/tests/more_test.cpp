// User-interface threads, windows created inside a DLL's module state, tool tips of a
// window's controls, and the font, colour and old-style file dialogs.
#include "afxcmn.h"
#include "afxdlgs.h"
#include "afxwin.h"
#include "guitest.h"
#include "test_resource.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A thread with its own main window: its loop ends when the window is destroyed, and
// ExitInstance's answer is the thread's exit code.
class CWindowThread : public CWinThread {
  // AfxBeginThread makes the thread object from its runtime class, so the class needs dynamic
  // creation and a default constructor.
  DECLARE_DYNCREATE(CWindowThread)
 public:
  BOOL InitInstance() override {
    CWnd* pWnd = new CSelfClosing;
    if (!pWnd->CreateEx(0, AfxRegisterWndClass(0), "Thread window", WS_OVERLAPPED, 0, 0, 50, 50, NULL, NULL)) return FALSE;
    m_pMainWnd = pWnd;
    // Posted rather than sent: the close waits in the queue until InitInstance has returned TRUE
    // and the thread's loop is running. A sent close would destroy the window before the loop
    // began.
    pWnd->PostMessage(WM_CLOSE);
    return TRUE;
  }
  int ExitInstance() override {
    CWinThread::ExitInstance();
    // 23 needs both conditions: the current thread object is this one, and m_pMainWnd was cleared
    // when the window went. If either fails the thread exits with 1.
    return AfxGetThread() == this && m_pMainWnd == NULL ? 23 : 1;
  }

 private:
  class CSelfClosing : public CWnd {
    // The window came from new in InitInstance, so it frees itself after its last message.
    void PostNcDestroy() override { delete this; }
  };
};
IMPLEMENT_DYNCREATE(CWindowThread, CWinThread)

TEST(Threads, UserInterfaceThreadEndsWithItsMainWindow) {
  // Started suspended so that m_bAutoDelete can be cleared before the thread runs. Otherwise a
  // quick thread could delete its object, and close m_hThread, before the wait below.
  CWinThread* pThread = AfxBeginThread(RUNTIME_CLASS(CWindowThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(nullptr, pThread);
  pThread->m_bAutoDelete = FALSE;
  pThread->ResumeThread();
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pThread->m_hThread, 10000));
  DWORD dwExit = 0;
  ::GetExitCodeThread(pThread->m_hThread, &dwExit);
  EXPECT_EQ(23u, dwExit);
  // With auto-delete off the test owns the object, and its destructor closes the thread handle.
  delete pThread;
}

// Windows created while a DLL's module state is current keep it for their handlers.
class CModuleProbe : public CWnd {
 public:
  AFX_MODULE_STATE* m_pSeen = NULL;

 protected:
  afx_msg LRESULT OnProbe(WPARAM, LPARAM) {
    m_pSeen = AfxGetModuleState();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CModuleProbe, CWnd)
  ON_MESSAGE(WM_APP + 7, OnProbe)
END_MESSAGE_MAP()

TEST(ModuleState, WindowHandlersRunInTheirModulesState) {
  HMODULE hDll = ::GetModuleHandleA("VLSAMPLEDLG.dll");
  ASSERT_NE(nullptr, hDll);
  AFX_MODULE_STATE* pDllState = AfxGetModuleStateOf(hDll);
  CModuleProbe probe;
  {
    AFX_MANAGE_STATE(pDllState);
    ASSERT_TRUE(probe.CreateEx(0, AfxRegisterWndClass(0), "Probe", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL));
    EXPECT_EQ(hDll, AfxGetResourceHandle());
  }
  // The application's state is current again here, so the DLL state that OnProbe records must come
  // from the window itself and not from the caller.
  EXPECT_EQ(AfxGetAppModuleState(), AfxGetModuleState());
  probe.SendMessage(WM_APP + 7);
  EXPECT_EQ(pDllState, probe.m_pSeen);
  EXPECT_EQ(AfxGetAppModuleState(), AfxGetModuleState());  // restored after the handler
  probe.DestroyWindow();
}

class CQuickFontDialog : public CFontDialog {
 public:
  explicit CQuickFontDialog(LOGFONT* plf) : CFontDialog(plf) {}
  int m_nInit = 0;

 protected:
  BOOL OnInitDialog() override {
    m_nInit++;
    CFontDialog::OnInitDialog();
    // Posted, so that OK is handled after initialisation, once the dialog's own message loop runs.
    PostMessage(WM_COMMAND, IDOK, (LPARAM)::GetDlgItem(m_hWnd, IDOK));
    return TRUE;
  }
};

TEST(CommonDialogs, FontDialogAttachesAndAnswersTheChosenFont) {
  LOGFONT lf = {};
  // A negative height asks for a character height, here 16 pixels, instead of a cell height.
  lf.lfHeight = -16;
  lf.lfWeight = FW_BOLD;
  lstrcpyA(lf.lfFaceName, "Arial");
  CQuickFontDialog dlg(&lf);
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(1, dlg.m_nInit);
  EXPECT_EQ(nullptr, dlg.m_hWnd);
  EXPECT_FALSE(dlg.GetFaceName().IsEmpty());
  EXPECT_GT(dlg.GetSize(), 0);
}

class CQuickColorDialog : public CColorDialog {
 public:
  CQuickColorDialog() : CColorDialog(RGB(10, 20, 30), CC_FULLOPEN) {}
  int m_nInit = 0;

 protected:
  BOOL OnInitDialog() override {
    m_nInit++;
    CColorDialog::OnInitDialog();
    PostMessage(WM_COMMAND, IDOK, (LPARAM)::GetDlgItem(m_hWnd, IDOK));
    return TRUE;
  }
};

TEST(CommonDialogs, ColorDialogKeepsTheInitialColour) {
  CQuickColorDialog dlg;
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(1, dlg.m_nInit);
  EXPECT_EQ(RGB(10, 20, 30), dlg.GetColor());
  // Custom colours live in one array shared by the colour dialogs, and the dialog's structure
  // points straight at it.
  EXPECT_EQ(CColorDialog::GetSavedCustomColors(), dlg.m_cc.lpCustColors);
}

}  // namespace
