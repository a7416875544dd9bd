/*
 * Opens and closes the engine, sorts its state into classes, and polls it for ringing calls.
 * CEngineLink wraps a CFapiConnection and turns its result codes into flags and message boxes.
 * Opening is a fixed sequence that stops at the first refusal, with the engine's own opening last.
 * CCallMonitorWnd works apart from the connection: its timer compares a status counter and acts
 * when the activity changes to ringing or is reported again as ringing.
 */
#include "fapiconn.h"

#include <cextstr.h>
#include <utilshell.h>
#include <vlpcfg.h>

#include "resource.h"

CFapiConnection::CFapiConnection(CStewardEngine* engine)
    : m_engine(engine ? *engine : CStewardEngine::Default()), m_bOpen(0), m_hOwner(nullptr)
{
}

// Returns early on any step that fails, so m_bOpen is set by the last step alone. The owner is
// stored even when the engine is already open.
int CFapiConnection::Open(HWND owner)
{
    m_hOwner = owner;
    if (m_bOpen)
        return 0;

    // Both blocks carry their own size, and each array element is set explicitly, since the
    // structures start out uninitialized on the stack.
    FAPI_OPTION_BLOCK options;
    options.Size = sizeof options;
    for (uint32_t& value : options.Option)
        value = 0xFFFFFFFFu;
    int rc = m_engine.SetOptionBlock(2, &options);
    if (rc != 0)
        return rc;

    FAPI_INIT_BLOCK init;
    init.Size = sizeof init;
    init.Init[0] = 0;
    init.Init[1] = 0;
    init.Init[2] = 7;
    rc = m_engine.SetInitBlock(&init);
    if (rc != 0)
        return rc;

    // The product's registry path, when there is one, is worked into the command line; otherwise
    // the fixed text from the resources is used.
    CString path = m_engine.ProductString(PROD_REGISTRY_PATH);
    CAnsiString commandLine;
    if (path.IsEmpty())
        commandLine = CResString(IDS_ENGINE_CMDLINE);
    else
        commandLine.Format(IDS_ENGINE_CMDLINE_PATH, (const char*)path);

    // Here 0 means failure, unlike the block calls above, where 0 means success. It gets its own
    // code so that Connect can choose a different message.
    if (m_engine.UpdateDistinctiveRing(owner) == 0)
        return errDistinctiveRing;

    rc = m_engine.Open(commandLine);
    if (rc >= 0)
        m_bOpen = 1;
    return rc;
}

// Asks the engine even when m_bOpen is 0. An answer of 0 means it did not close, so the flag is
// left as it was.
int CFapiConnection::Close()
{
    int rc = m_engine.Close();
    if (rc != 0)
        m_bOpen = 0;
    return rc;
}

// After a failure m_bConnected stays 0, so the next call goes through the whole opening again; a
// success clears the failed flag.
int CEngineLink::Connect(HWND owner)
{
    CWaitCursor wait;
    if (m_bConnected)
        return 1;
    int rc = m_connection.Open(owner);
    // Only an opened engine is a connection: a block call may refuse with a positive value,
    // and a failed distinctive-ring update leaves the engine closed.
    if (m_connection.IsOpen()) {
        m_bConnected = 1;
        m_bFailed = 0;
        return 1;
    }
    m_bFailed = 1;
    CResString caption(IDS_PROGRAM_ERROR_CAPTION);
    CAnsiString text;
    // The driver message includes the code, for example a refusal of 3 from the init block; the
    // distinctive-ring failure has a text of its own without a number.
    if (rc == CFapiConnection::errDistinctiveRing)
        text = CResString(IDS_CONNECT_ERROR);
    else
        text.Format(IDS_DRIVER_ERROR, rc);
    ::MessageBoxA(owner, text, caption, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

int CEngineLink::Disconnect()
{
    CWaitCursor wait;
    if (m_bConnected)
        m_connection.Close();
    m_bConnected = 0;
    m_bFailed = 0;
    return 1;
}

// Values not listed, such as 1, 3 or a negative one, fall into class 4, so a caller can index a
// table of five entries with the result.
int EngineStateClass(int32_t state)
{
    switch (state) {
    case 0: return 0;
    case 2: return 1;
    case 5: return 2;
    case 6: return 3;
    default: return 4;
    }
}

int GetEngineStateClass(CStewardEngine& engine) { return EngineStateClass(engine.GetState()); }

// ---------------------------------------------------------------- CCallMonitorWnd

BEGIN_MESSAGE_MAP(CCallMonitorWnd, CWnd)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CCallMonitorWnd::CCallMonitorWnd(CStewardEngine* engine)
    : m_engine(engine ? *engine : CStewardEngine::Default()), m_stamp(0), m_bWatching(0), m_previousActivity(0),
      m_bFailureShown(0)
{
    memset(&m_status, 0, sizeof m_status);
}

// The window is destroyed here, while this class's message map still applies, so that OnDestroy
// runs and stops the timer.
CCallMonitorWnd::~CCallMonitorWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

// Created without WS_VISIBLE and with no size, so nothing appears; it exists to receive timer
// messages and own the message box.
BOOL CCallMonitorWnd::CreateMonitor()
{
    LPCTSTR cls = AfxRegisterWndClass(0);
    return CreateEx(0, cls, "CallMonitorWindow", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
}

// Repeating the current state changes nothing. Without a window, or when SetTimer fails, the
// watching flag stays 0, so IsWatching tells whether the start worked.
int CCallMonitorWnd::SetWatching(int on)
{
    int was = m_bWatching;
    if (on && !m_bWatching && m_hWnd)
        m_bWatching = SetTimer(timerId, timerPeriod) != 0;
    else if (!on && m_bWatching) {
        KillTimer(timerId);
        m_bWatching = 0;
    }
    return was;
}

void CCallMonitorWnd::OnTimer(UINT_PTR id)
{
    if (id == timerId)
        CheckRing();
    else
        CWnd::OnTimer(id);
}

// Returns at once unless the status counter moved. A change from idle to ringing starts the
// program and the sound; a further change that still reports ringing repeats the sound but not the
// program.
void CCallMonitorWnd::CheckRing()
{
    if (m_engine.CounterChanged(FAPI_COUNTER_STATUS, &m_stamp) == 0)
        return;
    // Cleared first, so a read that fills nothing leaves zeros rather than the previous status.
    memset(&m_status, 0, sizeof m_status);
    m_engine.GetStatus(&m_status, sizeof m_status);
    int activity = m_status.Activity;
    if (m_previousActivity == FAPI_ACT_RINGING) {
        if (activity == FAPI_ACT_RINGING && m_engine.Option(CFG_RING_SOUND_ON))
            PlayRingSound();
    } else if (activity == FAPI_ACT_RINGING) {
        if (m_engine.Option(CFG_RING_POPUP))
            RunRingProgram();
        if (m_engine.Option(CFG_RING_SOUND_ON))
            PlayRingSound();
    }
    m_previousActivity = activity;
}

void CCallMonitorWnd::RunRingProgram()
{
    // The message box below runs its own message loop, so the timer can lead back here while it is
    // open; the flag prevents a second box on top of it.
    if (m_bFailureShown)
        return;
    CAnsiString caption;
    caption.Format(IDS_RING_CAPTION, (const char*)m_engine.ProductString(PROD_NAME),
                   (const char*)m_engine.ProductString(PROD_EDITION));
    CString program = m_engine.ConfigString(CFGSTR_RING_POPUP_PROGRAM);
    // An empty setting counts as a failure too and leads to the same message, with an empty name.
    if (!program.IsEmpty() && StewardStartProcess(program, nullptr))
        return;
    CAnsiString text;
    text.Format(IDS_RING_PROGRAM_MISSING, (const char*)program);
    m_bFailureShown = 1;
    ::MessageBoxA(m_hWnd, text, caption, MB_OK | MB_ICONEXCLAMATION);
    m_bFailureShown = 0;
}

void CCallMonitorWnd::PlayRingSound()
{
    CString sound = m_engine.ConfigString(CFGSTR_RING_SOUND);
    PlayWave(sound, 1);
}

void CCallMonitorWnd::OnDestroy()
{
    // Done while the window still exists, because KillTimer needs its handle.
    SetWatching(0);
    CWnd::OnDestroy();
}
