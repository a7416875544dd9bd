// The line steward's status window (a modeless dialog that starts hidden and is the program's
// main window), its tray icon and the hidden shutdown window other programs close it with.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>
#include <shellapi.h>

#include <cextlocale.h>

#include <string>
#include <vector>

#include "fapiconn.h"
#include "inboxwatch.h"
#include "statusmon.h"

class CTrayIcon
{
public:
    CTrayIcon();
    ~CTrayIcon();

    // 1 when the icon was added (not when it is shown already or could not be loaded).
    int Add(HWND owner, UINT id, UINT iconId, const char* tip);
    // A new tip, and a new icon unless iconId is 0; a failure removes the icon for good.
    int Update(const char* tip, UINT iconId);
    void Remove();

    int IsShown() const { return m_hOwner != nullptr; }
    UINT GetIconId() const { return m_iconId; }
    const char* GetTip() const { return m_data.szTip; }

    enum { callbackMessage = WM_USER, tipLength = 63 };

private:
    void SetTip(const char* tip);

    HICON m_hIcon;
    HWND m_hOwner;
    UINT m_uID;
    UINT m_iconId;
    NOTIFYICONDATAA m_data;
};

class CStatusDlg;

// The hidden window named "Vellora_Line_Steward_Marlock45". Another program (a setup, an
// uninstaller) finds it by name and sends or posts it WM_COMMAND 256 to end the line steward
// without a question.
class CShutdownWnd : public CWnd
{
public:
    explicit CShutdownWnd(CStatusDlg* status) : m_pStatus(status) {}
    BOOL CreateHidden();

    static const char* WindowName() { return "Vellora_Line_Steward_Marlock45"; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CStatusDlg* m_pStatus;
};

class CStatusDlg : public CDialog
{
public:
    // noIcon: no tray icon. engine: the engine (the real one when null). watcher: the inbox
    // watcher its tick drives (its own over the engine when null; a given one outlives it).
    explicit CStatusDlg(BOOL noIcon, CStewardEngine* engine = nullptr, CInboxWatcher* watcher = nullptr);
    ~CStatusDlg() override;

    // Builds the window (hidden), the tray icon and the engine connection; FALSE when the
    // window could not be created (the object is then deleted).
    BOOL CreateStatus();

    // The engine connection (Part of the status window's commands).
    int ConnectEngine();
    int DisconnectEngine();

    // The tray menu as it is shown: the launch items in front, checks, grays, default item.
    CMenu* BuildTrayMenu();
    void ShowTrayMenu();
    // Pops the tip windows showing now that are this program's, or show trayTip (the tray
    // icon's tip, in the shell's window); other programs' tips stay.
    static void DismissTips(const char* trayTip);
    // One 700-ms tick.
    void Tick();
    void ToggleDetails();
    void HideAndActivateNext();
    // Saves the placement and destroys the window, after asking when ask is set.
    void CloseSteward(BOOL ask);
    void SetListRow(const char* modem, const char* status);

    // For tests and the program: the parts of the window.
    CTrayIcon& TrayIcon() { return m_tray; }
    CEngineLink& Link() { return m_link; }
    CStatusMonitor& Monitor() { return m_monitor; }
    CCallMonitorWnd& CallMonitor() { return m_callMonitor; }
    CShutdownWnd& ShutdownWindow() { return m_shutdown; }
    int DetailsShown() const { return m_bDetails; }
    UINT CurrentIcon() const { return m_iconId; }
    const CString& TrayTip() const { return m_tip; }

    static const char* PropertyBase() { return "LineStewardProperty"; }
    static CString PropertyName();

    enum { tickTimerId = 1000, tickPeriod = 700, trayIconId = 128 };

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg LRESULT OnQueryDragIcon(WPARAM, LPARAM);
    afx_msg void OnWinIniChange(LPCTSTR section);
    afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    afx_msg void OnEndSession(BOOL ending);
    afx_msg void OnHangup();
    afx_msg void OnDetails();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateStatus();
    void UpdatePopup(int type);
    void RestorePlacement();
    void SavePlacement();
    void RunLaunchEntry(int n);
    void RunLaunchFile(const CString& file);
    void RunConfigProgram(int stringId);
    void ShowError(UINT textId, const char* argument, UINT captionId);
    void ReadLaunchEntry(int n, CString& name, CString& file);
    void ToggleOption(int id);

    CString m_modemText;
    CString m_statusText;
    HICON m_hBigIcon;
    UINT_PTR m_tickTimer;
    CTrayIcon m_tray;
    CShutdownWnd m_shutdown;
    CStewardEngine& m_engine;
    CEngineLink m_link;
    CLocale m_locale;
    CStatusMonitor m_monitor;
    CCallMonitorWnd m_callMonitor;
    CInboxWatcher m_ownWatcher;
    CInboxWatcher& m_watcher;
    std::vector<CString> m_launchNames;
    std::vector<CString> m_launchFiles;
    int m_launchInserted;
    CString m_tip;
    CString m_scheduled;
    int m_bDetails;
    int m_bNoIcon;
    CMenu m_trayMenu;
    UINT m_iconId;
    static const UINT s_receiveIcons[3];
    static const UINT s_sendIcons[3];
    int m_animation;
    int m_blink;
    int m_previousType;
    DWORD m_settingsStamp;
    HGLOBAL m_hProperty;
};
