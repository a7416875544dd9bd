// Drives modal windows from inside their own modal loops: a thread timer runs a script of
// steps, each retried until it reports done. Steps only post their input, so a window that
// a step opens runs its own modal loop while the script goes on inside it. A step that is
// not done within its time fails the test and cancels every window the thread still
// shows, so that the modal call returns. With it, the keyboard and mouse input that steps
// post as a user's would arrive.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "guitest.h"

namespace vltest {

class UiScript {
public:
    typedef std::function<bool()> Step;

    explicit UiScript(std::vector<Step> steps, DWORD stepTimeoutMs = 10000)
        : steps_(std::move(steps)), timeout_(stepTimeoutMs)
    {
        previous_ = current_;
        current_ = this;
        started_ = GetTickCount();
        timer_ = SetTimer(nullptr, 0, 40, &UiScript::Tick);
    }
    ~UiScript()
    {
        KillTimer(nullptr, timer_);
        current_ = previous_;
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
    UiScript* previous_ = nullptr;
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

// Posts a menu or accelerator command to a window, as choosing the menu item does.
inline void PostCommand(HWND wnd, UINT id) { PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

// A key as the keyboard gives it, with a modifier (VK_CONTROL, VK_SHIFT) held when one is
// given: key-down and key-up, only posted, so that the caller's message loop takes them
// through its accelerators and the dialog manager (and a modal window they open runs
// there). The modifier is released once the loop has handled the key.
inline void PostKey(HWND wnd, UINT vk, UINT modifier = 0)
{
    static const UINT kRelease = WM_APP + 0x3A1;
    struct Releaser {
        static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
        {
            if (m == kRelease) {
                BYTE keys[256];
                GetKeyboardState(keys);
                keys[wp] = 0;
                SetKeyboardState(keys);
                return 0;
            }
            return DefWindowProcA(w, m, wp, lp);
        }
    };
    static thread_local HWND releaser = nullptr;
    if (modifier != 0 && releaser == nullptr) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &Releaser::Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "vltest key releaser";
        RegisterClassA(&wc);
        releaser = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 wc.hInstance, nullptr);
    }
    if (modifier != 0) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[modifier] = 0x80;
        SetKeyboardState(keys);
    }
    const LPARAM down = 1 | ((LPARAM)MapVirtualKeyA(vk, 0) << 16);
    PostMessageA(wnd, WM_KEYDOWN, vk, down);
    PostMessageA(wnd, WM_KEYUP, vk, down | (1u << 30) | (1u << 31));
    if (modifier != 0)
        PostMessageA(releaser, kRelease, modifier, 0);
}

// A left click (down and up) at a point of a window's client area, with MK_CONTROL or
// MK_SHIFT in keys when those are held; twice: a double click. Only posted: a modal window
// that the click opens runs in the caller's loop.
inline void ClickAt(HWND wnd, POINT at, WPARAM keys = 0, bool twice = false)
{
    LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, where);
    PostMessageA(wnd, WM_LBUTTONUP, keys, where);
    if (twice) {
        PostMessageA(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON | keys, where);
        PostMessageA(wnd, WM_LBUTTONUP, keys, where);
    }
}

}  // namespace vltest
