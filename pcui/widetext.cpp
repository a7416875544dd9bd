#include "widetext.h"

#include <string.h>

namespace pcui {

namespace {

// Reads a name-or-ordinal field of a template; answers the text (empty for an ordinal or an
// empty field) and moves the pointer past it. end bounds every read.
std::wstring ReadField(const BYTE*& at, const BYTE* end)
{
    std::wstring text;
    if (at + 2 > end)
        return text;
    WORD first;
    memcpy(&first, at, 2);
    if (first == 0xFFFF) {
        at += 4;
        return text;
    }
    while (at + 2 <= end) {
        WCHAR c;
        memcpy(&c, at, 2);
        at += 2;
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

const WCHAR kOuterProc[] = L"VlpcuiAnsiProc";

// Window texts of a dialog whose own procedure is ANSI: the text messages are answered in
// UTF-16 by the default procedure, everything else goes on to the dialog's procedure.
LRESULT CALLBACK UnicodeTextProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC next = (WNDPROC)::GetPropW(wnd, kOuterProc);
    switch (message) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_SETTEXT:
        return ::DefWindowProcW(wnd, message, wParam, lParam);
    case WM_NCDESTROY:
        // The dialog's own procedure is the window's again before it sees its last message.
        ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, (LONG_PTR)next);
        ::RemovePropW(wnd, kOuterProc);
        break;
    default:
        break;
    }
    return next != NULL ? ::CallWindowProcW(next, wnd, message, wParam, lParam) : ::DefWindowProcW(wnd, message, wParam, lParam);
}

const BYTE* AlignDword(const BYTE* at, const BYTE* base)
{
    return base + ((at - base + 3) & ~3);
}

}  // namespace

void SetWideCaption(HWND window, const std::wstring& text)
{
    if (::GetPropW(window, kOuterProc) == NULL) {
        const LONG_PTR own = ::GetWindowLongPtrW(window, GWLP_WNDPROC);
        ::SetPropW(window, kOuterProc, (HANDLE)own);
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)&UnicodeTextProc);
    }
    ::SetWindowTextW(window, text.c_str());
}

std::wstring LoadText(HINSTANCE module, UINT id)
{
    const WCHAR* text = nullptr;
    const int length = ::LoadStringW(module, id, (LPWSTR)&text, 0);
    return length > 0 && text != nullptr ? std::wstring(text, (size_t)length) : std::wstring();
}

namespace {

// The dialog template (a DIALOGEX resource of the module) read up to its caption: the
// caption, the template's start and end and the place after the caption; false when the
// module has no such template.
struct TemplateHead {
    const BYTE* base = nullptr;
    const BYTE* end = nullptr;
    const BYTE* after = nullptr;
    DWORD style = 0;
    WORD count = 0;
    std::wstring title;
};

bool ReadTemplateHead(HINSTANCE module, UINT templateId, TemplateHead& head)
{
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(templateId), (LPCSTR)RT_DIALOG);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : NULL;
    const BYTE* base = loaded ? (const BYTE*)::LockResource(loaded) : nullptr;
    if (base == nullptr)
        return false;
    const BYTE* end = base + ::SizeofResource(module, found);
    // DLGTEMPLATEEX: version 1, signature 0xFFFF, help id, extended style, style, item count,
    // x, y, cx, cy, then menu, class, title and, with DS_SETFONT, the font.
    if (end - base < 26)
        return false;
    WORD version, signature;
    memcpy(&version, base, 2);
    memcpy(&signature, base + 2, 2);
    memcpy(&head.style, base + 12, 4);
    memcpy(&head.count, base + 16, 2);
    if (version != 1 || signature != 0xFFFF)
        return false;
    const BYTE* at = base + 26;
    ReadField(at, end);  // menu
    ReadField(at, end);  // class
    head.title = ReadField(at, end);
    head.base = base;
    head.end = end;
    head.after = at;
    return true;
}

}  // namespace

std::wstring TemplateCaption(HINSTANCE module, UINT templateId)
{
    TemplateHead head;
    return ReadTemplateHead(module, templateId, head) ? head.title : std::wstring();
}

void ApplyTemplateTexts(HWND dialog, HINSTANCE module, UINT templateId)
{
    TemplateHead head;
    if (!ReadTemplateHead(module, templateId, head))
        return;
    const BYTE* base = head.base;
    const BYTE* end = head.end;
    const BYTE* at = head.after;
    const DWORD style = head.style;
    const WORD count = head.count;
    const std::wstring& title = head.title;
    // The dialog's own window procedure is the framework's ANSI one, which would pass the
    // caption through the ANSI code page both ways (the caption is drawn from what it
    // answers): its text messages are answered in UTF-16 instead.
    if (!title.empty())
        SetWideCaption(dialog, title);
    if (style & (DS_SETFONT | DS_SHELLFONT)) {
        at += 6;  // point size, weight, italic, character set
        ReadField(at, end);
    }
    for (WORD i = 0; i < count; ++i) {
        // DLGITEMTEMPLATEEX: help id, extended style, style, x, y, cx, cy, id, class, title,
        // extra data; each item starts on a DWORD.
        at = AlignDword(at, base);
        if (end - at < 24)
            return;
        DWORD id;
        memcpy(&id, at + 20, 4);
        at += 24;
        ReadField(at, end);  // class
        const std::wstring text = ReadField(at, end);
        if (end - at < 2)
            return;
        WORD extra;
        memcpy(&extra, at, 2);
        at += 2 + extra;
        HWND control = ::GetDlgItem(dialog, (int)id);
        if (control != NULL && !text.empty())
            ::SetWindowTextW(control, text.c_str());
    }
}

int MessageBoxOf(HWND owner, HINSTANCE module, UINT text, UINT caption, UINT type)
{
    return ::MessageBoxW(owner, LoadText(module, text).c_str(), LoadText(module, caption).c_str(), type);
}

}  // namespace pcui
