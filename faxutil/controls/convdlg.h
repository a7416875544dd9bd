// How attachments are to be sent: the conversion options dialog for files that are not fax
// documents (as a fax or as a data file, page size, resolution, orientation) and the fax file
// options dialog for fax documents (which pages). Both carry a polling password, shown only
// for the polling list; elsewhere its row is hidden and the dialog is shorter.
#pragma once

#include <afxwin.h>

#include "filteredit.h"
#include "stdmodaldlg.h"
#include "utilver.h"

class CAttachmentItem;

// What both dialogs share: the caller's mode, the password row and what it stores.
class UTIL_API COptionsDialogBase : public CStdModalDialog
{
public:
    enum { modePolling = 2008, passwordChars = 19 };
    // The item option that says the password is used; the bitmap that marks such an item.
    enum { optionPassword = 0x1, bitmapPassword = 52 };

    CString m_strTitle;
    CString m_strPassword;
    int m_bPassword;

protected:
    COptionsDialogBase(UINT id, CWnd* parent, int mode);

    void FillPassword(const CAttachmentItem& item);
    void ApplyPassword(CAttachmentItem& item) const;
    // Attaches the password edit and shows the title; hides the password row and shortens the
    // dialog outside the polling list.
    void InitCommon();
    void HidePassword();
    // The password text (at most 19 characters) and whether its box is checked.
    void TakePassword();

    int m_nMode;
    CCheckLinkedEdit m_PasswordEdit;
};

class UTIL_API CConvertOptionsDialog : public COptionsDialogBase
{
public:
    CConvertOptionsDialog(CWnd* parent, int mode);
    ~CConvertOptionsDialog() override;

    // The values of one item, or of several: those of the first, each -1 where another item
    // differs (-1 leaves the items' own values when applied).
    void FillFrom(CAttachmentItem& item);
    void FillFrom(CAttachmentItem* const* items, int count);
    void ApplyTo(CAttachmentItem& item) const;

    int m_nSendAs;       // 0 fax, 1 data file
    int m_nPageSize;     // 0 Letter, 1 Legal, 2 A4
    int m_nResolution;   // 0 standard, 1 fine
    int m_nOrientation;  // 0 portrait, 1 landscape

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnSendAsChange();
    afx_msg void OnOrientation();
    DECLARE_MESSAGE_MAP()

    void EnableFaxOptions();
    void ShowOrientationIcon();

    HICON m_hPortrait;
    HICON m_hLandscape;
};

class UTIL_API CFaxFileOptionsDialog : public COptionsDialogBase
{
public:
    CFaxFileOptionsDialog(CWnd* parent, int mode);
    ~CFaxFileOptionsDialog() override;

    void FillFrom(CAttachmentItem& item);
    void ApplyTo(CAttachmentItem& item) const;

    // The range stored for a typed one: a last page of 0 or less is the last page of the
    // document, one beyond it is cut to it; then a first page of 0 or less gives 1, and a
    // first page beyond the last becomes the last.
    static void NormalizeRange(int pageCount, int& first, int& last);

    int m_nPageCount;
    int m_nFirstPage;    // 0 and 0: all pages
    int m_nLastPage;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnRangeEdited();
    DECLARE_MESSAGE_MAP()
};
