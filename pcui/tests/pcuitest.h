// What the configuration library's tests share: the engine and store of the test program,
// texts as the windows hold them (in UTF-16: the framework's windows answer in the ANSI code
// page), window searches and pictures.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "configroot.h"
#include "engineroot.h"
#include "modalscript.h"
#include "vlpcfg.h"

namespace pcuitest {

// Stores a setting of the configuration store: the text when one is given, else the option.
inline void StoreSetting(int id, unsigned long value, const char* text)
{
    if (text != nullptr)
        SetConfigString(id, text, 0);
    else
        SetConfigOption(id, value, 0);
}
// Expects the store to hold the setting so.
inline void ExpectSetting(int id, unsigned long value, const char* text)
{
    if (text != nullptr)
        EXPECT_EQ(std::string(GetConfigString(id, 0)), text);
    else
        EXPECT_EQ(GetConfigOption(id, 0), value);
}

// Every test of the program uses the engine and the store of its own.
struct OwnWorld {
    std::string engine;
    OwnWorld()
    {
        engine = vltest::UseOwnEngineRoot("vlpcui");
        vltest::UsePrivateConfig(kConfigRoot);
    }
    static constexpr const char* kConfigRoot = "SOFTWARE\\VelloraTests\\vlpcui32_tests";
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
    wchar_t text[512] = L"";
    if (index >= 0)
        SendMessageW(list, CB_GETLBTEXT, (WPARAM)index, (LPARAM)text);
    return text;
}

inline std::wstring Selected(HWND list) { return ListText(list, (int)SendMessageW(list, CB_GETCURSEL, 0, 0)); }

// A visible top-level window that accept takes: of this thread, or of any process.
inline HWND FindShown(std::function<bool(HWND)> accept, bool anyProcess = false)
{
    struct Search {
        std::function<bool(HWND)> accept;
        HWND found;
        static BOOL CALLBACK Visit(HWND wnd, LPARAM param)
        {
            Search* s = (Search*)param;
            if (IsWindowVisible(wnd) && s->accept(wnd)) {
                s->found = wnd;
                return FALSE;
            }
            return TRUE;
        }
    } search = {std::move(accept), NULL};
    if (anyProcess)
        EnumWindows(&Search::Visit, (LPARAM)&search);
    else
        EnumThreadWindows(GetCurrentThreadId(), &Search::Visit, (LPARAM)&search);
    return search.found;
}

// A visible window with that title (as the window holds it).
inline HWND Titled(const std::wstring& title, bool anyProcess = false)
{
    return FindShown([&](HWND wnd) { return WideText(wnd) == title; }, anyProcess);
}

// A picture of the window when VL_SHOT_DIR names a folder.
inline void Shot(HWND window, const char* name) { vltest::ModalScript::Shot(window, name); }

}  // namespace pcuitest
