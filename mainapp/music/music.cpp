#include "music.h"

#include <stdio.h>

#include "cextstr.h"
#include <string.h>

#include <algorithm>

#include "audiomgr.h"
#include "cextlocale.h"
#include "cfgids.h"
#include "musicres.h"
#include "outbox/tasklist.h"
#include "vlmaud.h"
#include "vlpcfg.h"
#include "vlvox32.h"

namespace {

const char kKey[] = "Phone\\MusicOnHold";
const char kWidthsKey[] = "Phone\\MusicOnHold\\Widths";
const char kPlacementKey[] = "Phone\\MusicOnHold\\Placement";
const uint32_t kLargestBlock = 26219;  // 18 + 262 x 100 and one byte more


unsigned long Option(const char* name, unsigned long fallback) {
  return GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kKey, name, fallback);
}

CString FileNameOf(const char* path) {
  const CString p = path;
  const int slash = p.ReverseFind('\\');
  return slash >= 0 ? p.Mid(slash + 1) : p;
}

typedef int(__cdecl* PLAY_AUDIO_LIST)(PLAY_LIST_DATA*, HWND);

}  // namespace

MusicOnHold ReadMusicOnHold() {
  MusicOnHold music;
  uint32_t size = 0;
  if (VoxGetMusicOnHold(4, &size, sizeof size) != 0 || size <= 17 || size >= kLargestBlock) return music;
  std::vector<uint8_t> block(size);
  if (VoxGetMusicOnHold(4, block.data(), size) != 0) return music;
  ParseMusicBlock(block.data(), block.size(), &music);
  return music;
}

BOOL StoreMusicOnHold(const MusicOnHold& music) {
  const std::vector<uint8_t> block = BuildMusicBlock(music);
  return VoxSetMusicOnHold(4, block.data()) == 0;
}

// ---- Music Control ----

BEGIN_MESSAGE_MAP(CMusicControlPage, CPropertyPage)
  ON_BN_CLICKED(IDC_MUSIC_LINE_IN, OnSource)
  ON_BN_CLICKED(IDC_MUSIC_MULTIMEDIA, OnSource)
END_MESSAGE_MAP()

CMusicControlPage::CMusicControlPage(BOOL soundCard) : CPropertyPage(IDD_MUSIC_CONTROL), m_bSoundCard(soundCard) {
  m_bEnabled = Option("Enabled", 0) != 0;
  m_nSource = (int)Option("Source", 4);
  m_nSequence = (int)Option("Sequence", 0);
}

BOOL CMusicControlPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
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

void CMusicControlPage::OnSource() { GetDlgItem(IDC_MUSIC_ENABLED)->EnableWindow(TRUE); }

void CMusicControlPage::Collect() {
  if (!GetSafeHwnd()) return;
  m_bEnabled = IsDlgButtonChecked(IDC_MUSIC_ENABLED) == BST_CHECKED;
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

BEGIN_MESSAGE_MAP(CPlayListPage, CPropertyPage)
  ON_BN_CLICKED(IDC_MUSIC_UP, OnUp)
  ON_BN_CLICKED(IDC_MUSIC_DOWN, OnDown)
  ON_BN_CLICKED(IDC_MUSIC_ADD, OnAdd)
  ON_BN_CLICKED(IDC_MUSIC_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_MUSIC_TEST, OnTest)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_MUSIC_LIST, OnListChanged)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CPlayListPage::CPlayListPage() : CPropertyPage(IDD_MUSIC_PLAYLIST) {
  m_music = ReadMusicOnHold();
  m_strInitialPath = GetPrivateConfigString(HKEY_LOCAL_MACHINE, kKey, "InitialPath", GetConfigString(CFGSTR_DATA_DIR, 0));
  m_nInitialType = (int)Option("InitialType", 0);
}

BOOL CPlayListPage::AddItem(const VOX_MUSIC_ITEM& item) {
  CAudioAPIManager audio;
  AUDIO_ITEM_DATA data = {};
  std::string lower = item.Path;
  int track = 0;
  if (item.Type == kMusicCdTrack) {
    track = CdTrackOfPath(lower);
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
  if (item.Type == kMusicCdTrack)
    row.seconds = (int)((duration % 10000) / 100 * 60 + duration % 100);
  else
    row.seconds = (int)CDisplaySeconds(duration).GetSeconds();
  m_items.push_back(row);
  if (m_List.GetSafeHwnd()) Fill();
  return TRUE;
}

void CPlayListPage::Fill() {
  m_List.DeleteAllItems();
  for (size_t i = 0; i < m_items.size(); ++i) {
    const Row& row = m_items[i];
    m_List.InsertItem((int)i, FileNameOf(row.item.Path));
    char length[32];
    snprintf(length, sizeof length, "%02i:%02i", row.seconds / 60, row.seconds % 60);
    m_List.SetItemText((int)i, 1, length);
    const UINT type = row.item.Type == kMusicWave ? IDS_MUSIC_WAVE : row.item.Type == kMusicMidi ? IDS_MUSIC_MIDI : IDS_MUSIC_CD;
    m_List.SetItemText((int)i, 2, CResString(type));
  }
  UpdateButtons();
}

BOOL CPlayListPage::OnInitDialog() {
  CWaitCursor wait;
  CPropertyPage::OnInitDialog();
  m_List.SubclassDlgItem(IDC_MUSIC_LIST, this);
  m_Volume.SubclassDlgItem(IDC_MUSIC_VOLUME, this);
  const UINT titles[] = {IDS_MUSIC_NAME, IDS_MUSIC_LENGTH, IDS_MUSIC_TYPE};
  for (int i = 0; i < 3; ++i) {
    char name[8];
    snprintf(name, sizeof name, "%02d", i);
    m_List.InsertColumn(i, CResString(titles[i]), LVCFMT_LEFT, (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kWidthsKey, name, 100));
  }
  bool failed = false;
  const std::vector<VOX_MUSIC_ITEM> stored = m_music.items;
  for (const VOX_MUSIC_ITEM& item : stored)
    if (!AddItem(item)) failed = true;
  Fill();
  if (failed) MessageBox(CResString(IDS_MUSIC_NOT_ADDED), CResString(IDS_MUSIC_ADD_ERROR), MB_ICONEXCLAMATION | MB_OK);
  m_Volume.SetRange(0, 256);
  m_Volume.SetPos((int)((m_music.volume & 0xFFFF) * 256 / 65535));
  return TRUE;
}

std::vector<int> CPlayListPage::Selected() const {
  std::vector<int> selected;
  for (int i = m_List.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_List.GetNextItem(i, LVNI_SELECTED))
    selected.push_back(i);
  return selected;
}

void CPlayListPage::UpdateButtons() {
  const std::vector<int> selected = Selected();
  const int count = (int)m_items.size();
  const bool some = !selected.empty() && (int)selected.size() < count;
  GetDlgItem(IDC_MUSIC_UP)->EnableWindow(some && selected.front() != 0);
  GetDlgItem(IDC_MUSIC_DOWN)->EnableWindow(some && selected.back() != count - 1);
  GetDlgItem(IDC_MUSIC_REMOVE)->EnableWindow(!selected.empty());
  GetDlgItem(IDC_MUSIC_TEST)->EnableWindow(!selected.empty());
}

void CPlayListPage::MoveSelected(int step) {
  std::vector<int> selected = Selected();
  if (step > 0) std::reverse(selected.begin(), selected.end());
  for (int i : selected) {
    const int j = i + step;
    if (j < 0 || j >= (int)m_items.size()) return;
    std::swap(m_items[i], m_items[j]);
  }
  Fill();
  for (int i : selected) m_List.SetItemState(i + step, LVIS_SELECTED, LVIS_SELECTED);
  UpdateButtons();
}

void CPlayListPage::RemoveSelected() {
  std::vector<int> selected = Selected();
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) m_items.erase(m_items.begin() + *it);
  Fill();
}

void CPlayListPage::OnUp() { MoveSelected(-1); }
void CPlayListPage::OnDown() { MoveSelected(+1); }
void CPlayListPage::OnRemove() { RemoveSelected(); }

void CPlayListPage::OnAdd() {
  CFileDialog dialog(TRUE, NULL, NULL, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER,
                     CResString(IDS_MUSIC_FILTER), this);
  std::vector<char> names(26000);
  dialog.m_ofn.lpstrFile = names.data();
  dialog.m_ofn.nMaxFile = (DWORD)names.size();
  const CString title = CResString(IDS_MUSIC_ATTACH);
  dialog.m_ofn.lpstrTitle = title;
  dialog.m_ofn.lpstrInitialDir = m_strInitialPath;
  dialog.m_ofn.nFilterIndex = (DWORD)m_nInitialType;
  if (dialog.DoModal() != IDOK) return;
  CWaitCursor wait;
  m_nInitialType = (int)dialog.m_ofn.nFilterIndex;
  const int type = m_nInitialType - 1;  // filters 1 to 3: wave, MIDI, CD tracks
  bool failed = false;
  POSITION pos = dialog.GetStartPosition();
  while (pos != NULL) {
    const CString path = dialog.GetNextPathName(pos);
    const int slash = path.ReverseFind('\\');
    if (slash >= 0) m_strInitialPath = path.Left(slash);
    if (type < 0 || type > 2) continue;
    VOX_MUSIC_ITEM item;
    if (!MakeMusicItem((uint16_t)type, (const char*)path, &item) || !AddItem(item)) failed = true;
  }
  if (failed) MessageBox(CResString(IDS_MUSIC_NOT_ADDED), CResString(IDS_MUSIC_ADD_ERROR), MB_ICONEXCLAMATION | MB_OK);
}

void CPlayListPage::OnTest() {
  for (int32_t kind : {2, 0, 1}) {
    AUDIO_REQUEST request = {};
    request.nKind = kind;
    request.nOperation = 0;  // activity
    uint32_t activity = 0;
    if (GetAudioStatus(&request, &activity) != 0 && activity == 1) {
      MessageBox(CResString(IDS_MUSIC_BUSY), CResString(320), MB_ICONEXCLAMATION | MB_OK);
      return;
    }
  }
  std::vector<PLAY_LIST_ITEM> list;
  for (int i : Selected()) {
    const Row& row = m_items[i];
    PLAY_LIST_ITEM item = {};
    item.DeviceKind = row.item.Type;
    item.Volume = (int32_t)((m_Volume.GetPos() * 65535) / 256);
    if (row.item.Type == kMusicCdTrack) {
      item.FirstTrack = CdTrackOfPath(row.item.Path);
      item.EndTrack = item.FirstTrack + 1;
    } else {
      strncpy(item.Path, row.item.Path, sizeof item.Path - 1);
      item.EndTrack = 1;
    }
    list.push_back(item);
  }
  PLAY_LIST_DATA data = {(int32_t)list.size(), list.data()};
  HMODULE ui = ::LoadLibraryA("VLPCUI32.dll");
  PLAY_AUDIO_LIST play = ui ? reinterpret_cast<PLAY_AUDIO_LIST>(reinterpret_cast<void*>(::GetProcAddress(ui, "PlayAudioList"))) : nullptr;
  if (play) play(&data, GetParent()->GetSafeHwnd());
  if (ui) ::FreeLibrary(ui);
}

void CPlayListPage::OnListChanged(NMHDR*, LRESULT* result) {
  UpdateButtons();
  *result = 0;
}

void CPlayListPage::Collect() {
  if (!GetSafeHwnd()) return;
  m_music.items.clear();
  for (const Row& row : m_items) {
    if (m_music.items.size() >= VOX_MUSIC_MAX_ITEMS) break;
    m_music.items.push_back(row.item);
  }
  const uint32_t half = (uint32_t)((m_Volume.GetPos() * 65535) / 256) & 0xFFFF;
  m_music.volume = half | (half << 16);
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

void CPlayListPage::OnDestroy() {
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kKey, "View", 1);
  for (int i = 0; i < 3; ++i) {
    char name[8];
    snprintf(name, sizeof name, "%02d", i);
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kWidthsKey, name, (unsigned long)m_List.GetColumnWidth(i));
  }
  CPropertyPage::OnDestroy();
}

// ---- the sheet ----

CMusicOnHoldSheet::CMusicOnHoldSheet(CWnd* parent) : CPropertySheet(IDS_MUSIC_CAPTION, parent), m_pPlayList(nullptr) {
  CAudioAPIManager audio;
  int any = 0;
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

CMusicOnHoldSheet::~CMusicOnHoldSheet() {
  delete m_pControl;
  delete m_pPlayList;
}

INT_PTR CMusicOnHoldSheet::DoModal() {
  const INT_PTR result = CPropertySheet::DoModal();
  if (result == IDOK) Store();
  return result;
}

void CMusicOnHoldSheet::Store() {
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kKey, "Enabled", (unsigned long)m_pControl->m_bEnabled);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kKey, "Source", (unsigned long)m_pControl->m_nSource);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kKey, "Sequence", (unsigned long)m_pControl->m_nSequence);
  if (m_pPlayList) {
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, kKey, "InitialPath", m_pPlayList->GetInitialPath());
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kKey, "InitialType", (unsigned long)m_pPlayList->GetInitialType());
    if (m_pPlayList->WasLeft()) StoreMusicOnHold(m_pPlayList->GetMusic());
  }
}

void ConfigureMusicOnHold(CWnd* parent) {
  CMusicOnHoldSheet sheet(parent);
  sheet.DoModal();
}
