// Helpers for tests that drive the windows of other processes as a person would: real
// keyboard and mouse input (SendInput: the window under the pointer and the one in the
// foreground receive it), messages whose answer is written to a buffer in the window's own
// process, and windows of any process found by title.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guitest.h"

namespace vltest {

// Runs a message whose answer is written to a buffer in the window's own process; `buffer`
// goes there first and comes back with what the window wrote. FALSE when that process
// cannot be reached.
inline bool RemoteCall(HWND wnd, UINT msg, WPARAM wp, void* buffer, size_t size, LRESULT* result = nullptr)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process == nullptr)
        return false;
    bool ok = false;
    void* remote = VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    if (remote != nullptr) {
        WriteProcessMemory(process, remote, buffer, size, nullptr);
        LRESULT r = SendMessageA(wnd, msg, wp, (LPARAM)remote);
        if (result != nullptr)
            *result = r;
        ok = ReadProcessMemory(process, remote, buffer, size, nullptr) != 0;
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return ok;
}

// Real input, as a person gives it.
inline void Input(std::vector<INPUT> in)
{
    ASSERT_EQ(in.size(), (size_t)SendInput((UINT)in.size(), in.data(), sizeof(INPUT)));
    PumpFor(150);
}

inline INPUT KeyInput(WORD vk, bool up)
{
    INPUT i = {};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return i;
}

// A key, with a modifier held when one is given.
inline void Key(WORD vk, WORD modifier = 0)
{
    std::vector<INPUT> in;
    if (modifier != 0)
        in.push_back(KeyInput(modifier, false));
    in.push_back(KeyInput(vk, false));
    in.push_back(KeyInput(vk, true));
    if (modifier != 0)
        in.push_back(KeyInput(modifier, true));
    Input(in);
}

inline INPUT MouseInput(POINT screen, DWORD flags)
{
    INPUT i = {};
    i.type = INPUT_MOUSE;
    i.mi.dx = (screen.x * 65535) / (GetSystemMetrics(SM_CXSCREEN) - 1);
    i.mi.dy = (screen.y * 65535) / (GetSystemMetrics(SM_CYSCREEN) - 1);
    i.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return i;
}

// A press at `from`, moves in steps and a release at `to` (screen points); `from` == `to`
// is a click.
inline void Drag(POINT from, POINT to)
{
    Input({MouseInput(from, 0)});
    Input({MouseInput(from, MOUSEEVENTF_LEFTDOWN)});
    for (int step = 1; step <= 4; ++step)
        Input({MouseInput({from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4}, 0)});
    Input({MouseInput(to, MOUSEEVENTF_LEFTUP)});
}

inline POINT ClientPoint(HWND wnd, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(wnd, &p);
    return p;
}

// A click at the middle of a window (a control of any process).
inline void ClickMiddle(HWND wnd)
{
    RECT rc = {};
    GetClientRect(wnd, &rc);
    const POINT at = ClientPoint(wnd, rc.right / 2, rc.bottom / 2);
    Drag(at, at);
}

// A control's text in another process (GetWindowText answers only a caption kept by the
// system, which an edit control does not keep).
inline std::string ControlText(HWND wnd)
{
    char text[512] = "";
    SendMessageA(wnd, WM_GETTEXT, sizeof(text), (LPARAM)text);
    return text;
}

// The visible top-level windows of every process whose title begins with `title` (and of
// the class, when one is given).
struct TitledFind {
    std::string title;
    const char* cls;
    std::vector<HWND> found;
};

// A named callback: the 32-bit tree's enumeration callbacks are stdcall, which a lambda
// does not convert to.
inline BOOL CALLBACK CollectTitled(HWND h, LPARAM lp)
{
    TitledFind* f = reinterpret_cast<TitledFind*>(lp);
    char text[512] = "", cls[128] = "";
    GetWindowTextA(h, text, sizeof text);
    GetClassNameA(h, cls, sizeof cls);
    if (IsWindowVisible(h) && std::string(text).compare(0, f->title.size(), f->title) == 0 &&
        (f->cls == nullptr || lstrcmpiA(cls, f->cls) == 0))
        f->found.push_back(h);
    return TRUE;
}

inline std::vector<HWND> WindowsTitled(const std::string& title, const char* className = nullptr)
{
    TitledFind find = {title, className, {}};
    EnumWindows(CollectTitled, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// The first such window, waiting up to timeoutMs for it; nullptr when none came.
inline HWND WaitForWindowTitled(const std::string& title, DWORD timeoutMs, const char* className = nullptr)
{
    HWND found = nullptr;
    PumpUntil(
        [&] {
            const std::vector<HWND> w = WindowsTitled(title, className);
            found = w.empty() ? nullptr : w.front();
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

}  // namespace vltest
