// The engine connection of the line steward (the two blocks handed to the engine before it
// is opened, the opening and closing), the classification of the engine state, and the hidden
// call monitor window that starts the ring program and plays the ring sound on a ring.
#pragma once

#include <afxwin.h>

#include "stwengine.h"

class CFapiConnection
{
public:
    // A connection on the given engine (the real engine when null).
    explicit CFapiConnection(CStewardEngine* engine = nullptr);

    // 0 or positive: opened (or already open). -101: the distinctive-ring settings could not
    // be brought to the engine, which was not opened. Any other value: the refusal of the
    // option block, the init block or the engine's opening. Only IsOpen() tells whether the
    // engine is open: a block call may refuse with a positive value.
    int Open(HWND owner);
    // The engine's answer; nonzero = closed.
    int Close();
    int IsOpen() const { return m_bOpen; }
    HWND GetOwner() const { return m_hOwner; }

    enum { errDistinctiveRing = -101 };

private:
    CStewardEngine& m_engine;
    int m_bOpen;
    HWND m_hOwner;
};

// The status window's side of the connection: the connected and failed flags, the connect
// operation with its messages (owned by the given window) and the disconnect operation.
class CEngineLink
{
public:
    explicit CEngineLink(CStewardEngine* engine = nullptr) : m_connection(engine), m_bConnected(0), m_bFailed(0) {}

    // 1 when the engine is open (now or before); 0 when it could not be opened, after the
    // message that says why. A later call tries again.
    int Connect(HWND owner);
    // Closes the engine when connected and clears both flags; 1.
    int Disconnect();
    // Closes the engine whatever the flags say (the window is going away).
    void CloseNow() { m_connection.Close(); }

    int IsConnected() const { return m_bConnected; }
    int HasFailed() const { return m_bFailed; }
    CFapiConnection& Connection() { return m_connection; }

private:
    CFapiConnection m_connection;
    int m_bConnected;
    int m_bFailed;
};

// 0 ready, 1 initializing, 2 (state 5), 3 (state 6), 4 unavailable.
int GetEngineStateClass(CStewardEngine& engine);
int EngineStateClass(int32_t state);

// The hidden window that watches the engine for a ringing call (timer 1001, once a second).
class CCallMonitorWnd : public CWnd
{
public:
    explicit CCallMonitorWnd(CStewardEngine* engine = nullptr);
    ~CCallMonitorWnd() override;

    // Creates the hidden window; FALSE when it could not be made.
    BOOL CreateMonitor();
    // Starts or stops timer 1001; the previous watching state.
    int SetWatching(int on);
    int IsWatching() const { return m_bWatching; }

    // One look at the engine, as the timer does it.
    void CheckRing();

    enum { timerId = 1001, timerPeriod = 1000 };

protected:
    virtual void RunRingProgram();
    virtual void PlayRingSound();

    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CStewardEngine& m_engine;
    FAPI_STATUS m_status;
    uint32_t m_stamp;
    int m_bWatching;
    int m_previousActivity;
    int m_bFailureShown;
};
