// Music on hold: the sheet with the page that switches it on and chooses its source and
// sequence (kept under "Phone\MusicOnHold"), and the page that edits the play list the voice
// engine keeps.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>

#include "dlgaccel.h"
#include "musicblock.h"
#include "stdlistctrl.h"
#include "viewbar.h"

// The block as the voice engine holds it; the default when it cannot be read or is not a
// whole block.
MusicOnHold ReadMusicOnHold();
BOOL StoreMusicOnHold(const MusicOnHold& music);

class CMusicControlPage : public CPropertyPage {
 public:
  CMusicControlPage(BOOL soundCard);
  int m_bEnabled;
  int m_nSource;    // 3 line in, 4 multimedia
  int m_nSequence;  // 0 continue, 1 restart

 protected:
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnOK() override;
  void Collect();
  afx_msg void OnSource();
  // A choice changed: the sheet offers Apply.
  afx_msg void OnChanged();
  DECLARE_MESSAGE_MAP()
  BOOL m_bSoundCard;
};

// One row of the play list: the engine's item, its length and its place in the list.
class CPlayListItem : public CStdListCtrlItem {
 public:
  CPlayListItem(const VOX_MUSIC_ITEM& item, int seconds, int position);
  // Name (the path's file name), Length ("mm:ss"), Type.
  const char* GetColumnText(UINT column) override;
  // Rows sort by their place in the list.
  static int CALLBACK ComparePositions(LPARAM first, LPARAM second, LPARAM);

  VOX_MUSIC_ITEM m_Item;
  int m_nSeconds;
  int m_nPosition;
};

class CPlayListPage;

// The play list: Name, Length and Type in the report view, the shell's icons, the pop-up menu
// whose commands go to the page; the view and the report view's widths are kept when it goes.
class CPlayListCtrl : public CStdListCtrl {
 public:
  BOOL Initialize() override;
  BOOL PreProcessPopUpMenu(CMenu* menu) override;
  // The rows in list order (their position numbers 0, 1, 2, ...).
  CPlayListItem* Row(int index) { return static_cast<CPlayListItem*>(GetListItem(index)); }

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CPlayListPage : public CPropertyPage {
 public:
  CPlayListPage();

  // Adds an item measured by the audio library; FALSE when it cannot be measured.
  BOOL AddItem(const VOX_MUSIC_ITEM& item);
  int GetCount() const { return (int)m_items.size(); }
  const MusicOnHold& GetMusic() const { return m_music; }
  BOOL WasLeft() const { return m_bLeft; }
  CString GetInitialPath() const { return m_strInitialPath; }
  int GetInitialType() const { return m_nInitialType; }
  void MoveSelected(int step);
  void RemoveSelected();
  // What the selection allows: moving up, moving down, deleting and testing.
  BOOL CanMoveUp() const;
  BOOL CanMoveDown() const;
  BOOL HasSelection() const { return !Selected().empty(); }
  // Sets the menu's items as the selection and the view allow.
  void UpdateMenu(CMenu* menu);
  // The page's accelerators (Delete) for a key message of its windows; TRUE when taken.
  BOOL TranslateKeys(MSG* msg);
  // The volume the slider gives, in both halves.
  uint32_t SliderVolume() const;

 protected:
  struct Row {
    VOX_MUSIC_ITEM item;
    int seconds;
  };
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void Collect();
  // Fills the list from the rows and selects the given ones.
  void Fill(const std::vector<int>& select = std::vector<int>());
  void UpdateButtons();
  void SetListView(long view);
  std::vector<int> Selected() const;
  afx_msg void OnUp();
  afx_msg void OnDown();
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnTest();
  afx_msg void OnListChanged(NMHDR* nm, LRESULT* result);
  afx_msg void OnListDoubleClick(NMHDR* nm, LRESULT* result);
  // The slider sets the volume while it is dragged and where it stops; untouched, the stored
  // volume stays as it was.
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

  MusicOnHold m_music;
  std::vector<Row> m_items;
  CPlayListCtrl m_List;
  CViewBar m_ViewBar;
  CSliderCtrl m_Volume;
  CDialogAccelerator m_Accel;
  CString m_strInitialPath;
  int m_nInitialType;
  BOOL m_bLeft = FALSE;
};

class CMusicOnHoldSheet : public CPropertySheet {
 public:
  explicit CMusicOnHoldSheet(CWnd* parent);
  ~CMusicOnHoldSheet() override;
  INT_PTR DoModal() override;
  CMusicControlPage& GetControlPage() { return *m_pControl; }
  CPlayListPage* GetPlayListPage() { return m_pPlayList; }
  // Stores what the pages hold (the sheet's OK and Apply).
  void Store();

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  CMusicControlPage* m_pControl;
  CPlayListPage* m_pPlayList;
};

// The main window's Music on Hold command.
void ConfigureMusicOnHold(CWnd* parent);
