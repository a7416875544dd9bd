// Distinctive ring: routing table, CDREx fields and the push of the stored settings.
#include "distring.h"
#include "cextres.h"

#include <string.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

namespace {

// Converts a ring routing choice between its enum value, its row in a small table and the flag
// bytes of a CDREx record, and sends the stored settings to the engine. The constructor fills the
// table with options and resource titles, and the lookups search it. UpdateFapiFromRegistry opens
// the engine's configuration handle, reads the record, replaces the ring and caller ID fields,
// writes the record back and closes the handle. It then treats the modem profile the same way,
// without a handle.
CString LoadOwnString(UINT id, int maxLength)
{
    char text[256] = {};
    if (id != 0 && maxLength > 0)
        LoadStringA(CextModule(), id, text, maxLength + 1);
    return CString(text);
}

// Copies at most maxChars characters of text into a field of fieldSize bytes, zero-filled;
// maxChars < fieldSize keeps a terminator.
void PutText(char* field, size_t fieldSize, const char* text, size_t maxChars)
{
    memset(field, 0, fieldSize);
    size_t n = text ? strlen(text) : 0;
    if (n > maxChars)
        n = maxChars;
    // Bounds the memcpy when maxChars is larger than the field. Example: 50 characters with
    // maxChars 40 and a 40-byte field copy 40 bytes and leave no terminator.
    if (n > fieldSize)
        n = fieldSize;
    memcpy(field, text, n);
}

}  // namespace

CDistinctiveRingUtility::CDistinctiveRingUtility(HWND owner) : m_hOwner(owner)
{
    // The row order belongs to the stored format: UpdateFapiFromRegistry takes a stored number as
    // a row index, and ConvertUIRoutingOptionsForRegistry returns 0, 1 and 4 to match rows here.
    // Moving a row would change the meaning of stored settings. A title of 0 leaves the text
    // empty.
    static const struct { DISTINCTIVE_RING_ROUTING_OPTIONS option; UINT title; } table[entryCount] = {
        {DRRO_IGNORE_CALLS, IDS_DR_IGNORE_CALLS},
        {DRRO_RECEIVE_FAX, IDS_DR_RECEIVE_FAX},
        {DRRO_RESERVED, 0},
        {DRRO_VOICE_MAILBOX, IDS_DR_VOICE_MAILBOX},
        {DRRO_VOICE, 0},
        {DRRO_NONE, 0},
    };
    for (int i = 0; i < entryCount; ++i) {
        m_entries[i].option = table[i].option;
        m_entries[i].title = LoadOwnString(table[i].title, maxTitle);
    }
}

CDistinctiveRingUtility::CDistinctiveRingUtility(const CDistinctiveRingUtility& other)
    : m_hOwner(other.m_hOwner)
{
    for (int i = 0; i < entryCount; ++i)
        m_entries[i] = other.m_entries[i];
}

CDistinctiveRingUtility& CDistinctiveRingUtility::operator=(const CDistinctiveRingUtility& other)
{
    m_hOwner = other.m_hOwner;
    for (int i = 0; i < entryCount; ++i) {
        m_entries[i].option = other.m_entries[i].option;
        m_entries[i].title = other.m_entries[i].title;
    }
    return *this;
}

CDistinctiveRingUtility::~CDistinctiveRingUtility()
{
}

DISTINCTIVE_RING_ROUTING_OPTIONS CDistinctiveRingUtility::GetRoutingOptionLine(unsigned index) const
{
    // A negative stored number arrives here as a huge unsigned one, so this one test turns it into
    // DRRO_NONE too.
    return index < (unsigned)entryCount ? m_entries[index].option : DRRO_NONE;
}

unsigned long CDistinctiveRingUtility::GetRoutingOptionIndex(DISTINCTIVE_RING_ROUTING_OPTIONS option) const
{
    for (int i = 0; i < entryCount; ++i)
        if (m_entries[i].option == option)
            return (unsigned long)i;
    // No row matched. The value lies above the row indexes, so GetRoutingOptionText can detect it
    // with a single comparison.
    return 0xFFFFFFFFul;
}

CString CDistinctiveRingUtility::GetRoutingOptionText(DISTINCTIVE_RING_ROUTING_OPTIONS option) const
{
    unsigned long index = GetRoutingOptionIndex(option);
    return index < (unsigned long)entryCount ? m_entries[index].title : CString();
}

unsigned CDistinctiveRingUtility::ConvertUIRoutingOptionsForRegistry(DISTINCTIVE_RING_ROUTING_OPTIONS option)
{
    switch (option) {
    case DRRO_IGNORE_CALLS: return 0;
    case DRRO_RECEIVE_FAX: return 1;
    // Both voice options share the value 4. DRRO_VOICE_MAILBOX sits in row 3, is converted to 4
    // and read back through GetRoutingOptionLine as DRRO_VOICE; the CDREx flags are the same for
    // either.
    case DRRO_VOICE_MAILBOX:
    case DRRO_VOICE: return 4;
    default: return DRRO_NONE;
    }
}

void CDistinctiveRingUtility::SetDistinctiveRingRoutingOptionsInCDREx(
    CDREx* record, DISTINCTIVE_RING_ROUTING_OPTIONS option, unsigned ring) const
{
    if (record == nullptr || ring >= (unsigned)entryCount)
        return;
    int answer, fax;
    switch (option) {
    case DRRO_IGNORE_CALLS: answer = 0; fax = 0; break;
    case DRRO_RECEIVE_FAX: answer = 1; fax = 1; break;
    case DRRO_VOICE_MAILBOX:
    case DRRO_VOICE: answer = 1; fax = 0; break;
    // DRRO_RESERVED, DRRO_NONE and unknown values leave both bytes as the engine had them, so a
    // stored 2 changes nothing for that ring.
    default: return;
    }
    // Rings 3-5 reach into the bytes after the three flags, as the record's layout has it.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(record);
    bytes[offsetof(CDREx, AnswerFlags) + ring] = (unsigned char)answer;
    bytes[offsetof(CDREx, FaxFlags) + ring] = (unsigned char)fax;
}

int CDistinctiveRingUtility::UpdateFapiFromRegistry(HWND owner)
{
    m_hOwner = owner;
    uint32_t handle = 0;
    if (FapiOpenConfigHandle(&handle) != 0) {
        CString text = LoadOwnString(IDS_DR_CONNECT_ERROR, 255);
        CString caption = LoadOwnString(IDS_DR_UPDATE_ERROR, 255);
        MessageBoxA(m_hOwner, text, caption, MB_OK);
        return 0;
    }

    // The record is changed field by field and written back whole: only a record that was
    // actually read may be written, or the engine's other settings would be lost.
    CDREx record = {};
    if (FapiReadCDREx(handle, &record, sizeof record) == 0) {
        record.RingServicesOn = (uint8_t)GetConfigOption(CFG_RING_SERVICES, 0);
        record.DistinctiveRingOn = (uint32_t)GetConfigOption(CFG_DISTINCTIVE_RING_ON_ANSWER, 0);
        static const int routes[3] = {CFG_RING_PATTERN1_ROUTE, CFG_RING_PATTERN2_ROUTE,
                                      CFG_RING_PATTERN3_ROUTE};
        // Ring 0 takes pattern 1. Example: a stored 1 gives row 1, DRRO_RECEIVE_FAX, so
        // AnswerFlags and FaxFlags at index 0 both become 1.
        for (unsigned ring = 0; ring < 3; ++ring) {
            unsigned stored = (unsigned)GetConfigOption(routes[ring], 0);
            SetDistinctiveRingRoutingOptionsInCDREx(&record, GetRoutingOptionLine(stored), ring);
        }
        record.CallerIdOn = (uint32_t)GetConfigOption(CFG_CALLER_ID, 0);
        static const int responses[3] = {CFGSTR_RING_RESPONSE1, CFGSTR_RING_RESPONSE2,
                                         CFGSTR_RING_RESPONSE3};
        for (int i = 0; i < 3; ++i) {
            CString text = GetConfigString(responses[i], 0);
            PutText(record.RingResponse[i], sizeof record.RingResponse[i], text, ringTextLength);
        }
        FapiWriteCDREx(handle, &record);
    }
    // Reached whether or not the record could be read, so the handle is released on both paths.
    FapiCloseConfigHandle(handle);

    FAPI_MODEM_PROFILE profile = {};
    if (FapiReadProfile(0, 0, &profile, sizeof profile) == 0) {
        // Each command fills its 40-byte field: a 40-character command has no terminator
        // (the two fields lie back to back), so readers take at most the field's 40 bytes.
        CString ring = GetConfigString(CFGSTR_DISTINCTIVE_RING_INIT, 0);
        CString callerId = GetConfigString(CFGSTR_CALLER_ID_INIT, 0);
        PutText(profile.DistinctiveRingInit, sizeof profile.DistinctiveRingInit, ring,
                sizeof profile.DistinctiveRingInit);
        PutText(profile.CallerIdInit, sizeof profile.CallerIdInit, callerId,
                sizeof profile.CallerIdInit);
        FapiWriteProfile(0, 0, &profile);
    }
    return 1;
}
