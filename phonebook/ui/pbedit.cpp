// The phone-book dialog's side of the contact and group dialogs: filling their controls
// and storing what the user typed as entries and groups of the phone book.
#include "pbdialog.h"

#include <memory>

#include "pbcontact.h"
#include "resource.h"

namespace {

// The control's text comes back as typed, with no trimming here, so a leading or trailing blank
// reaches the setters and the checks that follow. An empty control gives an empty string.
CString ItemText(CWnd* dialog, int id)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    return text;
}

// A null record passes straight through and a group becomes null, so callers can hand over the
// result of FirstSelectedRecord or GetNextRecord directly and test one pointer. The cast is made
// only after IsEntry has confirmed the type.
CPhoneEntryItem* AsEntry(CPhoneRecordItem* record)
{
    return record != NULL && record->IsEntry() ? static_cast<CPhoneEntryItem*>(record) : NULL;
}

// Counterpart of AsEntry for groups: entries and null both give null, which lets a loop over the
// mixed record set skip what it does not handle.
CPhoneGroupItem* AsGroup(CPhoneRecordItem* record)
{
    return record != NULL && record->IsGroup() ? static_cast<CPhoneGroupItem*>(record) : NULL;
}

}  // namespace

// ---- Contacts -----------------------------------------------------------------------------

LRESULT CPhoneBookDialog::OnFillContact(WPARAM mode, LPARAM dialog)
{
    // The result is 1 on each path, filled or not. For a new contact, or when the first selected
    // row is a group, the controls are simply left as they are.
    CWnd* child = ChildFromParam(dialog);
    if (child == NULL || mode != CContactDialog::modeEdit)
        return 1;
    CPhoneEntryItem* entry = AsEntry(FirstSelectedRecord());
    if (entry == NULL)
        return 1;
    child->SetDlgItemText(IDC_FIRST_NAME, entry->GetFirstName());
    child->SetDlgItemText(IDC_LAST_NAME, entry->GetLastName());
    child->SetDlgItemText(IDC_COMPANY, entry->GetCompany());
    child->SetDlgItemText(IDC_FAX_NUMBER, entry->GetFaxNumber());
    child->SetDlgItemText(IDC_VOICE_NUMBER, entry->GetVoiceNumber());
    child->SetDlgItemText(IDC_COMMENTS, entry->GetComments());
    return 1;
}

// Returns 0 when the contact was stored, -1 when it was not, and a control id when the input has
// to change (name missing or already taken). Nothing in the phone book is touched until both
// checks have passed; a failed save afterwards is rolled back.
LRESULT CPhoneBookDialog::OnStoreContact(WPARAM mode, LPARAM dialog)
{
    CWnd* child = ChildFromParam(dialog);
    if (child == NULL || m_pPhoneFile == NULL)
        return -1;
    // The input is gathered in a local entry first, so a refusal below can return without anything
    // to undo.
    CPhoneEntryItem fresh;
    fresh.SetFirstName(ItemText(child, IDC_FIRST_NAME));
    fresh.SetLastName(ItemText(child, IDC_LAST_NAME));
    fresh.SetCompany(ItemText(child, IDC_COMPANY));
    fresh.SetFaxNumber(ItemText(child, IDC_FAX_NUMBER));
    fresh.SetVoiceNumber(ItemText(child, IDC_VOICE_NUMBER));
    fresh.SetComments(ItemText(child, IDC_COMMENTS));
    if (fresh.GetName(0).IsEmpty()) {
        Message(IDS_NAME_REQUIRED, IDS_PB_ERROR, MB_OK | MB_ICONEXCLAMATION);
        return IDC_FIRST_NAME;
    }

    // The entry is looked up again through the selection, the way OnFillContact found it, so the
    // selection must not move while the dialog is open. In new mode, or when a group comes first,
    // this is null and a contact is added.
    CPhoneEntryItem* edited = mode == CContactDialog::modeEdit ? AsEntry(FirstSelectedRecord()) : NULL;
    const CString itemText = fresh.GetItemText(1);
    POSITION pos = m_pPhoneFile->GetStartPosition();
    while (pos != NULL) {
        CPhoneEntryItem* other = AsEntry(m_pPhoneFile->GetNextRecord(pos));
        // Groups are passed over, and so is the edited entry itself: without that test, pressing
        // OK on an unchanged contact would report it as its own duplicate.
        if (other == NULL || (edited != NULL && other->GetRecordID() == edited->GetRecordID()))
            continue;
        // strcmp tells upper from lower case, so texts that differ in case alone do not count as
        // duplicates.
        if (strcmp(other->GetItemText(1), itemText) == 0) {
            Message(IDS_CONTACT_EXISTS, IDS_PB_ERROR, MB_OK | MB_ICONEXCLAMATION);
            return IDC_FIRST_NAME;
        }
    }

    if (edited != NULL) {
        // What the dialog does not show (cover sheet, polling password and flags) stays.
        fresh.SetCoversheet(edited->GetCoversheet());
        fresh.SetPollingPassword(edited->GetPollingPassword());
        fresh.SetPolling(edited->GetPolling());
        fresh.SetUsePollingPasswordFlag(edited->GetUsePollingPasswordFlag());
        // The new texts are copied into the existing object instead of replacing it, because the
        // list finds its row by this pointer. The copy taken first is what the rollback restores.
        CPhoneEntryItem before;
        before.Copy(edited);
        edited->Copy(&fresh);
        m_pPhoneFile->EditRecord(edited);
        BOOL cancelled = FALSE;
        if (!SaveQuietly(&cancelled)) {
            // The phone book keeps what was saved: the entry gets its texts back.
            edited->Copy(&before);
            if (!cancelled)
                Message(IDS_SAVE_FAILED, IDS_PB_ERROR, MB_OK | MB_ICONEXCLAMATION);
            return -1;
        }
        // The row takes its sorted place again with the new texts.
        int index = m_List.FindItem(edited, -1);
        if (index >= 0)
            m_List.SetItem(index, edited);
    } else {
        // The phone file keeps the pointer it is given, so the entry must live on the heap; the
        // local one would vanish on return. It is deleted here only when adding or saving fails.
        CPhoneEntryItem* entry = new CPhoneEntryItem;
        entry->Copy(&fresh);
        BOOL stored = m_pPhoneFile->AddRecord(entry) != NULL;
        BOOL cancelled = FALSE;
        if (stored && SaveQuietly(&cancelled)) {
            // (A first save under a new name has refilled the list already.)
            if (m_List.FindItem(entry, -1) < 0)
                m_List.AddItem(entry);
        } else {
            if (!cancelled)
                Message(IDS_SAVE_FAILED, IDS_PB_ERROR, MB_OK | MB_ICONEXCLAMATION);
            // When AddRecord failed, the entry is not in the file and its id may not lead to it,
            // hence the pointer comparison. Removal comes before the delete, or the file would
            // keep a dangling pointer.
            if (m_pPhoneFile->GetRecord(entry->GetRecordID()) == entry)
                m_pPhoneFile->RemoveRecord(entry);
            delete entry;
            return -1;
        }
    }
    // Reached only after a successful save, so whoever re-reads the file because of the counter
    // finds the change in it.
    BumpChangeCounter();
    return 0;
}

// ---- Groups -------------------------------------------------------------------------------

LRESULT CPhoneBookDialog::OnFillGroup(WPARAM mode, LPARAM dialog)
{
    CGroupDialog* child = static_cast<CGroupDialog*>(ChildFromParam(dialog));
    if (child == NULL || m_pPhoneFile == NULL)
        return 1;
    CDataListBox& entries = child->GetEntries();
    CDataListBox& members = child->GetMembers();
    if (mode == CGroupDialog::modeNew) {
        // Entries selected before New Group are proposed as members.
        for (int i = 0; i < m_List.GetCount(); ++i) {
            CPhoneEntryItem* entry = AsEntry(m_List.GetRecord(i));
            if (entry == NULL)
                continue;
            // Two conditions make a proposed member: the row is selected and the entry has a fax
            // number. A selected entry without one goes to the other list, like the unselected
            // ones.
            if (!entry->GetFaxNumber().IsEmpty() && m_List.IsSelected(i))
                members.AddItem(entry);
            else
                CGroupDialog::AddEntry(entries, entry, TRUE);
        }
        return 1;
    }
    // Only a group selected alone is shown for editing; with other rows selected beside it
    // (a double-click while several are selected) the dialog starts empty and OK adds a new
    // group, the selected ones staying as they are.
    CPhoneGroupItem* group = m_List.GetSelCount() == 1 ? AsGroup(FirstSelectedRecord()) : NULL;
    if (group == NULL)
        return 1;
    child->SetDlgItemText(IDC_GROUP_NAME, group->GetName());
    child->SetDlgItemText(IDC_GROUP_COMMENTS, group->GetComments());
    POSITION pos = m_pPhoneFile->GetStartPosition();
    while (pos != NULL) {
        CPhoneEntryItem* entry = AsEntry(m_pPhoneFile->GetNextRecord(pos));
        if (entry == NULL)
            continue;
        // Membership goes by record id. Unlike the proposal for a new group, there is no fax
        // number test, so an existing member without a number stays a member.
        if (group->ContainsRecordID(entry->GetRecordID()))
            members.AddItem(entry);
        else
            CGroupDialog::AddEntry(entries, entry, TRUE);
    }
    return 1;
}

// Returns 1 when the group was stored and 0 when it was not, the reverse of OnStoreContact, where
// 0 means success.
LRESULT CPhoneBookDialog::OnStoreGroup(WPARAM mode, LPARAM dialog)
{
    CGroupDialog* child = static_cast<CGroupDialog*>(ChildFromParam(dialog));
    if (child == NULL || m_pPhoneFile == NULL)
        return 0;
    CPhoneGroupItem fresh;
    fresh.SetName(ItemText(child, IDC_GROUP_NAME));
    fresh.SetComments(ItemText(child, IDC_GROUP_COMMENTS));
    CDataListBox& members = child->GetMembers();
    std::vector<unsigned short> ids;
    for (int i = 0; i < members.GetCount(); ++i)
        if (CPhoneEntryItem* entry = AsEntry(static_cast<CPhoneRecordItem*>(members.GetItem(i))))
            ids.push_back(entry->GetRecordID());
    // A group without members is accepted: it is passed as NULL with count 0, since data() of an
    // empty vector need not be null.
    fresh.SetMembers(ids.empty() ? NULL : ids.data(), (int)ids.size());
    if (fresh.GetItemText(0).IsEmpty()) {
        Message(IDS_NAME_REQUIRED, IDS_PB_ERROR, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }

    // The group changed is the one the dialog was filled with: one group selected alone.
    CPhoneGroupItem* edited =
        mode == CGroupDialog::modeEdit && m_List.GetSelCount() == 1 ? AsGroup(FirstSelectedRecord()) : NULL;
    const CString itemText = fresh.GetItemText(0);
    POSITION pos = m_pPhoneFile->GetStartPosition();
    while (pos != NULL) {
        CPhoneGroupItem* other = AsGroup(m_pPhoneFile->GetNextRecord(pos));
        if (other == NULL || other == edited)
            continue;
        if (strcmp(other->GetItemText(0), itemText) == 0) {
            Message(IDS_CONTACT_EXISTS, IDS_PB_ERROR, MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
    }

    CPhoneGroupItem* group = edited;
    CPhoneGroupItem before;
    if (edited != NULL) {
        // The row leaves the list while the old name still applies; it is added again after the
        // save or the rollback, so that it is placed by the name valid then.
        int index = m_List.FindItem(edited, -1);
        if (index >= 0)
            m_List.DeleteItem(index);
        before.Copy(edited);
        edited->Copy(&fresh);
        m_pPhoneFile->EditRecord(edited);
    } else {
        group = new CPhoneGroupItem;
        group->Copy(&fresh);
        if (m_pPhoneFile->AddRecord(group) == NULL) {
            delete group;
            Message(IDS_SAVE_FAILED, IDS_PB_ERROR, MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
    }
    BOOL cancelled = FALSE;
    if (!SaveQuietly(&cancelled)) {
        // The phone book keeps what was saved: a new group goes, an edited one gets its
        // name, comments and members back.
        if (edited != NULL) {
            edited->Copy(&before);
            // The save may have refilled the list, so the row is looked for first to avoid showing
            // the group twice.
            if (m_List.FindItem(edited, -1) < 0)
                m_List.AddItem(edited);
        } else {
            m_pPhoneFile->RemoveRecord(group);
            delete group;
        }
        if (!cancelled)
            Message(IDS_SAVE_FAILED, IDS_PB_ERROR, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    BumpChangeCounter();
    int index = m_List.FindItem(group, -1);
    // A refill during the save may have put the row there already; otherwise it is added now.
    // Either way the group ends up as the single selected row.
    if (index < 0)
        index = m_List.AddItem(group);
    m_List.ViewItem(index);
    m_List.SelectOnly(index);
    m_List.SetFocus();
    return 1;
}
