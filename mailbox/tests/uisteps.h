// Input helpers of the mailbox library's window tests, beside the shared script of steps
// that drives modal windows from inside their own modal loops.
#pragma once

#include <windows.h>

#include <string>

#include "uiscript.h"

namespace mbxtest {

using vltest::PostClick;
using vltest::UiScript;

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
