// The password edits of the library's dialogs: digits only, at most 8 characters, shown
// masked (the templates give the masking style). A stored password never enters an edit in
// the clear (any program can read an edit's text, masked or not): it shows as a placeholder
// of its length, which stays the stored password unless the user types another.
#pragma once

#include "filteredit.h"

#define MBX_PASSWORD_MAX_CHARS 8

class CMbxPasswordEdit : public CFilterEdit
{
public:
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
        m_placeholder = CString(kPlaceholderChar, length > 0 ? length : 0);
        SetWindowText(m_placeholder);
    }

    // Whether the user typed a new password (with none stored, whatever the edit holds is
    // the new one, empty included); typed is then the new password. The placeholder's own
    // characters, which cannot be typed, are not part of it.
    bool GetTyped(CString& typed) const
    {
        GetWindowText(typed);
        if (!m_placeholder.IsEmpty() && typed == m_placeholder)
            return false;
        typed.Remove(kPlaceholderChar);
        return true;
    }

private:
    // Not a digit, so never typed.
    static const char kPlaceholderChar = '*';
    CString m_placeholder;
};
