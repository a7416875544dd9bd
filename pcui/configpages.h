// The answer, notification, user and fax pages of the configuration sheet. Every page reads
// its settings from the configuration store when it is constructed, exchanges them with its
// controls, marks itself modified on every change the user makes and writes its settings in
// its OK operation.
#pragma once

#include <afxdlgs.h>
#include <afxcmn.h>

#include <string>

#include "cfgopened.h"
#include "configres.h"
#include "dropopen.h"
#include "stdfiledlg.h"

// A numbered option that must lie within a range. A stored value outside it opens as the
// store's default and is written back only once the user changed what the page shows, so a
// value the page cannot show is never replaced behind the user's back; nor is a value another
// program stored while the page was open, unless the user changed it on the page.
class CRangedOption
{
public:
    CRangedOption(int id, int first, int last);
    int m_nValue;
    void Write();

private:
    int m_nId;
    int m_nOpened;
    BOOL m_bStoredInRange;
    CConfigOpened m_Opened;
};

// A numbered string with a longest length; a longer stored text opens as the default and is
// written back only once the user changed it (a text stored meanwhile by another program
// stays the same way).
class CLimitedString
{
public:
    CLimitedString(int id, int limit);
    CString m_strValue;
    int Limit() const { return m_nLimit; }
    void Write();

private:
    int m_nId;
    int m_nLimit;
    CString m_strOpened;
    BOOL m_bStoredInLimit;
    CConfigOpened m_Opened;
};

// The open-file dialog with its title and the names of its file types in the library's
// language (the framework's file dialog passes texts through the ANSI code page).
class CLanguageFileDialog : public CStdFileDialog
{
public:
    CLanguageFileDialog(UINT titleId, UINT filterId, const char* defaultExtension, const char* fileName, CWnd* parent);

protected:
    BOOL OnInitDialog() override;

private:
    UINT m_nTitle;
    UINT m_nFilter;
};

// A sound list: the wave files of one folder (shown without ".WAV") after the double-beep
// entry, with its browse request and its test.
class CSoundList : public CDropOpenListEx
{
public:
    CSoundList();
    // Fills the list from the folder of path and selects path's file; the double-beep entry
    // when path names no listed file.
    void Fill(const CString& path);
    BOOL IsDoubleBeepSelected() const;
    // An entry's text as the list holds it (UTF-16).
    std::wstring GetEntryTextW(int index);
    // The selected sound: a wave file, or for the double beep the folder the list shows
    // (a path without a file name sounds the double beep wherever it is played).
    CString GetSelectedPath();
    // The file dialog over the list's folder; TRUE when the user chose a file (the list
    // then shows it).
    BOOL Browse(CWnd* owner);
    // Sounds the selected entry: twice the default beep half a second apart for the double
    // beep, else the file through the play-list player.
    void Test(CWnd* owner);

    // The default system beep; tests count the beeps through it.
    static void (*s_pfnBeep)();

private:
    // The system's procedure of the list's class, in UTF-16.
    WNDPROC SystemProcedure() const;
};

// What every page of the sheet has in common: its texts in the library's language, the
// wizard buttons of its kind, and changes marked only when the user made them (not while
// the page loads its controls).
class CConfigPage : public CPropertyPage
{
public:
    // Page kinds for the wizard buttons: the first page, a middle one, the last one.
    enum { kFirstPage = 0, kMiddlePage = 1, kLastPage = 2 };
    CConfigPage(UINT templateId, int kind);

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    // The page's own initialisation, after the members reached the controls.
    virtual void InitPage() {}
    afx_msg void OnChanged();
    // Binds a spin button to its edit with a range.
    void BindSpin(int spinId, int editId, int first, int last);
    // Enables or disables a control of the page.
    void EnableItem(int id, BOOL enable);

    int m_nKind;
    int m_nLoading;
    // The page's settings as they were read, for its OK.
    CConfigOpened m_Opened;
};

// A page with a sound list: its browse request and its test.
class CConfigSoundPage : public CConfigPage
{
public:
    CConfigSoundPage(UINT templateId, int kind) : CConfigPage(templateId, kind) {}

protected:
    // Saving: the list's selected sound into the setting, within its length.
    void ExchangeSound(CDataExchange* pDX, int listId, CLimitedString& sound);
    afx_msg void OnBrowseSound();
    afx_msg void OnTestSound();

    CSoundList m_SoundList;
};

class CConfigPageAnswer : public CConfigSoundPage
{
public:
    enum { IDD = IDD_ANSWER_PAGE };
    CConfigPageAnswer();

    // The Run value that starts the line steward at log-on.
    static const char kRunKey[];
    static const char kRunValue[];
    // Whether the Run value is there (a string of at most 260 bytes other than "empty").
    static BOOL ReadStartAtLogon();

    int m_bAutoAnswer;
    CRangedOption m_Rings;
    int m_bTollSaver;
    int m_bScreenCalls;
    int m_bRingPopup;
    int m_bRingSoundOn;
    CLimitedString m_RingSound;
    int m_bStartAtLogon;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void InitPage() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

    // Writes or removes the Run value; reports what cannot be done.
    void WriteStartAtLogon();

    int m_nVoiceFeatures;
};

class CConfigPageAnnounce : public CConfigSoundPage
{
public:
    enum { IDD = IDD_ANNOUNCE_PAGE };
    CConfigPageAnnounce();

    int m_bFlashTrayIcon;
    int m_bFlashScrollLock;
    int m_bSoundOn;
    CLimitedString m_Sound;
    CRangedOption m_Repeat;
    int m_bStatusPopup;
    int m_bAutoPrint;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void InitPage() override;
    void OnOK() override;
    afx_msg void OnPrinter();
    DECLARE_MESSAGE_MAP()
};

class CConfigPageUser : public CConfigPage
{
public:
    enum { IDD = IDD_USER_PAGE };
    CConfigPageUser();

    CLimitedString m_StationId;
    CLimitedString m_FaxNumber;
    int m_bAutoCover;
    CString m_strLogo;
    CLimitedString m_Sender;
    CLimitedString m_ReplyNumber;
    int m_bSendHeader;
    int m_bHeaderStationId;
    int m_bHeaderDateTime;
    int m_bHeaderFaxNumber;
    int m_bHeaderPageNumber;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void InitPage() override;
    void OnOK() override;
    afx_msg void OnSendHeader();
    afx_msg void OnBrowseLogo();
    DECLARE_MESSAGE_MAP()

    void EnableHeaderItems();

    CLogoCombo m_Logo;
};

class CConfigPageFaxVoice : public CConfigPage
{
public:
    enum { IDD = IDD_FAX_PAGE };
    CConfigPageFaxVoice();

    int m_nResolution;
    int m_nOrientation;
    int m_b2DCoding;
    int m_bEcm;
    CRangedOption m_Retries;
    CRangedOption m_Delay;
    CRangedOption m_PageSize;
    int m_bUseWizard;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void InitPage() override;
    void OnOK() override;
    afx_msg void OnOrientation();
    DECLARE_MESSAGE_MAP()

    void ShowOrientation();
};
