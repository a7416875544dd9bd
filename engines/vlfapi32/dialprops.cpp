// The dialing properties the telephony system shows for a modem: where the user dials from,
// chosen among the locations of the simulated machine. A modal dialog on the caller's
// window, built in memory (the engine carries no resources).
#include "dialprops.h"

#include <string.h>

#include <string>
#include <vector>

namespace fapi {

namespace {

enum { kModemText = 100, kLocationLabel = 101, kLocationList = 102, kModemLabel = 103 };

// Carries the data both ways between ShowDialingProperties and Proc: location holds the current
// choice going in and the user's choice coming out. It must outlive the dialog, since Proc keeps
// only a pointer to it.
struct Dialog {
    std::string modem;
    std::vector<std::string> locations;
    uint32_t location;
};

// Appends the text inline, one WORD per character, with the closing zero that the template format
// uses to find where the next field starts.
void Put(std::vector<WORD>& t, const wchar_t* text)
{
    for (; *text; ++text)
        t.push_back((WORD)*text);
    t.push_back(0);
}

// The low word goes first, as a DWORD lies in memory: 0x00C80001 becomes 0x0001, 0x00C8.
void PutDword(std::vector<WORD>& t, DWORD v)
{
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
}

// One control of a DLGTEMPLATE: the class is an atom of the predefined classes.
void Control(std::vector<WORD>& t, DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
             const wchar_t* text)
{
    // Each control entry must start on a DWORD boundary and t counts WORDs, so an odd count, say
    // 31, is padded to 32.
    if (t.size() % 2)
        t.push_back(0);  // DWORD alignment
    PutDword(t, style | WS_CHILD | WS_VISIBLE);
    PutDword(t, 0);
    t.push_back((WORD)x);
    t.push_back((WORD)y);
    t.push_back((WORD)cx);
    t.push_back((WORD)cy);
    t.push_back(id);
    // 0xFFFF tells the system that the next word is a class atom, not the start of a class name.
    t.push_back(0xFFFF);
    t.push_back(atom);
    Put(t, text);
    t.push_back(0);  // no creation data
}

std::vector<WORD> Template()
{
    std::vector<WORD> t;
    // DS_SETFONT obliges the template to carry a point size and a face name right after the title;
    // leaving either out would shift every field behind them.
    PutDword(t, DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    PutDword(t, 0);
    // Must equal the number of Control calls below.
    t.push_back(6);  // controls
    t.push_back(0);
    t.push_back(0);
    t.push_back(230);
    t.push_back(74);
    t.push_back(0);  // no menu
    t.push_back(0);  // the dialog class
    Put(t, L"Dialing Properties");
    t.push_back(8);
    Put(t, L"MS Shell Dlg");
    const WORD kButton = 0x80, kStatic = 0x82, kCombo = 0x85;
    Control(t, SS_LEFT, 7, 9, 40, 8, kModemLabel, kStatic, L"Modem:");
    // SS_NOPREFIX shows an & in a modem name as it is, and SS_ENDELLIPSIS shortens a name too long
    // for the field.
    Control(t, SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 50, 9, 173, 8, kModemText, kStatic, L"");
    // Stands directly before the list because the mnemonic of a static control (Alt+D) moves the
    // focus to the control after it.
    Control(t, SS_LEFT, 7, 27, 70, 8, kLocationLabel, kStatic, L"I am &dialing from:");
    Control(t, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 80, 25, 143, 60, kLocationList, kCombo, L"");
    Control(t, BS_DEFPUSHBUTTON | WS_TABSTOP, 119, 51, 50, 14, IDOK, kButton, L"OK");
    Control(t, BS_PUSHBUTTON | WS_TABSTOP, 173, 51, 50, 14, IDCANCEL, kButton, L"Cancel");
    if (t.size() % 2)
        t.push_back(0);
    return t;
}

INT_PTR CALLBACK Proc(HWND wnd, UINT message, WPARAM wp, LPARAM lp)
{
    // Null for messages that arrive before WM_INITDIALOG has stored the pointer, so d may only be
    // used from then on.
    Dialog* d = (Dialog*)GetWindowLongPtrA(wnd, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(wnd, DWLP_USER, lp);
        d = (Dialog*)lp;
        SetDlgItemTextA(wnd, kModemText, d->modem.c_str());
        HWND list = GetDlgItem(wnd, kLocationList);
        for (const std::string& name : d->locations)
            SendMessageA(list, CB_ADDSTRING, 0, (LPARAM)name.c_str());
        // The list has no CBS_SORT, so an index in it is also an index into locations, both here
        // and when OK reads it back.
        SendMessageA(list, CB_SETCURSEL, d->location, 0);
        // Centred on its owner (the screen's work area without one).
        RECT box, around;
        GetWindowRect(wnd, &box);
        HWND owner = GetWindow(wnd, GW_OWNER);
        if (!owner || !IsWindowVisible(owner) || IsIconic(owner) || !GetWindowRect(owner, &around))
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &around, 0);
        // An owner spanning 100 to 900 and a dialog 300 wide give 100 + (800 - 300) / 2 = 350.
        const int x = around.left + ((around.right - around.left) - (box.right - box.left)) / 2;
        const int y = around.top + ((around.bottom - around.top) - (box.bottom - box.top)) / 2;
        SetWindowPos(wnd, nullptr, x > 0 ? x : 0, y > 0 ? y : 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            const LRESULT chosen = SendDlgItemMessageA(wnd, kLocationList, CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL gives -1 when nothing is selected; the location passed in then stays.
            if (chosen >= 0)
                d->location = (uint32_t)chosen;
            EndDialog(wnd, IDOK);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(wnd, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

} // namespace

bool ShowDialingProperties(HWND owner, const char* modem, const std::vector<std::string>& locations,
                           uint32_t& location)
{
    Dialog d{modem ? modem : "", locations, location};
    const std::vector<WORD> t = Template();
    HMODULE self = nullptr;
    // Finds the module that holds this very function, be it a DLL or the program, and takes no
    // reference that would have to be released.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCSTR)&ShowDialingProperties, &self);
    const INT_PTR r = DialogBoxIndirectParamA(self, (const DLGTEMPLATE*)t.data(), owner, Proc, (LPARAM)&d);
    // Also covers a dialog that could not be created, for which the call returns 0 or -1 instead
    // of a button.
    if (r != IDOK)
        return false;
    location = d.location;
    return true;
}

} // namespace fapi
