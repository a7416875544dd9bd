// Drives the library's modal windows from inside their own modal loops: a thread timer runs
// a script of steps, each retried until it reports done. Steps only post their input, so a
// window that a step opens runs its own modal loop while the script goes on inside it. A
// step that is not done within its time fails the test and cancels every window the thread
// still shows, so that the modal call returns.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "guitest.h"

namespace mbxtest {

class UiScript {
public:
    typedef std::function<bool()> Step;

    explicit UiScript(std::vector<Step> steps, DWORD stepTimeoutMs = 8000)
        : steps_(std::move(steps)), timeout_(stepTimeoutMs)
    {
        current_ = this;
        started_ = GetTickCount();
        timer_ = SetTimer(nullptr, 0, 40, &UiScript::Tick);
    }
    ~UiScript()
    {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
        EXPECT_TRUE(Done()) << "the windows closed before step " << next_ + 1 << " of "
                            << steps_.size();
    }
    UiScript(const UiScript&) = delete;
    UiScript& operator=(const UiScript&) = delete;

    bool Done() const { return next_ >= steps_.size(); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        UiScript* self = current_;
        if (self == nullptr || self->Done() || self->running_)
            return;
        if (self->aborted_) {
            self->CancelAll();
            return;
        }
        self->running_ = true;
        bool done = self->steps_[self->next_]();
        self->running_ = false;
        if (done) {
            ++self->next_;
            self->started_ = GetTickCount();
        } else if (GetTickCount() - self->started_ > self->timeout_) {
            ADD_FAILURE() << "step " << self->next_ + 1 << " did not complete";
            self->aborted_ = true;
            self->CancelAll();
        }
    }

    static BOOL CALLBACK CancelWindow(HWND wnd, LPARAM)
    {
        if (IsWindowVisible(wnd))
            PostMessageA(wnd, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    void CancelAll() { EnumThreadWindows(GetCurrentThreadId(), &UiScript::CancelWindow, 0); }

    static inline UiScript* current_ = nullptr;
    std::vector<Step> steps_;
    DWORD timeout_;
    size_t next_ = 0;
    DWORD started_ = 0;
    UINT_PTR timer_ = 0;
    bool running_ = false;
    bool aborted_ = false;
};

// Posts a button's click to its dialog, as the button would send it.
inline void PostClick(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

// Types text into an edit control one character at a time, as the keyboard would.
inline void TypeChars(HWND edit, const char* text)
{
    for (const char* p = text; *p; ++p)
        SendMessageA(edit, WM_CHAR, (WPARAM)(unsigned char)*p, 1);
}

// A UTF-8 text in the ANSI code page, as windows and message boxes of the library show it.
inline std::string Ansi(const char* utf8)
{
    wchar_t wide[1024];
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 1024);
    char out[2048];
    if (n <= 0 || WideCharToMultiByte(CP_ACP, 0, wide, -1, out, sizeof out, nullptr, nullptr) <= 0)
        return std::string();
    return out;
}

}  // namespace mbxtest
