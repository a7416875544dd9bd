// CDistinctiveRingUtility: the routing choices of the three distinctive ring patterns, and
// the carrying of the stored distinctive-ring and caller-ID settings into the engine's CDREx
// record and modem profile.
#pragma once

#include "cextver.h"
#include <afx.h>
#include <fapirec.h>
#include <windows.h>

enum DISTINCTIVE_RING_ROUTING_OPTIONS : uint32_t
{
    DRRO_IGNORE_CALLS = 10000001,
    DRRO_RECEIVE_FAX = 10000002,
    DRRO_RESERVED = 10000003,
    DRRO_VOICE_MAILBOX = 10000004,
    DRRO_VOICE = 10000005,
    DRRO_NONE = 10000006,   // also: no option
};

class CEXT_API CDistinctiveRingUtility
{
public:
    enum { entryCount = 6, maxTitle = 99, ringTextLength = 40 };
    // Strings of the library's own string table.
    enum
    {
        IDS_DR_IGNORE_CALLS = 518,
        IDS_DR_RECEIVE_FAX = 519,
        IDS_DR_CONNECT_ERROR = 520,
        IDS_DR_UPDATE_ERROR = 30088,
        IDS_DR_VOICE_MAILBOX = 30089,
    };

    explicit CDistinctiveRingUtility(HWND owner = nullptr);
    CDistinctiveRingUtility(const CDistinctiveRingUtility& other);
    CDistinctiveRingUtility& operator=(const CDistinctiveRingUtility& other);
    ~CDistinctiveRingUtility();

    // The option of entry index (a stored routing value); DRRO_NONE when index >= 6.
    DISTINCTIVE_RING_ROUTING_OPTIONS GetRoutingOptionLine(unsigned index) const;
    // The index of the first entry with that option (the value to store); 0xFFFFFFFF when none.
    unsigned long GetRoutingOptionIndex(DISTINCTIVE_RING_ROUTING_OPTIONS option) const;
    CString GetRoutingOptionText(DISTINCTIVE_RING_ROUTING_OPTIONS option) const;
    CString GetIgnoreCallsOptionTitle() const { return m_entries[0].title; }
    CString GetReceiveFaxOptionTitle() const { return m_entries[1].title; }
    CString GetVoiceOptionTitle() const { return m_entries[3].title; }

    static unsigned ConvertUIRoutingOptionsForRegistry(DISTINCTIVE_RING_ROUTING_OPTIONS option);
    // Sets the answer and fax bytes of ring (0-2 in use, < 6 accepted) by the option's effect.
    void SetDistinctiveRingRoutingOptionsInCDREx(CDREx* record, DISTINCTIVE_RING_ROUTING_OPTIONS option,
                                                 unsigned ring) const;
    // Pushes options 1501-1506 and strings 11205-11209 into the engine. 0 only when no
    // configuration handle could be opened (after telling the user).
    int UpdateFapiFromRegistry(HWND owner);

private:
    struct Entry
    {
        DISTINCTIVE_RING_ROUTING_OPTIONS option;
        CString title;
    };

    HWND m_hOwner;
    Entry m_entries[entryCount];
};
