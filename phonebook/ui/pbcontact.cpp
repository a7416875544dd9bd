// The contact and group dialogs.
#include "pbcontact.h"

#include <phonebook.h>

#include "pbdialog.h"
#include "resource.h"

namespace {

// Runs the contact and group dialogs while leaving the loading and storing of data to the parent
// window. On opening, a dialog attaches its control objects, then sends the parent a fill message
// carrying the mode and its own pointer; OK sends a store message the same way and closes the
// dialog only if the answer accepts. The two answers read oppositely: zero accepts a contact,
// nonzero accepts a group. In the group dialog, entries travel between the two lists through Move,
// and UpdateButtons follows the selection.
CString ContactText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Selects the whole text of a control and gives it the focus.
void SelectField(CDialog* dialog, int id)
{
    if (CWnd* control = dialog->GetDlgItem(id)) {
        dialog->GotoDlgCtrl(control);
        control->SendMessage(EM_SETSEL, 0, -1);
    }
}

}  // namespace

// ---- Contact dialog -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CContactDialog, CDialog)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CContactDialog::CContactDialog(int mode, CWnd* parent) : CDialog(IDD_CONTACT, parent), m_nMode(mode)
{
    m_nIDHelp = mode == modeNew ? HID_CONTACT_NEW : HID_CONTACT_EDIT;
}

BOOL CContactDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CWnd* parent = GetParent();
    // Filling and storing both go through the parent, so without one the dialog ends as cancelled.
    if (parent == NULL) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_Comments.SubclassDlgItem(IDC_COMMENTS, this);
    SetWindowText(ContactText(m_nMode == modeNew ? IDS_NEW_CONTACT : IDS_CONTACT_PROPERTIES));
    m_FaxNumber.SubclassDlgItem(IDC_FAX_NUMBER, this);
    m_FaxNumber.SetFilter(FILTER_PHONENUMBER);
    static const struct { int id; int limit; } limits[] = {
        {IDC_FIRST_NAME, 25}, {IDC_LAST_NAME, 30}, {IDC_COMPANY, 30},
        {IDC_VOICE_NUMBER, 30}, {IDC_FAX_NUMBER, 30},
    };
    // The limit stops typing, for instance after 25 characters of a first name, but does not
    // shorten text set by code.
    for (const auto& l : limits)
        SendDlgItemMessage(l.id, EM_LIMITTEXT, (WPARAM)l.limit, 0);
    parent->SendMessage(WM_PB_FILL_CONTACT, (WPARAM)m_nMode, (LPARAM)this);
    return TRUE;
}

void CContactDialog::OnOK()
{
    CWnd* parent = GetParent();
    // Zero means stored, a positive result is the ID of the control to go back to, and a negative
    // one, also used when there is no parent, keeps the dialog open without moving the focus.
    LRESULT result = parent != NULL ? parent->SendMessage(WM_PB_STORE_CONTACT, (WPARAM)m_nMode, (LPARAM)this) : -1;
    if (result == 0) {
        CDialog::OnOK();
        return;
    }
    if (result > 0)
        SelectField(this, (int)result);
}

void CContactDialog::OnHelp() { WinHelp(m_nIDHelp, HELP_CONTEXT); }

// ---- Group dialog -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGroupDialog, CDialog)
    ON_COMMAND(IDC_GROUP_ADD, OnAdd)
    ON_COMMAND(IDC_GROUP_REMOVE, OnRemove)
    ON_COMMAND(ID_HELP, OnHelp)
    ON_EN_CHANGE(IDC_GROUP_NAME, OnNameChange)
    ON_LBN_SELCHANGE(IDC_GROUP_ENTRIES, OnListSelChange)
    ON_LBN_SELCHANGE(IDC_GROUP_MEMBERS, OnListSelChange)
    ON_LBN_DBLCLK(IDC_GROUP_ENTRIES, OnAdd)
END_MESSAGE_MAP()

CGroupDialog::CGroupDialog(int mode, CWnd* parent) : CDialog(IDD_GROUP, parent), m_nMode(mode)
{
    m_nIDHelp = mode == modeNew ? HID_GROUP_NEW : HID_GROUP_EDIT;
}

void CGroupDialog::AddEntry(CDataListBox& list, CPhoneEntryItem* entry, BOOL disableWithoutFax)
{
    int index = list.AddItem(entry);
    // A negative index means the row was not added. An entry without a fax number is still listed
    // but disabled, so Move will not make it a member.
    if (index >= 0 && disableWithoutFax && entry->GetFaxNumber().IsEmpty())
        list.SetDisabled(index, TRUE);
}

BOOL CGroupDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_Entries.SubclassDlgItem(IDC_GROUP_ENTRIES, this);
    m_Members.SubclassDlgItem(IDC_GROUP_MEMBERS, this);
    SetWindowText(ContactText(m_nMode == modeNew ? IDS_NEW_GROUP : IDS_GROUP_PROPERTIES));
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_PB_FILL_GROUP, (WPARAM)m_nMode, (LPARAM)this);
    UpdateButtons();
    // Sets the first state of the OK button, since a name the parent leaves empty sends no change
    // notice.
    OnNameChange();
    return TRUE;
}

void CGroupDialog::UpdateButtons()
{
    BOOL canAdd = FALSE;
    // Disabled rows do not count, as Move would skip them too.
    for (int i = 0; i < m_Entries.GetCount() && !canAdd; ++i)
        canAdd = m_Entries.IsSelected(i) && !m_Entries.GetDisabled(i);
    if (CWnd* add = GetDlgItem(IDC_GROUP_ADD))
        add->EnableWindow(canAdd);
    if (CWnd* remove = GetDlgItem(IDC_GROUP_REMOVE))
        remove->EnableWindow(m_Members.GetSelCount() > 0);
}

void CGroupDialog::OnNameChange()
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(GetDlgItem(IDC_GROUP_NAME) != NULL &&
                         GetDlgItem(IDC_GROUP_NAME)->GetWindowTextLength() > 0);
}

void CGroupDialog::OnListSelChange() { UpdateButtons(); }

void CGroupDialog::Move(CDataListBox& from, CDataListBox& to, BOOL toMembers)
{
    from.SetRedraw(FALSE);
    to.SetRedraw(FALSE);
    // Counting down keeps deletions from shifting rows still to be visited. With rows 1 and 2
    // selected, counting up would delete row 1, move old row 2 to index 1 and pass it by.
    for (int i = from.GetCount() - 1; i >= 0; --i) {
        if (!from.IsSelected(i) || (toMembers && from.GetDisabled(i)))
            continue;
        CPhoneEntryItem* entry = static_cast<CPhoneEntryItem*>(from.GetItem(i));
        from.DeleteItem(i);
        if (entry == NULL)
            continue;
        if (toMembers)
            to.AddItem(entry);
        else
            AddEntry(to, entry, TRUE);
    }
    from.SetRedraw(TRUE);
    to.SetRedraw(TRUE);
    from.Invalidate();
    to.Invalidate();
    // Deleting rows from code sends no selection notice, so the buttons are brought up to date
    // here.
    UpdateButtons();
}

void CGroupDialog::OnAdd() { Move(m_Entries, m_Members, TRUE); }

void CGroupDialog::OnRemove() { Move(m_Members, m_Entries, FALSE); }

void CGroupDialog::OnOK()
{
    CWnd* parent = GetParent();
    if (parent != NULL && parent->SendMessage(WM_PB_STORE_GROUP, (WPARAM)m_nMode, (LPARAM)this) != 0) {
        CDialog::OnOK();
        return;
    }
    SelectField(this, IDC_GROUP_NAME);
}

void CGroupDialog::OnHelp() { WinHelp(m_nIDHelp, HELP_CONTEXT); }
