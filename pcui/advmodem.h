// CAdvancedModemDialog: the fax class, voice driver, flow control, silence detection and
// initialization string of a modem profile, edited in a copy of the modem page's working
// record; the page takes the copy over after OK.
#pragma once

#include <afxwin.h>

#include <stdint.h>

#include "fapirec.h"
#include "modemres.h"

// The modem page's working record: a modem profile and the silence detection level that
// goes with it (option 505: 0 disabled, 1 low, 2 medium, 3 high).
struct MODEM_PROFILE_RECORD {
    FAPI_MODEM_PROFILE Profile;
    int32_t SilenceLevel;
};

namespace modem {

// The voice driver codes (the first two characters of the profile's voice-driver text) in
// the order the voice-driver list shows them, with their texts.
struct VoiceDriver {
    UINT text;
    char code[3];
};
extern const VoiceDriver kVoiceDrivers[14];
// The entry of a code, -1 for a code outside the table.
int VoiceDriverIndex(const char code[2]);

// Fax class codes (the profile's fax-driver text, second character) by list entry.
extern const char kFaxClassCodes[4];
int FaxClassIndex(char code);

// The text of a profile field of size bytes (not necessarily terminated).
CString FieldText(const char* field, size_t size);
// Copies text into a field of size bytes, NUL-padded (cut at size characters).
void SetField(char* field, size_t size, const char* text);

}  // namespace modem

class CAdvancedModemDialog : public CDialog
{
public:
    // The dialog edits a copy of record; record itself is not touched. With voice features
    // (option 1300 nonzero) it shows the voice driver and silence controls.
    CAdvancedModemDialog(const MODEM_PROFILE_RECORD& record, CWnd* parent);

    // The record as the dialog left it (after OK: the user's settings).
    const MODEM_PROFILE_RECORD& GetRecord() const { return m_Work; }
    UINT GetTemplateId() const { return m_nTemplate; }

    // Whether the distinctive-ring dialog stored its settings while this dialog was open
    // (they are in the store and the engine then, whatever this dialog ends with).
    BOOL DistinctiveRingStored() const { return m_bRingStored; }

    // The distinctive-ring dialog that button 1205 opens, with the dialog's working profile
    // (it stores its two initialization strings there); TRUE when it stored its settings.
    // Set once by the library.
    typedef BOOL (*DistinctiveRingHandler)(CWnd* owner, FAPI_MODEM_PROFILE& profile);
    static void SetDistinctiveRingHandler(DistinctiveRingHandler handler) { s_pfnDistinctiveRing = handler; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnReset();
    afx_msg void OnDistinctiveRing();
    DECLARE_MESSAGE_MAP()

    // The members from the working record.
    void Derive();
    // The members into the controls, and back.
    void ShowMembers();
    void TakeControls();
    BOOL HasVoiceControls() const { return m_nTemplate == IDD_ADVANCED_MODEM; }

    UINT m_nTemplate;
    MODEM_PROFILE_RECORD m_Work;
    MODEM_PROFILE_RECORD m_Backup;
    int m_nFaxClass;       // entry of the fax-class list, -1 none
    int m_nVoiceDriver;    // entry of the voice-driver list, -1 none; kUnknownVoice: the code kept
    int m_nSilence;        // entry of the silence list, -1 none
    BOOL m_bHardwareFlow;
    CString m_strInit;
    char m_szUnknownVoice[3];  // a voice code outside the table, kept as it was
    BOOL m_bRingStored;

    enum { kUnknownVoice = 14 };
    static DistinctiveRingHandler s_pfnDistinctiveRing;
};
