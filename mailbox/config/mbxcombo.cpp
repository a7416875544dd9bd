// The mailbox combo box and its entries.
#include "mbxcombo.h"

#include <vector>

#include "mbxcfgres.h"
#include "mbxstore.h"

namespace {

const WORD kTextIndentation = 13;
const UINT kItemHeight = 13;

}  // namespace

// ---- CMailboxComboEntry -------------------------------------------------------------------

CMailboxComboEntry::CMailboxComboEntry(uint32_t number, const CString& name, int type)
    : CBitmapListItem(BitmapForType(type)), m_number(number), m_name(name), m_type(type)
{
}

WORD CMailboxComboEntry::BitmapForType(int type)
{
    switch (type) {
    case MAILBOX_TYPE_VOICE:
    case MAILBOX_TYPE_DEFAULT:
        return IDB_MBXCOMBO_VOICE;
    case MAILBOX_TYPE_FAX_ON_DEMAND:
        return IDB_MBXCOMBO_FAX_ON_DEMAND;
    case MAILBOX_TYPE_DATA:
        return IDB_MBXCOMBO_DATA;
    default:
        return 0;
    }
}

// Number 12 named "Sales" gives "12  (Sales)" with the number first; any other format value gives
// "Sales  (12)".
CString CMailboxComboEntry::GetItemText(int format)
{
    CString text;
    if (format == MBXCOMBO_NUMBER_FIRST)
        text.Format("%li  (%s)", (long)m_number, (const char*)m_name);
    else
        text.Format("%s  (%li)", (const char*)m_name, (long)m_number);
    return text;
}

// ---- CMailboxCombo ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMailboxCombo, CBitmapComboBox)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CMailboxCombo::CMailboxCombo(BOOL sortByNumber)
    : CBitmapComboBox(TRUE, kTextIndentation), m_sortByNumber(sortByNumber)
{
    CBitmapComboBox::SetItemHeight(0, kItemHeight);
}

// After attaching, the row height becomes the larger of the font height and kItemHeight: a font of
// 16 gives 16, one of 10 gives 13.
BOOL CMailboxCombo::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!CBitmapComboBox::SubclassDlgItem(id, parent))
        return FALSE;
    // The list's entries were measured before the control was ours.
    int height = GetFontHeight();
    ::SendMessage(m_hWnd, CB_SETITEMHEIGHT, 0, (LPARAM)(height > (int)kItemHeight ? height : kItemHeight));
    return TRUE;
}

int CMailboxCombo::AddMailbox(uint32_t number, const CString& name, int type)
{
    CMailboxComboEntry* entry = new CMailboxComboEntry(number, name, type);
    // Once added, the entry is owned by the list until RemoveAll frees it. On a negative index
    // nothing else holds it, so it is deleted here.
    int index = AddItem(entry);
    if (index < 0)
        delete entry;
    return index;
}

void CMailboxCombo::Fill(CMailboxStore& store)
{
    int count = store.GetCount();
    if (count < 1)
        return;
    // Zero-filled, so slots that GetNumbers leaves unwritten stay 0 and are skipped below. Entries
    // already in the list are kept, so filling twice without RemoveAll lists the mailboxes twice.
    std::vector<uint32_t> numbers((size_t)count, 0);
    store.GetNumbers(numbers.data(), count);
    for (uint32_t number : numbers)
        if (number != 0)
            AddMailbox(number, store.GetName(number), store.GetType(number));
}

void CMailboxCombo::RemoveAll()
{
    if (!m_hWnd)
        return;
    // The pointers are collected first because they cannot be read back after ResetContent.
    // Deleting comes last, so the control never holds a pointer to a freed entry.
    std::vector<CMailboxComboEntry*> entries;
    for (int i = 0; i < GetCount(); ++i)
        entries.push_back(GetEntry(i));
    ResetContent();
    for (CMailboxComboEntry* entry : entries)
        delete entry;
}

int CMailboxCombo::FindMailbox(uint32_t number)
{
    // A linear search, since sorting can move an entry and no index is remembered. With
    // duplicates, the first one wins.
    for (int i = 0; i < GetCount(); ++i) {
        CMailboxComboEntry* entry = GetEntry(i);
        if (entry && entry->GetNumber() == number)
            return i;
    }
    return -1;
}

int CMailboxCombo::SelectMailbox(uint32_t number)
{
    int index = FindMailbox(number);
    // An index of -1 clears the current selection.
    SetCurSel(index);
    return index;
}

uint32_t CMailboxCombo::GetMailbox(int index)
{
    // Without a selection GetCurSel gives -1, which the range check below turns into 0.
    if (index < 0)
        index = GetCurSel();
    if (index < 0 || index >= GetCount())
        return 0;
    CMailboxComboEntry* entry = GetEntry(index);
    return entry ? entry->GetNumber() : 0;
}

// Numbers compare as values, so 9 comes before 10, where their texts would sort the other way.
// Comparing instead of subtracting avoids unsigned wraparound, and a missing entry counts as 0 and
// sorts first.
int CMailboxCombo::CompareItem(LPCOMPAREITEMSTRUCT cis)
{
    if (!m_sortByNumber)
        return CBitmapComboBox::CompareItem(cis);
    CMailboxComboEntry* a = reinterpret_cast<CMailboxComboEntry*>(cis->itemData1);
    CMailboxComboEntry* b = reinterpret_cast<CMailboxComboEntry*>(cis->itemData2);
    uint32_t x = a ? a->GetNumber() : 0;
    uint32_t y = b ? b->GetNumber() : 0;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The entries go with the window: a combo box in a dialog loses its window before the object.
void CMailboxCombo::OnDestroy()
{
    // This must run while the window still exists, because RemoveAll reads the entries from the
    // control and does nothing without a window handle.
    RemoveAll();
    CBitmapComboBox::OnDestroy();
}
