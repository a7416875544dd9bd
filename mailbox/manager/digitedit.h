// The password edits of the library's dialogs: digits only, at most 8 characters, shown
// masked (the templates give the masking style).
#pragma once

#include <afxwin.h>

#if __has_include("filteredit.h")
#include "filteredit.h"
typedef CFilterEdit CMbxDigitEditBase;
#else
typedef CEdit CMbxDigitEditBase;
#endif

#define MBX_PASSWORD_MAX_CHARS 8

class CMbxPasswordEdit : public CMbxDigitEditBase
{
public:
    // Attaches the object to the dialog's edit control and sets its limit and filter.
    BOOL Attach(UINT id, CWnd* dialog)
    {
        if (!SubclassDlgItem(id, dialog))
            return FALSE;
        LimitText(MBX_PASSWORD_MAX_CHARS);
#if __has_include("filteredit.h")
        SetFilter(FILTER_DIGITS);
#else
        ModifyStyle(0, ES_NUMBER);
#endif
        return TRUE;
    }
};
