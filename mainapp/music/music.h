// Music on hold: the sheet with the page that switches it on and chooses its source and
// sequence (kept under "Phone\MusicOnHold"), and the page that edits the play list the voice
// engine keeps.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>

#include "musicblock.h"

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
  DECLARE_MESSAGE_MAP()
  BOOL m_bSoundCard;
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

 protected:
  struct Row {
    VOX_MUSIC_ITEM item;
    int seconds;
  };
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnOK() override;
  void Collect();
  void Fill();
  void UpdateButtons();
  std::vector<int> Selected() const;
  afx_msg void OnUp();
  afx_msg void OnDown();
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnTest();
  afx_msg void OnListChanged(NMHDR* nm, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  MusicOnHold m_music;
  std::vector<Row> m_items;
  CListCtrl m_List;
  CSliderCtrl m_Volume;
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
  // Stores what the pages hold (the sheet's OK).
  void Store();

 protected:
  CMusicControlPage* m_pControl;
  CPlayListPage* m_pPlayList;
};

// The main window's Music on Hold command.
void ConfigureMusicOnHold(CWnd* parent);
