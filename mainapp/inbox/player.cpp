/*
 * Plays the voice messages of an inbox window on a sound card, speaker, handset or phone line,
 * going on from one message to the next. PlayMessages picks the first message, or starts a wait
 * for the voice engine, and StartMessage opens the device and begins the sound. OnTick has to be
 * called repeatedly: it notices that a message has ended and starts the following one. The methods
 * steer it through shared flags: m_bStarted (sound was begun), m_bSequence (go on afterwards),
 * m_bFinished (move on at the next tick) and m_bDragging (the slider is held). Message boxes can
 * let the inbox close underneath, so EndWatch is asked after them.
 */
#include "player.h"

#include <mmsystem.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "cextlocale.h"
#include "cextstr.h"
#include "inboxres.h"
#include "inboxwnd.h"
#include "msgitem.h"
#include "pleasewait.h"
#include "resource.h"
#include "utilshell.h"
#include "vlfapi32.h"
#include "vlpcfg.h"
#include "vlvox32.h"

namespace {
const char kDeviceValue[] = "Device";
// The index is the device number that SelectDevice compares and stores, so the order has to match
// the numbering of the devices.
const UINT kDeviceMenuIds[4] = {ID_PLAYTO_HANDSET, ID_PLAYTO_SPEAKER, ID_PLAYTO_MULTIMEDIA, ID_PLAYTO_LINE};
}  // namespace

CMessagePlayer::WaveOutCounter CMessagePlayer::SetWaveOutCounter(WaveOutCounter counter) {
  return CAudioAPIManager::SetWaveOutputCounter(counter);
}

int CMessagePlayer::DeviceType(int device) {
  switch (device) {
    case devHandset: return AUDIO_TYPE_HANDSET;
    case devSpeaker: return AUDIO_TYPE_MODEM;
    case devLine: return AUDIO_TYPE_PHONE_LINE;
    default: return AUDIO_TYPE_SOUND_CARD;
  }
}

// Rounds to the nearest second: 1499 ms gives 1 second, 1500 ms gives 2, and 61500 ms becomes 62
// seconds, shown as 01:02. Minutes are not carried into hours, so one hour reads 60:00.
CString CMessagePlayer::PositionText(unsigned long ms, const char* separator) {
  const unsigned long seconds = (ms + 500) / 1000;
  char text[32];
  snprintf(text, sizeof text, "%02d%s%02d", (int)(seconds / 60), separator, (int)(seconds % 60));
  return text;
}

// Error codes from 1 up map to consecutive string ids starting at 9300 (code 1 is 9300, code 5 is
// 9304). Zero, negative codes and those that would reach IDS_ERROR_UNKNOWN get the general text.
UINT CMessagePlayer::ErrorStringOf(int code) {
  return code > 0 && 9299 + code < IDS_ERROR_UNKNOWN ? (UINT)(9299 + code) : IDS_ERROR_UNKNOWN;
}

CMessagePlayer::CMessagePlayer(CInboxWindow* inbox) : m_pInbox(inbox), m_Item() {}

CMessagePlayer::~CMessagePlayer() {
  // Sets the flag an EndWatch reads, so that a method still on the stack below a message box
  // learns that the player is gone and touches no member afterwards.
  if (m_pEnded) *m_pEnded = true;
  Shutdown();
}

// Releases audio and dialogs without touching the inbox's controls, unlike StopPlayback. The
// pointers are cleared after the delete, so a second call, such as the one from the destructor,
// does no harm.
void CMessagePlayer::Shutdown() {
  m_bSequence = FALSE;
  if (m_bStarted) m_Audio.Stop();
  m_Audio.Close();
  m_bStarted = m_bHandsetOpen = FALSE;
  delete m_pHandsetPrompt;
  m_pHandsetPrompt = nullptr;
  delete m_pEngineWait;
  m_pEngineWait = nullptr;
}

BOOL CMessagePlayer::DeviceAvailable(int device) {
  if (device < 0 || device >= devNone) return FALSE;
  // The multimedia library answers for the sound card whether or not the machine has one.
  if (device == devMultimedia && CAudioAPIManager::WaveOutputDevices() == 0) return FALSE;
  int capable = 0;
  // Both results count: the query itself must succeed and it must report that the device can play.
  return m_Audio.GetCapability(DeviceType(device), (unsigned)-1, AUDIO_CAPABILITY_PLAY, &capable) && capable;
}

// Keeps the stored device if it can play now, otherwise takes the first that can, in the order of
// the list below, or devNone. The fallback is not written back, so the user's stored choice is
// tried again on the next call.
void CMessagePlayer::InitDevice() {
  int device = (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kViewMessageKey, kDeviceValue, devMultimedia);
  if (!DeviceAvailable(device)) {
    device = devNone;
    for (int d : {devMultimedia, devSpeaker, devHandset, devLine})
      if (DeviceAvailable(d)) {
        device = d;
        break;
      }
  }
  m_nDevice = device;
}

// Makes the choice current, ticks its menu item, unticks the others and stores it for InitDevice.
void CMessagePlayer::SelectDevice(int device) {
  m_nDevice = device;
  CMenu* menu = m_pInbox->GetMenu();
  for (int d = 0; d < 4; ++d)
    if (menu) menu->CheckMenuItem(kDeviceMenuIds[d], MF_BYCOMMAND | (d == device ? MF_CHECKED : MF_UNCHECKED));
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kViewMessageKey, kDeviceValue, (unsigned long)device);
  m_pInbox->UpdateControls();
}

// Returns null for an index outside the list, including the -1 that SingleSelection and NextVoice
// return, so their results can be passed in unchecked. The cast requires that the list holds
// nothing but CInboxItem objects.
CInboxItem* CMessagePlayer::ItemAt(int index) {
  CSortedListBox& list = m_pInbox->GetList();
  if (!list.GetSafeHwnd() || index < 0 || index >= list.GetCount()) return nullptr;
  return static_cast<CInboxItem*>(list.GetItem(index));
}

// Accepts null, so the result of ItemAt can be tested directly; a true result also tells the
// caller that the item may be dereferenced.
static bool IsVoice(CInboxItem* item) { return item && item->GetRecord().Kind == FAPI_KIND_VOICE; }

// A voice message whose file holds no bytes at all.
static bool IsEmptyMessage(CInboxItem* item) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  const CString path = item->GetFilePath();
  // A file whose attributes cannot be read does not count as empty; it goes on to the normal
  // playing path and its error messages.
  return ::GetFileAttributesExA(path, GetFileExInfoStandard, &data) && data.nFileSizeHigh == 0 &&
         data.nFileSizeLow == 0;
}

// Gives the list indexes of the first and last voice messages, both -1 when there are none. With
// the kinds fax, voice, fax, voice the result is 1 and 3.
void CMessagePlayer::VoiceRange(int* first, int* last) {
  *first = *last = -1;
  const int n = m_pInbox->GetList().GetSafeHwnd() ? m_pInbox->GetList().GetCount() : 0;
  for (int i = 0; i < n; ++i)
    if (IsVoice(ItemAt(i))) {
      if (*first < 0) *first = i;
      *last = i;
    }
}

// Searches strictly after the given index, so -1 searches the whole list. Returns -1 when no voice
// message follows.
int CMessagePlayer::NextVoice(int from) {
  const int n = m_pInbox->GetList().GetCount();
  for (int i = from + 1; i < n; ++i)
    if (IsVoice(ItemAt(i))) return i;
  return -1;
}

int CMessagePlayer::PreviousVoice(int from) {
  for (int i = from - 1; i >= 0; --i)
    if (IsVoice(ItemAt(i))) return i;
  return -1;
}

// Returns -1 unless exactly one item is selected; several selected items count as no single
// selection.
int CMessagePlayer::SingleSelection() {
  CSortedListBox& list = m_pInbox->GetList();
  if (!list.GetSafeHwnd() || list.GetSelCount() != 1) return -1;
  return list.GetSelItem(-1);
}

BOOL CMessagePlayer::HasVoiceMessages() {
  int first, last;
  VoiceRange(&first, &last);
  return first >= 0;
}

BOOL CMessagePlayer::CanPlay() {
  // Without a device that can play, Play stays enabled: it tells the user why nothing plays.
  if (IsPlaying() || !HasVoiceMessages()) return FALSE;
  const int selected = m_pInbox->GetList().GetSelCount();
  // With nothing selected, PlayMessages starts at the first voice message, so Play is possible.
  if (selected == 0) return TRUE;
  return selected == 1 && IsVoice(ItemAt(SingleSelection()));
}

BOOL CMessagePlayer::CanNext() {
  const int index = SingleSelection();
  if (!IsVoice(ItemAt(index))) return FALSE;
  // During a sequence the message being played is the reference, not the selection; the same holds
  // in CanPrevious.
  return NextVoice(IsPlaying() && m_nCurrent >= 0 ? m_nCurrent : index) >= 0;
}

BOOL CMessagePlayer::CanPrevious() {
  const int index = SingleSelection();
  if (!IsVoice(ItemAt(index))) return FALSE;
  return PreviousVoice(IsPlaying() && m_nCurrent >= 0 ? m_nCurrent : index) >= 0;
}

CString CMessagePlayer::Separator() {
  CString sep = CItemLocale::Get().GetTimeSeparator();
  return sep.IsEmpty() ? CString(":") : sep;
}

void CMessagePlayer::SetLabel(int id, const CString& text) {
  CWnd* label = m_pInbox->GetDlgItem(id);
  if (!label) return;
  CString old;
  label->GetWindowText(old);
  // Writes only a changed text, because OnTick refreshes the labels again and again and needless
  // writes would repaint them.
  if (old != text) label->SetWindowText(text);
}

void CMessagePlayer::UpdateLabels() {
  const CString sep = Separator();
  const int index = SingleSelection();
  CInboxItem* item = ItemAt(IsPlaying() ? m_nCurrent : index);
  // The length stored with the item, in whole seconds, stands in until playing has measured the
  // duration in milliseconds.
  const unsigned long length = IsVoice(item) ? (unsigned long)item->GetVoiceSeconds() * 1000 : 0;
  SetLabel(IDC_LENGTH_VALUE, PositionText(IsPlaying() && m_dwDuration ? m_dwDuration : length, sep));
  SetLabel(IDC_POSITION_VALUE, PositionText(m_dwPosition, sep));
  CWnd* slider = m_pInbox->GetDlgItem(IDC_SLIDER);
  // Only the sound card supports moving within a message; for the other devices the slider is
  // disabled and rests at 0.
  if (slider && m_nDevice != devMultimedia) {
    slider->EnableWindow(FALSE);
    slider->SendMessage(TBM_SETPOS, TRUE, 0);
  }
}

void CMessagePlayer::ShowError(int code) {
  m_pInbox->MessageBox(CResString(ErrorStringOf(code)), CResString(IDS_PLAYBACK_ERROR), MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------- playing

void CMessagePlayer::PlayMessages() {
  if (IsPlaying()) return;
  if (m_nDevice == devNone) {
    // A device may have come since the inbox opened (the engine started, a sound card).
    InitDevice();
    if (m_nDevice == devNone) {
      // A message of no bytes has nothing to play on any device: the user hears that of it,
      // not that the computer has no device.
      CInboxItem* first = ItemAt(FirstToPlay());
      if (first && IsEmptyMessage(first)) {
        TellEmpty(first);
        return;
      }
      m_pInbox->MessageBox(CResString(IDS_NO_PLAY_DEVICE), CResString(IDS_PLAYBACK_ERROR), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  // The devices other than the sound card need the voice engine in state 0. If it is not there
  // yet, the steward is loaded and this call ends; OnEngineWaitTick watches the state from then on
  // and posts a command once the engine is ready.
  if (m_nDevice != devMultimedia && FapiGetState(0, 0, 0) != 0) {
    if (!LoadLineSteward(m_pInbox->m_hWnd, 0)) {
      m_pInbox->MessageBox(CResString(IDS_NO_LINE_STEWARD), CResString(IDS_ERROR), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    m_bWaiting = TRUE;
    m_bSawInitializing = FALSE;
    m_dwWaitStart = ::GetTickCount();
    return;
  }
  if (!HasVoiceMessages()) return;
  CSortedListBox& list = m_pInbox->GetList();
  const int selected = list.GetSelCount();
  m_nCurrent = selected > 0 ? list.GetSelItem(-1) : 0;
  // Several selected messages are not played.
  if (selected > 1) return;
  m_nCurrent = FirstToPlay();
  if (m_nCurrent < 0) return;
  // Set even when one message is selected, so playing runs on through the voice messages after it.
  m_bSequence = TRUE;
  // Moves the selection to the message that will play when nothing was selected or the selected
  // item is not a voice message.
  if (selected == 0 || !list.IsSelected(m_nCurrent)) {
    for (int i = 0; i < list.GetCount(); ++i) list.SelectItem(i, i == m_nCurrent);
    list.ViewItem(m_nCurrent);
  }
  StartMessage(m_nCurrent);
}

// Starts from the selected item, or from item 0 when none is selected, and takes the next voice
// message if that one is not voice. With fax, fax, voice and no selection the result is 2. Returns
// -1 for several selected items or when no voice message follows.
int CMessagePlayer::FirstToPlay() {
  CSortedListBox& list = m_pInbox->GetList();
  if (!list.GetSafeHwnd()) return -1;
  const int selected = list.GetSelCount();
  if (selected > 1) return -1;
  const int index = selected > 0 ? list.GetSelItem(-1) : 0;
  return IsVoice(ItemAt(index)) ? index : NextVoice(index);
}

// Marks the message as seen before the box appears. The box runs its own message loop, in which
// the inbox can be closed, so a caller that goes on afterwards must check its EndWatch first.
void CMessagePlayer::TellEmpty(CInboxItem* item) {
  item->SetFlags(FAPI_MSG_SEEN, TRUE);
  m_pInbox->GetList().Invalidate();
  CString caption;
  m_pInbox->GetWindowText(caption);
  m_pInbox->MessageBox(CResString(IDS_EMPTY_MESSAGE), caption, MB_OK | MB_ICONINFORMATION);
}

// The sound card is opened with the format of the message's file, which must be readable and
// supported; the other devices are opened without one. Either failure is told to the user here, so
// the caller shows no second box for it.
BOOL CMessagePlayer::OpenDevice(CInboxItem* item) {
  m_Audio.Close();
  const int type = DeviceType(m_nDevice);
  std::vector<char> format;
  if (m_nDevice == devMultimedia) {
    unsigned short size = 0;
    AUDIO_ITEM_DATA probe = {};
    const CString path = item->GetFilePath();
    probe.pszPath = path;
    // The size is asked for first because the format block varies in length; the second call fills
    // a buffer of that size.
    if (m_Audio.GetFileFormatSize(type, &probe, &size) && size > 0) {
      format.resize(size);
      if (!m_Audio.GetFileFormat(type, &probe, format.data(), size)) format.clear();
    }
    if (format.empty() || !m_Audio.IsFormatSupported(type, format.data())) {
      CAnsiString text;
      text.Format(IDS_CANT_PLAY_FORMAT, (const char*)path);
      m_pInbox->MessageBox(text, CResString(IDS_GREETING_ERROR), MB_OK | MB_ICONEXCLAMATION);
      return FALSE;
    }
  }
  if (!m_Audio.Open(type, 1, (unsigned)-1, format.empty() ? nullptr : format.data())) {
    m_pInbox->MessageBox(CResString(IDS_DEVICE_UNAVAILABLE), CResString(IDS_PLAYBACK_ERROR),
                         MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}

// Returns TRUE when the sound was started, or when an empty message was skipped within a sequence.
// On FALSE the player may already be destroyed, so a caller that uses members afterwards needs its
// own EndWatch.
BOOL CMessagePlayer::StartMessage(int index) {
  EndWatch watch(this);
  CInboxItem* item = ItemAt(index);
  if (!IsVoice(item)) return FALSE;
  if (IsEmptyMessage(item)) {
    // A message of length 0 has nothing to play: the user is told so, and a sequence goes
    // on with the next message.
    TellEmpty(item);
    if (watch.Ended()) return FALSE;
    if (m_bSequence && NextVoice(index) >= 0) {
      m_nCurrent = index;
      // Nothing was started, but the flag makes the next OnTick move on from this index as if the
      // message had been played.
      m_bFinished = TRUE;
      return TRUE;
    }
    StopPlayback();
    m_pInbox->GotoDlgCtrl(m_pInbox->GetDlgItem(IDC_PLAY));
    return FALSE;
  }
  // The path is kept in a member because m_Item refers to it beyond this call: OnSlider passes
  // m_Item to Play again.
  m_strFile = item->GetFilePath();
  m_Item = AUDIO_ITEM_DATA();
  m_Item.pszPath = m_strFile;
  m_dwDuration = 0;
  m_Audio.GetDuration(DeviceType(m_nDevice), &m_Item, &m_dwDuration);
  m_pInbox->GetDlgItem(IDC_SLIDER)->EnableWindow(m_nDevice == devMultimedia);
  m_bAutoRefresh = FALSE;
  m_bWasPlaying = TRUE;
  m_bFinished = FALSE;
  m_pInbox->GetDlgItem(IDC_INBOX_MAILBOX)->EnableWindow(FALSE);
  m_pInbox->GetList().EnableWindow(FALSE);
  // A start position chosen with the slider before playing is used once; the messages after it
  // begin at 0.
  if (!m_bKeepPosition) m_dwStart = 0;
  m_bKeepPosition = FALSE;
  // The labels name this message from its first moment: opening its device takes a while or
  // ends in a box, and the position of the message before must not stand beside it.
  m_dwPosition = m_dwStart < m_dwDuration ? m_dwStart : 0;
  UpdateLabels();
  item->SetFlags(FAPI_MSG_SEEN, TRUE);
  m_pInbox->GetList().Invalidate();
  BOOL ok = TRUE;
  // Between the messages of a sequence the handset stays open, so it is opened only for the first
  // and the call is not interrupted.
  if (!(m_nDevice == devHandset && m_bHandsetOpen)) {
    ok = OpenDevice(item);
    if (watch.Ended()) return FALSE;  // the inbox was closed under the failure's box
    if (ok && m_nDevice == devHandset) m_bHandsetOpen = TRUE;
  }
  bool refused = false;
  if (ok) {
    // A start at or past the end falls back to 0, which also covers a duration that could not be
    // read and stayed 0.
    m_Item.dwStart = m_dwStart < m_dwDuration ? m_dwStart : 0;
    if (!m_Audio.Play(&m_Item)) {
      ok = FALSE;
      refused = true;
    }
  }
  if (!ok) {
    // Playback is stopped before the error box, so a tick arriving while the box is open finds no
    // sequence to continue.
    StopPlayback();
    if (refused) ShowError(0);  // a play request the device refused is error 0
    if (watch.Ended()) return FALSE;
    m_pInbox->GotoDlgCtrl(m_pInbox->GetDlgItem(IDC_PLAY));
    return FALSE;
  }
  m_bStarted = TRUE;
  m_dwPosition = m_Item.dwStart;
  m_pInbox->UpdateControls();
  m_pInbox->GotoDlgCtrl(m_pInbox->GetDlgItem(IDC_STOP));
  return TRUE;
}

// Ends the current message but leaves m_bSequence alone. With keep set, a handset is only stopped
// and remains open for the next message; the other devices are closed in either case once they
// were started.
void CMessagePlayer::StopPlayer(BOOL keep) {
  if (m_bStarted) {
    if (m_nDevice != devHandset || !keep) {
      m_Audio.Stop();
      m_Audio.Close();
      // This flag must fall whenever the device is closed, or StartMessage would skip OpenDevice
      // and play on a closed handset.
      m_bHandsetOpen = FALSE;
    } else {
      m_Audio.Stop();
    }
  } else if (!keep) {
    m_Audio.Close();
    m_bHandsetOpen = FALSE;
  }
  m_bStarted = FALSE;
  m_bDragging = FALSE;
  m_pInbox->GetDlgItem(IDC_INBOX_MAILBOX)->EnableWindow(TRUE);
  m_pInbox->GetList().EnableWindow(TRUE);
  m_pInbox->UpdateControls();
  m_pInbox->GotoDlgCtrl(m_pInbox->GetDlgItem(IsPlaying() ? IDC_STOP : IDC_PLAY));
}

// Ends the whole sequence, not just the message, and closes the device, the handset's included.
// Clearing m_bSequence first keeps OnTick from starting another message.
void CMessagePlayer::StopPlayback() {
  m_bSequence = FALSE;
  m_bKeepDevice = FALSE;
  StopPlayer(FALSE);
  ShowHandsetPrompt(FALSE);
  m_bAutoRefresh = TRUE;
  m_bWasPlaying = FALSE;
  m_pInbox->UpdateControls();
}

void CMessagePlayer::CloseDevice() {
  if (IsPlaying()) StopPlayback();
  m_Audio.Close();
  m_bHandsetOpen = FALSE;
}

// Returns 2 while the message plays, 1 when it has finished, and 0 when nothing was started or the
// handset's call has ended. A failed activity query counts as finished, as does a position that
// has reached the duration.
int CMessagePlayer::Activity() {
  if (!m_bStarted) return 0;
  int activity = 0;
  if (!m_Audio.GetActivity(&activity) || activity != 1) return 1;
  // The handset's call ended while the message played: the voice engine went idle under it
  // (after a message that finished, the line stays open for the next one).
  if (m_nDevice == devHandset) {
    VOX_STATUS status = {};
    if (VoxGetStatusEx(0, &status, sizeof status) == 0 && status.Activity == 0 && m_Audio.GetHandSetPromptType() == 0)
      return 0;
  }
  unsigned long position = 0;
  if (m_Audio.GetPosition(&position)) m_dwPosition = position;
  return m_dwPosition < m_dwDuration ? 2 : 1;
}

// Returns FALSE only when the player was destroyed during the call; the caller must then leave it
// alone.
BOOL CMessagePlayer::OnTick() {
  EndWatch watch(this);
  int activity = 2;
  // While the slider is held the sound is stopped on purpose; asking the device then would look
  // like the end of the message, so it counts as playing.
  if (!m_bDragging) activity = Activity();
  if (m_nDevice == devHandset && m_bStarted) {
    ShowHandsetPrompt(m_Audio.GetHandSetPromptType() == 1);
    if (m_pHandsetPrompt && m_pHandsetPrompt->IsCancelled()) {
      StopPlayback();
      return TRUE;
    }
  } else {
    ShowHandsetPrompt(FALSE);
  }
  CSliderCtrl* slider = static_cast<CSliderCtrl*>(m_pInbox->GetDlgItem(IDC_SLIDER));
  if (m_bStarted && activity == 2) {
    UpdateLabels();
    if (m_nDevice == devMultimedia)
      slider->SendMessage(TBM_SETPOS, TRUE, m_dwDuration ? (LPARAM)(m_dwPosition * 1000ull / m_dwDuration) : 1000);
    return TRUE;
  }
  // The message is over. If the sequence can go on, the code falls through to the block below and
  // starts the next message in the same tick; an ended handset call stops everything instead.
  if (m_bStarted && activity != 2) {
    m_dwPosition = m_dwDuration;
    if (m_nDevice == devMultimedia) slider->SendMessage(TBM_SETPOS, TRUE, 1000);
    UpdateLabels();
    const bool callEnded = m_nDevice == devHandset && activity == 0;
    int first, last;
    VoiceRange(&first, &last);
    if (m_bSequence && !callEnded && (m_bBackwards || (m_nCurrent >= 0 && m_nCurrent < last))) {
      StopPlayer(TRUE);
      m_bFinished = TRUE;
    } else {
      StopPlayback();
      return TRUE;
    }
  }
  if (m_bSequence && m_bFinished) {
    // Cleared before StartMessage, which sets it again when the next message is empty.
    m_bFinished = FALSE;
    // PreviousMessage has already put its target into m_nCurrent, so going backwards takes that
    // index as it is; searching on from it would return to the message just left.
    const int next = m_bBackwards ? m_nCurrent : NextVoice(m_nCurrent);
    m_bBackwards = FALSE;
    if (next < 0) {
      StopPlayback();
      return TRUE;
    }
    m_nPrevious = m_nCurrent;
    m_nCurrent = next;
    CSortedListBox& list = m_pInbox->GetList();
    for (int i = 0; i < list.GetCount(); ++i) list.SelectItem(i, i == next);
    list.ViewItem(next);
    m_dwPosition = 0;
    StartMessage(next);
    if (watch.Ended()) return FALSE;
  }
  return TRUE;
}

// Ends the wait when the engine reaches state 0. State 2 is remembered: if one of the states
// listed below follows it, the wait is given up at once. Without it, those states are tolerated
// for 16 seconds, with the dialog showing from the 2nd.
void CMessagePlayer::OnEngineWaitTick() {
  if (!m_bWaiting) return;
  const int32_t state = FapiGetState(0, 0, 0);
  if (state == 0) {
    ShowEngineWait(FALSE);
    m_bWaiting = FALSE;
    // Posted rather than called, so playing starts from the message loop after this tick has
    // returned.
    m_pInbox->PostMessage(WM_COMMAND, ID_PLAY_AFTER_WAIT, 0);
  } else if (state == 2) {
    m_bSawInitializing = TRUE;
    ShowEngineWait(TRUE);
  } else if ((state >= -7 && state <= -1) || (state >= 3 && state <= 6)) {
    if (m_bSawInitializing) {
      m_bWaiting = FALSE;
      ShowEngineWait(FALSE);
    } else {
      // Whole seconds since the wait began (the tick count does not wrap at a minute).
      const DWORD seconds = (::GetTickCount() - m_dwWaitStart) / 1000;
      if (seconds >= 16) {
        m_bWaiting = FALSE;
        ShowEngineWait(FALSE);
      } else if (seconds >= 2) {
        ShowEngineWait(TRUE);
      }
    }
  }
}

// Can be called on each tick: the dialog is created once and afterwards only raised to the top.
void CMessagePlayer::ShowEngineWait(BOOL show) {
  if (!show) {
    delete m_pEngineWait;
    m_pEngineWait = nullptr;
    return;
  }
  if (!m_pEngineWait) {
    const UINT id = m_nDevice == devHandset ? IDD_WAIT_PLAY_HANDSET
                    : m_nDevice == devLine  ? IDD_WAIT_PLAY_LINE
                                            : IDD_WAIT_PLAY_SPEAKER;
    m_pEngineWait = new CPleaseWaitDialog(id, m_pInbox);
  }
  if (m_pEngineWait->GetSafeHwnd()) m_pEngineWait->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CMessagePlayer::ShowHandsetPrompt(BOOL show) {
  if (!show) {
    delete m_pHandsetPrompt;
    m_pHandsetPrompt = nullptr;
  } else if (!m_pHandsetPrompt) {
    m_pHandsetPrompt = new CPleaseWaitDialog(IDD_PLAY_MESSAGE, m_pInbox);
  }
}

// While playing, this only stops the message and sets m_bFinished; the next OnTick finds the
// following message and starts it. Otherwise it just moves the selection, and with no single
// selection it goes to the first voice message.
void CMessagePlayer::NextMessage() {
  if (m_pInbox->GetList().GetCount() == 0) return;
  if (IsPlaying()) {
    const int next = NextVoice(m_nCurrent);
    if (next < 0) return;
    m_bKeepDevice = TRUE;
    StopPlayer(TRUE);
    m_dwPosition = m_dwDuration;
    m_bFinished = TRUE;
    return;
  }
  const int next = NextVoice(SingleSelection());
  if (next < 0) return;
  CSortedListBox& list = m_pInbox->GetList();
  for (int i = 0; i < list.GetCount(); ++i) list.SelectItem(i, i == next);
  list.ViewItem(next);
  ResetPosition();
  m_pInbox->UpdateControls();
}

void CMessagePlayer::PreviousMessage() {
  if (m_pInbox->GetList().GetCount() == 0) return;
  if (IsPlaying()) {
    const int previous = PreviousVoice(m_nCurrent);
    if (previous < 0) return;
    StopPlayer(TRUE);
    m_dwPosition = m_dwDuration;
    // Stored here because OnTick, seeing m_bBackwards, plays m_nCurrent itself.
    m_nCurrent = previous;
    m_bBackwards = TRUE;
    m_bFinished = TRUE;
    return;
  }
  const int previous = PreviousVoice(SingleSelection());
  if (previous < 0) return;
  CSortedListBox& list = m_pInbox->GetList();
  for (int i = 0; i < list.GetCount(); ++i) list.SelectItem(i, i == previous);
  list.ViewItem(previous);
  ResetPosition();
  m_pInbox->UpdateControls();
}

// Prepares the newly selected item: closes the device, reads the duration and resets the position.
// It is ignored during playback, where the sequence moves the selection itself and the device must
// stay open.
void CMessagePlayer::OnSelectionChanged() {
  if (IsPlaying()) return;
  const int index = SingleSelection();
  CInboxItem* item = ItemAt(index);
  // Stays 0 for a fax or no single selection, which makes OnSlider ignore its input.
  m_dwDuration = 0;
  if (item) {
    m_Audio.Stop();
    m_Audio.Close();
    m_bHandsetOpen = FALSE;
    m_strFile = item->GetFilePath();
    m_Item = AUDIO_ITEM_DATA();
    m_Item.pszPath = m_strFile;
    if (IsVoice(item)) m_Audio.GetDuration(DeviceType(m_nDevice), &m_Item, &m_dwDuration);
  }
  m_pInbox->GetDlgItem(IDC_SLIDER)->EnableWindow(IsVoice(item) && m_nDevice == devMultimedia);
  ResetPosition();
  m_pInbox->GetDlgItem(IDC_SLIDER)->SendMessage(TBM_SETPOS, TRUE, 0);
  m_pInbox->UpdateControls();
}

void CMessagePlayer::OnSlider(UINT code, UINT thumb) {
  // The test for 0 also protects the division by the duration further down.
  if (m_nDevice != devMultimedia || m_dwDuration == 0) return;
  // While playing, moves are relative to the current position, otherwise to the start chosen for
  // the next play.
  unsigned long position = m_bStarted ? m_dwPosition : m_dwStart;
  switch (code) {
    // The position is unsigned, so it is compared before subtracting; 60 - 100 would wrap to a
    // huge value instead of stopping at 0.
    case TB_LINEUP: position = position <= 100 ? 0 : position - 100; break;
    case TB_LINEDOWN: position = std::min(position + 100, m_dwDuration); break;
    case TB_PAGEUP: position = position <= 1000 ? 0 : position - 1000; break;
    case TB_PAGEDOWN: position = std::min(position + 1000, m_dwDuration); break;
    case TB_TOP: position = 0; break;
    case TB_BOTTOM: position = m_dwDuration; break;
    case TB_THUMBTRACK: case TB_THUMBPOSITION:
      // The slider runs from 0 to 1000: thumb 250 in a message of 20000 ms gives 5000 ms. The
      // product is formed in 64 bits because in 32 bits it could overflow for messages longer than
      // about 71 minutes.
      position = (unsigned long)((unsigned long long)m_dwDuration * thumb / 1000); break;
    case TB_ENDTRACK:
      if (m_bDragging && m_bStarted) {
        m_bDragging = FALSE;
        if (m_dwPosition >= m_dwDuration) {
          // Moved to its end, the message has been played: the sequence goes on with the
          // next one, as when it finishes, or ends after the last.
          if (m_bSequence && NextVoice(m_nCurrent) >= 0) {
            m_bKeepDevice = TRUE;
            StopPlayer(TRUE);
            m_dwPosition = m_dwDuration;
            m_bFinished = TRUE;
          } else {
            StopPlayback();
          }
          return;
        }
        // The slider was released before the end: playing resumes from the chosen position on the
        // device that is still open.
        m_Item.dwStart = m_dwPosition;
        if (!m_Audio.Play(&m_Item)) {
          StopPlayback();
          ShowError(0);
        }
        return;
      }
      m_bDragging = FALSE;
      return;
    default: return;
  }
  // The first move of a drag stops the sound; m_bDragging then holds OnTick off until TB_ENDTRACK
  // resumes or ends the message.
  if (m_bStarted && !m_bDragging) {
    int activity = 0;
    if (m_Audio.GetActivity(&activity) && activity == 1) m_Audio.Stop();
    m_bDragging = TRUE;
  }
  m_dwPosition = position;
  if (!m_bStarted) {
    m_dwStart = position;
    // Tells StartMessage to keep m_dwStart instead of resetting it to 0.
    m_bKeepPosition = TRUE;
  }
  m_pInbox->GetDlgItem(IDC_SLIDER)->SendMessage(TBM_SETPOS, TRUE, (LPARAM)(position * 1000ull / m_dwDuration));
  SetLabel(IDC_POSITION_VALUE, PositionText(position, Separator()));
}
