/*
 * Runs the phone panel dialog: keypad, dial field, call buttons, display, speed-dial and phone
 * book pages. Clicks arrive in OnCommand; dialling and the speaker go through Request, which
 * either runs RunAction at once or parks a single pending action that the one-second timer retries
 * in CheckPending. BeginCallDisplay and IdleDisplay switch the panel between call and idle and set
 * m_bInCall, which decides whether a key is sent to the line or typed into the dial field.
 * OnInitDialog attaches the controls before it loads slots, levels and dial texts, and Shutdown
 * ends the call, stores the levels and destroys the list windows still open.
 */
#include "panel.h"

#include <string.h>

#include <afxdlgs.h>
#include <commctrl.h>
#include <cfgids.h>
#include <vlfapi32.h>
#include <vlpcfg.h>

#include "cextstr.h"
#include "linectl.h"
#include "listwnd.h"
#include "mainapp.h"
#include "phoneres.h"
#include "pleasewait.h"
#include "resource.h"
#include "utilshell.h"
#include "vlpbui.h"

namespace {

const char kPanelKey[] = CFGKEY_PHONEBOOKUI;
const char kLcdKey[] = CFGKEY_PHONEBOOKUI "\\LCD";
const char kListKey[] = CFGKEY_PHONEBOOKUI "\\List";
const char kMusicKey[] = CFGKEY_PHONE "\\MusicOnHold";
// Indexed by a key's offset from IDC_KEY_FIRST, so the order must match the control numbers:
// offset 0 is 1, 9 is the star, 10 is 0 and 11 is the hash.
const char kKeys[] = "123456789*0#";

// Eight buttons take 2905 to 2912 and their labels 2913 to 2920. The two ranges touch, so a ninth
// button would run into the first label.
const UINT kSpeedButton = 2905, kSpeedLabel = 2913;

// Controls of the full panel only: hidden in the compact layout.
const UINT kFullOnly[] = {IDC_TAB_PLACEHOLDER, 1407, 1408, 1409, 1410, 1411, 1412, 1413, 1414, 1415, 1416, 1417,
                          1418, IDC_DIAL_COMBO, IDC_PANEL_DIAL, IDC_PANEL_FLASH, IDC_PANEL_MUTE, IDC_PANEL_HOLD,
                          IDC_PANEL_SPEAKER, 2925, 2926, 2928, IDC_SPEAKER_LEVEL, 2927, 2929, 2930,
                          IDC_MICROPHONE_LEVEL, IDC_PANEL_CLEAR};

// The tick source for pending requests, one for the whole program rather than one per panel.
// SetClock replaces it.
CPhonePanel::Clock g_clock = ::GetTickCount;

// A stored level outside 0-100 reads as 50.
int StoredLevel(const char* name) {
  // Read as an unsigned value, so one upper bound is enough: a stored -1 becomes a huge number and
  // gives 50, 100 stays 100, and 101 gives 50.
  const DWORD level = GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPanelKey, name, 50);
  return level <= 100 ? int(level) : 50;
}

// The voice engine's code for the stored music-on-hold source: 0 (no music) when music on
// hold is off; the music page stores 3 for the line input and 4 for a multimedia file. The
// line input is the voice engine's source 3, so 3 keeps its own code rather than falling to
// "no music".
int MusicCode() {
  if (GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kMusicKey, "Enabled", 0) == 0) return 0;
  // A missing source reads as -1 here, matches no case and ends as 0, the same as music switched
  // off.
  switch (long(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kMusicKey, "Source", DWORD(-1)))) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 3;
    case 4: return 4;
  }
  return 0;
}

// Returns the low four feature bits: 1 allows mute, 2 flash, 4 hold, and 8 the music-on-hold menu
// item. The structure is cleared first, so a query that fills in nothing reads as no features.
WORD FeatureBits() {
  FAPI_VOICE_CAPS caps;
  memset(&caps, 0, sizeof caps);
  VapiGetCapabilities(&caps, sizeof caps);
  return WORD(caps.FeatureBits & 0x0F);
}

void WarnNoLineSteward(CWnd* owner) {
  ::MessageBoxA(owner->GetSafeHwnd(), CResString(IDS_NO_LINE_STEWARD), CResString(IDS_ERROR), MB_OK | MB_ICONWARNING);
}

}  // namespace

BEGIN_MESSAGE_MAP(CPhonePanel, CDialog)
  ON_WM_TIMER()
  ON_WM_PARENTNOTIFY()
  ON_WM_CTLCOLOR()
  ON_WM_HSCROLL()
  ON_MESSAGE(WM_DIAL_ENTER, OnDialEnter)
  ON_MESSAGE(WM_DIAL_TEXT_CHANGED, OnDialTextChanged)
  ON_MESSAGE(WM_TAB_PAGE_HIDING, OnPageHiding)
  ON_MESSAGE(WM_TAB_PAGE_SHOWN, OnPageShown)
  ON_MESSAGE(WM_SETTINGCHANGE, OnSettingChange)
  ON_MESSAGE(WM_SLOT_SETTINGS, OnSlotSettings)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFFu, OnToolTipNeedText)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFFFFFFu, OnToolTipNeedText)
END_MESSAGE_MAP()

CPhonePanel::CPhonePanel()
    : m_crBack(0), m_crLarge(0), m_crSmall(0), m_bookFiles(FALSE, ".PBK"), m_wFeatures(0), m_dwSettingsStamp(0),
      m_bInCall(FALSE), m_nSpeakerLevel(50), m_nMicrophoneLevel(50), m_lBookStamp(0),
      m_pszSearchKind(kMainUIProperty), m_lists() {
  // Option 0 means no voice, 1 means voice with the compact panel, and any other value means voice
  // with the full panel. A full panel therefore implies voice.
  const DWORD option = GetConfigOption(CFG_VOICE_FEATURES, 0);
  m_bVoice = option != 0;
  m_bFullPanel = option != 0 && option != 1;
  m_wFeatures = FeatureBits();
  // Called for its stamp; the result can be ignored because the features were read just above.
  // OnSecondTick passes the same stamp again to learn of later changes.
  FaxStatusUpdated(2, &m_dwSettingsStamp);
  m_crBack = lcd::Colour(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kLcdKey, "BackgroundColor", 10));
  m_crLarge = lcd::Colour(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kLcdKey, "LargeFontColor", 0));
  m_crSmall = lcd::Colour(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kLcdKey, "SmallFontColor", 0));
  m_lcdBrush.CreateSolidBrush(m_crBack);
  m_book.OpenDefault();
  // Sets the starting stamp for the book just opened, which OnSecondTick compares against.
  PhoneBookHasChanged(&m_lBookStamp);
}

// A wait window can still exist when the panel goes away during a pending request. Deleting NULL
// does nothing.
CPhonePanel::~CPhonePanel() { delete m_pending.wait; }

// NULL puts the system tick count back.
void CPhonePanel::SetClock(Clock clock) { g_clock = clock != NULL ? clock : ::GetTickCount; }

BOOL CPhonePanel::Create(CWnd* parent) { return CDialog::Create(IDD_PHONE_PANEL, parent); }

BOOL CPhonePanel::OnInitDialog() {
  CDialog::OnInitDialog();
  // A failed load only brings a warning. The panel still opens, and Request tries the load again
  // when the engine is not ready.
  if (!LoadLineSteward(m_hWnd, NULL)) WarnNoLineSteward(this);

  m_lcd.Attach(this);
  // Control and bitmap numbers run in parallel, so both resource ranges must stay consecutive and
  // in the order of kKeys.
  for (int i = 0; i < 12; ++i) m_keys[i].SubclassDlgItem(IDC_KEY_FIRST + i, IDB_KEY_FIRST + i, this);
  m_dialButton.SubclassDlgItem(IDC_PANEL_DIAL, 0, this);
  m_outbox.SubclassDlgItem(IDC_PANEL_OUTBOX, 0, this);
  m_inbox.SubclassDlgItem(IDC_PANEL_INBOX, IDB_INBOX, this);
  m_speaker.SubclassDlgItem(IDC_PANEL_SPEAKER, IDB_LINE_UP, this);
  m_flash.SubclassDlgItem(IDC_PANEL_FLASH, 0, this);
  m_mute.AttachToggle(IDC_PANEL_MUTE, 0, IDB_LINE_DOWN, IDB_LINE_UP, this);
  m_hold.AttachToggle(IDC_PANEL_HOLD, 0, IDB_LINE_DOWN, IDB_LINE_UP, this);
  m_dial.Attach(IDC_DIAL_COMBO, this);
  m_tabs.Attach(IDC_TAB_PLACEHOLDER, this);
  m_clear.SubclassDlgItem(IDC_PANEL_CLEAR, IDB_CLEAR, this);
  EnableToolTips(TRUE);

  for (CBMButton* b : {static_cast<CBMButton*>(&m_dialButton), &m_inbox, &m_outbox, static_cast<CBMButton*>(&m_speaker),
                       static_cast<CBMButton*>(&m_flash), static_cast<CBMButton*>(&m_mute),
                       static_cast<CBMButton*>(&m_hold)})
    b->SetDrawTextFlag(TRUE);
  m_inbox.SetBitmapAlignment(BS_RIGHT);
  m_clear.SetBitmapAlignment(BS_RIGHT);
  m_blink.SetBitmaps(IDB_INBOX, IDB_INBOX_BLINK);
  m_blink.AddBlinkButton(IDC_PANEL_INBOX, &m_inbox);
  // These three need a call on the line. BeginCallDisplay enables them according to the feature
  // bits, and IdleDisplay ends their use.
  m_flash.EnableWindow(FALSE);
  m_mute.EnableWindow(FALSE);
  m_hold.EnableWindow(FALSE);
  m_dial.LimitText(kMaxDialText);

  // Static, so the titles are loaded once and their text outlives this call.
  static const CResString speedDial(IDS_PAGE_SPEEDDIAL), phonebook(IDS_PAGE_PHONEBOOK);
  // Both pages are required. If either cannot be added, the user is told and the dialog ends its
  // set-up here, before the timers are started.
  if (!m_tabs.AddPage(TAB_PAGE{IDD_PAGE_SPEEDDIAL, speedDial}) || !m_tabs.AddPage(TAB_PAGE{IDD_PAGE_PHONEBOOK, phonebook})) {
    const CResString text(IDS_NO_TAB);
    ::MessageBoxA(m_hWnd, text, text, MB_OK | MB_ICONWARNING);
    Shutdown();
    return FALSE;
  }

  CWnd* speaker = GetDlgItem(IDC_SPEAKER_LEVEL);
  CWnd* microphone = GetDlgItem(IDC_MICROPHONE_LEVEL);
  // The range 0 to 100 must agree with StoredLevel and with the end values that OnHScroll sets for
  // TB_TOP and TB_BOTTOM.
  speaker->SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  microphone->SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  m_slots.Load();
  // The speed-dial page was built before the slots were read.
  OnPageShown(IDD_PAGE_SPEEDDIAL, 0);
  m_nSpeakerLevel = StoredLevel("SpeakerVolume");
  m_nMicrophoneLevel = StoredLevel("MicrophoneVolume");
  speaker->SendMessage(TBM_SETPOS, TRUE, m_nSpeakerLevel);
  microphone->SendMessage(TBM_SETPOS, TRUE, m_nMicrophoneLevel);
  // The line is given the stored levels too, so that what is heard agrees with the sliders from
  // the start.
  LineSetSpeakerVolume(m_nSpeakerLevel);
  LineSetMicrophoneVolume(m_nMicrophoneLevel);
  m_dial.Load();
  UpdateDialButton();

  // The one-second timer drives call polling, change checks and the pending request; the 700 ms
  // timer drives blinking and the state of the Dial and Speaker buttons.
  SetTimer(kSecondTimer, 1000, NULL);
  SetTimer(kBlinkTimer, 700, NULL);
  Layout();
  // FALSE keeps the dialog manager from moving the focus to the first control.
  return FALSE;
}

// The compact panel (no voice features, or voice with the compact panel) ends below the
// Inbox and Outbox buttons; the full panel below the tab pages.
void CPhonePanel::Layout() {
  const BOOL full = m_bVoice && m_bFullPanel;
  // Controls are hidden here but not shown again, so the method works one way, from the full
  // template down to the compact panel.
  if (!full) {
    for (UINT id : kFullOnly) {
      if (CWnd* w = GetDlgItem(id)) {
        w->EnableWindow(FALSE);
        w->ShowWindow(SW_HIDE);
      }
    }
    m_tabs.ShowWindow(SW_HIDE);
  }
  CWnd* bottom = GetDlgItem(full ? IDC_FULL_BOTTOM : IDC_COMPACT_BOTTOM);
  CRect rc, window;
  bottom->GetWindowRect(&rc);
  // The marker's bottom edge in client coordinates becomes the new panel height. The width is
  // kept, and SWP_NOMOVE makes the two zeros for the position irrelevant.
  ScreenToClient(&rc);
  GetWindowRect(&window);
  SetWindowPos(NULL, 0, 0, window.Width(), rc.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPhonePanel::ReadVoiceFeatures() { m_wFeatures = FeatureBits(); }

// ---- Commands --------------------------------------------------------------------------------

BOOL CPhonePanel::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // A non-zero lParam marks a message from a control. Menu and accelerator commands carry 0 and go
  // straight to the base class.
  if (lParam != 0) {
    if (id >= IDC_KEY_FIRST && id <= IDC_KEY_LAST && code == BN_CLICKED) {
      OnKey(kKeys[id - IDC_KEY_FIRST]);
      return TRUE;
    }
    // Control 2905 is slot 0, so 2907 gives slot 2.
    if (id >= kSpeedButton && id < kSpeedButton + 8 && code == BN_CLICKED) {
      OnSpeedDial(int(id - kSpeedButton));
      return TRUE;
    }
    switch (id) {
      case IDC_PANEL_DIAL:
        if (code == BN_CLICKED) Request(kDial);
        return TRUE;
      case IDC_PANEL_FLASH:
        if (code == BN_CLICKED) OnFlash();
        return TRUE;
      case IDC_PANEL_SPEAKER:
        if (code == BN_CLICKED) {
          // During a call this button reads as hang-up. Hanging up does not go through Request, so
          // it works at once whatever the engine state.
          if (m_bInCall) HangUp();
          else Request(kSpeaker);
        }
        return TRUE;
      case IDC_PANEL_MUTE:
        if (code == BN_CLICKED) OnMute();
        return TRUE;
      case IDC_PANEL_HOLD:
        if (code == BN_CLICKED) OnHold();
        return TRUE;
      case IDC_PANEL_CLEAR:
        if (code == BN_CLICKED) OnClear();
        return TRUE;
      case IDC_PANEL_INBOX:
        // Sent with lParam 0, so that the parent sees the same message as for its own menu
        // command.
        if (code == BN_CLICKED) GetParent()->SendMessage(WM_COMMAND, ID_FILE_INBOX, 0);
        return TRUE;
      case IDC_PANEL_OUTBOX:
        if (code == BN_CLICKED) GetParent()->SendMessage(WM_COMMAND, ID_FILE_OUTBOX, 0);
        return TRUE;
      case IDC_DIAL_COMBO:
        if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE) {
          // A combo box reports a new selection before its edit field holds the new text. The
          // posted message is handled after the combo has finished, when the text can be read.
          if (code == CBN_SELCHANGE) PostMessage(WM_DIAL_TEXT_CHANGED, 0, 0);
          else UpdateDialButton();
        }
        return TRUE;
      case IDC_PHONEBOOK_LIST:
        // A double click dials what is in the dial field; the selection message from its first
        // click has put the entry's number there.
        if (code == LBN_SELCHANGE) OnPhoneBookSelect();
        else if (code == LBN_DBLCLK) Request(kDial);
        return TRUE;
      case IDC_PHONEBOOK_FILES:
        // One control number serves both cases: CBN_SELCHANGE is 1 and BN_CLICKED is 0, so the
        // code tells a pick in the list from a click on the browse button.
        if (code == CBN_SELCHANGE) OnPhoneBookFile();
        else if (code == BN_CLICKED) OnPhoneBookBrowse();
        return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Enter on an open drop-down list just closes it, so picking a number does not dial it at the same
// time. With the list closed, a non-empty text is dialled.
LRESULT CPhonePanel::OnDialEnter(WPARAM wParam, LPARAM) {
  if (wParam != IDC_DIAL_COMBO) return 0;
  if (m_dial.GetDroppedState()) {
    m_dial.ShowDropDown(FALSE);
    return 0;
  }
  CString text;
  m_dial.GetWindowText(text);
  if (!text.IsEmpty()) Request(kDial);
  return 0;
}

LRESULT CPhonePanel::OnDialTextChanged(WPARAM, LPARAM) {
  UpdateDialButton();
  return 0;
}

void CPhonePanel::UpdateDialButton() {
  // Nothing can be enabled until OnInitDialog has attached the button.
  if (m_dialButton.GetSafeHwnd() == NULL) return;
  CString text;
  m_dial.GetWindowText(text);
  // The edit text can be empty while a list row is selected; the row's text then decides.
  if (text.IsEmpty() && m_dial.GetCurSel() >= 0) m_dial.GetLBText(m_dial.GetCurSel(), text);
  // The button needs a number, a ready engine (state 0) and no dial request already waiting.
  const BOOL enable = !text.IsEmpty() && FapiGetState(NULL, 0, 0) == 0 && m_pending.kind != kDial;
  // This runs on every blink tick, so the window is touched only on a real change, which avoids
  // needless repainting.
  if (bool(m_dialButton.IsWindowEnabled()) != bool(enable)) m_dialButton.EnableWindow(enable);
}

// ---- Requests --------------------------------------------------------------------------------

// A request while the engine is not ready starts the line steward and waits for the engine
// (checked each second); with the engine ready it runs at once.
void CPhonePanel::Request(int kind) {
  // One request may wait at a time; a further one is dropped without a message.
  if (m_pending.kind != kNone) return;
  if (FapiGetState(NULL, 0, 0) != 0) {
    if (!LoadLineSteward(m_hWnd, NULL)) WarnNoLineSteward(this);
    m_pending.kind = kind;
    m_pending.start = g_clock();
    // Cleared per request: CheckPending gives up at once on a failure state only if initializing
    // was seen during this same wait.
    m_pending.initializing = FALSE;
    if (kind == kDial) m_dialButton.EnableWindow(FALSE);
    if (kind == kSpeaker) m_speaker.EnableWindow(FALSE);
    return;
  }
  RunAction(kind);
}

// Unlike Request, this does not look at the engine state or run anything. The reception starts
// from the next CheckPending that finds the engine ready, even if it is ready now. The argument is
// not used.
void CPhonePanel::RegisterPendingReceive(DWORD) {
  if (m_pending.kind != kNone) return;
  m_pending.kind = kReceive;
  m_pending.start = g_clock();
  m_pending.initializing = FALSE;
}

void CPhonePanel::ReceiveNow() {
  BOOL started;
  {
    // The inner block ends the hourglass before the message box below can open.
    CWaitCursor wait;
    started = FaxTaskReceive();
  }
  // The engine refuses a reception when no call is on the line (or it could not start one).
  if (!started)
    ::MessageBoxA(GetTopLevelParent()->GetSafeHwnd(), CResString(IDS_NO_CALL_TO_RECEIVE), CResString(IDS_ERROR),
                  MB_OK | MB_ICONWARNING);
}

// Carries out an action with the engine ready. Request may have disabled the button while waiting,
// so it is enabled again before the action, which may then set its own button states.
void CPhonePanel::RunAction(int kind) {
  switch (kind) {
    case kDial:
      m_dialButton.EnableWindow(TRUE);
      Dial();
      break;
    case kSpeaker:
      m_speaker.EnableWindow(TRUE);
      SpeakerOn();
      break;
    case kReceive:
      ReceiveNow();
      break;
  }
}

// Drops the pending request and its wait window. Pass TRUE when the request failed or was
// cancelled, so its button is set again from the engine state; on success FALSE is enough, because
// RunAction enables the button.
void CPhonePanel::EndPending(BOOL enableButton) {
  const int kind = m_pending.kind;
  // Cleared before the button update below, since UpdateDialButton keeps Dial disabled while a
  // dial request is pending.
  m_pending.kind = kNone;
  delete m_pending.wait;
  m_pending.wait = NULL;
  if (enableButton && kind == kDial) UpdateDialButton();
  if (enableButton && kind == kSpeaker) m_speaker.EnableWindow(FapiGetState(NULL, 0, 0) == 0);
}

// The pending action runs once the engine is ready. It gives up when the engine fails after
// it was seen initializing, after more than 15 seconds in a state that is neither ready
// nor initializing, and after two minutes in any state; the user is told, unless the user
// cancelled the wait. The time is the whole elapsed time in milliseconds.
void CPhonePanel::CheckPending() {
  if (m_pending.kind == kNone) return;
  const int32_t state = FapiGetState(NULL, 0, 0);
  // Unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFF00 and a
  // present value of 0x100 give 0x200, or 512 ms.
  const DWORD elapsed = g_clock() - m_pending.start;
  const int kind = m_pending.kind;
  if (state == 0) {
    // Ended before the action runs. The action may open a message box, whose message loop still
    // delivers timer ticks, and a request left pending would then run a second time.
    EndPending(FALSE);
    RunAction(kind);
    return;
  }
  if (m_pending.wait != NULL && m_pending.wait->IsCancelled()) {
    EndPending(TRUE);
    return;
  }
  BOOL giveUp = elapsed > DWORD(kPendingLimitMs);
  if (state == 2) {
    m_pending.initializing = TRUE;
    // The wait window appears at the first tick that finds the engine initializing, unless that
    // same tick gives up. A wait in other states shows no window.
    if (m_pending.wait == NULL && !giveUp) {
      const UINT notice = kind == kDial ? IDD_WAIT_DIAL : kind == kSpeaker ? IDD_WAIT_SPEAKER : IDD_WAIT_RECEIVE;
      m_pending.wait = new CPleaseWaitDialog(notice, GetParent());
    }
    // Repeated at each tick in state 2, so the wait window keeps coming to the front while the
    // engine initializes.
    if (m_pending.wait != NULL && m_pending.wait->GetSafeHwnd() != NULL) m_pending.wait->SetForegroundWindow();
  } else if ((state >= -7 && state <= -1) || (state >= 3 && state <= 6)) {
    // After initializing was seen, one tick in a failure state is enough. Otherwise the state is
    // tolerated until the lapse time has passed. States outside both ranges, such as 1, are bound
    // by the overall limit alone.
    if (m_pending.initializing || elapsed > DWORD(kPendingLapseMs)) giveUp = TRUE;
  }
  if (!giveUp) return;
  // The request is closed before the message box opens, so ticks during the box find nothing
  // pending. The local copy of the kind still selects the text.
  EndPending(TRUE);
  if (kind == kDial) {
    CString text;
    text.Format(CResString(IDS_NOT_INITIALIZED), (const char*)MainProcess().title);
    ::MessageBoxA(m_hWnd, text, CResString(IDS_ERROR), MB_OK | MB_ICONWARNING);
  } else {
    ::MessageBoxA(m_hWnd, CResString(IDS_DRIVER_NOT_READY), MainProcess().title, MB_OK | MB_ICONWARNING);
  }
}

void CPhonePanel::Message(UINT text) { ::MessageBoxA(m_hWnd, CResString(text), MainProcess().title, MB_OK); }

void CPhonePanel::Dial() {
  if (FapiGetState(NULL, 0, 0) != 0) {
    CString text;
    text.Format(CResString(IDS_NOT_INITIALIZED), (const char*)MainProcess().title);
    ::MessageBoxA(m_hWnd, text, CResString(IDS_ERROR), MB_OK | MB_ICONWARNING);
    return;
  }
  CWaitCursor wait;
  // Must come before LineDial, because it moves the dial text into m_strNumber, the number that is
  // dialled. If dialling fails, IdleDisplay puts a number back into the field.
  BeginCallDisplay();
  if (!DialResult(LineDial(m_strNumber, 10, 0))) IdleDisplay();
}

void CPhonePanel::SpeakerOn() {
  CWaitCursor wait;
  // Emptied first, so that BeginCallDisplay takes an empty number and adds nothing to the list of
  // dialled numbers.
  m_dial.SetText("");
  const int r = LineSpeakerOn();
  switch (r) {
    case LINE_SPEAKERPHONE:
      BeginCallDisplay();
      return;
    case LINE_HANDSET: Message(IDS_PICK_UP_HANDSET); break;
    case LINE_NOT_READY: Message(IDS_DRIVER_NOT_READY); break;
    case LINE_BUSY: Message(IDS_LINE_BUSY); break;
    default: Message(IDS_UNRECOVERABLE); break;
  }
  // Reached for every result except the speakerphone: the line is released after the message, and
  // the panel stays in its idle state.
  LineHangUp();
}

// The messages of a dial result; TRUE when the request counts as done.
BOOL CPhonePanel::DialResult(int result) {
  switch (result) {
    // Counts as done although the line is released here, so Dial keeps the call display and OnKey
    // keeps the digit.
    case LINE_HANDSET:
      Message(IDS_PICK_UP_HANDSET);
      LineHangUp();
      return TRUE;
    case LINE_SPEAKERPHONE:
      return TRUE;
    case LINE_NOT_READY: Message(IDS_DRIVER_NOT_READY); break;
    case LINE_BUSY: Message(IDS_LINE_BUSY); break;
    // No message and no hang-up, so the held call stays on the line.
    case LINE_ON_HOLD: return FALSE;
    case LINE_NO_DIAL_TONE: Message(IDS_NO_DIAL_TONE); break;
    default: Message(IDS_UNRECOVERABLE); break;
  }
  LineHangUp();
  return FALSE;
}

// Switches the panel to a call. The order matters: the number is read and put at the top of the
// list before the field is emptied and disabled, and the display then starts with the saved copy.
void CPhonePanel::BeginCallDisplay() {
  m_dial.GetWindowText(m_strNumber);
  if (!m_strNumber.IsEmpty()) m_dial.InsertAt(0, m_strNumber);
  m_dial.SetText("");
  m_dial.EnableWindow(FALSE);
  m_speaker.SetWindowText(CResString(IDS_HANGUP));
  m_speaker.SetBitmap(IDB_HANGUP);
  if (m_bFullPanel) {
    m_flash.EnableWindow((m_wFeatures & 2) != 0);
    m_mute.EnableWindow((m_wFeatures & 1) != 0);
    m_hold.EnableWindow((m_wFeatures & 4) != 0);
  }
  m_lcd.BeginCall(m_strNumber);
  m_bInCall = TRUE;
  // The dial field may have had the focus and is disabled now, so the focus moves to the first
  // key.
  GotoDlgCtrl(&m_keys[0]);
}

void CPhonePanel::HangUp() {
  CWaitCursor wait;
  // Unmuted through OnMute while the line is still up, so that the engine's mute is lifted and not
  // just the button's look.
  if (m_mute.IsDown()) OnMute();
  LineHangUp();
  IdleDisplay();
}

void CPhonePanel::IdleDisplay() {
  m_dial.EnableWindow(TRUE);
  m_speaker.SetWindowText(CResString(IDS_SPEAKER));
  m_speaker.SetBitmap(IDB_LINE_UP);
  m_flash.EnableWindow(FALSE);
  if (m_hold.IsDown()) OnHold();
  if (m_mute.IsDown()) m_mute.Toggle();
  m_mute.EnableWindow(FALSE);
  m_hold.EnableWindow(FALSE);
  CString shown;
  // Read before EndCall. The display's number includes digits keyed during the call: after
  // dialling 12 and pressing 3, the field gets 123 back. Without a number on the display, the one
  // originally dialled is used.
  if (!m_lcd.Number().GetNumber(shown)) shown = m_strNumber;
  m_lcd.EndCall();
  m_bInCall = FALSE;
  m_dial.SetText(shown);
  // The whole text is selected, so the next key or typed character replaces it.
  m_dial.SetEditSel(0, -1);
  GotoDlgCtrl(&m_dial);
  UpdateDialButton();
}

// ---- Keypad and dial text --------------------------------------------------------------------

void CPhonePanel::SetDialText(const CString& text, int caret) {
  CString value = text;
  // Text over the limit is cut at the end with a beep, and the caret is then kept within what is
  // left.
  if (value.GetLength() > kMaxDialText) {
    value = value.Left(kMaxDialText);
    ::MessageBeep(MB_ICONEXCLAMATION);
  }
  m_dial.SetText(value);
  m_dial.SetCaret(caret < value.GetLength() ? caret : value.GetLength());
}

void CPhonePanel::OnKey(char key) {
  const char digit[2] = {key, 0};
  if (m_bInCall) {
    CString number;
    // During a call a key needs a number on the display to append to; without one it is ignored.
    if (!m_lcd.Number().GetNumber(number)) return;
    // The digit is sent as a dial string of its own and joins the displayed number only if the
    // result counts as done.
    if (DialResult(LineDial(digit, 10, 0))) m_lcd.Number().SetNumber(number + digit);
    return;
  }
  CString text;
  m_dial.GetWindowText(text);
  const DWORD selection = m_dial.GetSelection();
  int start = LOWORD(selection), end = HIWORD(selection);
  // The selection is forced into the text: a start past the end moves to the end, and an invalid
  // end collapses to a plain insertion point.
  if (start > text.GetLength()) start = text.GetLength();
  if (end > text.GetLength() || end < start) end = start;
  // The selected part does not count, since the key replaces it. A full field thus still accepts a
  // key while something is selected.
  if (text.GetLength() - (end - start) >= kMaxDialText) {
    ::MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // With 12345, characters 1 to 3 selected and key 9, the result is 1945 with the caret at 2.
  SetDialText(text.Left(start) + digit + text.Mid(end), start + 1);
}

// Takes off the last character wherever the caret stands, and leaves the caret at the end.
void CPhonePanel::OnClear() {
  CString text;
  m_dial.GetWindowText(text);
  if (text.IsEmpty()) return;
  SetDialText(text.Left(text.GetLength() - 1), text.GetLength() - 1);
}

// An exclamation mark in a dial string is the usual modem sign for a hook flash.
void CPhonePanel::OnFlash() { DialResult(LineDial("!", 10, 0)); }

void CPhonePanel::OnMute() {
  // The button changes only when the engine accepts, so its down state can be read elsewhere as
  // the mute state.
  if (LineSetMute(!m_mute.IsDown()) != 0) m_mute.Toggle();
}

// Toggles hold. While a call is held, mute and flash are not available, so they are disabled
// before the line is asked.
void CPhonePanel::OnHold() {
  const int code = MusicCode();
  if (!m_hold.IsDown()) {
    if (m_mute.IsDown()) m_mute.Toggle();
    m_mute.EnableWindow(FALSE);
    m_flash.EnableWindow(FALSE);
  }
  if (LineSetHold(!m_hold.IsDown(), code) == 1) m_hold.Toggle();
  // This also covers a refused hold: the button is then still up, and mute and flash, disabled
  // above, return as far as the feature bits allow. Outside a call they stay disabled.
  if (!m_hold.IsDown() && m_bInCall) {
    m_mute.EnableWindow((m_wFeatures & 1) != 0);
    m_flash.EnableWindow((m_wFeatures & 2) != 0);
  }
}

void CPhonePanel::OnSpeedDial(int slot) {
  CWnd* button = GetDlgItem(kSpeedButton + slot);
  // Disabled while the slot is handled, so that a second click cannot start it again from a nested
  // message loop.
  if (button != NULL) button->EnableWindow(FALSE);
  // A copy, so the number stays the same until the end even if the slots change while messages are
  // handled.
  const CString number = m_slots[slot].number;
  if (m_bInCall) {
    // During a call the number goes out digit by digit, as if keyed. When idle it replaces the
    // dial text and takes the normal dial path.
    for (int i = 0; i < number.GetLength(); ++i) OnKey(number[i]);
  } else {
    m_dial.SetText(number);
    Request(kDial);
  }
  // Handling messages may have taken the page's controls away in the meantime, so the window is
  // tested before use.
  if (button != NULL && ::IsWindow(button->m_hWnd)) button->EnableWindow(!number.IsEmpty());
}

// Each slot's button shows its name and is enabled when the slot has a number; its label,
// under the button, takes the mouse while the button is disabled.
void CPhonePanel::ShowSpeedDialSlots() {
  for (int i = 0; i < CSpeedDialSlots::kCount; ++i) {
    CWnd* button = GetDlgItem(kSpeedButton + i);
    CWnd* label = GetDlgItem(kSpeedLabel + i);
    // The controls exist only while their page is there. Slots without them are passed over, which
    // makes the call harmless on another page.
    if (button == NULL || label == NULL) continue;
    button->SetWindowText(m_slots[i].name);
    label->SetWindowText(m_slots[i].name);
    const BOOL hasNumber = !m_slots[i].number.IsEmpty();
    button->EnableWindow(hasNumber);
    label->EnableWindow(!hasNumber);
  }
}

void CPhonePanel::ConfigureSpeedDial(int slot) {
  // A label the pointer rests on lets go of the mouse, which belongs to the dialog now.
  for (CHoverLabel& label : m_slotLabels)
    if (label.GetSafeHwnd() != NULL && ::GetCapture() == label.GetSafeHwnd()) ::ReleaseCapture();
  ::EditSpeedDial(GetTopLevelParent(), m_slots, slot);
  // Shown again whatever the outcome of the settings dialog.
  ShowSpeedDialSlots();
}

// A speed-dial button or its label asks for its slot's settings.
LRESULT CPhonePanel::OnSlotSettings(WPARAM id, LPARAM) {
  int slot = -1;
  // Either range maps to the same slot: button 2907 and label 2915 both give 2. Any other number
  // leaves -1 and is ignored.
  if (id >= kSpeedButton && id < kSpeedButton + CSpeedDialSlots::kCount) slot = int(id - kSpeedButton);
  else if (id >= kSpeedLabel && id < kSpeedLabel + CSpeedDialSlots::kCount) slot = int(id - kSpeedLabel);
  if (slot >= 0) ConfigureSpeedDial(slot);
  return 0;
}

// ---- Levels ----------------------------------------------------------------------------------

void CPhonePanel::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  // NULL means a scroll bar of the window itself rather than a slider.
  if (bar == NULL) return;
  const int id = bar->GetDlgCtrlID();
  if (id != IDC_SPEAKER_LEVEL && id != IDC_MICROPHONE_LEVEL) return;
  // A reference to the member of the slider that moved, so the switch below serves both. Shutdown
  // stores these members.
  int& level = id == IDC_SPEAKER_LEVEL ? m_nSpeakerLevel : m_nMicrophoneLevel;
  auto apply = [&](int value) {
    if (id == IDC_SPEAKER_LEVEL) LineSetSpeakerVolume(value);
    else LineSetMicrophoneVolume(value);
  };
  // The position parameter is valid for the two thumb codes alone, so the other codes ask the
  // slider itself.
  const int current = int(bar->SendMessage(TBM_GETPOS, 0, 0));
  switch (code) {
    // Dragging is heard at once. Codes that merely record the level rely on TB_ENDTRACK, which
    // closes the action and applies it.
    case TB_THUMBTRACK:
      level = int(position);
      apply(level);
      break;
    case TB_THUMBPOSITION:
      level = int(position);
      break;
    case TB_LINEUP:
    case TB_LINEDOWN:
      level = current;
      apply(level);
      break;
    case TB_PAGEUP:
    case TB_PAGEDOWN:
      level = current;
      break;
    case TB_TOP:
      level = 0;
      break;
    case TB_BOTTOM:
      level = 100;
      break;
    case TB_ENDTRACK:
      apply(level);
      break;
  }
}

// ---- Tab pages and the phone book ------------------------------------------------------------

LRESULT CPhonePanel::OnPageHiding(WPARAM page, LPARAM) {
  if (page == IDD_PAGE_SPEEDDIAL) {
    for (int i = 0; i < CSpeedDialSlots::kCount; ++i) {
      if (m_slotButtons[i].GetSafeHwnd() != NULL) {
        // The button's present text goes back into the slot's name before the button is let go.
        m_slotButtons[i].GetWindowText(m_slots[i].name);
        // Detached so that OnPageShown, which attaches only objects without a window, can take the
        // page's controls when it is shown again.
        m_slotButtons[i].UnsubclassWindow();
      }
      if (m_slotLabels[i].GetSafeHwnd() != NULL) m_slotLabels[i].UnsubclassWindow();
    }
  } else if (page == IDD_PAGE_PHONEBOOK) {
    if (m_bookList.GetSafeHwnd() != NULL) m_bookList.UnsubclassWindow();
    if (m_bookFiles.GetSafeHwnd() != NULL) m_bookFiles.UnsubclassWindow();
    m_book.SetDefault();
  }
  return 0;
}

// May be called again for a page already shown, as OnInitDialog does once the slots are loaded:
// controls already attached are skipped and the contents are filled in anew.
LRESULT CPhonePanel::OnPageShown(WPARAM page, LPARAM) {
  if (page == IDD_PAGE_SPEEDDIAL) {
    for (int i = 0; i < CSpeedDialSlots::kCount; ++i) {
      if (m_slotButtons[i].GetSafeHwnd() == NULL && GetDlgItem(kSpeedButton + i) != NULL)
        m_slotButtons[i].SubclassDlgItem(kSpeedButton + i, this);
      if (m_slotLabels[i].GetSafeHwnd() == NULL && GetDlgItem(kSpeedLabel + i) != NULL)
        m_slotLabels[i].SubclassDlgItem(kSpeedLabel + i, this);
    }
    ShowSpeedDialSlots();
  } else if (page == IDD_PAGE_PHONEBOOK) {
    if (m_bookList.GetSafeHwnd() == NULL) m_bookList.SubclassDlgItem(IDC_PHONEBOOK_LIST, this);
    if (m_bookFiles.GetSafeHwnd() == NULL) m_bookFiles.SubclassDlgItem(IDC_PHONEBOOK_FILES, this);
    m_bookFiles.SetPathName(m_book.GetPathName(), "*.PBK");
    PhoneBookHasChanged(&m_lBookStamp);
    FillPhoneBook();
  }
  return 0;
}

void CPhonePanel::FillPhoneBook() {
  if (m_bookList.GetSafeHwnd() == NULL) return;
  m_bookList.SetRedraw(FALSE);
  m_bookList.ResetContent();
  // Sort order and text format are read at each fill, so a changed setting takes effect the next
  // time the list is filled.
  m_bookList.SetSortOrder(int(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kListKey, "Sort", 0)));
  m_bookList.SetTextFormat(int(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kListKey, "TextFormat", 0)));
  POSITION pos = m_book.GetStartPosition();
  while (pos != NULL) {
    CPhoneRecordItem* record = m_book.GetNextRecord(pos);
    // Records that are not entries, and entries without a voice number, are left out of the list.
    if (record == NULL || !record->IsEntry()) continue;
    CPhoneEntryItem* entry = static_cast<CPhoneEntryItem*>(record);
    if (!entry->GetVoiceNumber().IsEmpty()) m_bookList.AddItem(entry);
  }
  if (m_bookList.GetCount() > 0) {
    m_bookList.SetCurSel(0);
    // Selecting a row from code sends no selection message, so the handler is called directly. It
    // also puts the first entry's number into the dial field when idle.
    OnPhoneBookSelect();
  }
  m_bookList.SetRedraw(TRUE);
  m_bookList.Invalidate();
}

void CPhonePanel::OnPhoneBookSelect() {
  // During a call the dial field is left as it is.
  if (m_bInCall || m_bookList.GetSafeHwnd() == NULL) return;
  const int index = m_bookList.GetCurSel();
  CPhoneRecordItem* record = index >= 0 ? static_cast<CPhoneRecordItem*>(m_bookList.GetItem(index)) : NULL;
  if (record == NULL) return;
  // A record that is not an entry has no voice number here and empties the field.
  m_dial.SetText(record->IsEntry() ? static_cast<CPhoneEntryItem*>(record)->GetVoiceNumber() : CString());
}

void CPhonePanel::OpenPhoneBook(const char* path, BOOL report) {
  CPhoneFile other;
  // The file is read into a separate object first, so a failed open leaves the present book and
  // its list untouched. The user is told only if report is set.
  if (path == NULL || *path == 0 || !other.Open(path)) {
    if (report) ::MessageBoxA(m_hWnd, CResString(IDS_NO_PHONEBOOK_FILE), MainProcess().title, MB_OK | MB_ICONWARNING);
    return;
  }
  if (m_bookList.GetSafeHwnd() != NULL) m_bookList.ResetContent();  // it shows records of the book about to go
  m_book.Copy(other);
  if (m_bookFiles.GetSafeHwnd() != NULL) m_bookFiles.SetPathName(m_book.GetPathName(), "*.PBK");
  m_book.SetDefault();
  FillPhoneBook();
}

void CPhonePanel::OnPhoneBookFile() {
  const int index = m_bookFiles.GetCurSel();
  if (index < 0) return;
  CPathString path = m_bookFiles.GetPathName(index);
  // A row without a file name is no phone book and is ignored.
  if (path.GetFileName().IsEmpty()) return;
  OpenPhoneBook(path, FALSE);
}

void CPhonePanel::OnPhoneBookBrowse() {
  CPathString current = m_book.GetPathName();
  CFileDialog dialog(TRUE, "PBK", NULL, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, CResString(IDS_PHONEBOOK_FILTER), this);
  CString folder = current.GetDirectory();
  // The dialog structure keeps a bare pointer, so folder must live until DoModal returns. NULL
  // leaves the starting folder to the system.
  dialog.m_ofn.lpstrInitialDir = folder.IsEmpty() ? NULL : (LPCSTR)folder;
  if (dialog.DoModal() == IDOK) OpenPhoneBook(dialog.GetPathName(), TRUE);
}

// The phone book changed in another program: read it again, or, when it is gone, the first
// phone book of the data folder. A panel that opened with no phone book at all takes the
// default one, which the other program may just have made.
void CPhonePanel::ReloadPhoneBook() {
  CPhoneFile other;
  const BOOL opened = m_book.GetPathName().IsEmpty() ? other.OpenDefault() : other.Open(m_book.GetPathName());
  if (opened) {
    // As in OpenPhoneBook, the rows point to records of the old book and must go before it is
    // replaced.
    if (m_bookList.GetSafeHwnd() != NULL) m_bookList.ResetContent();
    m_book.Copy(other);
    if (m_bookFiles.GetSafeHwnd() != NULL) m_bookFiles.SetPathName(m_book.GetPathName(), "*.PBK");
  } else if (m_bookFiles.GetSafeHwnd() != NULL) {
    CString data = GetConfigString(CFGSTR_DATA_DIR, 0);
    if (!data.IsEmpty() && data.Right(1) != "\\") data += "\\";
    m_bookFiles.SetPathName(data + "*.PBK", "*.PBK");
    if (m_bookFiles.GetCount() > 0) {
      m_bookFiles.SetCurSel(0);
      CPhoneFile first;
      if (first.Open(m_bookFiles.GetPathName(0))) {
        if (m_bookList.GetSafeHwnd() != NULL) m_bookList.ResetContent();
        m_book.Copy(first);
        m_book.SetDefault();
      }
    }
  }
  FillPhoneBook();
}

// ---- Timers ----------------------------------------------------------------------------------

void CPhonePanel::OnTimer(UINT_PTR id) {
  if (id == kSecondTimer) OnSecondTick();
  else if (id == kBlinkTimer) OnBlinkTick();
  else CDialog::OnTimer(id);
}

// The pending request comes last because it may dial or open a message box; the display, the
// features and the call state are up to date by then.
void CPhonePanel::OnSecondTick() {
  if (PhoneBookHasChanged(&m_lBookStamp)) ReloadPhoneBook();
  m_lcd.Refresh();
  if (FaxStatusUpdated(2, &m_dwSettingsStamp)) ReadVoiceFeatures();
  // Any event reported by the line during a call ends it.
  if (m_bInCall && LinePollEvents() != 0) HangUp();
  CheckPending();
}

void CPhonePanel::OnBlinkTick() {
  if (m_hold.IsDown()) {
    m_hold.SetBlinking(TRUE);
    m_hold.BlinkStep();
  } else if (m_hold.IsBlinking()) {
    m_hold.SetBlinking(FALSE);
  }
  m_blink.EnableBlink(IDC_PANEL_INBOX, m_lcd.Number().HasNewMessages() || m_lcd.Number().HasNewFaxes());
  m_blink.Blink();
  // The engine state is polled here, so both buttons follow it within one blink step.
  UpdateDialButton();
  const BOOL speaker = FapiGetState(NULL, 0, 0) == 0 && m_pending.kind != kSpeaker;
  if (bool(m_speaker.IsWindowEnabled()) != bool(speaker) && m_bVoice && m_bFullPanel) m_speaker.EnableWindow(speaker);
}

// ---- Menu rules ------------------------------------------------------------------------------

void CPhonePanel::ApplyMenuRules(CMenu* popup) {
  const HMENU menu = popup->m_hMenu;
  // GetMenuState returns -1 for an absent item. The pop-up passed in need not hold every command,
  // so presence is tested before removing or inserting.
  auto has = [&](UINT id) { return ::GetMenuState(menu, id, MF_BYCOMMAND) != UINT(-1); };
  auto remove = [&](UINT id) {
    if (has(id)) ::DeleteMenu(menu, id, MF_BYCOMMAND);
  };
  popup->CheckMenuItem(ID_AUTO_ANSWER, MF_BYCOMMAND | (GetConfigOption(CFG_AUTO_ANSWER, 1) ? MF_CHECKED : MF_UNCHECKED));
  if (!m_bVoice) remove(ID_CONFIG_MAILBOXES);
  if (!m_bFullPanel) {
    remove(ID_MUSIC_ON_HOLD);
    remove(ID_SPEED_DIAL);
  }
  if (m_bVoice) remove(ID_CONFIG_NOTIFICATION);
  if (m_bFullPanel && (m_wFeatures & 8) != 0) {
    // The item may have been removed at an earlier opening and is put back before the speed-dial
    // item once the feature is there. Without a speed-dial item there is no place for it.
    if (!has(ID_MUSIC_ON_HOLD) && has(ID_SPEED_DIAL))
      ::InsertMenuA(menu, ID_SPEED_DIAL, MF_BYCOMMAND | MF_STRING, ID_MUSIC_ON_HOLD, CResString(IDS_MENU_MUSIC_ON_HOLD));
  } else {
    remove(ID_MUSIC_ON_HOLD);
  }
  if (GetConfigOption(CFG_HIDE_ABOUT, 0) != 0 && has(ID_APP_ABOUT_BOX)) {
    ::DeleteMenu(menu, ID_APP_ABOUT_BOX, MF_BYCOMMAND);
    // Once About is gone, the item at position 1 goes too, if more than one remains. This depends
    // on the order of items in the menu resource.
    if (::GetMenuItemCount(menu) > 1) ::DeleteMenu(menu, 1, MF_BYPOSITION);
  }
  const BOOL activity = FaxTaskActivity() != 0;
  popup->EnableMenuItem(ID_CANCEL_CALL, MF_BYCOMMAND | (activity ? MF_ENABLED : MF_GRAYED));
  // Receiving by hand needs a ready engine, no running task and no reception already waiting.
  // Cancelling a call needs the opposite: a running task.
  const BOOL receive = m_pending.kind != kReceive && !activity && FapiGetState(NULL, 0, 0) == 0;
  popup->EnableMenuItem(ID_MANUAL_RECEIVE, MF_BYCOMMAND | (receive ? MF_ENABLED : MF_GRAYED));
}

// ---- Windows and settings --------------------------------------------------------------------

int CPhonePanel::Slot(const char* kind) const {
  if (strcmp(kind, kInBoxUIProperty) == 0) return 0;
  if (strcmp(kind, kOutBoxUIProperty) == 0) return 1;
  if (strcmp(kind, kSendLogUIProperty) == 0) return 2;
  return -1;
}

// NULL means either an unknown kind or a window that is not open.
CListWindow* CPhonePanel::GetListWindow(const char* kind) const {
  int slot = Slot(kind);
  return slot < 0 ? NULL : m_lists[slot];
}

void CPhonePanel::RememberListWindow(const char* kind, CListWindow* window) {
  int slot = Slot(kind);
  if (slot >= 0) m_lists[slot] = window;
}

// A list window tells that it closed: WM_DESTROY in the low word, its dialog number in the
// high word, the window in lParam.
void CPhonePanel::OnParentNotify(UINT message, LPARAM lParam) {
  if (LOWORD(message) != WM_DESTROY) return;
  // Forgets the closed window, so that GetListWindow does not hand out a pointer to it.
  for (CListWindow*& list : m_lists)
    if (list != NULL && list->GetSafeHwnd() == reinterpret_cast<HWND>(lParam)) list = NULL;
}

LRESULT CPhonePanel::OnSettingChange(WPARAM, LPARAM lParam) {
  if (!IsRegionalSettingsChange(lParam)) return 0;
  // The formats must be read before the refresh below, or the display would still use the old
  // ones.
  CItemLocale::ReadAgain();
  m_lcd.Refresh();  // the date and time line shows the new formats at once
  return 0;
}

// Tool tips of the controls that show a picture only.
BOOL CPhonePanel::OnToolTipNeedText(UINT, NMHDR* header, LRESULT* result) {
  const BOOL ansi = header->code == TTN_NEEDTEXTA;
  // The two structures hold text buffers of different size, so the flags lie at different offsets
  // and the notification code decides which layout to read.
  const UINT flags = ansi ? reinterpret_cast<TOOLTIPTEXTA*>(header)->uFlags : reinterpret_cast<TOOLTIPTEXTW*>(header)->uFlags;
  // With TTF_IDISHWND set, idFrom is the control's window handle and not its number.
  const UINT id = (flags & TTF_IDISHWND) != 0 ? ::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)) : UINT(header->idFrom);
  if (id != IDC_PANEL_CLEAR) return FALSE;
  const CResString tip(IDS_CLEAR_TIP);
  if (ansi) {
    TOOLTIPTEXTA* text = reinterpret_cast<TOOLTIPTEXTA*>(header);
    // The copy is cut to the size of the structure's own buffer, terminator included.
    lstrcpynA(text->szText, tip, int(sizeof text->szText));
    text->lpszText = text->szText;
  } else {
    TOOLTIPTEXTW* text = reinterpret_cast<TOOLTIPTEXTW*>(header);
    ::MultiByteToWideChar(CP_ACP, 0, tip, -1, text->szText, int(sizeof text->szText / sizeof(WCHAR)));
    text->lpszText = text->szText;
  }
  *result = 0;
  return TRUE;
}

// The display's statics and the tab frame take the display's colours.
HBRUSH CPhonePanel::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  const int id = wnd != NULL ? wnd->GetDlgCtrlID() : 0;
  // Tests a range, so the display's controls must keep consecutive numbers from the frame to the
  // number.
  if ((id >= IDC_LCD_FRAME && id <= IDC_LCD_NUMBER) || id == IDC_TAB_PLACEHOLDER) {
    dc->SetBkColor(m_crBack);
    dc->SetTextColor(id == IDC_LCD_NUMBER ? m_crLarge : m_crSmall);
    // The panel keeps ownership of the brush. It has the same colour as the text background, so no
    // boxes show around the text.
    return static_cast<HBRUSH>(m_lcdBrush.GetSafeHandle());
  }
  return CDialog::OnCtlColor(dc, wnd, kind);
}

void CPhonePanel::Shutdown() {
  // HangUp also resets the display; without a call the line is simply told to hang up.
  if (m_bInCall) HangUp();
  else LineHangUp();
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPanelKey, "SpeakerVolume", DWORD(m_nSpeakerLevel));
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPanelKey, "MicrophoneVolume", DWORD(m_nMicrophoneLevel));
  // A waiting request is dropped without being run, and its button needs no update any more.
  EndPending(FALSE);
  if (m_dial.GetSafeHwnd() != NULL) m_dial.Save();
  KillTimer(kSecondTimer);
  KillTimer(kBlinkTimer);
  for (CListWindow*& list : m_lists) {
    if (list != NULL) {
      CListWindow* w = list;
      // The slot is cleared before the window is destroyed, so code that runs during the
      // destruction, such as OnParentNotify, does not find a window that is going away.
      list = NULL;
      w->DestroyWindow();
    }
  }
}
