/*
 * Runs the music-on-hold property sheet. The control page edits the switch, source and sequence
 * kept in the configuration; the play list page edits a copy of the voice engine's block. On that
 * page m_items is the master: adding, moving and removing change it, and Fill rebuilds the list
 * control from it, so a row's index in the control is also its index in m_items. Leaving a page,
 * OK and Apply run the page's Collect, which copies the edited state into plain members. The
 * sheet's Store writes from those members, so it must run after the pages have collected.
 */
#include "music.h"

#include <commctrl.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "audiomgr.h"
#include "cextlocale.h"
#include "cextstr.h"
#include "cfgids.h"
#include "musicres.h"
#include "outbox/tasklist.h"
#include "resource.h"
#include "vlmaud.h"
#include "vlpcfg.h"
#include "vlpcui.h"
#include "vlvox32.h"

namespace {

const char kKey[] = "Phone\\MusicOnHold";
const char kWidthsKey[] = "Phone\\MusicOnHold\\Widths";
const char kPlacementKey[] = "Phone\\MusicOnHold\\Placement";
const uint32_t kLargestBlock = 26219;  // 18 + 262 x 100 and one byte more

unsigned long Option(const char* name, unsigned long fallback) {
  return GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kKey, name, fallback);
}

// A path without a backslash comes back whole.
CString FileNameOf(const char* path) {
  const CString p = path;
  const int slash = p.ReverseFind('\\');
  return slash >= 0 ? p.Mid(slash + 1) : p;
}

}  // namespace

// Asks the engine twice: a four-byte read fetches the leading total size, then a buffer of that
// size takes the whole block. Sizes up to 17 cannot hold the 18-byte header, and 26218, a block of
// 100 items, is the largest accepted. A failed call or a block that ParseMusicBlock refuses gives
// the default MusicOnHold.
MusicOnHold ReadMusicOnHold() {
  MusicOnHold music;
  uint32_t size = 0;
  if (VoxGetMusicOnHold(4, &size, sizeof size) != 0 || size <= 17 || size >= kLargestBlock) return music;
  std::vector<uint8_t> block(size);
  if (VoxGetMusicOnHold(4, block.data(), size) != 0) return music;
  ParseMusicBlock(block.data(), block.size(), &music);
  return music;
}

// TRUE when the engine answers 0. No length is passed; the block's first field tells its size.
BOOL StoreMusicOnHold(const MusicOnHold& music) {
  const std::vector<uint8_t> block = BuildMusicBlock(music);
  return VoxSetMusicOnHold(4, block.data()) == 0;
}

// ---- Music Control ----

BEGIN_MESSAGE_MAP(CMusicControlPage, CPropertyPage)
  ON_BN_CLICKED(IDC_MUSIC_LINE_IN, OnSource)
  ON_BN_CLICKED(IDC_MUSIC_MULTIMEDIA, OnSource)
  ON_BN_CLICKED(IDC_MUSIC_ENABLED, OnChanged)
  ON_BN_CLICKED(IDC_MUSIC_CONTINUE, OnChanged)
  ON_BN_CLICKED(IDC_MUSIC_RESTART, OnChanged)
END_MESSAGE_MAP()

CMusicControlPage::CMusicControlPage(BOOL soundCard) : CPropertyPage(IDD_MUSIC_CONTROL), m_bSoundCard(soundCard) {
  // Without stored values the page starts switched off, with multimedia as the source and continue
  // as the sequence.
  m_bEnabled = Option("Enabled", 0) != 0;
  m_nSource = (int)Option("Source", 4);
  m_nSequence = (int)Option("Sequence", 0);
}

BOOL CMusicControlPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // A stored source other than 3 counts as multimedia, but that button is checked only with a
  // sound card. With neither source checked, the Enabled box is unchecked and grayed until a
  // source is chosen.
  const BOOL lineIn = m_nSource == 3;
  const BOOL multimedia = !lineIn && m_bSoundCard;
  CheckDlgButton(IDC_MUSIC_LINE_IN, lineIn ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_MUSIC_MULTIMEDIA, multimedia ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItem(IDC_MUSIC_MULTIMEDIA)->EnableWindow(m_bSoundCard);
  const BOOL source = lineIn || multimedia;
  CheckDlgButton(IDC_MUSIC_ENABLED, source && m_bEnabled ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItem(IDC_MUSIC_ENABLED)->EnableWindow(source);
  CheckDlgButton(m_nSequence == 1 ? IDC_MUSIC_RESTART : IDC_MUSIC_CONTINUE, BST_CHECKED);
  return TRUE;
}

// After a click one of the two sources is checked, so the Enabled box that OnInitDialog may have
// grayed becomes usable.
void CMusicControlPage::OnSource() {
  GetDlgItem(IDC_MUSIC_ENABLED)->EnableWindow(TRUE);
  SetModified(TRUE);
}

void CMusicControlPage::OnChanged() { SetModified(TRUE); }

void CMusicControlPage::Collect() {
  // A page that was never shown has no window; its values then stay as they were read from the
  // configuration.
  if (!GetSafeHwnd()) return;
  m_bEnabled = IsDlgButtonChecked(IDC_MUSIC_ENABLED) == BST_CHECKED;
  // With neither source checked this gives 4, the same as multimedia.
  m_nSource = IsDlgButtonChecked(IDC_MUSIC_LINE_IN) == BST_CHECKED ? 3 : 4;
  m_nSequence = IsDlgButtonChecked(IDC_MUSIC_RESTART) == BST_CHECKED ? 1 : 0;
}

BOOL CMusicControlPage::OnKillActive() {
  Collect();
  return CPropertyPage::OnKillActive();
}

void CMusicControlPage::OnOK() {
  Collect();
  CPropertyPage::OnOK();
}

// ---- Play List ----

namespace {

// The view bar's buttons (their bitmaps have the same numbers) and the pop-up menu's view
// items with the views as the list reports them (0 large icons, 1 report, 2 small icons,
// 3 list).
const UINT kViewButtons[4] = {ID_MUSIC_TB_LARGEICONS, ID_MUSIC_TB_SMALLICONS, ID_MUSIC_TB_LIST, ID_MUSIC_TB_REPORT};
// Pairs a view number with its menu command: ViewOfMenuItem searches by command, and UpdateMenu
// walks the pairs to set the check marks.
struct ViewItem {
  long view;
  UINT menu;
};
const ViewItem kViewItems[] = {
    {0, ID_MUSIC_LARGEICONS}, {2, ID_MUSIC_SMALLICONS}, {3, ID_MUSIC_LISTVIEW}, {1, ID_MUSIC_REPORT}};
const int kViewBarWidth = 96;

long ViewOfMenuItem(UINT command) {
  for (const ViewItem& v : kViewItems)
    if (v.menu == command) return v.view;
  // -1 and not 0 marks a command that is no view, because 0 is the large icons view.
  return -1;
}

// The shell's small icon of a file (the index in the system image list).
int ShellIconOf(const char* path) {
  SHFILEINFOA info = {};
  return ::SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON) ? info.iIcon : 0;
}

}  // namespace

CPlayListItem::CPlayListItem(const VOX_MUSIC_ITEM& item, int seconds, int position)
    : m_Item(item), m_nSeconds(seconds), m_nPosition(position) {
  m_nImageIndex = ShellIconOf(item.Path);
}

const char* CPlayListItem::GetColumnText(UINT column) {
  // The returned pointer leads into this one shared text, so it holds until the next call for any
  // row or column; a caller that needs it longer must copy it.
  static CString text;
  switch (column) {
    case 0: text = FileNameOf(m_Item.Path); break;
    // 125 seconds give "02:05". Minutes are not folded into hours: 3700 seconds give "61:40".
    case 1: text.Format("%02i:%02i", m_nSeconds / 60, m_nSeconds % 60); break;
    case 2:
      text = CResString(m_Item.Type == kMusicWave ? IDS_MUSIC_WAVE : m_Item.Type == kMusicMidi ? IDS_MUSIC_MIDI : IDS_MUSIC_CD);
      break;
    default: text.Empty(); break;
  }
  return text;
}

// Negative, zero or positive as the first row stands before, at or after the second. Positions are
// indexes from 0 up, so the subtraction cannot overflow.
int CALLBACK CPlayListItem::ComparePositions(LPARAM first, LPARAM second, LPARAM) {
  return reinterpret_cast<CPlayListItem*>(first)->m_nPosition - reinterpret_cast<CPlayListItem*>(second)->m_nPosition;
}

BEGIN_MESSAGE_MAP(CPlayListCtrl, CStdListCtrl)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CPlayListCtrl::Initialize() {
  const UINT titles[] = {IDS_MUSIC_NAME, IDS_MUSIC_LENGTH, IDS_MUSIC_TYPE};
  for (int i = 0; i < 3; ++i) {
    char name[8];
    // The widths are kept under the value names "00", "01" and "02". OnDestroy writes them under
    // the same names, so the two loops must stay in step.
    snprintf(name, sizeof name, "%02d", i);
    AddColumn(CResString(titles[i]), (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kWidthsKey, name, 100));
  }
  // The shell's system image lists, as it gives them for the icon of "c:\" (shared: the list
  // never destroys them).
  SHFILEINFOA info = {};
  HIMAGELIST small = (HIMAGELIST)::SHGetFileInfoA("c:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  HIMAGELIST large = (HIMAGELIST)::SHGetFileInfoA("c:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_LARGEICON);
  if (small) ListView_SetImageList(m_hWnd, small, LVSIL_SMALL);
  if (large) ListView_SetImageList(m_hWnd, large, LVSIL_NORMAL);
  SetPopUpMenu(IDR_MUSIC_POPUP);
  // The comparison looks at positions and not at text, so sorting ascending by column 0 gives the
  // play order that Fill and Selected rely on.
  SetCompareFunction(&CPlayListItem::ComparePositions);
  SetSortColumn(0);
  SetSortAscending(TRUE);
  const long view = (long)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kKey, "View", 1);
  // A stored number outside 0 to 3 falls back to the report view.
  SetView(view >= 0 && view <= 3 ? view : 1);
  return TRUE;
}

BOOL CPlayListCtrl::PreProcessPopUpMenu(CMenu* menu) {
  // The cast holds as long as the list is a direct child of the play list page.
  CPlayListPage* page = static_cast<CPlayListPage*>(GetParent());
  if (page) page->UpdateMenu(menu);
  return TRUE;
}

void CPlayListCtrl::OnDestroy() {
  // The view and the widths are read while the window still exists, before the base class handles
  // the message. The widths are written in the report view alone, the one that shows columns; in
  // another view the stored ones remain.
  const long view = GetView();
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kKey, "View", (unsigned long)view);
  if (view == 1) {
    for (int i = 0; i < 3; ++i) {
      char name[8];
      snprintf(name, sizeof name, "%02d", i);
      SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kWidthsKey, name, (unsigned long)GetColumnWidth(i));
    }
  }
  CStdListCtrl::OnDestroy();
}

BEGIN_MESSAGE_MAP(CPlayListPage, CPropertyPage)
  ON_BN_CLICKED(IDC_MUSIC_UP, OnUp)
  ON_BN_CLICKED(IDC_MUSIC_DOWN, OnDown)
  ON_BN_CLICKED(IDC_MUSIC_ADD, OnAdd)
  ON_BN_CLICKED(IDC_MUSIC_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_MUSIC_TEST, OnTest)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_MUSIC_LIST, OnListChanged)
  ON_NOTIFY(NM_DBLCLK, IDC_MUSIC_LIST, OnListDoubleClick)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

CPlayListPage::CPlayListPage() : CPropertyPage(IDD_MUSIC_PLAYLIST) {
  // The engine is asked while the sheet is being built, before there is a window. OnInitDialog
  // makes the rows from this copy later.
  m_music = ReadMusicOnHold();
  m_strInitialPath = GetPrivateConfigString(HKEY_LOCAL_MACHINE, kKey, "InitialPath", GetConfigString(CFGSTR_DATA_DIR, 0));
  m_nInitialType = (int)Option("InitialType", 0);
}

// Measures the item first, so a failure leaves m_items and the list control unchanged. Before the
// list control exists the row goes into m_items alone, and Fill shows it later.
BOOL CPlayListPage::AddItem(const VOX_MUSIC_ITEM& item) {
  CAudioAPIManager audio;
  AUDIO_ITEM_DATA data = {};
  if (item.Type == kMusicCdTrack) {
    // The track is the number in the track file's name ("Track05.cda" is track 5).
    const int track = CdTrackOfPath(item.Path);
    if (track <= 0) return FALSE;
    data.dwTrack = (uint32_t)track;
    data.dwEndTrack = (uint32_t)track + 1;
  } else {
    data.pszPath = item.Path;
  }
  unsigned long duration = 0;
  if (!audio.GetDuration(item.Type, &data, &duration)) return FALSE;
  Row row;
  row.item = item;
  // For a CD track the last four digits of the duration are read as minutes and seconds: 345 gives
  // 3 x 60 + 45 = 225 seconds.
  if (item.Type == kMusicCdTrack)
    row.seconds = (int)((duration % 10000) / 100 * 60 + duration % 100);
  else
    row.seconds = (int)CDisplaySeconds(duration).GetSeconds();
  m_items.push_back(row);
  // The new row's position is the last index of m_items, so it sorts to the end.
  if (m_List.GetSafeHwnd()) m_List.AddItem(new CPlayListItem(row.item, row.seconds, (int)m_items.size() - 1));
  return TRUE;
}

// Numbers the rows by their index in m_items. Emptying the list drops the selection, so a caller
// that wants to keep it passes the indexes, already adjusted to the new order. Sorting comes
// before selecting because those indexes mean play order. Redrawing is off meanwhile, so the
// rebuild does not flicker.
void CPlayListPage::Fill(const std::vector<int>& select) {
  m_List.SetRedraw(FALSE);
  m_List.DeleteAllItems();
  for (size_t i = 0; i < m_items.size(); ++i) m_List.AddItem(new CPlayListItem(m_items[i].item, m_items[i].seconds, (int)i));
  m_List.Sort();
  for (int i : select) m_List.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_List.SetRedraw(TRUE);
  m_List.Invalidate();
  UpdateButtons();
}

// The list and the view bar change together, so that the checked button agrees with the view
// shown.
void CPlayListPage::SetListView(long view) {
  m_List.SetView(view);
  m_ViewBar.CheckView(view);
}

BOOL CPlayListPage::OnInitDialog() {
  CWaitCursor wait;
  CPropertyPage::OnInitDialog();
  m_Accel.SetAcceleratorTable(AfxGetResourceHandle(), IDR_MUSIC_ACCEL);
  m_ViewBar.CreateAt(this, IDC_MUSIC_TOOLBAR_SITE, IDC_MUSIC_VIEWBAR, kViewButtons, kViewButtons, kViewBarWidth);
  // The list must be attached and initialized before its view is read and rows are added, and
  // SetListView also needs the view bar created above.
  m_List.SubclassDlgItem(IDC_MUSIC_LIST, this);
  m_List.Initialize();
  SetListView(m_List.GetView());
  m_Volume.SubclassDlgItem(IDC_MUSIC_VOLUME, this);
  bool failed = false;
  const std::vector<VOX_MUSIC_ITEM> stored = m_music.items;
  m_items.clear();
  // An item that cannot be measured gets no row, and since Collect rebuilds the item list from the
  // rows, it is missing from what is stored after that. One message below covers all the failures.
  for (const VOX_MUSIC_ITEM& item : stored)
    if (!AddItem(item)) failed = true;
  Fill();
  if (failed) MessageBox(CResString(IDS_MUSIC_NOT_ADDED), CResString(IDS_MUSIC_ADD_ERROR), MB_ICONEXCLAMATION | MB_OK);
  // The range comes before the position, because a new trackbar ends at 100 and would cut off
  // higher positions. The low half of the volume is scaled from 0..65535 to 0..256: 0x8000 gives
  // 32768 x 256 / 65535 = 128, rounded down.
  m_Volume.SetRange(0, 256);
  m_Volume.SetPos((int)((m_music.volume & 0xFFFF) * 256 / 65535));
  return TRUE;
}

// The indexes come in ascending order, which the move checks, MoveSelected and RemoveSelected
// build on. The result is empty while the list control does not exist.
std::vector<int> CPlayListPage::Selected() const {
  std::vector<int> selected;
  if (!m_List.GetSafeHwnd()) return selected;
  for (int i = m_List.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_List.GetNextItem(i, LVNI_SELECTED))
    selected.push_back(i);
  return selected;
}

// Moving up needs a free place above the selection: with rows 1 and 3 of five selected it is
// allowed, with rows 0 and 2 it is not. An empty or a full selection has nothing to move past.
BOOL CPlayListPage::CanMoveUp() const {
  const std::vector<int> selected = Selected();
  return !selected.empty() && selected.size() < m_items.size() && selected.front() != 0;
}

BOOL CPlayListPage::CanMoveDown() const {
  const std::vector<int> selected = Selected();
  return !selected.empty() && selected.size() < m_items.size() && selected.back() != (int)m_items.size() - 1;
}

void CPlayListPage::UpdateButtons() {
  GetDlgItem(IDC_MUSIC_UP)->EnableWindow(CanMoveUp());
  GetDlgItem(IDC_MUSIC_DOWN)->EnableWindow(CanMoveDown());
  GetDlgItem(IDC_MUSIC_REMOVE)->EnableWindow(HasSelection());
  GetDlgItem(IDC_MUSIC_TEST)->EnableWindow(HasSelection());
}

void CPlayListPage::UpdateMenu(CMenu* menu) {
  const UINT on = MF_BYCOMMAND | MF_ENABLED, off = MF_BYCOMMAND | MF_GRAYED;
  menu->EnableMenuItem(ID_MUSIC_MOVEUP, CanMoveUp() ? on : off);
  menu->EnableMenuItem(ID_MUSIC_MOVEDOWN, CanMoveDown() ? on : off);
  menu->EnableMenuItem(ID_MUSIC_DELETE, HasSelection() ? on : off);
  menu->EnableMenuItem(ID_MUSIC_TESTITEMS, HasSelection() ? on : off);
  const long view = m_List.GetView();
  for (const ViewItem& v : kViewItems) {
    menu->CheckMenuItem(v.menu, MF_BYCOMMAND | (v.view == view ? MF_CHECKED : MF_UNCHECKED));
    menu->EnableMenuItem(v.menu, v.view == view ? off : on);
  }
}

// The step must be -1 or +1, because the checks guarantee one place beyond the selection and no
// more.
void CPlayListPage::MoveSelected(int step) {
  if (step < 0 ? !CanMoveUp() : !CanMoveDown()) return;
  std::vector<int> selected = Selected();
  // Going down, the lowest row moves first, so that adjacent selected rows do not swap with each
  // other. With A B C D and rows 1 and 2 selected, 2 swaps with 3, then 1 with 2, which gives A D
  // B C and the selection 3, 2.
  if (step > 0) std::reverse(selected.begin(), selected.end());
  for (int& i : selected) {
    std::swap(m_items[i], m_items[i + step]);
    i += step;
  }
  Fill(selected);
  SetModified(TRUE);
}

void CPlayListPage::RemoveSelected() {
  std::vector<int> selected = Selected();
  // Erases from the highest index down, so that the smaller indexes still to come stay valid.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) m_items.erase(m_items.begin() + *it);
  Fill();
  if (!selected.empty()) SetModified(TRUE);
}

BOOL CPlayListPage::TranslateKeys(MSG* msg) {
  // Takes keys meant for the page or a window inside it; keys for the sheet's own buttons or tabs
  // are left alone.
  if (!GetSafeHwnd() || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))) return FALSE;
  return m_Accel.TranslateDialogAccelerator(m_hWnd, msg) != 0;
}

BOOL CPlayListPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT command = LOWORD(wParam);
  // The view bar and the menu have different command numbers for the same four views. The bar is
  // asked first; a negative answer from both means that this is no view command.
  const long view = m_ViewBar.ViewOfCommand(command) >= 0 ? m_ViewBar.ViewOfCommand(command) : ViewOfMenuItem(command);
  if (view >= 0) {
    SetListView(view);
    return TRUE;
  }
  switch (command) {
    case ID_MUSIC_MOVEUP: OnUp(); return TRUE;
    case ID_MUSIC_MOVEDOWN: OnDown(); return TRUE;
    case ID_MUSIC_ADDFILES: OnAdd(); return TRUE;
    case ID_MUSIC_DELETE:
    case ID_MUSIC_DELETEKEY: OnRemove(); return TRUE;
    case ID_MUSIC_TESTITEMS:
      // OnTest looks for busy devices before it looks at the selection, so checking here avoids a
      // busy message when nothing is selected.
      if (HasSelection()) OnTest();
      return TRUE;
    default: break;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CPlayListPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (m_ViewBar.AnswerToolTip((NMHDR*)lParam, pResult)) return TRUE;
  return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

void CPlayListPage::OnUp() { MoveSelected(-1); }
void CPlayListPage::OnDown() { MoveSelected(+1); }
void CPlayListPage::OnRemove() {
  if (HasSelection()) RemoveSelected();
}

void CPlayListPage::OnAdd() {
  CFileDialog dialog(TRUE, NULL, NULL, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER,
                     CResString(IDS_MUSIC_FILTER), this);
  // With multiple selection the names share this one buffer, and GetNextPathName reads it after
  // the dialog has closed, so it must live until the loop below ends.
  std::vector<char> names(26000);
  dialog.m_ofn.lpstrFile = names.data();
  dialog.m_ofn.nMaxFile = (DWORD)names.size();
  // The dialog holds plain pointers to the title and the folder, so both strings must stay alive
  // and unchanged until DoModal returns.
  const CString title = CResString(IDS_MUSIC_ATTACH);
  dialog.m_ofn.lpstrTitle = title;
  dialog.m_ofn.lpstrInitialDir = m_strInitialPath;
  dialog.m_ofn.nFilterIndex = (DWORD)m_nInitialType;
  if (dialog.DoModal() != IDOK) return;
  CWaitCursor wait;
  // Set after the dialog was confirmed; cancelling keeps the remembered filter and folder.
  m_nInitialType = (int)dialog.m_ofn.nFilterIndex;
  // The chosen filter, not the file's extension, decides the item's type: filter 2 gives type 1,
  // MIDI.
  const int type = m_nInitialType - 1;  // filters 1 to 3: wave, MIDI, CD tracks
  bool failed = false;
  const size_t before = m_items.size();
  POSITION pos = dialog.GetStartPosition();
  while (pos != NULL) {
    const CString path = dialog.GetNextPathName(pos);
    const int slash = path.ReverseFind('\\');
    // The folder is remembered even when the file cannot be added.
    if (slash >= 0) m_strInitialPath = path.Left(slash);
    if (type < 0 || type > 2) continue;
    VOX_MUSIC_ITEM item;
    if (!MakeMusicItem((uint16_t)type, (const char*)path, &item) || !AddItem(item)) failed = true;
  }
  Fill();
  // Apply is offered when at least one file got in, even if others failed.
  if (m_items.size() != before) SetModified(TRUE);
  if (failed) MessageBox(CResString(IDS_MUSIC_NOT_ADDED), CResString(IDS_MUSIC_ADD_ERROR), MB_ICONEXCLAMATION | MB_OK);
}

uint32_t CPlayListPage::SliderVolume() const {
  // Scales 0..256 back to 0..65535: 256 gives 65535, 128 gives 32767. The way there and back is
  // not exact: a stored 0x8000 shows as 128 but reads back as 0x7FFF.
  const uint32_t half = (uint32_t)((m_Volume.GetPos() * 65535) / 256) & 0xFFFF;
  return half | (half << 16);
}

void CPlayListPage::OnTest() {
  // Playing is refused while one of the three kinds reports activity 1. A kind whose status cannot
  // be read does not count as busy.
  for (int32_t kind : {2, 0, 1}) {
    AUDIO_REQUEST request = {};
    request.nKind = kind;
    request.nOperation = AUDIO_STATUS_ACTIVITY;
    uint32_t activity = 0;
    if (GetAudioStatus(&request, &activity) != 0 && activity == 1) {
      MessageBox(CResString(IDS_MUSIC_BUSY), CResString(IDS_ERROR), MB_ICONEXCLAMATION | MB_OK);
      return;
    }
  }
  const std::vector<int> selected = Selected();
  if (selected.empty()) return;
  std::vector<PLAY_LIST_ITEM> list;
  for (int i : selected) {
    const Row& row = m_items[i];
    PLAY_LIST_ITEM item = {};
    item.DeviceKind = row.item.Type;
    // The volume as last set with the slider, even before Apply.
    item.Volume = (int32_t)m_music.volume;
    if (row.item.Type == kMusicCdTrack) {
      // AddItem let the row in with a track number above 0, so it is not checked again. The end is
      // one past the track: track 5 runs from 5 to 6.
      item.FirstTrack = CdTrackOfPath(row.item.Path);
      item.EndTrack = item.FirstTrack + 1;
    } else {
      lstrcpynA(item.Path, row.item.Path, sizeof item.Path);
      item.EndTrack = 1;
    }
    list.push_back(item);
  }
  PLAY_LIST_DATA data = {(int32_t)list.size(), list.data()};
  PlayAudioList(&data, GetParent());
}

void CPlayListPage::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  // Compared before storing, so that a scroll message that leaves the volume as it is does not
  // turn on Apply.
  if (bar != NULL && bar->m_hWnd == m_Volume.m_hWnd && m_music.volume != SliderVolume()) {
    m_music.volume = SliderVolume();
    SetModified(TRUE);
  }
  CPropertyPage::OnHScroll(code, position, bar);
}

void CPlayListPage::OnListChanged(NMHDR*, LRESULT* result) {
  UpdateButtons();
  *result = 0;
}

void CPlayListPage::OnListDoubleClick(NMHDR*, LRESULT* result) {
  if (HasSelection()) OnTest();
  *result = 0;
}

// Takes the first VOX_MUSIC_MAX_ITEMS rows; further rows stay on the page but are not stored. The
// volume is not read here, because OnHScroll keeps it current. m_bLeft tells Store that the page
// was shown; until then the engine's block is not rewritten.
void CPlayListPage::Collect() {
  if (!GetSafeHwnd()) return;
  m_music.items.clear();
  for (const Row& row : m_items) {
    if (m_music.items.size() >= VOX_MUSIC_MAX_ITEMS) break;
    m_music.items.push_back(row.item);
  }
  m_bLeft = TRUE;
}

BOOL CPlayListPage::OnKillActive() {
  Collect();
  return CPropertyPage::OnKillActive();
}

void CPlayListPage::OnOK() {
  Collect();
  CPropertyPage::OnOK();
}

// ---- the sheet ----

CMusicOnHoldSheet::CMusicOnHoldSheet(CWnd* parent) : CPropertySheet(IDS_MUSIC_CAPTION, parent), m_pPlayList(nullptr) {
  CAudioAPIManager audio;
  int any = 0;
  // One type that can play is enough to offer multimedia and to add the play list page. Otherwise
  // m_pPlayList stays null, and code that uses it must check for that.
  for (int type = 0; type <= 2; ++type) {
    int result = 0;
    if (audio.GetCapability(type, (unsigned)-1, AUDIO_CAPABILITY_PLAY, &result) && result) any = 1;
  }
  m_pControl = new CMusicControlPage(any);
  AddPage(m_pControl);
  if (any) {
    m_pPlayList = new CPlayListPage;
    AddPage(m_pPlayList);
  }
}

// The sheet owns its pages; deleting a null m_pPlayList does nothing.
CMusicOnHoldSheet::~CMusicOnHoldSheet() {
  delete m_pControl;
  delete m_pPlayList;
}

INT_PTR CMusicOnHoldSheet::DoModal() {
  const INT_PTR result = CPropertySheet::DoModal();
  // The windows are gone by now, so Store works from what the pages collected.
  if (result == IDOK) Store();
  return result;
}

BOOL CMusicOnHoldSheet::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  // The stored place, or the middle of the desktop when none is stored.
  WINDOWPLACEMENT wp;
  const CString stored = GetPrivateConfigString(HKEY_LOCAL_MACHINE, kPlacementKey, "00", "");
  if (ParsePlacement(stored, &wp)) {
    // The stored show state is overridden, so a minimized or maximized one is not restored: the
    // window is placed hidden and then shown.
    wp.showCmd = SW_HIDE;
    SetWindowPlacement(&wp);
    ShowWindow(SW_SHOW);
  } else {
    CenterWindow(CWnd::GetDesktopWindow());
  }
  return result;
}

LRESULT CMusicOnHoldSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // During WM_DESTROY the window still exists and can tell its place, so this comes before the
  // base class.
  if (message == WM_DESTROY) {
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    if (GetWindowPlacement(&wp))
      SetPrivateConfigString(HKEY_LOCAL_MACHINE, kPlacementKey, "00", PlacementText(wp));
  }
  return CPropertySheet::WindowProc(message, wParam, lParam);
}

BOOL CMusicOnHoldSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Apply: the pages take their controls' values (and the sheet turns Apply off again),
  // then everything is stored as OK stores it, the sheet staying open.
  if (LOWORD(wParam) == ID_APPLY_NOW && HIWORD(wParam) == BN_CLICKED) {
    // By MFC's default a page's OnApply calls OnOK, which runs Collect here, so Store must come
    // second.
    DefWindowProc(WM_COMMAND, wParam, lParam);
    Store();
    return TRUE;
  }
  return CPropertySheet::OnCommand(wParam, lParam);
}

BOOL CMusicOnHoldSheet::PreTranslateMessage(MSG* msg) {
  // Keys are offered to the play list's accelerators before the usual dialog handling, and only
  // while that page is in front.
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_pPlayList != nullptr &&
      GetActivePage() == m_pPlayList && m_pPlayList->TranslateKeys(msg))
    return TRUE;
  return CPropertySheet::PreTranslateMessage(msg);
}

void CMusicOnHoldSheet::Store() {
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kKey, "Enabled", (unsigned long)m_pControl->m_bEnabled);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kKey, "Source", (unsigned long)m_pControl->m_nSource);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kKey, "Sequence", (unsigned long)m_pControl->m_nSequence);
  if (m_pPlayList) {
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, kKey, "InitialPath", m_pPlayList->GetInitialPath());
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kKey, "InitialType", (unsigned long)m_pPlayList->GetInitialType());
    // The folder and filter above are stored in any case, but the block is sent only once the page
    // has collected.
    if (m_pPlayList->WasLeft()) StoreMusicOnHold(m_pPlayList->GetMusic());
  }
}

void ConfigureMusicOnHold(CWnd* parent) {
  CMusicOnHoldSheet sheet(parent);
  sheet.DoModal();
}
