// The inbox's voice-message player: plays the selected voice message and the following ones
// through the sound card, the modem speaker, the telephone handset or the telephone line,
// shows position and length, and moves within a message with the slider on the sound card.
// The modem devices need the engine ready: the player starts the line steward and waits.
#pragma once

#include <afxwin.h>

#include "audiomgr.h"

class CInboxWindow;
class CInboxItem;
class CPleaseWaitDialog;

class CMessagePlayer {
 public:
  // Devices of the Play To menu.
  enum Device { devHandset = 0, devSpeaker = 1, devMultimedia = 2, devLine = 3, devNone = 4 };
  // The audio manager's device type of a device.
  static int DeviceType(int device);
  // Milliseconds as "mm<sep>ss", rounded to whole seconds.
  static CString PositionText(unsigned long ms, const char* separator);
  // The message of an error code: string 9299 + code below 9312, else 9312.
  static UINT ErrorStringOf(int code);
  // How many wave output devices the machine has (CAudioAPIManager::WaveOutputDevices), unless
  // another counter was given (a test's machine without a sound card). Returns the counter it
  // replaces.
  typedef CAudioAPIManager::WaveOutputCounter WaveOutCounter;
  static WaveOutCounter SetWaveOutCounter(WaveOutCounter counter);

  explicit CMessagePlayer(CInboxWindow* inbox);
  ~CMessagePlayer();

  // The stored device when it can play, else the first that can: the sound card only with a
  // wave output device, else the modem's speaker, handset or line; none when nothing can.
  void InitDevice();
  int GetDevice() const { return m_nDevice; }
  void SelectDevice(int device);
  virtual BOOL DeviceAvailable(int device);

  BOOL IsPlaying() const { return m_bSequence || m_bStarted; }
  BOOL AutoRefresh() const { return m_bAutoRefresh; }
  BOOL HasVoiceMessages();
  BOOL CanPlay();
  BOOL CanNext();
  BOOL CanPrevious();
  unsigned long GetPosition() const { return m_dwPosition; }
  unsigned long GetDuration() const { return m_dwDuration; }
  int GetCurrentIndex() const { return m_nCurrent; }
  BOOL IsWaitingForEngine() const { return m_bWaiting; }
  CAudioAPIManager& Manager() { return m_Audio; }

  void PlayMessages();
  void StopPlayback();
  void NextMessage();
  void PreviousMessage();
  void OnSelectionChanged();
  void OnSlider(UINT code, UINT thumb);
  // Timer 1 (100 ms) and timer 2 (1 s) of the inbox. OnTick is FALSE when the inbox ended
  // meanwhile (a message box it showed let the window be closed): nothing of it is left.
  BOOL OnTick();
  void OnEngineWaitTick();
  void UpdateLabels();

  void ResetPosition() { m_dwStart = 0; m_dwPosition = 0; m_bKeepPosition = FALSE; }
  void ResetIndex() { m_nCurrent = -1; m_nPrevious = -1; }
  // Stops and closes the device.
  void CloseDevice();
  void Shutdown();

 protected:
  // Notes whether the player (with its inbox) is deleted while the watch lives: a message box
  // runs a message loop, in which the inbox may be closed. Watches nest.
  class EndWatch {
   public:
    explicit EndWatch(CMessagePlayer* player) : m_pPlayer(player), m_pOuter(player->m_pEnded) { player->m_pEnded = &m_bEnded; }
    ~EndWatch() {
      if (!m_bEnded) m_pPlayer->m_pEnded = m_pOuter;
      else if (m_pOuter) *m_pOuter = true;
    }
    bool Ended() const { return m_bEnded; }

   private:
    CMessagePlayer* m_pPlayer;
    bool* m_pOuter;
    bool m_bEnded = false;
  };

  // The list's voice range (first and last voice message, -1 without).
  void VoiceRange(int* first, int* last);
  int NextVoice(int from);
  int PreviousVoice(int from);
  CInboxItem* ItemAt(int index);
  int SingleSelection();
  BOOL StartMessage(int index);
  // The voice message Play starts on: the selected item when it is one, else the next voice
  // message after it (after the first item without a selection); -1 for none, or with more
  // than one item selected.
  int FirstToPlay();
  // Marks a message of no bytes seen and tells the user it has nothing to play.
  void TellEmpty(CInboxItem* item);
  BOOL OpenDevice(CInboxItem* item);
  // Stops the player; keep leaves the handset's line open for the next message.
  void StopPlayer(BOOL keep);
  void ShowError(int code);
  void SetLabel(int id, const CString& text);
  void ShowHandsetPrompt(BOOL show);
  void ShowEngineWait(BOOL show);
  // 0 idle, 1 finished, 2 playing.
  int Activity();
  CString Separator();

  CInboxWindow* m_pInbox;
  CAudioAPIManager m_Audio;
  int m_nDevice = devNone;
  CString m_strFile;
  AUDIO_ITEM_DATA m_Item;
  unsigned long m_dwDuration = 0, m_dwPosition = 0, m_dwStart = 0;
  int m_nCurrent = -1, m_nPrevious = -1;
  BOOL m_bSequence = FALSE, m_bStarted = FALSE, m_bHandsetOpen = FALSE, m_bDragging = FALSE;
  BOOL m_bWaiting = FALSE, m_bSawInitializing = FALSE, m_bKeepDevice = FALSE, m_bBackwards = FALSE;
  BOOL m_bKeepPosition = FALSE, m_bAutoRefresh = TRUE, m_bFinished = FALSE, m_bWasPlaying = FALSE;
  DWORD m_dwWaitStart = 0;
  CPleaseWaitDialog* m_pHandsetPrompt = nullptr;
  CPleaseWaitDialog* m_pEngineWait = nullptr;
  bool* m_pEnded = nullptr;  // the innermost EndWatch's flag
};
