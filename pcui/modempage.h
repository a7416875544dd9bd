// CConfigPageModem: the modem page of the configuration sheet. The user chooses the modem
// among the telephony line devices (a new choice is probed through the engine and must be
// able to play the voice prompts), the speed limits, the speaker, the dialing location and
// whether numbers are dialled exactly as typed; the Advanced button edits the modem
// profile. The page never changes the active profile while the user works: it keeps its copy
// in the engine's scratch slot (100) and makes it the active one (slot 0) when it is left.
#pragma once

#include <afxdlgs.h>
#include <afxcmn.h>

#include <stddef.h>

#include "advmodem.h"
#include "cfgopened.h"
#include "bitmaplist.h"

// An entry of the modem list: the device's name and two bitmaps drawn from its icon.
class CModemListItem : public CBitmapListItem
{
public:
    CModemListItem(const char* name, HICON icon);
    ~CModemListItem() override;
    CString GetItemText(int format) override { return m_strName; }
    CString GetSortText(int sortKey, int format) override { return m_strName; }

private:
    CString m_strName;
    CListBitmapData* m_pOwnBitmaps;
};

class CConfigPageModem : public CPropertyPage
{
public:
    enum { IDD = IDD_MODEM_PAGE };
    // Slots of the engine's configuration the page uses.
    enum { kActiveSlot = 0, kTestSlot = 99, kScratchSlot = 100 };

    CConfigPageModem();
    ~CConfigPageModem() override;

    // Speed options (v: (v+1) x 2400 bps for 0..5, -1 as fast as possible) and the entries
    // of the speed lists (0 as fast as possible, 1..6 from 14400 down to 2400).
    static int SpeedEntryOf(long value);
    static long SpeedValueOf(int entry);
    // Whether the engine's description of a play format is the prompt's wave format: both
    // non-empty and the same bytes, where the longer one may only add zero bytes (a format's
    // empty extra-size word).
    static BOOL SameWaveFormat(const void* format, size_t formatSize, const void* prompt, size_t promptSize);

    const MODEM_PROFILE_RECORD& GetWorkingRecord() const { return m_Record; }
    BOOL HoldsScratchSlot() const { return m_bScratchHeld; }
    BOOL IsProfileChanged() const { return m_bProfileChanged; }
    const CString& GetModemName() const { return m_strModemName; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    // Refused, with the page's settings unwritten, when the engine cannot store its copy of
    // the dial-as-typed option (its folder full).
    BOOL OnApply() override;
    void OnOK() override;
    void OnReset() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnModemChange();
    afx_msg void OnAdvanced();
    afx_msg void OnDialingProperties();
    afx_msg void OnLocationChange();
    afx_msg void OnChanged();
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void FillModemList();
    void FillLocationList();
    // Makes the location of that name current (after reading the list again).
    void SelectLocation(const CString& name);
    // Selects the current modem's entry again; FALSE when there is none to select.
    BOOL SelectCurrentModem();
    void ShowStatusIcon(HICON icon);
    // Stores the dial-as-typed option in the configuration store and the engine's copy of it,
    // both or neither: when the engine cannot write its configuration the store is put back
    // and the user is told. TRUE when both hold the value.
    BOOL StoreDialAsTyped();
    // Copies the active profile into the scratch slot; FALSE (and nothing held) on failure.
    BOOL TakeScratchCopy();
    // Probes the modem of that name on a copy of the profile in the scratch slot, with the
    // checking dialog; the engine's result (0 success).
    int Probe(MODEM_PROFILE_RECORD& record, const CString& name);
    // The distinctive-ring and caller-ID commands of the store into the profile.
    static void TakeStoredRingCommands(FAPI_MODEM_PROFILE& profile);
    // Whether the probed modem can play the prompt file.
    BOOL PromptTest(const FAPI_MODEM_PROFILE& probed);

    CBitmapComboBox m_ModemList;
    CString m_strModemName;
    int m_nCurrent;
    int m_nSendEntry;
    int m_nReceiveEntry;
    int m_nSpeaker;
    int m_nVolume;
    BOOL m_bDialAsTyped;
    MODEM_PROFILE_RECORD m_Record;
    BOOL m_bProfileChanged;
    BOOL m_bScratchHeld;
    CString m_strInitialLocation;
    HICON m_hStatusIcon;   // icon 134, the page's own
    HICON m_hShownIcon;    // what the status picture shows (null for none)
    CConfigOpened m_Opened;   // the page's settings as they were read, for its OK
};

// The page as the configuration sheet creates it.
CPropertyPage* CreateModemPage();
