// CGreetingPage: the property page on which the user picks, records, plays, saves and deletes
// the wave files played to callers as greetings, and chooses the audio devices that play and
// record them (handset, modem, sound card or phone line). The derived page supplies the dialog
// template and sets the greeting path and the play flag before the page opens; it reads both
// back on OK. A recording lives in a temporary file until it is saved under a name.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>

#include <stdint.h>

#include <vector>

#include "audiodevcombo.h"
#include "audiomgr.h"
#include "bmbutton.h"
#include "dropopen.h"

class CHandsetPromptDialog;

class CGreetingPage : public CPropertyPage
{
    DECLARE_DYNCREATE(CGreetingPage)
public:
    CGreetingPage();
    explicit CGreetingPage(UINT templateId);
    ~CGreetingPage() override;

    // Set by the derived page before the page opens, read back on OK.
    int m_bPlayGreeting;
    CString m_strGreetingPath;

    // What the page is doing, for its owner and its tests.
    BOOL IsUnsaved() const { return m_bUnsaved; }
    BOOL IsPlaying() const { return m_bPlaying; }
    BOOL IsRecording() const { return m_bRecording; }
    int GetPlayDevice() const { return m_nPlayDevice; }
    int GetRecordDevice() const { return m_nRecordDevice; }
    const CString& GetNewRecordingPath() const { return m_strNewPath; }
    uint32_t GetLength() const { return m_dwLength; }
    uint32_t GetPosition() const { return m_dwPosition; }
    CHandsetPromptDialog* GetPrompt() const { return m_pPrompt; }

    // Minutes and seconds of a time in milliseconds through a "%02u:%02u" format.
    static CString FormatTime(UINT formatId, uint32_t milliseconds);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnKillActive() override;
    BOOL OnQueryCancel() override;

    // Whether the phone line is a device at all here: without one, no greeting could ever be
    // played to callers, and leaving the page is not refused for it.
    virtual BOOL IsPhoneLineAvailable();

    afx_msg void OnNew();
    afx_msg void OnSaveAs();
    afx_msg void OnDelete();
    afx_msg void OnPlay();
    afx_msg void OnStop();
    afx_msg void OnRecord();
    afx_msg void OnGreetingChanged();
    afx_msg void OnBrowse();
    afx_msg void OnPlayDeviceChanged();
    afx_msg void OnRecordDeviceChanged();
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CDropOpenListEx m_greetings;
    CPlayDeviceCombo m_playDevices;
    CRecordDeviceCombo m_recordDevices;
    CSliderCtrl m_trackbar;
    CBMButton m_recordButton;
    CBMButton m_stopButton;
    CBMButton m_playButton;

private:
    void Init();
    // The recording if there is one, else the selected greeting.
    CString CurrentPath() const;
    // The message boxes of the page: an error (OK) or a question (Yes/No, TRUE for Yes).
    int ShowMessage(UINT textId, UINT captionId, UINT type, const char* argument);
    void ShowError(UINT textId, const char* argument = nullptr);
    BOOL Ask(UINT textId, UINT captionId, const char* argument = nullptr);
    // The discard question; Yes deletes the recording.
    BOOL AskDiscard();
    void DeleteNewRecording();
    // A fresh empty file in the temporary folder (the system makes its name).
    static BOOL MakeTemporaryFile(CString& path);
    // A fresh empty file in the temporary folder, kept as the new recording's path.
    BOOL MakeNewRecordingFile();
    // A take made from a position on a device of the voice engine joins the recording.
    void JoinTake();
    // The device's position while recording, counted from the recording's start.
    uint32_t RecordedPosition(unsigned long devicePosition) const { return m_dwTakeStart + (uint32_t)devicePosition; }
    void ReadLength();
    void ShowPosition(BOOL moveTrackbar);
    void Enable(int id, BOOL enable);
    BOOL CanPlay(int choice, const CString& path);
    void LoadGreetingList(const CString& path);
    BOOL IsTrackbarUsable() const { return m_nPlayDevice == GREET_DEVICE_SOUND_CARD; }
    void SetBusyControls();
    // The page plays or records: the controls of the idle page are disabled and the timer
    // follows the device (its failure stops at once, with this message).
    void WatchProgress(UINT timerFailedText);
    void ShowPrompt(UINT templateId);
    void DestroyPrompt();
    void StoreDevices();
    // Moves the recording to the target without deleting what is there before the new file
    // stands in its place.
    BOOL MoveRecordingTo(const CString& target);

    CString m_strNewPath;
    CString m_strTakePath;   // a take from a position on a device of the voice engine
    uint32_t m_dwTakeStart;  // where in the recording the take begins
    int32_t m_bUnsaved;
    int32_t m_bPlaying;
    int32_t m_bRecording;
    int32_t m_nPlayDevice;
    int32_t m_nRecordDevice;
    int32_t m_nPromptType;
    UINT_PTR m_nTimer;
    CAudioAPIManager m_audio;
    AUDIO_ITEM_DATA m_item;
    CString m_strItemPath;
    std::vector<char> m_format;  // the wave format the sound card was opened with
    uint32_t m_dwLength;
    uint32_t m_dwPosition;
    CHandsetPromptDialog* m_pPrompt;
    BOOL m_bDragStoppedPlay;
};
