// Records exchanged with the voice engine VLVOX32, and the play-list records of the audio
// play-list player. Packed, little-endian, fixed-width fields; texts ANSI, NUL-terminated
// inside their arrays. Bytes named Reserved... are kept as the engine wrote them.
#pragma once

#include "engdefs.h"

// Mailbox types (MAILBOX_RECORD.Type); 4 is answered for the default mailbox, never stored.
enum : int16_t {
    MAILBOX_TYPE_VOICE = 1,
    MAILBOX_TYPE_FAX_ON_DEMAND = 2,
    MAILBOX_TYPE_DATA = 3,
    MAILBOX_TYPE_DEFAULT = 4,
};

#define MAILBOX_NUMBER_MIN 10u
#define MAILBOX_NUMBER_MAX 9999999u

// VoxOpenMailboxStore results.
enum : int32_t {
    VOX_STORE_OPENED = 0,
    VOX_STORE_FAILED = 1,
    VOX_STORE_BUSY = 3,
};

// VOX_STATUS.Activity
enum : uint32_t {
    VOX_ACT_IDLE = 0,
    VOX_ACT_PLAYING = 1,
    VOX_ACT_RECORDING = 2,
    VOX_ACT_GREETING = 3,
    VOX_ACT_TAKING_MESSAGE = 4,
    VOX_ACT_PAGER_NOTIFY = 5,
    VOX_ACT_VOICE_NOTIFY = 6,
};

// VoxGetAudioState operation codes.
enum : uint32_t {
    VOX_OP_NONE = 0,
    VOX_OP_RECORD = 1,
    VOX_OP_PLAY = 2,
};

#define VOX_MUSIC_ON_HOLD_ID 4u

#pragma pack(push, 1)

// Area from offset 640 of a voice/fax mailbox (Type 1).
struct MAILBOX_VOICE_FIELDS {
    uint16_t DetectFaxCalls;            // 640
    int16_t AfterGreetingAction;        // 642: 0 message, 1 fax, 2 hang up, 3 transfer
    uint32_t TransferMailbox;           // 644
    uint8_t Reserved648[44];
    uint16_t NotifyFaxEnabled;          // 692
    int16_t NotifyFaxType;              // 694
    char NotifyFaxNumber[40];           // 696
    uint16_t NotifyFaxFailEnabled;      // 736
    uint16_t ForwardFaxEnabled;         // 738
    uint8_t Reserved740[256];
    int16_t NotifyFaxRetries;           // 996
    uint16_t NotifyVoiceEnabled;        // 998
    uint8_t Reserved1000[2];
    char NotifyVoiceNumber[40];         // 1002
    uint8_t Reserved1042[2];
    uint16_t NotifyVoicePlayGreeting;   // 1044
    char NotifyVoiceGreetingFile[256];  // 1046
    int16_t NotifyVoiceRetries;         // 1302
    uint16_t NotifyPagerEnabled;        // 1304
    uint8_t Reserved1306[2];
    char NotifyPagerNumber[40];         // 1308
    uint16_t NotifyPagerFailEnabled;    // 1348
    uint8_t Reserved1350[3];
    int16_t MaxMessageLength;           // 1353
    uint8_t Reserved1355[2];
    uint16_t DiscardShortMessages;      // 1357
    int16_t MinMessageLength;           // 1359
    uint8_t Reserved1361[12];
    int16_t NotifyFaxPeriodMethod;      // 1373
    int16_t NotifyFaxPeriod;            // 1375
    uint8_t Reserved1377[8];
    char NotifyFaxLogo[256];            // 1385
    char NotifyFaxSender[256];          // 1641
    char NotifyFaxSubject[256];         // 1897
    uint16_t ReportReceiveTime;         // 2153
    uint16_t ReportSenderId;            // 2155
    uint16_t LogCallsWithoutMessage;    // 2157
    uint8_t Reserved2159[298];
};
ENG_CHECK_SIZE(MAILBOX_VOICE_FIELDS, 2457 - 640);

// Area from offset 640 of a fax-on-demand mailbox (Type 2).
struct MAILBOX_FOD_FIELDS {
    uint16_t FaxOnDemandListSet;        // 640
    char FaxOnDemandListFile[256];      // 642
    uint8_t Reserved898[2457 - 898];
};
ENG_CHECK_SIZE(MAILBOX_FOD_FIELDS, 2457 - 640);

// Area from offset 640 of a data mailbox (Type 3).
struct MAILBOX_DATA_FIELDS {
    uint8_t Reserved640[296];
    int32_t DataProgramType;            // 936: 0 data, 1 video data, 2 TDD
    uint8_t Reserved940[2457 - 940];
};
ENG_CHECK_SIZE(MAILBOX_DATA_FIELDS, 2457 - 640);

// MAILBOX_RECORD: one mailbox as the voice engine hands it over (2457 bytes).
struct MAILBOX_RECORD {
    uint32_t Size;                      // 2457
    uint8_t Reserved4[4];
    int16_t Type;
    uint32_t Number;
    char Name[40];
    uint16_t PasswordRequired;
    char Password[16];
    uint16_t PlayGreeting;
    char GreetingFile[256];
    uint8_t Reserved330[306];
    uint16_t AskPasswordLocally;
    uint16_t AskPasswordRemoteOnly;
    union {
        MAILBOX_VOICE_FIELDS Voice;
        MAILBOX_FOD_FIELDS FaxOnDemand;
        MAILBOX_DATA_FIELDS Data;
    };
};
ENG_CHECK_SIZE(MAILBOX_RECORD, 2457);
ENG_CHECK_OFFSET(MAILBOX_RECORD, Type, 8);
ENG_CHECK_OFFSET(MAILBOX_RECORD, Number, 10);
ENG_CHECK_OFFSET(MAILBOX_RECORD, Name, 14);
ENG_CHECK_OFFSET(MAILBOX_RECORD, PasswordRequired, 54);
ENG_CHECK_OFFSET(MAILBOX_RECORD, Password, 56);
ENG_CHECK_OFFSET(MAILBOX_RECORD, PlayGreeting, 72);
ENG_CHECK_OFFSET(MAILBOX_RECORD, GreetingFile, 74);
ENG_CHECK_OFFSET(MAILBOX_RECORD, AskPasswordLocally, 636);
ENG_CHECK_OFFSET(MAILBOX_RECORD, AskPasswordRemoteOnly, 638);
ENG_CHECK_OFFSET(MAILBOX_RECORD, Voice, 640);

#define MAILBOX_AREA_CHECK(field, off) \
    static_assert(offsetof(MAILBOX_RECORD, Voice) + offsetof(MAILBOX_VOICE_FIELDS, field) == (off), \
                  "MAILBOX_RECORD." #field " must be at offset " #off)
MAILBOX_AREA_CHECK(DetectFaxCalls, 640);
MAILBOX_AREA_CHECK(AfterGreetingAction, 642);
MAILBOX_AREA_CHECK(TransferMailbox, 644);
MAILBOX_AREA_CHECK(NotifyFaxEnabled, 692);
MAILBOX_AREA_CHECK(NotifyFaxType, 694);
MAILBOX_AREA_CHECK(NotifyFaxNumber, 696);
MAILBOX_AREA_CHECK(NotifyFaxFailEnabled, 736);
MAILBOX_AREA_CHECK(ForwardFaxEnabled, 738);
MAILBOX_AREA_CHECK(NotifyFaxRetries, 996);
MAILBOX_AREA_CHECK(NotifyVoiceEnabled, 998);
MAILBOX_AREA_CHECK(NotifyVoiceNumber, 1002);
MAILBOX_AREA_CHECK(NotifyVoicePlayGreeting, 1044);
MAILBOX_AREA_CHECK(NotifyVoiceGreetingFile, 1046);
MAILBOX_AREA_CHECK(NotifyVoiceRetries, 1302);
MAILBOX_AREA_CHECK(NotifyPagerEnabled, 1304);
MAILBOX_AREA_CHECK(NotifyPagerNumber, 1308);
MAILBOX_AREA_CHECK(NotifyPagerFailEnabled, 1348);
MAILBOX_AREA_CHECK(MaxMessageLength, 1353);
MAILBOX_AREA_CHECK(DiscardShortMessages, 1357);
MAILBOX_AREA_CHECK(MinMessageLength, 1359);
MAILBOX_AREA_CHECK(NotifyFaxPeriodMethod, 1373);
MAILBOX_AREA_CHECK(NotifyFaxPeriod, 1375);
MAILBOX_AREA_CHECK(NotifyFaxLogo, 1385);
MAILBOX_AREA_CHECK(NotifyFaxSender, 1641);
MAILBOX_AREA_CHECK(NotifyFaxSubject, 1897);
MAILBOX_AREA_CHECK(ReportReceiveTime, 2153);
MAILBOX_AREA_CHECK(ReportSenderId, 2155);
MAILBOX_AREA_CHECK(LogCallsWithoutMessage, 2157);
#undef MAILBOX_AREA_CHECK
static_assert(offsetof(MAILBOX_RECORD, FaxOnDemand) + offsetof(MAILBOX_FOD_FIELDS, FaxOnDemandListSet) == 640,
              "MAILBOX_RECORD.FaxOnDemandListSet must be at offset 640");
static_assert(offsetof(MAILBOX_RECORD, FaxOnDemand) + offsetof(MAILBOX_FOD_FIELDS, FaxOnDemandListFile) == 642,
              "MAILBOX_RECORD.FaxOnDemandListFile must be at offset 642");
static_assert(offsetof(MAILBOX_RECORD, Data) + offsetof(MAILBOX_DATA_FIELDS, DataProgramType) == 936,
              "MAILBOX_RECORD.DataProgramType must be at offset 936");

// VOX_STATUS: the voice engine's status block (16 bytes).
struct VOX_STATUS {
    uint32_t Reserved0;
    uint32_t Activity;                  // VOX_ACT_...
    uint32_t Reserved8;
    uint32_t Reserved12;
};
ENG_CHECK_SIZE(VOX_STATUS, 16);
ENG_CHECK_OFFSET(VOX_STATUS, Activity, 4);

// Music-on-hold block (identifier 4): an 18-byte header, then ItemCount items of 262 bytes.
struct VOX_MUSIC_ON_HOLD {
    uint32_t TotalSize;                 // 18 + 262 * count
    uint32_t HeaderSize;                // 18
    uint16_t Identifier;                // 4
    uint32_t Volume;                    // low 16 bits left, high 16 bits right
    uint16_t ItemCount;                 // at most 100
    uint16_t ItemSize;                  // 262
};
ENG_CHECK_SIZE(VOX_MUSIC_ON_HOLD, 18);
ENG_CHECK_OFFSET(VOX_MUSIC_ON_HOLD, Identifier, 8);
ENG_CHECK_OFFSET(VOX_MUSIC_ON_HOLD, Volume, 10);
ENG_CHECK_OFFSET(VOX_MUSIC_ON_HOLD, ItemCount, 14);
ENG_CHECK_OFFSET(VOX_MUSIC_ON_HOLD, ItemSize, 16);

struct VOX_MUSIC_ITEM {
    uint16_t Type;                      // 0 wave, 1 MIDI, 2 CD track
    char Path[258];                     // at most 257 characters
    uint16_t Value;                     // carried through unchanged
};
ENG_CHECK_SIZE(VOX_MUSIC_ITEM, 262);
ENG_CHECK_OFFSET(VOX_MUSIC_ITEM, Path, 2);
ENG_CHECK_OFFSET(VOX_MUSIC_ITEM, Value, 260);

#define VOX_MUSIC_MAX_ITEMS 100u

// PLAY_LIST_ITEM: one entry of an audio play list (280 bytes).
struct PLAY_LIST_ITEM {
    int32_t DeviceKind;                 // 0 wave, 1 MIDI, 2 CD audio
    int32_t Volume;                     // 0 keeps the current volume
    char Path[260];
    int32_t PassThrough;
    int32_t FirstTrack;
    int32_t EndTrack;                   // the track after the last one
};
ENG_CHECK_SIZE(PLAY_LIST_ITEM, 280);
ENG_CHECK_OFFSET(PLAY_LIST_ITEM, Volume, 4);
ENG_CHECK_OFFSET(PLAY_LIST_ITEM, Path, 8);
ENG_CHECK_OFFSET(PLAY_LIST_ITEM, PassThrough, 268);
ENG_CHECK_OFFSET(PLAY_LIST_ITEM, FirstTrack, 272);
ENG_CHECK_OFFSET(PLAY_LIST_ITEM, EndTrack, 276);

#pragma pack(pop)

// PLAY_LIST_DATA: the in-process argument of PlayAudioList (holds a pointer, so it is never
// stored or shared between processes).
struct PLAY_LIST_DATA {
    int32_t Count;
    PLAY_LIST_ITEM* Items;
};
static_assert(offsetof(PLAY_LIST_DATA, Items) == (sizeof(void*) == 4 ? 4 : 8), "PLAY_LIST_DATA layout");
