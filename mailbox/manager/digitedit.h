// The password edits of the library's dialogs: digits only, at most 8 characters, shown
// masked (the templates give the masking style).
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
};
