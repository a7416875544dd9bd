// CInboxWatcher: watches the received items for the line steward (new-item signals); the
// status window hands it its 700-ms tick and its 350-ms timer.
#pragma once

#include <afxwin.h>

#include "stwengine.h"

class CInboxWatcher
{
public:
    explicit CInboxWatcher(CStewardEngine* engine = nullptr);
    virtual ~CInboxWatcher();

    // The window whose timer 2000 drives the keyboard light.
    void SetWindow(CWnd* window) { m_pWindow = window; }
    // One tick of the status window while the engine is connected.
    void Tick();
    // Timer 2000.
    void OnLightTimer();
    // Set while new items are waiting and the tray icon is to blink.
    int GetBlinkFlag() const { return m_bBlink; }
    int IsBlinking() const { return m_timer != 0; }
    UINT_PTR GetTimerId() const { return m_timer; }

    enum { lightTimerId = 2000, lightTimerPeriod = 350 };

private:
    CStewardEngine& m_engine;
    CWnd* m_pWindow;
    int m_bBlink;
    UINT_PTR m_timer;
};
