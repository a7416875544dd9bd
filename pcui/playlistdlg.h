// CPlayListDialog: plays the items of a play list one after another, each opened, played and
// closed on its own device through the audio manager, and shows the item's name, the elapsed
// and the total time and a progress bar. The device's volume is set for each item and put
// back after it. Any playback failure ends the whole list after a message.
#pragma once

#include <afxcmn.h>

#include <string>

#include "audiomgr.h"
#include "resource.h"
#include "voxrec.h"

class CPlayListDialog : public CDialog
{
public:
    enum { IDD = IDD_PLAYLIST };

    // The list stays the caller's; it must hold at least one item.
    CPlayListDialog(PLAY_LIST_DATA* list, CWnd* parent);

    // The time text of a position or duration in the unit the device kind reports: MIDI
    // "mm:ss" from milliseconds, CD audio "mm:ss" from the packed minutes and seconds, the
    // others whole seconds and tenths.
    static std::string TimeText(int kind, unsigned long time);
    // The progress bar's value of a time.
    static int ProgressValue(int kind, unsigned long time);

protected:
    BOOL OnInitDialog() override;
    // Enter does nothing; Cancel and the end of the list close the dialog.
    void OnOK() override {}
    void OnCancel() override;
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

    const PLAY_LIST_ITEM& Current() const { return m_pList->Items[m_nCurrent]; }
    // Opens and plays the current item; after a failure it has shown the message and ended
    // the dialog, and answers FALSE.
    BOOL StartItem();
    // Stops a playing item, puts the volume back and closes the device.
    void ReleaseDevice();
    void Fail(UINT text, UINT caption);

    PLAY_LIST_DATA* m_pList;
    int m_nCurrent;
    CAudioAPIManager m_Audio;
    AUDIO_ITEM_DATA m_Item;        // what the manager is given for the current item
    char m_szPath[MAX_PATH];       // the current item's path, always terminated
    BOOL m_bOpen;
    BOOL m_bHaveVolume;            // the device reported its volume before the item
    unsigned long m_dwVolume;      // that volume, put back after the item
    unsigned long m_dwDuration;
    unsigned long m_dwPosition;
    UINT_PTR m_nTimer;
    CProgressCtrl m_Progress;

    // One timer tick at a time, across all players of the process: a message box or a
    // nested loop inside a tick must not run the next.
    static BOOL s_bInTimer;
};
