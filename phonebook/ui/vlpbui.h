// The phone-book dialog library VLPBUI32: the phone-book dialog as a browser and editor or
// as a recipient picker, and the change counter that every process loading the library
// shares.
#pragma once

#include <stdint.h>

class CWnd;
class CPhoneFile;
class CPhoneRecordItem;

#ifdef _VLPBUI_BUILD_DLL
#define PBUI_API __declspec(dllexport)
#else
#define PBUI_API __declspec(dllimport)
#endif

// What the picker hands back. The caller passes it zero-filled; afterwards it deletes
// phoneFile whenever it is set (which deletes the records the array points to) and the
// array whenever it is set (a plain delete[] of the pointers, not of the records).
#pragma pack(push, 4)
struct PHONE_BOOK_SELECTION_DATA {
    CPhoneFile* phoneFile;       // the phone book shown; set even when the user cancels
    CPhoneRecordItem** records;  // after OK: the selected entries and groups in list order
    uint32_t count;              // after OK: the number of selected rows
};
#pragma pack(pop)

// Runs the phone-book dialog modally: as a picker when selection is given, as a browser and
// editor otherwise. Returns 1 (OK), 2 (Cancel, Close, Exit) or -1 (no dialog).
extern "C" PBUI_API int LoadPhoneBook(PHONE_BOOK_SELECTION_DATA* selection, CWnd* parent);

// Returns 0 when the shared counter equals *lastSeen; otherwise stores it there and returns 1.
PBUI_API int PhoneBookHasChanged(long* lastSeen);
// Increments the shared counter.
PBUI_API void PhoneBookHasChanged();
