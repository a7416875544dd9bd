// The line steward's About box (built once, kept for the run) and its start-up splash.
#pragma once

#include <afxwin.h>

class CAboutDlg : public CDialog
{
public:
    CAboutDlg();

    // Opens the box, or brings the open one to the foreground.
    static void Show();
    // The one box of the run (null before the first request).
    static CAboutDlg* Instance() { return s_pAbout; }
    static void Discard();

    enum { textCount = 8 };
    CString m_text[textCount];   // title, marked title, version, date, label, identity, owner, organisation
    BOOL IsOpen() const { return m_hWnd != nullptr; }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void LoadTexts();
    void LoadOwner();
    static CAboutDlg* s_pAbout;
};

class CSplashDlg : public CDialog
{
public:
    CSplashDlg();
    ~CSplashDlg() override;

    // Shows the splash unless one exists or allowed is FALSE; the pictures come from the
    // product library (VLPROD32.DLL, bitmaps 2000 and 2001); without them nothing shows.
    static void ShowSplash(BOOL allowed);
    static CSplashDlg* Current() { return s_pSplash; }
    // Names another product library (tests); null restores "VLPROD32.DLL".
    static void SetProductLibrary(const char* name);

    enum { timerId = 1, timerPeriod = 5000, pictureTop = 2000, pictureBottom = 2001 };

protected:
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    BOOL LoadBitmaps();
    void ArrangePictures();
    HBITMAP m_hTop;
    HBITMAP m_hBottom;
    HBRUSH m_hWhite;
    static CSplashDlg* s_pSplash;
};
