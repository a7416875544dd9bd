// The conversion options and fax file options dialogs.
#include "convdlg.h"

#include "attach.h"
#include "ctlres.h"
#include "shellstate.h"

namespace {

// Edits the sending options of CAttachmentItem objects in two dialogs over a common base. FillFrom
// copies an item's values into the dialog's members, OnInitDialog puts them into the controls,
// OnOK reads the controls back, and ApplyTo writes the members to an item; until then the item is
// untouched. The base handles the title and the password, and hides the password controls unless
// the mode is modePolling. A member of -1 means that the value is left alone by ApplyTo, which is
// how several files with different settings can share the conversion dialog.
const UINT kFaxOptionControls[] = {IDC_OPT_PAGE_SIZE, IDC_OPT_STANDARD, IDC_OPT_FINE,
                                   IDC_OPT_PORTRAIT, IDC_OPT_LANDSCAPE, IDC_OPT_ORIENT_ICON};
const UINT kRangeControls[] = {IDC_OPT_ALL_PAGES, IDC_OPT_PAGE_RANGE, IDC_OPT_TO_LABEL,
                               IDC_OPT_FIRST_PAGE, IDC_OPT_LAST_PAGE};
const UINT kButtons[] = {IDOK, IDCANCEL, ID_HELP};

CString ShownName(const CAttachmentItem& item)
{
    return item.IsPrintedDocument() ? item.GetTitle() : item.GetPath();
}

void AddEntry(CWnd* dialog, UINT id, UINT textID)
{
    // The loaded string is a temporary that lives until the end of this statement, which is long
    // enough because the message is sent and not posted.
    dialog->SendDlgItemMessage(id, CB_ADDSTRING, 0, (LPARAM)(LPCTSTR)UtilLoadString(textID));
}

// A radio pair's value: the first button's value when it is checked, the second's when that
// one is, else the value as it was.
int CheckedValue(CWnd* dialog, UINT zeroID, UINT oneID, int value)
{
    // With neither button checked the old value comes back, so a -1 for differing files survives
    // the dialog when the user leaves the pair blank.
    if (dialog->IsDlgButtonChecked(zeroID))
        return 0;
    if (dialog->IsDlgButtonChecked(oneID))
        return 1;
    return value;
}

} // namespace

/////////////////////////////////////////////////////////////////////////////
// COptionsDialogBase

COptionsDialogBase::COptionsDialogBase(UINT id, CWnd* parent, int mode)
    : CStdModalDialog(id, parent), m_bPassword(0), m_nMode(mode)
{
}

void COptionsDialogBase::FillPassword(const CAttachmentItem& item)
{
    // The password is kept in the item's m_strDescription; the option flag says separately whether
    // it applies.
    m_strPassword = item.m_strDescription;
    m_bPassword = item.TestOption(optionPassword);
}

void COptionsDialogBase::ApplyPassword(CAttachmentItem& item) const
{
    item.m_strDescription = m_strPassword;
    item.SetOption(optionPassword, m_bPassword);
    // The password picture needs both the flag and a text; a checked box with an empty password
    // shows none.
    item.SetBitmapID(m_bPassword && !m_strPassword.IsEmpty() ? bitmapPassword : 0);
}

void COptionsDialogBase::InitCommon()
{
    // The edit control must be attached first, since the calls on m_PasswordEdit below act on its
    // window.
    m_PasswordEdit.SubclassDlgItem(IDC_OPT_PASSWORD, this);
    m_PasswordEdit.SetCheckLink(IDC_OPT_PASSWORD_CHECK);
    m_PasswordEdit.LimitText(passwordChars);
    SetDlgItemText(IDC_OPT_FILE, m_strTitle);
    m_PasswordEdit.SetWindowText(m_strPassword);
    CheckDlgButton(IDC_OPT_PASSWORD_CHECK, m_bPassword ? BST_CHECKED : BST_UNCHECKED);
    // The dialog is centred after this step, so that the shortened window is the one placed in the
    // middle.
    if (m_nMode != modePolling)
        HidePassword();
    CenterWindow();
}

void COptionsDialogBase::HidePassword()
{
    m_PasswordEdit.ShowWindow(SW_HIDE);
    GetDlgItem(IDC_OPT_PASSWORD_CHECK)->ShowWindow(SW_HIDE);
    CRect edit;
    m_PasswordEdit.GetWindowRect(&edit);
    // The height of the edit field plus a margin of 20 pixels. With a field 22 pixels high, the
    // buttons move up by 42 and the window loses 42 at its lower edge.
    const int shrink = edit.Height() + 20;
    for (UINT id : kButtons) {
        CWnd* button = GetDlgItem(id);
        // A template without one of the buttons is accepted; the others still move.
        if (!button)
            continue;
        CRect rect;
        button->GetWindowRect(&rect);
        // GetWindowRect gives screen coordinates, while a child window is positioned in the client
        // coordinates of its parent.
        ScreenToClient(&rect);
        button->SetWindowPos(nullptr, rect.left, rect.top - shrink, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() - shrink,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void COptionsDialogBase::TakePassword()
{
    CString text;
    m_PasswordEdit.GetWindowText(text);
    // Cuts the text again to the limit set on the edit control, whatever way the text got there.
    m_strPassword = text.Left(passwordChars);
    m_bPassword = IsDlgButtonChecked(IDC_OPT_PASSWORD_CHECK) ? 1 : 0;
}

/////////////////////////////////////////////////////////////////////////////
// CConvertOptionsDialog

BEGIN_MESSAGE_MAP(CConvertOptionsDialog, COptionsDialogBase)
    ON_CBN_SELCHANGE(IDC_OPT_SEND_AS, OnSendAsChange)
    ON_BN_CLICKED(IDC_OPT_PORTRAIT, OnOrientation)
    ON_BN_CLICKED(IDC_OPT_LANDSCAPE, OnOrientation)
END_MESSAGE_MAP()

CConvertOptionsDialog::CConvertOptionsDialog(CWnd* parent, int mode)
    : COptionsDialogBase(IDD_CONVERT_OPTIONS, parent, mode), m_nSendAs(0), m_nPageSize(0),
      m_nResolution(0), m_nOrientation(0), m_hPortrait(nullptr), m_hLandscape(nullptr)
{
}

CConvertOptionsDialog::~CConvertOptionsDialog()
{
}

void CConvertOptionsDialog::FillFrom(CAttachmentItem& item)
{
    CAttachmentItem* items[1] = {&item};
    FillFrom(items, 1);
}

void CConvertOptionsDialog::FillFrom(CAttachmentItem* const* items, int count)
{
    // With no items the members keep their values.
    if (count <= 0 || !items[0])
        return;
    const CAttachmentItem& first = *items[0];
    m_nSendAs = first.m_nKind;
    m_nPageSize = first.m_nPageSize;
    m_nResolution = first.m_nResolution;
    m_nOrientation = first.m_nOrientation;
    FillPassword(first);
    // A difference from the first item turns a value into -1, and it stays so. For kinds 0, 1, 0
    // the second item gives -1, and the third, though equal to the first, differs from -1 and sets
    // it again.
    for (int i = 1; i < count; ++i) {
        const CAttachmentItem* other = items[i];
        if (!other)
            continue;
        if (other->m_nKind != m_nSendAs)
            m_nSendAs = -1;
        if (other->m_nPageSize != m_nPageSize)
            m_nPageSize = -1;
        if (other->m_nResolution != m_nResolution)
            m_nResolution = -1;
        if (other->m_nOrientation != m_nOrientation)
            m_nOrientation = -1;
    }
    if (count == 1)
        m_strTitle = ShownName(first);
    else
        m_strTitle.Format(UtilLoadString(IDS_FILES_SELECTED), count);
}

// Called once for each item to be changed; a value that differed between the files and was not
// chosen in the dialog stays as each item has it.
void CConvertOptionsDialog::ApplyTo(CAttachmentItem& item) const
{
    if (m_nSendAs != -1)
        item.SetKind(m_nSendAs);
    if (m_nPageSize != -1)
        item.m_nPageSize = m_nPageSize;
    if (m_nResolution != -1)
        item.m_nResolution = m_nResolution;
    if (m_nOrientation != -1)
        item.m_nOrientation = m_nOrientation;
    ApplyPassword(item);
}

BOOL CConvertOptionsDialog::OnInitDialog()
{
    CStdModalDialog::OnInitDialog();
    InitCommon();
    // The order of the entries is their meaning: the position in the list is stored as the item's
    // value, so fax is 0 and data 1, and the paper sizes are 0, 1 and 2.
    AddEntry(this, IDC_OPT_SEND_AS, IDS_SEND_AS_FAX);
    AddEntry(this, IDC_OPT_SEND_AS, IDS_SEND_AS_DATA);
    AddEntry(this, IDC_OPT_PAGE_SIZE, IDS_PAGE_LETTER);
    AddEntry(this, IDC_OPT_PAGE_SIZE, IDS_PAGE_LEGAL);
    AddEntry(this, IDC_OPT_PAGE_SIZE, IDS_PAGE_A4);
    // A value of -1 clears the selection, so a list shows blank when the files differ.
    SendDlgItemMessage(IDC_OPT_SEND_AS, CB_SETCURSEL, m_nSendAs);
    SendDlgItemMessage(IDC_OPT_PAGE_SIZE, CB_SETCURSEL, m_nPageSize);
    // Only 0 and 1 have a button. For -1 neither is checked, and OnOK can then tell that nothing
    // was chosen.
    if (m_nResolution == 1 || m_nResolution == 0)
        CheckRadioButton(IDC_OPT_FINE, IDC_OPT_STANDARD, m_nResolution ? IDC_OPT_FINE : IDC_OPT_STANDARD);
    if (m_nOrientation == 1 || m_nOrientation == 0)
        CheckRadioButton(IDC_OPT_LANDSCAPE, IDC_OPT_PORTRAIT,
                         m_nOrientation ? IDC_OPT_LANDSCAPE : IDC_OPT_PORTRAIT);
    // LR_SHARED leaves the icon to the system, so the dialog must not destroy it; this is why the
    // destructor has nothing to release.
    m_hPortrait = (HICON)::LoadImage(UtilInstance(), MAKEINTRESOURCE(IDI_PORTRAIT), IMAGE_ICON, 0, 0,
                                     LR_DEFAULTSIZE | LR_SHARED);
    m_hLandscape = (HICON)::LoadImage(UtilInstance(), MAKEINTRESOURCE(IDI_LANDSCAPE), IMAGE_ICON, 0,
                                      0, LR_DEFAULTSIZE | LR_SHARED);
    ShowOrientationIcon();
    EnableFaxOptions();
    return TRUE;
}

void CConvertOptionsDialog::EnableFaxOptions()
{
    int sendAs = (int)SendDlgItemMessage(IDC_OPT_SEND_AS, CB_GETCURSEL);
    // No selection means files of both kinds. The fax options stay enabled then, as they matter
    // for some of the files.
    BOOL fax = sendAs == 0 || sendAs == CB_ERR;
    for (UINT id : kFaxOptionControls)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(fax);
}

void CConvertOptionsDialog::ShowOrientationIcon()
{
    // With neither button checked, the portrait icon is shown.
    HICON icon = IsDlgButtonChecked(IDC_OPT_LANDSCAPE) ? m_hLandscape : m_hPortrait;
    if (icon)
        SendDlgItemMessage(IDC_OPT_ORIENT_ICON, STM_SETICON, (WPARAM)icon);
}

void CConvertOptionsDialog::OnSendAsChange()
{
    EnableFaxOptions();
}

void CConvertOptionsDialog::OnOrientation()
{
    ShowOrientationIcon();
}

void CConvertOptionsDialog::OnOK()
{
    // CB_GETCURSEL gives CB_ERR, which is -1, for an empty selection. This is the same value as
    // the mark for differing files, so ApplyTo then leaves the items' setting alone.
    m_nSendAs = (int)SendDlgItemMessage(IDC_OPT_SEND_AS, CB_GETCURSEL);
    m_nPageSize = (int)SendDlgItemMessage(IDC_OPT_PAGE_SIZE, CB_GETCURSEL);
    m_nResolution = CheckedValue(this, IDC_OPT_STANDARD, IDC_OPT_FINE, m_nResolution);
    m_nOrientation = CheckedValue(this, IDC_OPT_PORTRAIT, IDC_OPT_LANDSCAPE, m_nOrientation);
    TakePassword();
    CStdModalDialog::OnOK();
}

/////////////////////////////////////////////////////////////////////////////
// CFaxFileOptionsDialog

BEGIN_MESSAGE_MAP(CFaxFileOptionsDialog, COptionsDialogBase)
    ON_EN_CHANGE(IDC_OPT_FIRST_PAGE, OnRangeEdited)
    ON_EN_CHANGE(IDC_OPT_LAST_PAGE, OnRangeEdited)
END_MESSAGE_MAP()

CFaxFileOptionsDialog::CFaxFileOptionsDialog(CWnd* parent, int mode)
    : COptionsDialogBase(IDD_FAX_FILE_OPTIONS, parent, mode), m_nPageCount(0), m_nFirstPage(0),
      m_nLastPage(0)
{
}

CFaxFileOptionsDialog::~CFaxFileOptionsDialog()
{
}

// Brings a typed range into the document, the last page first because the first page is then
// measured against it. For 10 pages, 12 to 15 becomes 10 to 10, and 0 to 0 becomes 1 to 10. When
// the page count is 0, 3 to 7 stays as typed.
void CFaxFileOptionsDialog::NormalizeRange(int pageCount, int& first, int& last)
{
    // A document whose pages are not known (0) keeps the typed last page: cutting it to 0
    // would give a range that ends before it starts.
    if (last <= 0 || (pageCount > 0 && last > pageCount))
        last = pageCount;
    if (first <= 0 || last <= 0)
        first = 1;
    else if (first > last)
        first = last;
}

void CFaxFileOptionsDialog::FillFrom(CAttachmentItem& item)
{
    m_nPageCount = item.m_nPageCount;
    m_nFirstPage = item.m_nFirstPage;
    m_nLastPage = item.m_nLastPage;
    CString name = ShownName(item);
    // The title shows the name after the last backslash, or the whole name when there is none.
    int slash = name.ReverseFind('\\');
    m_strTitle = slash >= 0 ? name.Mid(slash + 1) : name;
    FillPassword(item);
}

void CFaxFileOptionsDialog::ApplyTo(CAttachmentItem& item) const
{
    // A pair of zeros, as OnOK stores for the choice of all pages, is written like any other
    // value.
    if (m_nFirstPage != -1)
        item.m_nFirstPage = m_nFirstPage;
    if (m_nLastPage != -1)
        item.m_nLastPage = m_nLastPage;
    ApplyPassword(item);
}

BOOL CFaxFileOptionsDialog::OnInitDialog()
{
    CStdModalDialog::OnInitDialog();
    InitCommon();
    // A range already stored with the item comes before the page count. FALSE is returned here and
    // in the next branch because GotoDlgCtrl has placed the focus itself, and TRUE would move it
    // to the first control.
    if (m_nFirstPage > 0 && m_nLastPage > 0) {
        SetDlgItemInt(IDC_OPT_FIRST_PAGE, m_nFirstPage);
        SetDlgItemInt(IDC_OPT_LAST_PAGE, m_nLastPage);
        CheckRadioButton(IDC_OPT_ALL_PAGES, IDC_OPT_PAGE_RANGE, IDC_OPT_PAGE_RANGE);
        GotoDlgCtrl(GetDlgItem(IDC_OPT_FIRST_PAGE));
        return FALSE;
    }
    if (m_nPageCount > 0) {
        // The texts first: putting them in counts as typing a range.
        SetDlgItemInt(IDC_OPT_FIRST_PAGE, 1);
        SetDlgItemInt(IDC_OPT_LAST_PAGE, m_nPageCount);
        CheckRadioButton(IDC_OPT_ALL_PAGES, IDC_OPT_PAGE_RANGE, IDC_OPT_ALL_PAGES);
        GotoDlgCtrl(GetDlgItem(IDC_OPT_ALL_PAGES));
        return FALSE;
    }
    // Without a stored range or a page count there is nothing to offer, so the whole group is
    // disabled.
    for (UINT id : kRangeControls)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(FALSE);
    return TRUE;
}

void CFaxFileOptionsDialog::OnRangeEdited()
{
    // Typing a page number switches the choice from all pages to the range. The texts set in
    // OnInitDialog come through here as well, so the radio buttons have to be set after them.
    if (!IsDlgButtonChecked(IDC_OPT_PAGE_RANGE))
        CheckRadioButton(IDC_OPT_ALL_PAGES, IDC_OPT_PAGE_RANGE, IDC_OPT_PAGE_RANGE);
}

void CFaxFileOptionsDialog::OnOK()
{
    if (IsDlgButtonChecked(IDC_OPT_ALL_PAGES)) {
        m_nFirstPage = m_nLastPage = 0;
    } else if (IsDlgButtonChecked(IDC_OPT_PAGE_RANGE)) {
        // Read as signed, and text that is not a number gives 0. An empty or negative field thus
        // reaches NormalizeRange as a value of 0 or less and is replaced there.
        int last = (int)GetDlgItemInt(IDC_OPT_LAST_PAGE, nullptr, TRUE);
        int first = (int)GetDlgItemInt(IDC_OPT_FIRST_PAGE, nullptr, TRUE);
        NormalizeRange(m_nPageCount, first, last);
        m_nFirstPage = first;
        m_nLastPage = last;
    }
    // The controls are read before the base class ends the dialog.
    TakePassword();
    CStdModalDialog::OnOK();
}
