// The play and record device lists of the greeting page.
#include "audiodevcombo.h"

#include "resource.h"

namespace {

// Indexed by device choice. This table and the two name tables below share the order of the
// GREET_DEVICE values, so a new or moved choice must change in all three.
const int kDeviceTypes[GREET_DEVICE_CHOICES] = {AUDIO_TYPE_HANDSET, AUDIO_TYPE_MODEM,
                                                AUDIO_TYPE_SOUND_CARD, AUDIO_TYPE_PHONE_LINE};

const UINT kPlayNames[GREET_DEVICE_CHOICES] = {IDS_PLAY_DEV_HANDSET, IDS_PLAY_DEV_MODEM,
                                               IDS_PLAY_DEV_MULTIMEDIA, IDS_PLAY_DEV_LINE};
const UINT kRecordNames[GREET_DEVICE_CHOICES] = {IDS_RECORD_DEV_HANDSET, IDS_RECORD_DEV_MODEM,
                                                 IDS_RECORD_DEV_MULTIMEDIA, IDS_RECORD_DEV_LINE};

}  // namespace

CAudioDeviceCombo::CAudioDeviceCombo() : m_nRows(0)
{
    for (int32_t& choice : m_choices)
        choice = -1;
}

int CAudioDeviceCombo::DeviceType(int choice)
{
    return choice >= 0 && choice < GREET_DEVICE_CHOICES ? kDeviceTypes[choice] : -1;
}

int CAudioDeviceCombo::QueryCapability(int type, unsigned int capability, int* out)
{
    return m_audio.GetCapability(type, (unsigned int)-1, capability, out);
}

// A device counts only when both questions are answered and both answers are nonzero. The outputs
// start at 0, and the first no ends the check.
BOOL CAudioDeviceCombo::IsAvailable(int choice)
{
    int type = DeviceType(choice);
    if (type < 0)
        return FALSE;
    int canPlay = 0, canRecord = 0;
    return QueryCapability(type, AUDIO_CAPABILITY_PLAY, &canPlay) && canPlay &&
           QueryCapability(type, AUDIO_CAPABILITY_RECORD, &canRecord) && canRecord;
}

void CAudioDeviceCombo::FillWith(const UINT (&names)[GREET_DEVICE_CHOICES])
{
    ResetContent();
    m_nRows = 0;
    for (int32_t& choice : m_choices)
        choice = -1;
    // Rows are numbered without gaps while choices keep their values. If only the modem (1) is
    // unavailable, m_choices becomes 0, 2, 3, -1 and SelectChoice(2) selects row 1.
    for (int choice = 0; choice < GREET_DEVICE_CHOICES; ++choice) {
        if (!IsAvailable(choice))
            continue;
        CString name;
        name.LoadString(names[choice]);
        // An explicit index keeps the choice order even in a sorted combo box, where AddString
        // would sort by name and break the match with m_choices. The count grows only after
        // success, so a failed row leaves no entry.
        if (InsertString(m_nRows, name) < 0)
            continue;
        m_choices[m_nRows++] = choice;
    }
}

int CAudioDeviceCombo::GetSelectedChoice() const
{
    int row = GetCurSel();
    return row >= 0 && row < m_nRows ? m_choices[row] : -1;
}

int CAudioDeviceCombo::SelectChoice(int choice)
{
    for (int row = 0; row < m_nRows; ++row) {
        if (m_choices[row] == choice) {
            SetCurSel(row);
            return choice;
        }
    }
    if (m_nRows == 0) {
        SetCurSel(-1);
        return -1;
    }
    SetCurSel(0);
    return m_choices[0];
}

void CPlayDeviceCombo::Fill() { FillWith(kPlayNames); }

BOOL CPlayDeviceCombo::IsListed(int choice) const
{
    for (int row = 0; row < m_nRows; ++row)
        if (m_choices[row] == choice)
            return TRUE;
    return FALSE;
}

int CPlayDeviceCombo::SelectPlayable(int stored)
{
    auto plays = [this](int choice) {
        return IsListed(choice) && (choice != GREET_DEVICE_SOUND_CARD || CAudioAPIManager::WaveOutputDevices() > 0);
    };
    // The stored choice is tested first because SelectChoice looks only at whether a row exists.
    // It would accept a listed sound card on a machine without a wave output device.
    if (plays(stored))
        return SelectChoice(stored);
    for (int row = 0; row < m_nRows; ++row)
        if (plays(m_choices[row]))
            return SelectChoice(m_choices[row]);
    return SelectChoice(stored);
}

void CRecordDeviceCombo::Fill() { FillWith(kRecordNames); }
