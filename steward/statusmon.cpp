/*
 * Polls the engine and turns its state, status block and queues into display texts. Poll compares
 * the engine's state and change counters with the values kept from the last round and calls
 * Recompose when something moved. Recompose checks the engine state first: a ready engine gets
 * texts from its status block, another gets its state text in their place. Received counts are
 * rebuilt when their own counter moved, the scheduled text in each composition. The getters hand
 * out the stored texts, so they are as old as the last composition, while line activity and page
 * progress are read afresh from the engine.
 */
#include "statusmon.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <vlpcfg.h>

#include "resource.h"

namespace {

CAnsiString Field(const char* text, int length)
{
    CAnsiString s(text, length);
    s.TrimSpaces();
    return s;
}

CAnsiString Res(UINT id) { return CResString(id); }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// The engine is held by reference and the locale by pointer, so both must outlive the monitor. A
// null locale is allowed and leaves the date and time of the scheduled text empty. Both
// m_stampReceived and m_stampCounts follow the received counter, one for Poll and one for
// Recompose, so that noticing the change in Poll does not hide it from the recount.
CStatusMonitor::CStatusMonitor(const CLocale* locale, CStewardEngine* engine)
    : m_engine(engine ? *engine : CStewardEngine::Default()), m_locale(locale), m_separator(Res(IDS_SEPARATOR)),
      m_stampStatus(0), m_stampVoice(0), m_stampCounts(0), m_stampSettings(0), m_stampScheduled(0),
      m_stampReceived(0), m_lastState(-1), m_bComposed(0), m_bTransferRunning(0), m_lastTime(0)
{
}

long CStatusMonitor::Now() const { return long(time(nullptr)); }

int CStatusMonitor::Poll()
{
    // The first poll always composes, whatever the engine's state (-1 included).
    int changed = !m_bComposed;
    int state = m_engine.GetState();
    if (state != m_lastState) {
        m_lastState = state;
        changed = 1;
    }
    // The chain stops at the first source that reports a change. The sources after it are not
    // asked in this round, so their stamps stay as they were and a change there can bring one more
    // composition at the next poll.
    if (m_engine.CounterChanged(FAPI_COUNTER_STATUS, &m_stampStatus) ||
        m_engine.CounterChanged(FAPI_COUNTER_SCHEDULED, &m_stampScheduled) ||
        m_engine.VoxStatusUpdated(&m_stampVoice) || m_engine.SettingsChanged(&m_stampSettings) ||
        m_engine.CounterChanged(FAPI_COUNTER_RECEIVED, &m_stampReceived))
        changed = 1;
    // The connect time grows without any counter moving, so a running transfer is composed again
    // once the clock has advanced by a whole second. Polls within the same second change nothing
    // here.
    if (m_bTransferRunning && Now() - m_lastTime >= 1)
        changed = 1;
    if (!changed)
        return 0;
    Recompose();
    return 1;
}

void CStatusMonitor::Recompose()
{
    m_bComposed = 1;
    CAnsiString stateText;
    // The state is read again here, not taken from Poll. If it moved in between, m_lastState still
    // holds the older value and the next Poll composes once more.
    int ready = ComposeEngineState(m_engine.GetState(), stateText);
    if (m_engine.CounterChanged(FAPI_COUNTER_RECEIVED, &m_stampCounts))
        ComposeReceivedCounts();
    if (ready) {
        ComposeActivity();
    } else {
        // Without a ready engine no transfer is timed, and the detail record still gets its seven
        // fields: the state text and six empty ones, so that readers find each field at its usual
        // position.
        m_bTransferRunning = 0;
        m_statusLine = stateText;
        m_activityText = stateText;
        m_detail.Empty();
        m_detail.PutField(stateText);
        for (int i = 0; i < 6; ++i)
            m_detail.PutField("");
    }
    ComposeScheduled();
}

CAnsiString CStatusMonitor::IdleText()
{
    return Res(m_engine.Option(CFG_AUTO_ANSWER) ? IDS_WAITING_FOR_CALL : IDS_IDLE);
}

// Returns 1 for state 0 alone. State 2 is still initializing, -7 to -2 give the driver text and
// anything below -7 the next one; -1, 1 and values above 2 fall to the last text. So -5 is a
// driver failure and -8 is not. The three failure texts are given the number.
int CStatusMonitor::ComposeEngineState(int state, CAnsiString& text)
{
    if (state == 0) {
        text = IdleText();
        return 1;
    }
    if (state == 2)
        text = Res(IDS_INITIALIZING);
    else if (state >= -7 && state <= -2)
        text.Format(IDS_DRIVER_NOT_LOADED, state);
    else if (state < 0 && state != -1)
        text.Format(IDS_NOT_INIT_LOADED, state);
    else
        text.Format(IDS_NOT_INITIALIZED, state);
    return 0;
}

void CStatusMonitor::ComposeActivity()
{
    // Cleared on each composition and set again below for connected, page and page end, so the
    // once-a-second refresh in Poll ends with the transfer.
    m_bTransferRunning = 0;
    FAPI_STATUS s;
    memset(&s, 0, sizeof s);
    m_engine.GetStatus(&s, sizeof s);
    const int a = s.Activity;
    const bool sending = s.LineState == FAPI_LINE_SENDING;
    const bool data = s.DataTransfer == 1;
    const bool cover = s.CoverPage != 0;
    // A page end has to name the kind of page that just finished, so m_kindPhrase survives from
    // the page composition before it. Any activity other than these two drops the phrases, which
    // keeps them out of a later call.
    if (a != FAPI_ACT_PAGE && a != FAPI_ACT_END_OF_PAGE) {
        m_kindPhrase.Empty();
        m_pagePhrase.Empty();
    }

    CAnsiString name, number, remote, page, speed, connect;
    CAnsiString speedPhrase, mode;
    const CAnsiString sendWord = Res(IDS_SENDING), recvWord = Res(IDS_RECEIVING);
    const CAnsiString dir = " " + Res(sending ? IDS_TO : IDS_FROM) + " ";
    const CAnsiString& word = sending ? sendWord : recvWord;
    CPathString file = Field(s.CurrentFile, sizeof s.CurrentFile);
    // For a received fax the page number comes from the extension of the current file: 003 gives
    // 3, and an extension that does not start with a number gives 0.
    const int filePage = atoi(file.GetExtension());

    if (a == FAPI_ACT_CONNECTED || a == FAPI_ACT_PAGE || a == FAPI_ACT_END_OF_PAGE) {
        if (sending) {
            name = CAnsiString(s.FirstName, sizeof s.FirstName) + " " + CAnsiString(s.LastName, sizeof s.LastName);
            number = CAnsiString(s.DialedNumber, sizeof s.DialedNumber);
            if (!data) {
                // The page shown never exceeds the total: current 3 with total 2 is shown as 2 of
                // 2.
                int cur = s.CurrentPage < s.TotalPages ? s.CurrentPage : s.TotalPages;
                page.Format(IDS_PAGE_OF, cur, int(s.TotalPages));
            }
        }
        // The time is taken as a signed 16-bit count of seconds and split into hours, minutes and
        // seconds: 3725 gives 1, 3725 / 60 % 60 = 2, and 5.
        int seconds = int16_t(s.ConnectTime);
        connect.Format(IDS_CONNECT_TIME, seconds / 3600, seconds / 60 % 60, seconds % 60);
        m_bTransferRunning = 1;
        m_lastTime = Now();

        remote = Field(s.RemoteId, sizeof s.RemoteId);
        if (remote.IsEmpty())
            remote = Res(IDS_G3_FAX);
        else
            remote.MakeReverse();

        if (a == FAPI_ACT_PAGE) {
            // The speed code counts steps of 2400 from 2400 upwards: 0 gives 2400, 3 gives 9600
            // and 5 gives 14400.
            speed.Format(IDS_BPS, s.SpeedCode * 2400 + 2400);
            speedPhrase = " " + Res(IDS_AT) + " " + speed;
            const bool twoD = (s.Coding & 2) != 0;
            if (s.Ecm == 1 && twoD)
                mode = " " + Res(IDS_ECM_2D);
            else if (s.Ecm == 1)
                mode = " " + Res(IDS_ECM);
            else if (twoD)
                mode = " " + Res(IDS_2D);
        }
    }

    if (a == FAPI_ACT_CONNECTED) {
        if (!sending && !data && !cover)
            m_kindPhrase.Format(" %s", (const char*)CAnsiString().Format(IDS_PAGE_N, filePage));
        else
            m_kindPhrase.Empty();
    } else if (a == FAPI_ACT_PAGE) {
        m_kindPhrase = " " + Res(data ? IDS_DATA_FILE : cover ? IDS_COVERSHEET : IDS_FAX);
        if (data || cover) {
            m_pagePhrase.Empty();
        } else {
            // The sender's page comes from the status block, the receiver's from the file
            // extension. When receiving, the page detail is still empty at this point and gets the
            // bare number; when sending it already holds the page and the total.
            int n = sending ? s.CurrentPage : filePage;
            if (!sending)
                page.Format("%d", n);
            m_pagePhrase = " " + m_separator + CAnsiString().Format(IDS_PAGE_N, n);
        }
    }

    CAnsiString line, activity;
    switch (a) {
    case FAPI_ACT_CONNECTED:
        if (sending) {
            activity = sendWord;
            line = sendWord + dir + remote;
        } else {
            activity = recvWord + m_kindPhrase;
            line = activity + dir + remote;
        }
        break;
    case FAPI_ACT_PAGE:
        activity = word + m_kindPhrase + mode;
        line = activity + dir + remote + speedPhrase + m_pagePhrase;
        break;
    // SubState 0 means the page broke off and wins over the rest. Otherwise error correction or a
    // data transfer ends a block, and a plain fax page is completed.
    case FAPI_ACT_END_OF_PAGE: {
        UINT end = s.SubState == 0 ? IDS_PAGE_TERMINATED
                   : (s.Ecm == 1 || s.DataTransfer == 1) ? IDS_END_OF_BLOCK : IDS_PAGE_COMPLETED;
        activity = word + m_kindPhrase;
        line = activity + dir + remote + m_separator + Res(end);
        break;
    }
    case FAPI_ACT_DIALING:
    case FAPI_ACT_DIALING2:
        // The number is read with a second status call. If that call fails, dialled stays empty
        // and the line shows the dialing text without a number.
        if (s.SubState == 2) {
            FAPI_STATUS again;
            memset(&again, 0, sizeof again);
            CAnsiString dialled;
            if (m_engine.GetStatus(&again, sizeof again) >= 0)
                dialled = Field(again.DialedNumber, sizeof again.DialedNumber);
            activity = Res(IDS_DIALING);
            line = activity + " " + dialled;
        } else {
            line = activity = Res(IDS_ESTABLISHING);
        }
        break;
    case FAPI_ACT_CONNECTING:
        line = activity = Res(IDS_ESTABLISHING);
        break;
    case FAPI_ACT_CANCELLING:
        line = activity = Res(IDS_CANCELLING);
        break;
    case FAPI_ACT_VOICE1:
    case FAPI_ACT_VOICE2:
    case FAPI_ACT_VOICE3: {
        // The details of a voice call are in the voice engine's own block. It is zeroed first, so
        // a call that fills nothing in falls through to the general online text.
        VOX_STATUS vox;
        memset(&vox, 0, sizeof vox);
        m_engine.VoxStatus(&vox);
        UINT id = vox.Activity == 3 ? IDS_PLAYING_GREETING
                  : vox.Activity == 4 ? IDS_TAKING_MESSAGE
                  : vox.Activity == 5 ? IDS_PAGER_NOTIFICATION
                  : vox.Activity == 6 ? IDS_VOICE_NOTIFICATION : IDS_ONLINE;
        line = activity = Res(id);
        break;
    }
    case FAPI_ACT_RINGING: {
        activity = Res(IDS_INCOMING_CALL);
        line = activity;
        unsigned ringLine = s.RingLine & 0xFF;
        if (ringLine >= 1 && ringLine <= 4)
            line += " " + CAnsiString().Format(IDS_ON_LINE, 'A' + int(ringLine) - 1);
        CAnsiString caller(s.CallerName, sizeof s.CallerName);
        if (!caller.IsEmpty()) {
            line += " " + CAnsiString().Format(IDS_MESSAGE, (const char*)caller);
            name = caller;
        }
        CAnsiString from(s.CallerNumber, sizeof s.CallerNumber);
        if (!from.IsEmpty()) {
            if (!caller.IsEmpty())
                line += Res(IDS_COMMA);
            line += " " + CAnsiString().Format(IDS_FROM_NUMBER, (const char*)from);
            number = from;
        }
        break;
    }
    case FAPI_ACT_ONLINE:
        line = activity = Res((m_engine.VoiceCapabilities() & 0x8000) ? IDS_ONLINE2 : IDS_VOICE_NOTIFICATION);
        break;
    default:
        line = activity = IdleText();
        break;
    }

    m_statusLine = line;
    m_activityText = activity;
    // The order of the fields is fixed, and empty ones are written too; leaving one out would
    // shift those behind it for every reader of the record.
    m_detail.Empty();
    for (const CAnsiString* f : {&activity, &name, &number, &remote, &page, &speed, &connect})
        m_detail.PutField(*f);
}

void CStatusMonitor::ComposeReceivedCounts()
{
    unsigned faxes = 0, messages = 0;
    uint32_t count = 0;
    if (m_engine.QueueLock(0, FAPI_QUEUE_RECEIVED, &count) == 0) {
        for (uint32_t i = 0; i < count; ++i) {
            FAPI_MESSAGE_ENTRY e;
            memset(&e, 0, sizeof e);
            // An entry that cannot be read is not counted as anything.
            if (m_engine.QueueRead(0, FAPI_QUEUE_RECEIVED, int32_t(i), &e, sizeof e) != 0)
                continue;
            // The kind is compared as a signed byte, so 0xFF counts as -1. Kinds below
            // FAPI_KIND_DATA are faxes and kinds above it are messages; data items and calls are
            // counted as neither.
            int kind = int8_t(e.Kind);
            if (kind < FAPI_KIND_DATA)
                ++faxes;
            else if (kind > FAPI_KIND_DATA && kind != FAPI_KIND_CALL)
                ++messages;
        }
        m_engine.QueueUnlock(0, FAPI_QUEUE_RECEIVED, &count);
    }
    CAnsiString f, m;
    if (faxes <= 1)
        f = Res(faxes == 0 ? IDS_FAXES_0 : IDS_FAXES_1);
    else
        f.Format(IDS_FAXES_N, faxes);
    if (messages <= 1)
        m = Res(messages == 0 ? IDS_MESSAGES_0 : IDS_MESSAGES_1);
    else
        m.Format(IDS_MESSAGES_N, messages);
    if (m_engine.Option(CFG_VOICE_FEATURES))
        m_receivedCounts.Format(IDS_RECEIVED_BOTH, (const char*)m, (const char*)f);
    else
        m_receivedCounts.Format(IDS_RECEIVED_FAXES, (const char*)f);
}

int CStatusMonitor::LockScheduled(uint32_t& count)
{
    // Each failed try is followed by a wait, the last one included, so a queue that stays locked
    // holds the caller for 20 x 100 = 2000 ms. On 1 the caller owns the lock and must unlock the
    // queue.
    for (int i = 0; i < lockTries; ++i) {
        if (m_engine.QueueLock(0, FAPI_QUEUE_SCHEDULED, &count) == 0)
            return 1;
        m_engine.Sleep(100);
    }
    return 0;
}

void CStatusMonitor::ComposeScheduled()
{
    uint32_t count = 0;
    if (!LockScheduled(count))
        return;
    unsigned waiting = 0;
    bool found = false;
    uint32_t best = 0;
    for (uint32_t i = 0; i < count; ++i) {
        FAPI_TASK t;
        memset(&t, 0, sizeof t);
        if (m_engine.QueueRead(0, FAPI_QUEUE_SCHEDULED, int32_t(i), &t, FAPI_TASK_HEADER_SIZE) != 0)
            continue;
        // The two tests overlap but differ: a ready task is counted and may be the next one, a
        // sending task is just counted, and a processing task just competes for the next time.
        if (t.Status == FAPI_TASK_READY || t.Status == FAPI_TASK_SENDING)
            ++waiting;
        if (t.Status == FAPI_TASK_READY || t.Status == FAPI_TASK_PROCESSING) {
            // With the date in the high half, comparing keys as numbers orders tasks by date and
            // then by time. The cast comes before the shift so that the date is shifted as an
            // unsigned 32-bit value.
            uint32_t key = uint32_t(t.SendDate) << 16 | t.SendTime;
            if (!found || key < best)
                best = key;
            found = true;
        }
    }
    m_engine.QueueUnlock(0, FAPI_QUEUE_SCHEDULED, &count);

    CAnsiString text;
    if (waiting <= 1)
        text = Res(waiting == 0 ? IDS_SCHEDULED_0 : IDS_SCHEDULED_1);
    else
        text.Format(IDS_SCHEDULED_N, waiting);
    if (found) {
        const unsigned date = best >> 16, tm = best & 0xFFFF;
        // The date holds years since 1980 from bit 9, the month in bits 5 to 8 and the day in bits
        // 0 to 4; the time holds the hour in its high byte and the minute in its low one. Date
        // 22639 is 44, 3, 15, so 15 March 2024, and time 3614 is 14:30. Clamping keeps a damaged
        // or zero entry within the ranges given to the locale: month 0 becomes 1.
        int year = Clamp(int(date >> 9) + 1980, 1980, 2035);
        int month = Clamp(int(date >> 5) & 15, 1, 12);
        int day = Clamp(int(date & 31), 1, 31);
        int hour = Clamp(int(tm >> 8), 0, 23);
        int minute = Clamp(int(tm & 255), 0, 59);
        CAnsiString d, t;
        if (m_locale) {
            d = m_locale->FormatDate(year, month, day);
            t = m_locale->FormatTime(hour, minute, -1);
        }
        CAnsiString next;
        next.Format(waiting == 1 ? IDS_NEXT_AT : IDS_NEXT_SCHEDULED, (const char*)d, (const char*)t);
        text += " " + next;
    }
    m_scheduledText = text;
}

int CStatusMonitor::GetLineActivityType()
{
    FAPI_STATUS s;
    memset(&s, 0, sizeof s);
    m_engine.GetStatus(&s, sizeof s);
    switch (s.LineState) {
    case FAPI_LINE_IDLE: return lineIdle;
    case FAPI_LINE_SENDING: return lineSending;
    case FAPI_LINE_RECEIVING: return lineReceiving;
    // A greeting and a message being taken are told apart by the voice engine's block; other voice
    // activity counts as busy, as do line states not listed here.
    case FAPI_LINE_VOICE: {
        VOX_STATUS vox;
        memset(&vox, 0, sizeof vox);
        m_engine.VoxStatus(&vox);
        return vox.Activity == 3 ? linePlayingGreeting : vox.Activity == 4 ? lineTakingMessage : lineBusy;
    }
    default: return lineBusy;
    }
}

int CStatusMonitor::GetPageProgress(int* out)
{
    if (!out)
        return 0;
    FAPI_STATUS s;
    memset(&s, 0, sizeof s);
    m_engine.GetStatus(&s, sizeof s);
    // The activity alone is not enough: the line must also be sending or receiving. The page end
    // below is reported whatever the line state.
    if (s.Activity == FAPI_ACT_PAGE && (s.LineState == FAPI_LINE_SENDING || s.LineState == FAPI_LINE_RECEIVING)) {
        *out = s.PageProgress;
        return 1;
    }
    if (s.Activity == FAPI_ACT_END_OF_PAGE) {
        *out = -1;
        return 1;
    }
    return 0;
}
