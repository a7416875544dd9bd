// CStatusMonitor: turns the engine's state and status block into the texts of the line
// steward (the status line of the tray tip and the status list, the short activity text, the
// seven detail fields, the received counts and the scheduled faxes), and answers which line
// activity is going on and how far the current page has come. It polls; nothing calls back.
#pragma once

#include <cextlocale.h>
#include <cextstr.h>

#include "stwengine.h"

class CStatusMonitor
{
public:
    // Texts are formatted with locale (dates and times of the scheduled text); the real
    // engine when engine is null.
    explicit CStatusMonitor(const CLocale* locale, CStewardEngine* engine = nullptr);

    // 1 when something changed and the texts were rebuilt.
    int Poll();
    void Recompose();

    const CAnsiString& GetStatusLine() const { return m_statusLine; }
    const CAnsiString& GetActivityText() const { return m_activityText; }
    const CAnsiString& GetReceivedCounts() const { return m_receivedCounts; }
    const CAnsiString& GetScheduledText() const { return m_scheduledText; }
    // The seven detail fields, as CDelimString::GetField reads them back.
    const CDelimString& GetDetailRecord() const { return m_detail; }

    enum { lineIdle = 0, lineBusy = 1, lineReceiving = 2, lineSending = 3, lineTakingMessage = 4,
           linePlayingGreeting = 5 };
    int GetLineActivityType();
    // 1 with *out = percent during a page, -1 at a page end; 0 otherwise (*out unchanged).
    int GetPageProgress(int* out);

    // Tries of a busy scheduled-queue lock within one composition (100 ms apart); a queue
    // still locked keeps the previous text until the next tick.
    enum { lockTries = 20 };

    // The clock of the composition (seconds); tests replace it.
    virtual long Now() const;
    virtual ~CStatusMonitor() {}

private:
    int ComposeEngineState(int state, CAnsiString& text);
    void ComposeActivity();
    void ComposeReceivedCounts();
    void ComposeScheduled();
    CAnsiString IdleText();
    int LockScheduled(uint32_t& count);

    CStewardEngine& m_engine;
    const CLocale* m_locale;
    CAnsiString m_statusLine;
    CAnsiString m_activityText;
    CAnsiString m_receivedCounts;
    CAnsiString m_scheduledText;
    CDelimString m_detail;
    CAnsiString m_separator;
    uint32_t m_stampStatus;
    uint32_t m_stampVoice;
    uint32_t m_stampCounts;
    DWORD m_stampSettings;
    uint32_t m_stampScheduled;
    uint32_t m_stampReceived;
    int m_lastState;
    int m_bComposed;
    int m_bTransferRunning;
    long m_lastTime;
    // Kept from one composition to the next: a page end repeats the phrases of its page.
    CAnsiString m_kindPhrase;
    CAnsiString m_pagePhrase;
};
