// What the library's tests share: its windows' texts in UTF-16 (the library's language need
// not fit the ANSI code page) and the search for a window of the test's thread by title.
#pragma once

#include <windows.h>

#include <string>

#include "configroot.h"
#include "engineroot.h"
#include "modalscript.h"

namespace pcuitest {

// Every test of the program uses the engine and the store of its own.
struct OwnWorld {
    std::string engine;
    OwnWorld()
    {
        engine = vltest::UseOwnEngineRoot("vlpcui-modem");
        vltest::UsePrivateConfig("SOFTWARE\\VelloraTests\\vlpcui32_tests");
    }
};
inline OwnWorld& World()
{
    static OwnWorld world;
    return world;
}

inline std::wstring WideText(HWND wnd)
{
    wchar_t text[512] = L"";
    InternalGetWindowText(wnd, text, 512);
    return text;
}

inline std::wstring ListText(HWND list, int index)
{
    wchar_t text[256] = L"";
    if (index >= 0)
        SendMessageW(list, CB_GETLBTEXT, (WPARAM)index, (LPARAM)text);
    return text;
}

inline std::wstring Selected(HWND list) { return ListText(list, (int)SendMessageW(list, CB_GETCURSEL, 0, 0)); }

// A visible window of this thread with that title (as the window holds it).
inline HWND Titled(const wchar_t* title)
{
    struct Search {
        const wchar_t* title;
        HWND found;
        static BOOL CALLBACK Accept(HWND wnd, LPARAM param)
        {
            Search* search = (Search*)param;
            if (IsWindowVisible(wnd) && WideText(wnd) == search->title) {
                search->found = wnd;
                return FALSE;
            }
            return TRUE;
        }
    } search = {title, NULL};
    EnumThreadWindows(GetCurrentThreadId(), &Search::Accept, (LPARAM)&search);
    return search.found;
}

// A shot of the window when VL_SHOT_DIR names a folder.
inline void Shot(HWND window, const char* name) { vltest::ModalScript::Shot(window, name); }

}  // namespace pcuitest
