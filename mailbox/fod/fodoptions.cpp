/*
 * Runs two modal dialogs that edit the sending options of one fax-on-demand document. Each dialog
 * holds a reference to the caller's document, fills its controls from it when it opens and writes
 * the fields back only when OK is accepted, so Cancel leaves the document as it was.
 * CConvertOptionsDlg sets the form of sending, page size, resolution and orientation;
 * CFaxFileOptionsDlg sets a first and last page, with 0 in both for all pages. Both close the gap
 * of the password controls before centring, because that step changes the dialog's height.
 */
#include "fodoptions.h"

#include <stdlib.h>

#include "cextstr.h"
#include "fodpage.h"
#include "fodres.h"

namespace {

CString OptionText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// The file's name as the dialogs show it.
CString FileName(const CFaxOnDemandItem& item)
{
    CPathString p(item.GetPath());
    return p.GetFileName();
}

// An empty or non-numeric edit gives 0 and trailing text is ignored, so "12x" reads as 12; the
// range checks in OnOK refuse a 0.
int ReadNumber(CWnd* dialog, int id)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    return (int)strtol(text, nullptr, 10);
}

} // namespace

// Works in two passes over the child windows: the first finds the distance, the second moves.
// Without either of the two controls the dialog is left unchanged.
void FodHidePasswordRow(CWnd* dialog)
{
    CWnd* check = dialog->GetDlgItem(IDC_OPT_USE_PASSWORD);
    CWnd* edit = dialog->GetDlgItem(IDC_OPT_PASSWORD);
    if (check == nullptr || edit == nullptr)
        return;
    CRect row, other;
    check->GetWindowRect(&row);
    edit->GetWindowRect(&other);
    // In screen coordinates, as are the child rectangles compared with it; it covers both
    // controls, so the lower of their bottom edges counts.
    row.UnionRect(&row, &other);
    check->ShowWindow(SW_HIDE);
    edit->ShowWindow(SW_HIDE);
    // What stands below the row (the buttons) takes its place.
    int shift = 0;
    for (CWnd* child = dialog->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        // The nearest control below the row decides. With the row from 100 to 120 and controls at
        // 140 and 170, shift becomes 40: the first lands at 100, the second at 130.
        if (child != check && child != edit && r.top >= row.bottom && (shift == 0 || r.top - row.top < shift))
            shift = r.top - row.top;
    }
    // With nothing below the row there is no distance to close, and the dialog keeps its size.
    if (shift <= 0)
        return;
    for (CWnd* child = dialog->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        if (child == check || child == edit || r.top < row.bottom)
            continue;
        dialog->ScreenToClient(&r);
        // A child is positioned in client coordinates, hence the conversion above. Keeping the
        // z-order also keeps the tab order and the order this loop walks.
        child->SetWindowPos(nullptr, r.left, r.top - shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect frame;
    dialog->GetWindowRect(&frame);
    dialog->SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height() - shift, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ------------------------------------------------------------------ conversion options

BEGIN_MESSAGE_MAP(CConvertOptionsDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_CVT_SEND_AS, OnSendAsChanged)
    ON_BN_CLICKED(IDC_CVT_PORTRAIT, OnOrientation)
    ON_BN_CLICKED(IDC_CVT_LANDSCAPE, OnOrientation)
END_MESSAGE_MAP()

CConvertOptionsDlg::CConvertOptionsDlg(CFaxOnDemandItem& item, CWnd* parent)
    : CDialog(IDD_CONVERT_OPTIONS, parent), m_item(item), m_hPortrait(nullptr), m_hLandscape(nullptr)
{
}

BOOL CConvertOptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HINSTANCE resources = AfxGetResourceHandle();
    // Loaded as shared icons, which the system frees; the dialog must not destroy them.
    m_hPortrait = (HICON)::LoadImageA(resources, MAKEINTRESOURCEA(IDI_FOD_PORTRAIT), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    m_hLandscape = (HICON)::LoadImageA(resources, MAKEINTRESOURCEA(IDI_FOD_LANDSCAPE), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    SetDlgItemText(IDC_CVT_FILE_NAME, FileName(m_item));
    CComboBox* sendAs = (CComboBox*)GetDlgItem(IDC_CVT_SEND_AS);
    // The order of the entries counts: index 0 is fax and 1 data file, as EnableFaxSettings and
    // OnOK read the selection by index.
    sendAs->AddString(OptionText(IDS_FOD_FAX));
    sendAs->AddString(OptionText(IDS_FOD_DATA_FILE));
    sendAs->SetCurSel(m_item.m_nSendAs == CFaxOnDemandItem::sendData ? 1 : 0);
    CComboBox* size = (CComboBox*)GetDlgItem(IDC_CVT_PAGE_SIZE);
    size->AddString(OptionText(IDS_FOD_LETTER));
    size->AddString(OptionText(IDS_FOD_LEGAL));
    size->AddString(OptionText(IDS_FOD_A4));
    // A page size outside 0 to 2 shows as no selection, and OnOK then keeps the stored value.
    size->SetCurSel(m_item.m_nPageSize >= 0 && m_item.m_nPageSize <= 2 ? m_item.m_nPageSize : -1);
    // Another value leaves both buttons clear, which OnOK stores as -1.
    if (m_item.m_nResolution == 0 || m_item.m_nResolution == 1)
        CheckRadioButton(IDC_CVT_STANDARD, IDC_CVT_FINE, m_item.m_nResolution == 1 ? IDC_CVT_FINE : IDC_CVT_STANDARD);
    if (m_item.m_nOrientation == 0 || m_item.m_nOrientation == 1)
        CheckRadioButton(IDC_CVT_PORTRAIT, IDC_CVT_LANDSCAPE, m_item.m_nOrientation == 1 ? IDC_CVT_LANDSCAPE : IDC_CVT_PORTRAIT);
    ShowOrientationIcon();
    EnableFaxSettings();
    FodHidePasswordRow(this);
    CenterWindow();
    return TRUE;
}

void CConvertOptionsDlg::EnableFaxSettings()
{
    BOOL fax = ((CComboBox*)GetDlgItem(IDC_CVT_SEND_AS))->GetCurSel() == 0;
    static const int kFaxOnly[] = {IDC_CVT_PAGE_SIZE_LABEL, IDC_CVT_PAGE_SIZE, IDC_CVT_RESOLUTION_GROUP, IDC_CVT_STANDARD,
                                   IDC_CVT_FINE, IDC_CVT_ORIENTATION_GROUP, IDC_CVT_PORTRAIT, IDC_CVT_LANDSCAPE,
                                   IDC_CVT_ORIENTATION_ICON};
    for (int id : kFaxOnly)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(fax);
}

void CConvertOptionsDlg::ShowOrientationIcon()
{
    // With neither button checked the portrait icon shows.
    HICON icon = IsDlgButtonChecked(IDC_CVT_LANDSCAPE) ? m_hLandscape : m_hPortrait;
    SendDlgItemMessage(IDC_CVT_ORIENTATION_ICON, STM_SETICON, (WPARAM)icon, 0);
}

void CConvertOptionsDlg::OnSendAsChanged()
{
    EnableFaxSettings();
}

void CConvertOptionsDlg::OnOrientation()
{
    ShowOrientationIcon();
}

void CConvertOptionsDlg::OnOK()
{
    int sendAs = ((CComboBox*)GetDlgItem(IDC_CVT_SEND_AS))->GetCurSel();
    // A package is always data, a fax document always fax pages.
    if (m_item.IsPackage())
        m_item.m_nSendAs = CFaxOnDemandItem::sendData;
    else if (m_item.IsFax())
        m_item.m_nSendAs = CFaxOnDemandItem::sendFax;
    else
        m_item.m_nSendAs = sendAs == 1 ? CFaxOnDemandItem::sendData : CFaxOnDemandItem::sendFax;
    int size = ((CComboBox*)GetDlgItem(IDC_CVT_PAGE_SIZE))->GetCurSel();
    if (size >= 0)
        m_item.m_nPageSize = size;
    m_item.m_nResolution = IsDlgButtonChecked(IDC_CVT_FINE) ? 1 : IsDlgButtonChecked(IDC_CVT_STANDARD) ? 0 : -1;
    m_item.m_nOrientation = IsDlgButtonChecked(IDC_CVT_LANDSCAPE) ? 1 : IsDlgButtonChecked(IDC_CVT_PORTRAIT) ? 0 : -1;
    CDialog::OnOK();
}

// ------------------------------------------------------------------ page range

BEGIN_MESSAGE_MAP(CFaxFileOptionsDlg, CDialog)
    ON_EN_CHANGE(IDC_FAXOPT_FIRST, OnRangeTyped)
    ON_EN_CHANGE(IDC_FAXOPT_LAST, OnRangeTyped)
END_MESSAGE_MAP()

CFaxFileOptionsDlg::CFaxFileOptionsDlg(CFaxOnDemandItem& item, CWnd* parent)
    : CDialog(IDD_FAX_FILE_OPTIONS, parent), m_item(item)
{
}

BOOL CFaxFileOptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_FAXOPT_FILE_NAME, FileName(m_item));
    ((CEdit*)GetDlgItem(IDC_FAXOPT_FIRST))->LimitText(3);
    ((CEdit*)GetDlgItem(IDC_FAXOPT_LAST))->LimitText(3);
    // A range counts only when both ends are set; otherwise All is checked and the edits offer 1
    // to the page count, if it is known.
    bool range = m_item.m_nFirstPage > 0 && m_item.m_nLastPage > 0;
    if (range) {
        SetDlgItemInt(IDC_FAXOPT_FIRST, (UINT)m_item.m_nFirstPage, FALSE);
        SetDlgItemInt(IDC_FAXOPT_LAST, (UINT)m_item.m_nLastPage, FALSE);
        CheckRadioButton(IDC_FAXOPT_ALL, IDC_FAXOPT_RANGE, IDC_FAXOPT_RANGE);
    } else {
        if (m_item.m_nPageCount > 0) {
            SetDlgItemInt(IDC_FAXOPT_FIRST, 1, FALSE);
            SetDlgItemInt(IDC_FAXOPT_LAST, (UINT)m_item.m_nPageCount, FALSE);
        }
        // Set after the edits, whose change notifications would check the range.
        CheckRadioButton(IDC_FAXOPT_ALL, IDC_FAXOPT_RANGE, IDC_FAXOPT_ALL);
    }
    // With neither pages nor a range there is nothing to choose; OnOK recognises this state by the
    // disabled first edit.
    if (!range && m_item.m_nPageCount <= 0) {
        static const int kRange[] = {IDC_FAXOPT_ALL, IDC_FAXOPT_RANGE, IDC_FAXOPT_FIRST, IDC_FAXOPT_TO, IDC_FAXOPT_LAST};
        for (int id : kRange)
            GetDlgItem(id)->EnableWindow(FALSE);
    }
    FodHidePasswordRow(this);
    CenterWindow();
    return TRUE;
}

void CFaxFileOptionsDlg::OnRangeTyped()
{
    // Only the user's typing chooses the range (the edits are filled before the buttons are set).
    if (IsDlgButtonChecked(IDC_FAXOPT_ALL) || IsDlgButtonChecked(IDC_FAXOPT_RANGE))
        CheckRadioButton(IDC_FAXOPT_ALL, IDC_FAXOPT_RANGE, IDC_FAXOPT_RANGE);
}

void CFaxFileOptionsDlg::RefusePage(UINT textId, int low, int high, int editId)
{
    CString message;
    // low and high fill the message with the range that would be accepted; the caller returns
    // without closing, so the dialog stays open.
    message.Format(OptionText(textId), low, high);
    MessageBox(message, OptionText(IDS_FOD_CONVERT_CAPTION), MB_ICONEXCLAMATION | MB_OK);
    CEdit* edit = (CEdit*)GetDlgItem(editId);
    edit->SetFocus();
    edit->SetSel(0, -1);
}

void CFaxFileOptionsDlg::OnOK()
{
    // A document without pages has no range to choose.
    if (!GetDlgItem(IDC_FAXOPT_FIRST)->IsWindowEnabled()) {
        CDialog::OnOK();
        return;
    }
    // All pages: no range (the edits may still show an earlier one).
    if (IsDlgButtonChecked(IDC_FAXOPT_ALL)) {
        m_item.m_nFirstPage = m_item.m_nLastPage = 0;
        CDialog::OnOK();
        return;
    }
    int pages = m_item.m_nPageCount;
    int first = ReadNumber(this, IDC_FAXOPT_FIRST);
    int last = ReadNumber(this, IDC_FAXOPT_LAST);
    // With 10 pages, 3 to 12 passes this test and fails the next, whose message names 3 to 10. An
    // emptied first edit reads as 0 and is refused here. The document is written only after both
    // tests.
    if (first < 1 || first > pages) {
        RefusePage(IDS_FOD_BAD_FIRST_PAGE, 1, pages, IDC_FAXOPT_FIRST);
        return;
    }
    if (last < first || last > pages) {
        RefusePage(IDS_FOD_BAD_LAST_PAGE, first, pages, IDC_FAXOPT_LAST);
        return;
    }
    m_item.m_nFirstPage = first;
    m_item.m_nLastPage = last;
    CDialog::OnOK();
}
