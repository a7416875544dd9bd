/*
 * Loads and stores the speed-dial slots and runs the dialog that edits them on a copy. For the
 * selected slot the dialog keeps three things in step: its entry in m_Slots, the CSpeedDialItem of
 * the same index that the combo box draws, and the two edits. ShowSlot changes the slot and stores
 * the old slot's edits before it loads those of the new one, while Assign fills the edits from the
 * chosen phone book entry. OnOK stores the last edits, after which EditSpeedDial copies the slots
 * back to the caller and saves them.
 */
#include "speeddial.h"

#include <stdio.h>

#include "cextstr.h"

#include "cfgids.h"
#include "speeddialres.h"
#include "stdfiledlg.h"
#include "vlpcfg.h"

namespace {

const char kSpeedDialKey[] = "PhoneBookUI\\SpeedDial";
const char kNameKey[] = "PhoneBookUI\\SpeedDial\\Name";
const char kNumberKey[] = "PhoneBookUI\\SpeedDial\\Number";


// Pads to two digits, so slot 3 gives "03". A slot's name and number share this value name under
// their two keys; another format would no longer find the slots already stored.
CString SlotValue(int i) {
  char name[8];
  snprintf(name, sizeof name, "%02d", i);
  return name;
}

}  // namespace

// ---- the slots ----

void CSpeedDialSlots::Load() {
  for (int i = 0; i < kCount; ++i) {
    m_slots[i].name = GetPrivateConfigString(HKEY_LOCAL_MACHINE, kNameKey, SlotValue(i), "");
    m_slots[i].number = GetPrivateConfigString(HKEY_LOCAL_MACHINE, kNumberKey, SlotValue(i), "");
  }
}

void CSpeedDialSlots::Save() const {
  for (int i = 0; i < kCount; ++i) {
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, kNameKey, SlotValue(i), m_slots[i].name);
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, kNumberKey, SlotValue(i), m_slots[i].number);
  }
}

BOOL EditSpeedDial(CWnd* owner, CSpeedDialSlots& slots, int slot) {
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kSpeedDialKey, "Count", CSpeedDialSlots::kCount);
  CSpeedDialDialog dialog(slots, slot, owner);
  if (dialog.DoModal() != IDOK) return FALSE;
  // The controls are gone once DoModal returns, so the result comes from the dialog's member,
  // which OnOK has completed.
  slots = dialog.GetSlots();
  slots.Save();
  return TRUE;
}

// ---- CSpeedDialItem ----

CString CSpeedDialItem::GetItemText(int) {
  // The placeholder strings are numbered in slot order: index 2 loads string 416 + 2 = 418, the
  // text for button 3.
  return m_strName.IsEmpty() ? CResString(IDS_SPEED_PLACEHOLDER + m_nIndex) : m_strName;
}

int CSpeedDialItem::OnSortItem(CDataListItem* other, int, int) {
  // Ordering by index whatever the sort key keeps row and slot number equal. ShowSlot and
  // OnButtonChanged rely on this when they pass one for the other.
  return m_nIndex - static_cast<CSpeedDialItem*>(other)->m_nIndex;
}

void CSpeedDialItem::OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int, int format) {
  CRect cell = rect;
  DrawText(dc, offset, &cell, GetItemText(format));
}

// ---- CSpeedDialCombo ----

BEGIN_MESSAGE_MAP(CSpeedDialCombo, CDataComboBox)
  ON_WM_GETDLGCODE()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

UINT CSpeedDialCombo::OnGetDlgCode() {
  UINT code = CDataComboBox::OnGetDlgCode();
  // Without this the dialog manager would turn Enter and Escape into OK and Cancel before
  // OnKeyDown could see them.
  if (GetDroppedState()) code |= DLGC_WANTALLKEYS;
  return code;
}

void CSpeedDialCombo::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if ((nChar == VK_RETURN || nChar == VK_ESCAPE) && GetDroppedState()) {
    // The list is closed first, so that ShowSlot, reached through the CBN_SELCHANGE sent next,
    // finds it closed and moves the focus to the name.
    ShowDropDown(FALSE);
    // The slot the list shows is the chosen one, however the list reported its moves.
    if (CWnd* parent = GetParent())
      parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SELCHANGE), (LPARAM)m_hWnd);
    return;
  }
  CDataComboBox::OnKeyDown(nChar, nRepCnt, nFlags);
}

// ---- CSpeedDialDialog ----

BEGIN_MESSAGE_MAP(CSpeedDialDialog, CDialog)
  ON_CBN_SELCHANGE(IDC_SPEED_BUTTON, OnButtonChanged)
  ON_CBN_CLOSEUP(IDC_SPEED_BUTTON, OnButtonListClosed)
  ON_EN_CHANGE(IDC_SPEED_NAME, OnNameChanged)
  ON_CBN_SELCHANGE(IDC_SPEED_BOOK_FILE, OnBookFile)
  ON_LBN_SELCHANGE(IDC_SPEED_BOOK_LIST, OnBookSelChanged)
  ON_LBN_DBLCLK(IDC_SPEED_BOOK_LIST, Assign)
  ON_BN_CLICKED(IDC_SPEED_ASSIGN, Assign)
  ON_BN_CLICKED(IDC_SPEED_HELP, OnHelp)
END_MESSAGE_MAP()

CSpeedDialDialog::CSpeedDialDialog(const CSpeedDialSlots& slots, int slot, CWnd* parent)
    : CDialog(IDD_SPEED_DIAL, parent),
      m_Slots(slots),
      m_nSlot(slot >= 0 && slot < CSpeedDialSlots::kCount ? slot : -1),
      m_Files() {
  // The dialog owns these items and deletes them in its destructor; the combo box is only handed
  // the pointers.
  for (int i = 0; i < CSpeedDialSlots::kCount; ++i) m_pItems[i] = new CSpeedDialItem(i, m_Slots[i].name);
}

CSpeedDialDialog::~CSpeedDialDialog() {
  for (CSpeedDialItem* item : m_pItems) delete item;
  m_Book.Close(0);
}

BOOL CSpeedDialDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_Combo.SubclassDlgItem(IDC_SPEED_BUTTON, this);
  m_List.SubclassDlgItem(IDC_SPEED_BOOK_LIST, this);
  m_Files.SubclassDlgItem(IDC_SPEED_BOOK_FILE, this);
  static_cast<CEdit*>(GetDlgItem(IDC_SPEED_NUMBER))->LimitText(CSpeedDialSlots::kNumberLimit);
  for (CSpeedDialItem* item : m_pItems) m_Combo.AddItem(item);
  const int chosen = m_nSlot;
  // With no slot selected, the StoreEdits call inside ShowSlot does nothing. Otherwise it would
  // overwrite the chosen slot with the still empty edits.
  m_nSlot = -1;
  ShowSlot(chosen);

  m_Book.OpenDefault();
  m_Files.SetPathName(m_Book.GetPathName(), "*.PBK");
  FillBookList();
  UpdateAssign();
  if (chosen >= 0) return FALSE;  // the Name edit has the focus
  return TRUE;
}

void CSpeedDialDialog::FillBookList() {
  m_List.ResetContent();
  const int sort = (int)GetConfigOption(CFG_PHONEBOOK_SORT_ORDER, 0);
  m_List.SetSortOrder(sort);
  // Only the low three bits of the sort order decide here: 9 & 7 is 1 and gives 2052, while 2
  // gives 4.
  m_List.SetTextFormat((sort & 7) == 1 ? 2052 : 4);
  POSITION pos = m_Book.GetStartPosition();
  while (pos != nullptr) {
    CPhoneRecordItem* record = m_Book.GetNextRecord(pos);
    // IsEntry has to be tested before the cast below. Entries without a voice number are left out
    // too, since Assign would refuse them.
    if (record == nullptr || !record->IsEntry()) continue;
    CPhoneEntryItem* entry = static_cast<CPhoneEntryItem*>(record);
    if (entry->GetVoiceNumber().IsEmpty()) continue;
    m_List.AddItem(entry);
  }
  if (m_List.GetCount() > 0) m_List.SetCurSel(0);
}

CString CSpeedDialDialog::EditedName() {
  CString name;
  GetDlgItemText(IDC_SPEED_NAME, name);
  // The placeholder the edit shows for a slot without a name is no name of the slot's.
  CSpeedDialItem unnamed(m_nSlot, CString());
  // The text must match this slot's own placeholder exactly. "[Speed Dial Button 1]" is no name in
  // slot 0, but typed into slot 1 it is kept as one.
  if (name == unnamed.GetItemText(0)) name.Empty();
  return name;
}

void CSpeedDialDialog::StoreEdits() {
  if (m_nSlot < 0) return;
  m_Slots[m_nSlot].name = EditedName();
  GetDlgItemText(IDC_SPEED_NUMBER, m_Slots[m_nSlot].number);
  m_pItems[m_nSlot]->SetName(m_Slots[m_nSlot].name);
}

void CSpeedDialDialog::ShowSlot(int slot) {
  // Must run while m_nSlot is still the old slot, or the old texts would end up in the new one.
  StoreEdits();
  m_nSlot = slot;
  CWnd* name = GetDlgItem(IDC_SPEED_NAME);
  CWnd* number = GetDlgItem(IDC_SPEED_NUMBER);
  if (slot < 0) {
    m_Combo.SetCurSel(-1);
    name->EnableWindow(FALSE);
    number->EnableWindow(FALSE);
  } else {
    m_Combo.SetCurSel(slot);
    name->EnableWindow(TRUE);
    number->EnableWindow(TRUE);
    // The edit shows the item's text: the name, or the placeholder while there is none.
    SetDlgItemText(IDC_SPEED_NAME, m_pItems[slot]->GetItemText(0));
    SetDlgItemText(IDC_SPEED_NUMBER, m_Slots[slot].number);
    // While the list is open the user is still choosing: the focus stays in it (taking it
    // away would close the list under the keys) and moves to the name when it closes.
    if (!m_Combo.GetDroppedState()) FocusName();
  }
  UpdateAssign();
}

void CSpeedDialDialog::FocusName() {
  CEdit* edit = static_cast<CEdit*>(GetDlgItem(IDC_SPEED_NAME));
  edit->SetFocus();
  edit->SetSel(0, -1);
}

void CSpeedDialDialog::OnButtonListClosed() {
  if (m_nSlot >= 0) FocusName();
}

void CSpeedDialDialog::UpdateAssign() {
  BOOL enable = m_nSlot >= 0;
  const int at = m_List.GetSafeHwnd() ? m_List.GetCurSel() : LB_ERR;
  if (enable && at != LB_ERR) {
    CPhoneRecordItem* record = static_cast<CPhoneRecordItem*>(m_List.GetItem(at));
    enable = record != nullptr && record->IsEntry() &&
             !static_cast<CPhoneEntryItem*>(record)->GetVoiceNumber().IsEmpty();
  }
  if (CWnd* assign = GetDlgItem(IDC_SPEED_ASSIGN)) assign->EnableWindow(enable);
}

void CSpeedDialDialog::Assign() {
  // A double click in the list comes here without passing the button, so the conditions are tested
  // again instead of relying on UpdateAssign having disabled it.
  if (m_nSlot < 0) return;
  const int at = m_List.GetCurSel();
  if (at == LB_ERR) return;
  CPhoneRecordItem* record = static_cast<CPhoneRecordItem*>(m_List.GetItem(at));
  if (record == nullptr || !record->IsEntry()) return;
  CPhoneEntryItem* entry = static_cast<CPhoneEntryItem*>(record);
  if (entry->GetVoiceNumber().IsEmpty()) return;
  m_Slots[m_nSlot].name = entry->GetName(0);
  m_pItems[m_nSlot]->SetName(m_Slots[m_nSlot].name);
  SetDlgItemText(IDC_SPEED_NAME, m_Slots[m_nSlot].name);
  // The number goes only into the edit; StoreEdits takes it into the slot at the next change of
  // slot or on OK. The name is stored at once because the combo box draws it.
  SetDlgItemText(IDC_SPEED_NUMBER, entry->GetVoiceNumber());
  m_Combo.Invalidate();
}

BOOL CSpeedDialDialog::ChangePhoneBook(const CString& path) {
  // The new book is opened in a local object, so a failure leaves m_Book and the list as they
  // were, and only the file list has to be set back.
  CPhoneFile book;
  if (path.IsEmpty() || !book.Open(path)) {
    MessageBox(CResString(IDS_SPEED_NO_PHONEBOOK), NULL, MB_ICONEXCLAMATION | MB_OK);
    m_Files.SetPathName(m_Book.GetPathName(), "*.PBK");
    return FALSE;
  }
  // The rows were filled with records obtained from m_Book, so they are removed before it is
  // closed.
  m_List.ResetContent();
  m_Book.Close(0);
  m_Book.Copy(book);
  m_Book.SetDefault();
  FillBookList();
  UpdateAssign();
  return TRUE;
}

void CSpeedDialDialog::OnButtonChanged() { ShowSlot(m_Combo.GetCurSel() == CB_ERR ? -1 : m_Combo.GetCurSel()); }

void CSpeedDialDialog::OnNameChanged() {
  CWnd* name = GetDlgItem(IDC_SPEED_NAME);
  // SetDlgItemText raises EN_CHANGE as well; the focus test limits this handler to changes made
  // while the user is in the edit.
  if (m_nSlot < 0 || GetFocus() != name) return;
  m_Slots[m_nSlot].name = EditedName();
  m_pItems[m_nSlot]->SetName(m_Slots[m_nSlot].name);
  m_Combo.Invalidate();
}

void CSpeedDialDialog::OnBookFile() {
  const int at = m_Files.GetCurSel();
  if (at == CB_ERR) return;
  const CString path = m_Files.GetPathName(at);
  // Choosing the book that is already open, in whatever letter case, does not reload it.
  if (!path.IsEmpty() && path.CompareNoCase(m_Book.GetPathName()) != 0) ChangePhoneBook(path);
}

BOOL CSpeedDialDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The file list's browse button: code 0 with the list's ID.
  if (LOWORD(wParam) == IDC_SPEED_BOOK_FILE && HIWORD(wParam) == 0 && lParam != 0) {
    CString folder = m_Files.GetDirectory();
    CStdFileDialog dialog(TRUE, "PBK", NULL, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, CResString(IDS_SPEED_BOOK_FILTER), this);
    // lpstrInitialDir merely points into folder, which therefore has to live until DoModal
    // returns.
    if (!folder.IsEmpty()) dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() == IDOK && ChangePhoneBook(dialog.GetPathName()))
      m_Files.SetPathName(m_Book.GetPathName(), "*.PBK");
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CSpeedDialDialog::OnBookSelChanged() { UpdateAssign(); }

void CSpeedDialDialog::OnHelp() {
  CWinApp* app = AfxGetApp();
  ::WinHelpA(m_hWnd, app != NULL ? app->m_pszHelpFilePath : NULL, HELP_CONTEXT, IDD_SPEED_DIAL);
}

void CSpeedDialDialog::OnOK() {
  StoreEdits();
  // A slot with just a number takes it as its name, so it no longer shows the placeholder; a slot
  // with neither stays empty. StoreEdits comes first so that the selected slot is covered too.
  for (int i = 0; i < CSpeedDialSlots::kCount; ++i)
    if (m_Slots[i].name.IsEmpty()) m_Slots[i].name = m_Slots[i].number;
  CDialog::OnOK();
}
