// The schedule dialog (when and how a fax is sent, the dialling options and polling of the
// recipient) and the cover-option dialog (sender and callback number of the cover page) of
// the send-fax dialog. Both work on values handed in and taken back; the schedule dialog
// also carries those values from and into a transaction for its callers.
#pragma once

#include <afxwin.h>

#include "spinedit.h"
#include "utilver.h"

class CFaxTransaction;
class CCoverSheetData;

class UTIL_API CScheduleDialog : public CDialog
{
public:
    enum { modeNow = 0, modeAt = 1, modeManual = 2, modeHold = 3 };
    enum { timerRefresh = 3, refreshInterval = 1000 };

    explicit CScheduleDialog(CWnd* parent = nullptr);
    ~CScheduleDialog() override;

    // Before DoModal: the mode, the send time, the dialling flags and whether the recipient
    // is polled, from the transaction and the caller's schedule mode.
    void LoadFrom(const CFaxTransaction& transaction, int mode);
    // After OK: the mode into the caller's, the rest into the transaction. The polling mode
    // changes only when the poll box was changed in the dialog.
    void ApplyTo(CFaxTransaction& transaction, int& mode) const;

    // Compares the edits with the current time when the focus is in neither: a readable date
    // and time that is not after now (or an empty edit) becomes now; an unreadable one stays
    // for OK to report.
    void KeepCurrent();
    // The period of the refresh timer (0: none; tests step the refresh themselves).
    void SetRefreshInterval(UINT milliseconds) { m_nRefreshInterval = milliseconds; }

    int m_bLongDistance;
    int m_bDialAsTyped;
    int m_bPoll;
    CTimeEdit m_TimeEdit;
    CDateEdit m_DateEdit;
    CTime m_SendTime;
    int m_nMode;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnModeClicked(UINT id);
    afx_msg void OnEditSetFocus();
    afx_msg void OnEditKillFocus();
    afx_msg void OnLongDistance();
    afx_msg void OnDialAsTyped();
    DECLARE_MESSAGE_MAP()

    // Tells the user that an edit cannot be read and puts the focus into it.
    void RefuseEdit(CEdit& edit, UINT messageID);

    UINT m_nRefreshInterval;
    int m_bPollLoaded;
};

class UTIL_API CCoverOptionsDialog : public CDialog
{
public:
    enum { callbackChars = 40, senderChars = 60 };

    explicit CCoverOptionsDialog(CWnd* parent = nullptr);
    ~CCoverOptionsDialog() override;

    void LoadFrom(const CCoverSheetData& cover);
    void ApplyTo(CCoverSheetData& cover) const;

    CString m_strCallback;
    CString m_strSender;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
