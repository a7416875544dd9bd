// Drives modal windows of the tests: each step waits for an enabled window of this thread with
// its title, then acts on it as a user would (keys, clicks), usually ending with the key or
// button that closes it.
#pragma once
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "guitest.h"

namespace vltest {

// A UTF-8 text as the window manager holds it in the ANSI code page.
inline std::string Ansi(const char* utf8)
{
    wchar_t wide[512];
    char ansi[512];
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 512);
    if (n <= 0 || WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, 512, nullptr, nullptr) <= 0)
        return utf8;
    return ansi;
}

class ModalScript
{
public:
    typedef std::function<void(HWND)> Action;

    ModalScript& Then(const char* titleUtf8, Action action)
    {
        steps_.push_back({Ansi(titleUtf8), std::move(action)});
        return *this;
    }

    // Runs run() (which opens the first window) while the steps play; true when every step
    // was played. Windows still open after 15 s without a step are cancelled.
    bool Play(const std::function<void()>& run)
    {
        current_ = this;
        lastStep_ = GetTickCount();
        UINT_PTR timer = SetTimer(nullptr, 0, 30, Tick);
        run();
        KillTimer(nullptr, timer);
        current_ = nullptr;
        return steps_.empty();
    }

    // When VL_SHOT_DIR names a folder, a picture of the window goes there (name.bmp).
    static void Shot(HWND window, const char* name)
    {
        const char* dir = getenv("VL_SHOT_DIR");
        if (dir && *dir)
            CaptureWindow(window, (std::string(dir) + "\\" + name + ".bmp").c_str());
    }

private:
    struct Step {
        std::string title;
        Action action;
    };

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        ModalScript* script = current_;
        if (!script || script->busy_)
            return;
        if (GetTickCount() - script->lastStep_ > 15000) {
            EnumThreadWindows(GetCurrentThreadId(), Cancel, 0);
            return;
        }
        if (script->steps_.empty())
            return;
        HWND window = FindTopWindow(script->steps_.front().title.c_str());
        if (!window || !IsWindowEnabled(window))
            return;
        Step step = script->steps_.front();
        script->steps_.erase(script->steps_.begin());
        script->busy_ = true;
        step.action(window);
        script->busy_ = false;
        script->lastStep_ = GetTickCount();
    }

    static BOOL CALLBACK Cancel(HWND window, LPARAM)
    {
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }

    std::vector<Step> steps_;
    DWORD lastStep_ = 0;
    bool busy_ = false;
    static inline ModalScript* current_ = nullptr;
};

} // namespace vltest
