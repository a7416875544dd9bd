// The password edits of the library's dialogs: digits only, at most 8 characters, shown
// masked (the templates give the masking style). The password never enters the edit's own
// text, which any program can read with WM_GETTEXT, masked or not: the edit's text holds one
// mask character for each digit, and the digits are kept here, edited as the user types,
// deletes and pastes. A stored password shows as a placeholder of its length, which stays the
// stored password unless the user edits the field: the first key that changes it empties the
// field and starts a new password, so the user sees that the old one is not kept.
#pragma once

#include <string.h>

#include "filteredit.h"

#define MBX_PASSWORD_MAX_CHARS 8

class CMbxPasswordEdit : public CFilterEdit
{
public:
    ~CMbxPasswordEdit() { Wipe(); }

    // Attaches the object to the dialog's edit control and sets its limit and filter.
    BOOL Attach(UINT id, CWnd* dialog)
    {
        if (!SubclassDlgItem(id, dialog))
            return FALSE;
        LimitText(MBX_PASSWORD_MAX_CHARS);
        SetFilter(FILTER_DIGITS);
        return TRUE;
    }

    // Shows a stored password of this length (0: none is set) as one placeholder character
    // for each of its characters.
    void ShowStored(int length)
    {
        Wipe();
        m_bStored = length > 0;
        ShowMasks(length > 0 ? length : 0);
    }

    // Whether the user typed a new password (with none stored, whatever the field holds is
    // the new one, empty included); typed is then the new password.
    bool GetTyped(CString& typed) const
    {
        if (m_bStored)
            return false;
        typed = m_typed;
        return true;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        int from = 0, to = 0;
        switch (message) {
        case WM_CHAR:
            if (wParam == VK_BACK) {
                if (StartNew())
                    return 0;
                Selection(from, to);
                if (from == to && from > 0)
                    --from;
                Replace(from, to, "");
                return 0;
            }
            if (wParam == 0x16)  // Ctrl+V
                return WindowProc(WM_PASTE, 0, 0);
            if (wParam == 0x03 || wParam == 0x18 || wParam == 0x1A)  // Ctrl+C, Ctrl+X, Ctrl+Z
                return 0;
            if (wParam >= ' ' && IsCharAccepted((UINT)wParam)) {
                const char typed[2] = {(char)wParam, '\0'};
                Insert(typed);
                return 0;
            }
            break;  // the filter refuses it; Enter, Tab and Escape go on as usual
        case WM_KEYDOWN:
            if (wParam == VK_DELETE) {
                // Shift+Delete cuts, which no password edit does.
                if (::GetKeyState(VK_SHIFT) < 0 || StartNew())
                    return 0;
                Selection(from, to);
                if (from == to && to < m_typed.GetLength())
                    ++to;
                Replace(from, to, "");
                return 0;
            }
            break;  // Shift+Insert pastes through WM_PASTE
        case WM_PASTE:
            Insert(ClipboardText());
            return 0;
        case EM_REPLACESEL:
            Insert(lParam != 0 ? CString((const char*)lParam) : CString());
            return 0;
        case WM_CLEAR:
            if (StartNew())
                return 0;
            Selection(from, to);
            Replace(from, to, "");
            return 0;
        case WM_CUT:
        case WM_COPY:
        case WM_UNDO:
        case EM_UNDO:
            return 0;  // nothing leaves the field, and no earlier text comes back
        case WM_SETTEXT: {
            // A program that sets the text sets a new password, within the same rules.
            const CString text = lParam != 0 ? CString((const char*)lParam) : CString();
            if (!Acceptable(text, text.GetLength()))
                return FALSE;
            Wipe();
            m_bStored = false;
            m_typed = text;
            ShowMasks(text.GetLength());
            return TRUE;
        }
        }
        return CFilterEdit::WindowProc(message, wParam, lParam);
    }

private:
    // Not a digit, so never typed.
    static const char kMaskChar = '*';

    // Empties a field that shows the stored password's placeholder; TRUE when it did.
    bool StartNew()
    {
        if (!m_bStored)
            return false;
        m_bStored = false;
        Wipe();
        ShowMasks(0);
        return true;
    }
    // Whether text may replace count characters: accepted characters only, within the limit.
    bool Acceptable(const CString& text, int count) const
    {
        for (int i = 0; i < text.GetLength(); ++i)
            if (!IsCharAccepted((UINT)(unsigned char)text[i]))
                return false;
        const int limit = (int)::SendMessageA(m_hWnd, EM_GETLIMITTEXT, 0, 0);
        return m_typed.GetLength() - count + text.GetLength() <= (limit > 0 ? limit : MBX_PASSWORD_MAX_CHARS);
    }
    // Typed or pasted text over the selection; refused whole (with a beep) when it does not fit
    // or holds a character the filter refuses.
    void Insert(const CString& text)
    {
        if (text.IsEmpty())
            return;
        int from = 0, to = 0;
        Selection(from, to);
        if (!Acceptable(text, m_bStored ? 0 : to - from)) {
            ::MessageBeep(MB_OK);
            return;
        }
        if (StartNew())
            from = to = 0;
        Replace(from, to, text);
    }
    void Replace(int from, int to, const CString& text)
    {
        if (from == to && text.IsEmpty())
            return;
        m_typed = m_typed.Left(from) + text + m_typed.Mid(to);
        CFilterEdit::DefWindowProc(EM_SETSEL, (WPARAM)from, (LPARAM)to);
        CFilterEdit::DefWindowProc(EM_REPLACESEL, FALSE, (LPARAM)(const char*)CString(kMaskChar, text.GetLength()));
    }
    // The selection, within the typed text.
    void Selection(int& from, int& to)
    {
        DWORD start = 0, end = 0;
        CFilterEdit::DefWindowProc(EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
        const int length = m_typed.GetLength();
        from = (int)start < length ? (int)start : length;
        to = (int)end < length ? (int)end : length;
        if (from > to) {
            const int first = to;
            to = from;
            from = first;
        }
    }
    void ShowMasks(int count)
    {
        CFilterEdit::DefWindowProc(WM_SETTEXT, 0, (LPARAM)(const char*)CString(kMaskChar, count));
    }
    CString ClipboardText() const
    {
        CString text;
        if (!::OpenClipboard(m_hWnd))
            return text;
        if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
            if (const char* chars = (const char*)::GlobalLock(data)) {
                text = chars;
                ::GlobalUnlock(data);
            }
        }
        ::CloseClipboard();
        return text;
    }
    void Wipe()
    {
        if (!m_typed.IsEmpty())
            memset(m_typed.GetBuffer(0), 0, (size_t)m_typed.GetLength());
        m_typed.ReleaseBuffer(0);
        m_typed.Empty();
    }

    CString m_typed;         // the digits of the field
    bool m_bStored = false;  // the field shows the stored password's placeholder
};
