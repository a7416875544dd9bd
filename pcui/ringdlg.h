// CDistinctiveRingDialog: the telephone company's distinctive-ring and caller-ID services
// for the suite: whether they are used, where each of the three ring patterns is routed
// (ignore the call, receive a fax, voice) and the modem commands that switch the services
// on. CRingResponseDialog edits the modem responses that mark the three ring patterns and
// writes them at once into the engine's distinctive-ring record.
#pragma once

#include <afxwin.h>

#include <stdint.h>

#include "cfgopened.h"
#include "distring.h"
#include "fapirec.h"
#include "ringres.h"

class CRingResponseDialog : public CDialog
{
public:
    CRingResponseDialog(const CString responses[3], CWnd* parent);

    const CString& GetResponse(int i) const { return m_strResponse[i]; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strResponse[3];
};

class CDistinctiveRingDialog : public CDialog
{
public:
    enum { kMaxCommand = 40 };

    // profile: the advanced modem dialog's working profile, which receives the two
    // initialization strings on OK (null when there is none).
    CDistinctiveRingDialog(CWnd* parent, FAPI_MODEM_PROFILE* profile = NULL);

    // Writes the three responses into the CDREx record of the engine's active slot; FALSE
    // (the record untouched) when the engine gave no configuration handle or no record.
    static BOOL WriteResponsesToEngine(const CString responses[3]);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnServicesChanged();
    afx_msg void OnResponses();
    DECLARE_MESSAGE_MAP()

    void FillRoutingList(int id, DISTINCTIVE_RING_ROUTING_OPTIONS selected);
    // The stored value of the list's selected routing, or the value the pattern had when
    // the list offers nothing that matches it (no selection).
    unsigned long RoutingValueOf(int id, int pattern) const;
    void UpdateEnabling();

    CDistinctiveRingUtility m_Utility;
    FAPI_MODEM_PROFILE* m_pProfile;
    // What the dialog read, for an OK that leaves a value stored elsewhere meanwhile.
    CConfigOpened m_Opened;
    BOOL m_bServices;
    BOOL m_bOnAnswer;
    CString m_strRingInit;
    unsigned long m_nStoredRoute[3];            // the options as they were read
    DISTINCTIVE_RING_ROUTING_OPTIONS m_Route[3];
    BOOL m_bCallerId;
    CString m_strCallerIdInit;
};

// Opens the distinctive ring dialog over owner for the advanced modem dialog's profile;
// TRUE when it stored its settings (OK).
BOOL OpenDistinctiveRingDialog(CWnd* owner, FAPI_MODEM_PROFILE& profile);
