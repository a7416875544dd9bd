/*
 * Lets the user pick a mailbox and shows its messages in a list once the password check has
 * passed. A choice in the combo, or the stored one, goes to SelectMailbox, which obtains the
 * access handle and calls Refresh to bring the list in line with the store. The combo must be
 * filled before RestoreMailbox looks for its entry. Combo items belong to the combo box and
 * message items to m_items; rows merely point at them, so rows are removed before their items are
 * freed.
 */
#include "mailsel.h"

#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "recvstore.h"
#include "vlfapi32.h"
#include "vlmbox.h"
#include "vlpcfg.h"

const char kViewMessageKey[] = "Phone\\ViewMessage";

namespace {
const UINT IDS_ALL_MAILBOXES = 528;
const WORD IDB_MAILBOX_ITEM = 218;
}  // namespace

// ---- CSortedListBox ----

BEGIN_MESSAGE_MAP(CSortedListBox, CExtListBox)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

void CSortedListBox::LoadSortOrder(const char* key, const char* value, int defaultOrder, int columns) {
  m_strKey = key;
  m_strValue = value;
  m_nDefault = defaultOrder < 0 || defaultOrder > columns ? 0 : defaultOrder;
  int order = (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, key, value, (unsigned long)m_nDefault);
  SetSortOrder(&order, 1);
}

int CSortedListBox::GetCurrentSortOrder() {
  // Starts from the default, which stands if the list fills in no order.
  int order = m_nDefault;
  GetSortOrder(&order, 1);
  return order;
}

void CSortedListBox::SaveSortOrder() {
  // Without a LoadSortOrder there is no key to write to, so nothing is saved.
  if (m_strKey.IsEmpty() || m_strValue.IsEmpty()) return;
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, m_strKey, m_strValue, (unsigned long)GetCurrentSortOrder());
}

void CSortedListBox::OnDestroy() {
  SaveSortOrder();
  CExtListBox::OnDestroy();
}

// ---- CMailboxComboItem / CMailboxComboBox ----

CMailboxComboItem::CMailboxComboItem(long number, const CString& name, int style, BOOL byNumber)
    : CBitmapListItem(IDB_MAILBOX_ITEM), m_lNumber(number), m_strName(name), m_nStyle(style), m_bByNumber(byNumber) {}

CString CMailboxComboItem::GetItemText(int format) {
  CString text;
  if (m_nStyle == 4) {
    text.LoadString(IDS_ALL_MAILBOXES);
  } else if (m_nStyle == 3) {
    char buffer[128];
    // The top bit of the low word is ignored: 0x8001 and 1 both give the form with the number
    // first. A name too long for the buffer is cut off.
    if ((format & 0x7FFF) == 1)
      snprintf(buffer, sizeof buffer, "%li  (%s)", m_lNumber, (const char*)m_strName);
    else
      snprintf(buffer, sizeof buffer, "%s  (%li)", (const char*)m_strName, m_lNumber);
    text = buffer;
  }
  return text;
}

CString CMailboxComboItem::GetSortText(int, int format) {
  // "All Mailboxes" stays on top in either order.
  if (m_nStyle == 4) return CString();
  if (m_bByNumber) {
    char key[16];
    // Zero padding makes text order equal numeric order: 7 becomes 0000000007 and sorts before
    // 0000000012, whereas plain "7" would follow "12".
    snprintf(key, sizeof key, "%010li", m_lNumber);
    return key;
  }
  CString text = GetItemText(format);
  text.MakeUpper();
  return text;
}

BEGIN_MESSAGE_MAP(CMailboxComboBox, CBitmapComboBox)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CMailboxComboBox::CMailboxComboBox() : CBitmapComboBox(TRUE, 13) { CBitmapComboBox::SetItemHeight(0, 13); }

int CMailboxComboBox::AddMailbox(long number, const CString& name, int style) {
  // The ordering is copied into the item here, so SetOrdering must come before the mailboxes are
  // added. The item is freed by RemoveAll.
  return AddItem(new CMailboxComboItem(number, name, style, m_nOrdering == 1));
}

int CMailboxComboBox::FindMailbox(long number, int start) {
  const int count = GetCount();
  for (int i = start + 1; i < count; ++i)
    if (GetItemNumber(i) == number) return i;
  return -1;
}

long CMailboxComboBox::GetItemNumber(int index) {
  CMailboxComboItem* item = static_cast<CMailboxComboItem*>(GetItem(index));
  return item ? item->GetNumber() : -1;
}

void CMailboxComboBox::RemoveAll() {
  std::vector<CBitmapListItem*> items;
  // The pointers are collected first because ResetContent loses them; deleting after it means no
  // row ever refers to a freed item.
  for (int i = 0; i < GetCount(); ++i) items.push_back(GetItem(i));
  ResetContent();
  for (CBitmapListItem* item : items) delete item;
}

int CMailboxComboBox::CompareItem(LPCOMPAREITEMSTRUCT cis) {
  CDataListItem* a = reinterpret_cast<CDataListItem*>(cis->itemData1);
  CDataListItem* b = reinterpret_cast<CDataListItem*>(cis->itemData2);
  const CString x = a ? a->GetSortText(0, 0) : CString(), y = b ? b->GetSortText(0, 0) : CString();
  return ::lstrcmpA(x, y);
}

void CMailboxComboBox::OnDestroy() {
  // Done while the control still exists, since the items are reached through its rows.
  RemoveAll();
  CBitmapComboBox::OnDestroy();
}

// ---- fonts ----

namespace {
CFont* g_normalFont = nullptr;
CFont* g_boldFont = nullptr;
}  // namespace

void MakeMessageFonts(CWnd* dialog) {
  // The first dialog to call decides the fonts; later calls change nothing. Until then MessageFont
  // returns null.
  if (g_normalFont || g_boldFont) return;
  LOGFONT lf = {};
  CFont* font = dialog->GetFont();
  if (!font || !font->GetLogFont(&lf)) ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  HDC dc = ::GetDC(NULL);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(NULL, dc);
  // Nine points in pixels, where 36 is half of 72 for rounding: at 96 dpi (864 + 36) / 72 gives
  // 12, at 120 dpi 15. The minus sign asks for character height rather than cell height.
  lf.lfHeight = -(9 * dpi + 36) / 72;
  lf.lfWidth = 0;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
  g_normalFont = new CFont;
  g_normalFont->CreateFontIndirect(&lf);
  // The bold font reuses the same description with just the weight changed, so the normal one has
  // to be created before this.
  lf.lfWeight = FW_BOLD;
  g_boldFont = new CFont;
  g_boldFont->CreateFontIndirect(&lf);
}

CFont* MessageFont(BOOL bold) { return bold ? g_boldFont : g_normalFont; }

// ---- CMailboxSelection ----

CMailboxSelection::CMailboxSelection(CWnd* owner, CMailboxComboBox* combo, CSortedListBox* list)
    : m_pOwner(owner), m_pCombo(combo), m_pList(list) {}

CMailboxSelection::~CMailboxSelection() { Clear(); }

void CMailboxSelection::Clear() {
  // The list window may already be gone when the destructor gets here, hence the handle test.
  if (m_pList && m_pList->GetSafeHwnd()) m_pList->ResetContent();
  for (auto& entry : m_items) delete entry.second;
  m_items.clear();
}

void CMailboxSelection::FillMailboxCombo() {
  // Set before any item is added, because each item takes its sort form from it when created.
  m_pCombo->SetOrdering((int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kViewMessageKey, "Sort", 0));
  m_pCombo->RemoveAll();
  const int count = ::GetMailboxCount();
  // A count of zero or below gives an empty vector, and the combo then holds just the entry for
  // all mailboxes.
  std::vector<unsigned long> numbers(count > 0 ? count : 0);
  if (count > 0) ::GetMailboxNumbers(numbers.data(), count);
  for (unsigned long number : numbers) {
    const int type = ::GetMailboxType((long)number);
    if (type == 1 || type == 4) m_pCombo->AddMailbox((long)number, ::GetMailboxName(number), 3);
  }
  m_pCombo->AddMailbox(0, CString(), 4);
}

void CMailboxSelection::RestoreMailbox() {
  CString stored = GetPrivateConfigString(HKEY_LOCAL_MACHINE, kViewMessageKey, "Mailbox", "");
  long number = strtol(stored, nullptr, 10);
  // An empty or no longer valid number falls back to the default mailbox.
  if (stored.IsEmpty() || !::IsValidMBNumber(number, 1)) number = ::GetDefaultMailboxNumber();
  m_pCombo->SetCurSel(m_pCombo->FindMailbox(number));
  // SetCurSel sends no selection notice, so the mailbox has to be selected explicitly.
  SelectMailbox(number);
}

void CMailboxSelection::SaveMailbox() {
  char text[16];
  // With no mailbox selected, -1 is written as 4294967295. RestoreMailbox reads that back as
  // 2147483647, and IsValidMBNumber decides whether the default replaces it.
  snprintf(text, sizeof text, "%lu", (unsigned long)m_lMailbox);
  SetPrivateConfigString(HKEY_LOCAL_MACHINE, kViewMessageKey, "Mailbox", text);
}

int CMailboxSelection::CheckPassword(long mailbox) { return ::ValidatePassword(mailbox, m_pOwner); }

void CMailboxSelection::SelectMailbox(long mailbox) {
  m_lMailbox = mailbox;
  // A negative number fails here without a password prompt. Mailbox 0, meaning all, is checked
  // like any other.
  m_bPasswordOk = mailbox >= 0 && CheckPassword(mailbox) == 1;
  if (!m_bPasswordOk) {
    m_lMailbox = -1;
    m_pCombo->SetCurSel(-1);
    // This handle value marks no access; Refresh then clears the list, so the previous mailbox's
    // items do not stay on screen after a refusal.
    m_dwHandle = 0xFFFFFFFFu;
  } else {
    m_dwHandle = ::GetFapiAccessHandle(mailbox);
  }
  int shown = 0, total = 0;
  Refresh(&shown, &total);
}

void CMailboxSelection::OnComboChanged() {
  const int index = m_pCombo->GetCurSel();
  SelectMailbox(index < 0 ? -1 : m_pCombo->GetItemNumber(index));
}

BOOL CMailboxSelection::CountBeyondLimit(BYTE) { return TRUE; }

CMessageItem* CMailboxSelection::CreateItem(DWORD handle, const FAPI_MESSAGE_ENTRY& record, CFont* normal,
                                            CFont* bold) {
  // The caller takes ownership: Refresh puts the item in m_items, and Clear or a later Refresh
  // deletes it.
  return new CInboxItem(handle, record, normal, bold);
}

void CMailboxSelection::Refresh(int* shown, int* total) {
  *shown = *total = 0;
  const bool isDefault = m_lMailbox == ::GetDefaultMailboxNumber();
  // Nothing is read for display without a granted password, whatever the controls show.
  if (!m_bPasswordOk || m_dwHandle == 0xFFFFFFFFu) {
    Clear();
    return;
  }
  m_pList->SetRedraw(FALSE);
  std::map<DWORD, CMessageItem*> old;
  // The previous items move to old; each one met again in the store moves back to m_items, and
  // what is left in old has disappeared. Reusing items keeps their rows in place.
  old.swap(m_items);
  // The entries are copies and the queue lock is released again by now, so other programs do not
  // wait while the list is updated.
  const std::vector<items::StoredEntry> entries = items::CReceivedStore::ReadAll(m_dwHandle);
  for (const items::StoredEntry& stored : entries) {
    const FAPI_MESSAGE_ENTRY& e = stored.entry;
    // Past 100 shown entries only the total can grow: with 101 countable entries, shown is 100 and
    // total 101. Items passed over here stay in old and lose their rows below.
    if (*shown >= kDisplayLimit) {
      if (CountBeyondLimit(e.Kind)) ++*total;
      continue;
    }
    // An entry with mailbox 0 appears only under the default mailbox or under all mailboxes.
    if (e.Mailbox == 0 && !isDefault && m_lMailbox != 0) continue;
    // An item is its entry id together with its kind.
    const DWORD key = MAKELONG(e.EntryId, e.Kind);
    auto it = old.find(key);
    if (it != old.end()) {
      CMessageItem* item = it->second;
      old.erase(it);
      // The row is set again only when Update reports a change.
      if (item->Update(e)) {
        const int index = m_pList->FindItem(item, -1);
        if (index >= 0) m_pList->SetItem(index, item);
      }
      m_items[key] = item;
    } else if (m_items.find(key) == m_items.end()) {
      if (CMessageItem* item = CreateItem(m_dwHandle, e, MessageFont(FALSE), MessageFont(TRUE))) {
        m_pList->AddItem(item);
        m_items[key] = item;
      }
    }
    ++*shown;
    ++*total;
  }
  for (auto& entry : old) {
    // The row goes before the item it points to is freed.
    const int index = m_pList->FindItem(entry.second, -1);
    if (index >= 0) m_pList->DeleteItem(index);
    delete entry.second;
  }
  m_pList->SetRedraw(TRUE);
  m_pList->Invalidate();
}
