// A stand-in for a job status window: a hidden window that answers "yes" to every
// question sent to it as the registered message of the given name (e.g. "has the user
// cancelled?"), so a test can end a long operation at its first check.
#pragma once
#include <windows.h>

namespace vltest {

inline LRESULT CALLBACK AnsweringWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    const UINT question = (UINT)GetWindowLongPtrA(wnd, GWLP_USERDATA);
    if (question != 0 && msg == question)
        return 1;
    return DefWindowProcA(wnd, msg, wp, lp);
}

// The window, or null when it cannot be made; the caller destroys it.
inline HWND CreateAnsweringWindow(const char* registeredMessage)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = AnsweringWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VlTestAnsweringWindow";
    RegisterClassA(&wc);  // fails harmlessly when the class is already there
    HWND wnd = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             wc.hInstance, nullptr);
    if (wnd)
        SetWindowLongPtrA(wnd, GWLP_USERDATA, (LONG_PTR)RegisterWindowMessageA(registeredMessage));
    return wnd;
}

} // namespace vltest
