// The phone panel: the child dialog of the main window that works the telephone. A keypad,
// the dial combo box with the last numbers dialled, Dial, Flash, Mute, Hold and Speaker, the
// speaker and microphone levels, the speed-dial and phone-book pages, the display and the
// Inbox and Outbox buttons. It drives the line through the line-control functions, waits
// (for a bounded time) for the engine when the user asks for something before it is ready,
// keeps the list windows this program opened and decides which menu items exist.
#pragma once

#include <afxwin.h>

#include "bmbutton.h"
#include "datalist.h"
#include "dialcombo.h"
#include "dropopen.h"
#include "imagebtn.h"
#include "lcdstatic.h"
#include "phonebook.h"
#include "slotbtn.h"
#include "speeddial/speeddial.h"
#include "tabwnd.h"

class CPleaseWaitDialog;
class CListWindow;

class CPhonePanel : public CDialog {
 public:
  CPhonePanel();
  ~CPhonePanel() override;

  BOOL Create(CWnd* parent);

  // What the user asks of the line; a request made while the engine is not ready waits for it.
  enum Action { kNone = 0, kDial = 1, kSpeaker = 2, kReceive = 3 };
  // A manual reception waiting for the engine to become ready.
  BOOL HasPendingReceive() const { return m_pending.kind == kReceive; }
  int GetPendingAction() const { return m_pending.kind; }
  // Registers a manual reception that waits for the engine (the main window started the
  // line steward already).
  void RegisterPendingReceive(DWORD tickCount);
  // Receives a fax now (the engine must be ready); tells the user when no reception started.
  void ReceiveNow();

  // The notice shown while a pending action waits for the engine (null when none).
  CPleaseWaitDialog* GetWaitNotice() const { return m_pending.wait; }
  CDialComboBox& GetDialCombo() { return m_dial; }
  CTabWindow& GetTabs() { return m_tabs; }
  CLcdDisplay& GetLcd() { return m_lcd; }
  CPhoneFile& GetPhoneBook() { return m_book; }
  CDataListBox& GetPhoneBookList() { return m_bookList; }
  BOOL IsInCall() const { return m_bInCall; }
  BOOL IsFullPanel() const { return m_bFullPanel; }
  int GetSpeakerLevel() const { return m_nSpeakerLevel; }
  int GetMicrophoneLevel() const { return m_nMicrophoneLevel; }
  CImageButton& GetHoldButton() { return m_hold; }
  const CSpeedDialSlots& GetSpeedDialSlots() const { return m_slots; }

  // Runs the speed-dial dialog on the panel's slots with slot chosen (-1: none) and shows
  // the slots as they are afterwards.
  void ConfigureSpeedDial(int slot);
  CImageButton& GetMuteButton() { return m_mute; }

  // The kind the panel looks for in other copies of the program.
  void SetSearchKind(const char* kind) { m_pszSearchKind = kind; }
  const char* GetSearchKind() const { return m_pszSearchKind; }

  // The list window of a kind this panel opened, or null.
  CListWindow* GetListWindow(const char* kind) const;
  void RememberListWindow(const char* kind, CListWindow* window);

  // The main window's menu rules, applied to a popup each time it opens.
  void ApplyMenuRules(CMenu* popup);

  // The two timers' work (the timers call them; a test may call them at its own pace).
  void OnSecondTick();
  void OnBlinkTick();

  // The clock of the pending actions, in milliseconds (GetTickCount unless a test sets one).
  typedef DWORD(WINAPI* Clock)();
  static void SetClock(Clock clock);

  // Hangs up, saves its settings, stops its timers and closes the list windows it opened.
  void Shutdown();

  enum { kSecondTimer = 2000, kBlinkTimer = 2001 };
  // A pending action gives up after this long in a state that is neither ready nor
  // initializing, and after kPendingLimitMs in any state.
  enum { kPendingLapseMs = 15000, kPendingLimitMs = 120000 };
  enum { kMaxDialText = 40 };

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnParentNotify(UINT message, LPARAM lParam);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg LRESULT OnDialEnter(WPARAM, LPARAM);
  afx_msg LRESULT OnDialTextChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnPageHiding(WPARAM, LPARAM);
  afx_msg LRESULT OnPageShown(WPARAM, LPARAM);
  afx_msg LRESULT OnSettingChange(WPARAM, LPARAM);
  afx_msg LRESULT OnSlotSettings(WPARAM, LPARAM);
  afx_msg BOOL OnToolTipNeedText(UINT, NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

  // The controls of the compact layout's cut.
  void Layout();
  void ReadVoiceFeatures();

  // Requests and their results.
  void Request(int kind);
  void RunAction(int kind);
  void Dial();
  void SpeakerOn();
  BOOL DialResult(int result);
  void Message(UINT text);
  void HangUp();
  void BeginCallDisplay();
  void IdleDisplay();
  void OnKey(char key);
  void OnClear();
  void OnFlash();
  void OnMute();
  void OnHold();
  void OnSpeedDial(int slot);
  void ShowSpeedDialSlots();
  void UpdateDialButton();
  void SetDialText(const CString& text, int caret);

  // The pending action.
  void EndPending(BOOL enableButton);
  void CheckPending();

  // Phone book page.
  void FillPhoneBook();
  void OpenPhoneBook(const char* path, BOOL report);
  void ReloadPhoneBook();
  void OnPhoneBookSelect();
  void OnPhoneBookFile();
  void OnPhoneBookBrowse();

  int Slot(const char* kind) const;

  CDialComboBox m_dial;
  CTabWindow m_tabs;
  CLcdDisplay m_lcd;
  CBrush m_lcdBrush;
  COLORREF m_crBack, m_crLarge, m_crSmall;

  CImageButton m_keys[12];
  CImageButton m_dialButton, m_flash, m_speaker, m_mute, m_hold;
  CBMButton m_inbox, m_outbox, m_clear;
  CBlinkButtonManager m_blink;
  CDataListBox m_bookList;
  CDropOpenListEx m_bookFiles;
  CRightClickButton m_slotButtons[CSpeedDialSlots::kCount];
  CHoverLabel m_slotLabels[CSpeedDialSlots::kCount];

  BOOL m_bVoice, m_bFullPanel;
  WORD m_wFeatures;  // bit 0 mute, 1 flash, 2 hold, 3 music on hold
  DWORD m_dwSettingsStamp;
  BOOL m_bInCall;
  CString m_strNumber;
  CSpeedDialSlots m_slots;
  int m_nSpeakerLevel, m_nMicrophoneLevel;
  CPhoneFile m_book;
  long m_lBookStamp;

  struct Pending {
    int kind = kNone;
    DWORD start = 0;
    BOOL initializing = FALSE;
    CPleaseWaitDialog* wait = NULL;
  } m_pending;

  const char* m_pszSearchKind;
  CListWindow* m_lists[3];
};
