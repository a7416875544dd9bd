/*
 * Watches the store of received items and reacts to arrivals by sending notifications, printing
 * faxes and giving signals. Tick drives it: while the line is idle, Diff compares the store with
 * the remembered map and fills two queues, which SendNotifications and PrintNew then empty. The
 * first successful read is a snapshot, so items already present are not reported as arrivals. A
 * store that is busy is not an error: pending flags carry the work to a later tick. The sound and
 * the Scroll Lock light are handled at the end of each Tick, whatever the line is doing.
 */
#include "inboxwatch.h"

#include <process.h>
#include <time.h>

#include <cextstr.h>
#include <transact.h>
#include <utilshell.h>
#include <vlfapi32.h>
#include <vlmbox.h>
#include <vlpcfg.h>
#include <recvstore.h>

#include <filflt.h>
#include <faxprint.h>
#include <printjob.h>
#include <stdprint.h>

#include "resource.h"

// Replaces the extension by one that follows from the kind: a fax with base name "A12.TMP" in
// folder "C:\IN\" gives "C:\IN\A12.FAX". No separator is added, so the folder must end with one.
CString CInboxEntry::GetFilePath(const CString& folder) const
{
    // The length is passed because the record holds the name in a fixed-size field.
    CAnsiString base(m_record.BaseName, sizeof m_record.BaseName);
    base.TrimSpaces();
    int dot = base.Find('.');
    if (dot >= 0)
        base = base.Left(dot);
    const char* ext = Kind() == FAPI_KIND_DATA ? "BFT" : IsFax() ? "FAX" : "VOX";
    return folder + base + "." + ext;
}

CInboxWatcher::CInboxWatcher(CStewardEngine* engine)
    : m_engine(engine ? *engine : CStewardEngine::Default()), m_pWindow(nullptr), m_bVoice(0), m_stamp(0),
      m_bNewItems(0), m_nextSound(0), m_bBlink(0), m_timer(0), m_bLight(0), m_bSnapshot(0), m_bDiffPending(0),
      m_hSound(nullptr), m_bPrinting(0), m_bCountPending(0)
{
    // Read once; a change of the voice option takes effect with a new watcher.
    m_bVoice = m_engine.Option(CFG_VOICE_FEATURES) != 0;
    // If the store is busy now this stays 0, and Tick tries again.
    m_bSnapshot = TakeSnapshot();
}

// Leaves the light dark if the blinking had it lit, and blocks until a sound still playing has
// ended.
CInboxWatcher::~CInboxWatcher()
{
    if (m_bLight)
        ToggleScrollLock();
    if (m_hSound) {
        ::WaitForSingleObject(m_hSound, INFINITE);
        ::CloseHandle(m_hSound);
    }
}

long CInboxWatcher::Now() const { return long(time(nullptr)); }

namespace {

// The received-items store reached through the line steward's engine object.
class CStewardQueues : public items::CQueueAccess
{
public:
    // Keeps a reference, so the engine must outlive this object; ReadStore makes one for a single
    // read.
    explicit CStewardQueues(CStewardEngine& engine) : m_engine(engine) {}
    int32_t Lock(uint32_t handle, int32_t queue, uint32_t* count) override { return m_engine.QueueLock(handle, queue, count); }
    int32_t Read(uint32_t handle, int32_t queue, int32_t index, void* buffer, uint32_t size) override
    {
        return m_engine.QueueRead(handle, queue, index, buffer, size);
    }
    int32_t Unlock(uint32_t handle, int32_t queue, uint32_t* count) override { return m_engine.QueueUnlock(handle, queue, count); }
    void Sleep(uint32_t milliseconds) override { m_engine.Sleep(milliseconds); }

private:
    CStewardEngine& m_engine;
};

}  // namespace

// Gives up after lockTries attempts and returns 0, which callers treat as "try on a later tick".
// The access value 0 is used for the snapshot and the comparison, a mailbox's own handle for its
// counts.
int CInboxWatcher::ReadStore(unsigned long access, std::vector<items::StoredEntry>& entries)
{
    CStewardQueues queues(m_engine);
    return items::CReceivedStore::TryReadAll(uint32_t(access), lockTries, &entries, queues) ? 1 : 0;
}

// The old map is cleared only after the read succeeded, so a busy store loses nothing.
int CInboxWatcher::TakeSnapshot()
{
    std::vector<items::StoredEntry> entries;
    if (!ReadStore(0, entries))
        return 0;
    m_map.clear();
    for (const items::StoredEntry& s : entries)
        m_map[KeyOf(s.entry)] = CInboxEntry(s.entry);
    return 1;
}

// The line must be idle for the store work, but Signal runs in either case, so the light and sound
// go on during a call.
void CInboxWatcher::Tick()
{
    FAPI_STATUS s;
    memset(&s, 0, sizeof s);
    m_engine.GetStatus(&s, sizeof s);
    if (s.LineState == FAPI_LINE_IDLE) {
        // The change is kept in a flag of its own because Diff may find the store busy; the next
        // idle tick then tries again even if the counter has not moved since.
        if (m_engine.CounterChanged(FAPI_COUNTER_RECEIVED, &m_stamp))
            m_bDiffPending = 1;
        if (!m_bSnapshot) {
            // The store was busy when the watcher started: what is there now is not new.
            m_bSnapshot = TakeSnapshot();
            if (m_bSnapshot)
                m_bDiffPending = 0;
        } else if (m_bDiffPending) {
            if (Diff()) {
                m_bDiffPending = 0;
                SendNotifications();
                PrintNew();
            }
        } else if (m_bCountPending) {
            SendNotifications();
        }
    }
    Signal();
}

// Builds the next map from the store and takes each entry found again out of the old one. What is
// left in the old map has vanished from the store and is dropped by the swap. An entry found in
// neither map is an arrival.
int CInboxWatcher::Diff()
{
    std::vector<items::StoredEntry> entries;
    if (!ReadStore(0, entries))
        return 0;   // busy: the new-items flag stays as it was known
    std::map<Key, CInboxEntry> next;
    const BOOL autoPrint = m_engine.Option(CFG_AUTO_PRINT_RECEIVED) != 0;
    const CString folder = m_engine.ConfigString(CFGSTR_RECEIVE_DIR);
    int anyNew = 0;
    for (const items::StoredEntry& s : entries) {
        // Checked for known entries as well as arrivals, so the signals go on until no entry is
        // new any more. An entry whose flags are just FAPI_MSG_COPY still counts.
        const FAPI_MESSAGE_ENTRY& e = s.entry;
        // New: no flag but the copy bit, and not a call record.
        if ((e.Flags & ~FAPI_MSG_COPY) == 0 && e.Kind != FAPI_KIND_CALL)
            anyNew = 1;
        Key key = KeyOf(e);
        auto old = m_map.find(key);
        if (old != m_map.end()) {
            next[key] = CInboxEntry(e);
            m_map.erase(old);
            continue;
        }
        // A second entry with the same key in one read: the first has already left the old map or
        // been queued, so this one replaces the record without a second notification or print.
        if (next.count(key)) {
            next[key] = CInboxEntry(e);
            continue;
        }
        CInboxEntry entry(e);
        next[key] = entry;
        // Copies are remembered but neither notified nor printed.
        if (e.Flags & FAPI_MSG_COPY)
            continue;
        if (WantsNotification(entry))
            m_notify.push_back(entry);
        // Failed faxes are not printed. The path is worked out now, so the queue does not depend
        // on the entry any longer.
        if (autoPrint && entry.IsFax() && !entry.IsFailed())
            m_print.push_back(entry.GetFilePath(folder));
    }
    // Reached only after a complete read, so the flag and the map change together.
    m_bNewItems = anyNew;
    m_map.swap(next);
    return 1;
}

// Without voice features faxes alone qualify. With them, type bit 1 admits the kinds below
// FAPI_KIND_DATA and bit 2 those above it: a type of 2 refuses a fax, 3 admits both groups.
BOOL CInboxWatcher::WantsNotification(const CInboxEntry& e)
{
    const long h = e.Mailbox();
    // Without a number there is nobody to send the notification to.
    if (!MailboxSetting(notifyEnabled, h) || MailboxText(notifyNumber, h).IsEmpty())
        return FALSE;
    if (!m_bVoice)
        return e.IsFax();
    if (e.Kind() == FAPI_KIND_DATA)
        return FALSE;
    const int type = MailboxSetting(notifyType, h);
    if (e.Kind() > FAPI_KIND_DATA)
        return (type & 2) != 0;
    if (!(type & 1))
        return FALSE;
    // A failed item needs the additional setting of its mailbox.
    return !e.IsFailed() || MailboxSetting(notifyFailEnabled, h) != 0;
}

// Zeroes the counts before reading, so they are defined even when 0 is returned. It counts what
// the mailbox's store holds at this moment, not just the arrivals in the queue.
int CInboxWatcher::CountMailbox(long mailbox, INBOX_COUNTS& c)
{
    c = INBOX_COUNTS{0, 0, 0, 0};
    std::vector<items::StoredEntry> entries;
    if (!ReadStore(AccessHandle(mailbox), entries))
        return 0;
    // An entry that cannot be read is not counted.
    for (const items::StoredEntry& s : entries) {
        CInboxEntry entry(s.entry);
        // For a fax, a Result of 0 or 1 counts as successful, anything above as failed.
        if (entry.IsFax())
            ++(s.entry.Result > 1 ? c.failed : c.successful);
        else if (entry.Kind() == FAPI_KIND_DATA)
            ++c.dataFiles;
        else
            ++c.messages;
    }
    return 1;
}

// Sends one notification per mailbox, not per entry: the front entry chooses the mailbox, and all
// queued entries of that mailbox go with it. Whatever returns early leaves the remaining entries
// queued.
void CInboxWatcher::SendNotifications()
{
    if (m_notify.empty())
        return;
    if (m_bVoice) {
        // The period is read from mailbox 0 and applied to the whole queue, whichever mailboxes
        // its entries belong to.
        const int method = MailboxSetting(periodMethod, 0);
        const int every = MailboxSetting(period, 0);
        const size_t n = m_notify.size();
        // A period of 0 waits for nothing.
        if (method == 0 && every > 0 && n < size_t(every))
            return;
        if (method == 1 && every > 0 && n % size_t(every) != 0)
            return;
        if (method != 0 && method != 1)
            return;
    }
    const CString folder = m_engine.ConfigString(CFGSTR_RECEIVE_DIR);
    // Cleared here and set again if a count fails, so that Tick repeats the call just as long as
    // it is needed.
    m_bCountPending = 0;
    try {
        while (!m_notify.empty()) {
            const long h = m_notify.front().Mailbox();
            // The summary's counts come from a read of the store: while it stays busy, the
            // mailbox's entries wait for a later tick.
            INBOX_COUNTS c;
            if (!CountMailbox(h, c)) {
                m_bCountPending = 1;
                return;
            }
            Notification n;
            n.mailbox = h;
            n.logo = MailboxText(notifyLogo, h);
            n.sender = MailboxText(notifySender, h);
            n.subject = MailboxText(notifySubject, h);
            const BOOL forward = MailboxSetting(forwardEnabled, h) != 0;
            // Every entry of the mailbox leaves the queue, with or without a file to forward. At
            // least the front one matches, so each round shortens the queue and the outer loop
            // ends.
            for (auto it = m_notify.begin(); it != m_notify.end();) {
                if (it->Mailbox() != h) {
                    ++it;
                    continue;
                }
                if (forward && it->IsFax()) {
                    CAnsiString path = it->GetFilePath(folder);
                    if (!path.IsEmpty())
                        n.files.push_back(path.MakeLower());
                }
                it = m_notify.erase(it);
            }
            n.recipient = MailboxText(notifyNumber, h);
            CAnsiString summary;
            // The arguments must match the placeholders of the chosen resource text in number and
            // order; the voice text has the message count in front.
            if (m_bVoice)
                summary.Format(IDS_INBOX_SUMMARY_VOICE, c.messages, c.successful, c.failed, c.dataFiles);
            else
                summary.Format(IDS_INBOX_SUMMARY, c.successful, c.failed, c.dataFiles);
            n.summary = summary;
            Submit(n);
        }
    } catch (CException* e) {
        e->Delete();
        // The rest of the queue is dropped, so a failing submission is not tried again at each
        // tick. MFC exceptions are caught by pointer and freed with Delete.
        m_notify.clear();
    }
}

// Maps each setting to its mailbox function; a value outside the list gives 0, which callers read
// as switched off.
int CInboxWatcher::MailboxSetting(Setting which, long mailbox)
{
    switch (which) {
    case notifyEnabled: return GetMailboxNotifyFaxEnabled(mailbox);
    case notifyType: return GetMailboxNotifyFaxType(mailbox);
    case notifyFailEnabled: return GetMailboxNotifyFaxFailEnabled(mailbox);
    case forwardEnabled: return GetMailboxForwardFaxEnabled(mailbox);
    case periodMethod: return GetMailboxNotifyFaxPeriodMethod(mailbox);
    case period: return GetMailboxNotifyFaxPeriod(mailbox);
    }
    return 0;
}

CString CInboxWatcher::MailboxText(Text which, long mailbox)
{
    switch (which) {
    case notifyNumber: return GetMailboxNotifyFaxNumber(mailbox);
    case notifyLogo: return GetMailboxNotifyFaxLogo(mailbox);
    case notifySender: return GetMailboxNotifyFaxSender(mailbox);
    case notifySubject: return GetMailboxNotifyFaxSubject(mailbox);
    }
    return CString();
}

unsigned long CInboxWatcher::AccessHandle(long mailbox) { return GetFapiAccessHandle(mailbox); }

// Without a transaction the notification is dropped silently. If filling it throws, the
// transaction is deleted before the exception goes on to SendNotifications.
void CInboxWatcher::Submit(const Notification& n)
{
    PFAXTRANSACTION t = TransCreate();
    if (!t)
        return;
    try {
        FillTransaction(t, n);
    } catch (CException*) {
        // The exception goes on to the caller, which deletes it.
        TransDelete(t);
        throw;
    }
    TransSubmitTask(t, nullptr);
    // Raised after the submission, so that whoever watches this counter does not look before the
    // task has been handed over.
    FapiBumpCounter(FAPI_COUNTER_SCHEDULED);
    TransDelete(nullptr);
}

void CInboxWatcher::FillTransaction(CFaxTransaction* t, const Notification& n)
{
    for (const CString& f : n.files)
        TransAttachFile(t, f, 0, 0, 0);
    TransAddRecipient(t, n.recipient);
    TransSetOption(t, 1, 1);
    TransSetString(t, 102, n.logo);
    TransSetString(t, 103, n.sender);
    TransSetString(t, 104, n.subject);
    // String 101 is read before it is written: the summary goes in front of the text the
    // transaction already has there, which would otherwise be lost.
    CGlobalString cover = TransGetString(t, 101);
    CString message = n.summary + (const char*)cover;
    TransSetString(t, 101, message);
}

// ---------------------------------------------------------------- signals

namespace {
// Carries the path to the sound thread; the heap copy is needed because the caller's string may be
// gone before the thread reads it.
struct SoundJob {
    CString path;
};

// Owns the job from here on and deletes it when the wave has been played.
unsigned __stdcall PlayInBackground(void* p)
{
    SoundJob* job = static_cast<SoundJob*>(p);
    PlayWave(job->path, 1);
    delete job;
    return 0;
}
}  // namespace

void CInboxWatcher::PlaySound(const CString& path)
{
    // The sound plays on a thread of its own so that the timers go on; a sound still playing
    // is not started again.
    if (m_hSound) {
        // A wait of 0 just asks whether the thread has ended; if it has not, the request is
        // dropped, not queued.
        if (::WaitForSingleObject(m_hSound, 0) != WAIT_OBJECT_0)
            return;
        ::CloseHandle(m_hSound);
        m_hSound = nullptr;
    }
    SoundJob* job = new SoundJob{path};
    // The handle from _beginthreadex belongs to the caller; it is closed at the next sound or in
    // the destructor. If no thread starts, nobody else would free the job.
    m_hSound = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, PlayInBackground, job, 0, nullptr));
    if (!m_hSound)
        delete job;
}

// Sends the press and the release in one SendInput call, so no other input comes between them. It
// flips the state, whatever it was; m_bLight is left to the callers.
void CInboxWatcher::ToggleScrollLock()
{
    INPUT in[2];
    memset(in, 0, sizeof in);
    for (INPUT& i : in) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = VK_SCROLL;
        i.ki.wScan = 0x45;
        i.ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
    }
    in[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    ::SendInput(2, in, sizeof(INPUT));
}

void CInboxWatcher::Signal()
{
    const long now = Now();
    // 0 stands for "not set yet", so a new item found at the first tick can sound at once.
    if (m_nextSound == 0)
        m_nextSound = now;   // the watcher's start
    if (m_engine.Option(CFG_NEW_ITEM_SOUND_ON) && now >= m_nextSound && m_bNewItems) {
        PlaySound(m_engine.ConfigString(CFGSTR_NEW_ITEM_SOUND));
        // The option is in minutes: 2 gives 120 seconds, while 0 gives 0 and is raised to the
        // minimum of 10 seconds.
        long repeat = long(m_engine.Option(CFG_NEW_ITEM_SOUND_REPEAT)) * 60;
        m_nextSound = now + (repeat > 10 ? repeat : 10);
    }
    if (m_engine.Option(CFG_FLASH_SCROLL_LOCK) && m_bNewItems) {
        // A nonzero m_timer means that blinking is under way; the start is done once, the toggling
        // at each Tick.
        if (!m_timer)
            StartBlinking();
        ToggleScrollLock();
        m_bLight = !m_bLight;
    } else {
        StopBlinking();
    }
    m_bBlink = m_engine.Option(CFG_FLASH_TRAY_ICON) && m_bNewItems;
}

// The low bit of GetKeyState is the toggle state, as opposed to the high bit, which tells whether
// the key is down.
bool CInboxWatcher::ScrollLockLit() const { return (::GetKeyState(VK_SCROLL) & 1) != 0; }

void CInboxWatcher::StartBlinking()
{
    // The blinking starts from the light as it is, so that stopping leaves it dark.
    m_bLight = ScrollLockLit() ? 1 : 0;
    if (m_pWindow && m_pWindow->m_hWnd)
        m_timer = m_pWindow->SetTimer(lightTimerId, lightTimerPeriod);
    // m_timer must be nonzero after this even without a window or timer, since Signal would
    // otherwise start the blinking anew at each tick.
    if (!m_timer)
        m_timer = lightTimerId;   // blinking without the key tracking
}

void CInboxWatcher::StopBlinking()
{
    // Signal calls this whenever there is nothing to blink for; the early return leaves a Scroll
    // Lock the user has switched on alone.
    if (!m_timer)
        return;
    if (m_bLight) {
        ToggleScrollLock();
        m_bLight = 0;
    }
    if (m_pWindow && m_pWindow->m_hWnd)
        m_pWindow->KillTimer(lightTimerId);
    m_timer = 0;
}

// The light is switched by synthesized presses of the key, which leave the Num Lock and Caps
// Lock states alone: nothing needs to be put back between the presses.
void CInboxWatcher::OnLightTimer() {}

// ---------------------------------------------------------------- automatic printing

namespace {

// The parts of "device,driver,port".
void SplitDeviceNames(const CString& names, CString& device, CString& port)
{
    int first = names.Find(',');
    device = first < 0 ? names : names.Left(first);
    int last = names.ReverseFind(',');
    port = last > first ? names.Mid(last + 1) : CString();
}

// A path without a backslash is returned whole.
CString FileName(const CString& path)
{
    int slash = path.ReverseFind('\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

// Stays quiet when the error carries no kind or no value, so an end without a real error shows no
// message.
void CInboxWatcher::PrintFailure(const CString& path, const CGlbExc& error)
{
    if (error.m_nKind == CGlbExc::none || error.m_nValue == 0)
        return;
    CAnsiString text;
    text.Format(IDS_CANT_PRINT, (const char*)path, (const char*)CErrorException::GetErrorString(unsigned(error.m_nValue)));
    CWnd* owner = AfxGetMainWnd();
    ::MessageBoxA(owner ? owner->m_hWnd : nullptr, text, CResString(IDS_PRINTER_ERROR_CAPTION),
                  MB_OK | MB_ICONEXCLAMATION);
}

// Prints the queue in order, one job per file, behind one progress window. A failure or a cancel
// ends the whole run, not just the current file.
void CInboxWatcher::PrintNew()
{
    // Message boxes run a message loop, so a timer can lead back here during printing; the flag
    // turns that call away, and paths queued meanwhile are picked up by the loop below.
    if (m_bPrinting || m_print.empty() || !m_engine.Option(CFG_AUTO_PRINT_RECEIVED))
        return;
    m_bPrinting = 1;
    CWnd* owner = AfxGetMainWnd();
    CStdPrintDialog setup(1, 1310732, nullptr);
    HDC dc = nullptr;
    if (setup.SetDeviceNames(m_engine.ConfigString(CFGSTR_AUTO_PRINT_PRINTER)))
        dc = setup.CreatePrinterDC();
    if (!dc) {
        ::MessageBoxA(owner ? owner->m_hWnd : nullptr, CResString(IDS_PRINTER_PROBLEM),
                      CResString(IDS_PRINTER_ERROR_CAPTION), MB_OK | MB_ICONEXCLAMATION);
        // Dropping the queue keeps the same message from coming back for these files.
        m_print.clear();
        m_bPrinting = 0;
        return;
    }
    CString device, port;
    SplitDeviceNames(setup.GetDeviceNames(), device, port);
    CFilPrn printer(dc);
    CJobStatusDialog progress(IDD_PRINT_PROGRESS, owner);
    CAnsiString line;
    line.Format(IDS_PRINTER_ON_PORT, (const char*)device, (const char*)port);
    progress.ShowStatusText(IDC_PRINT_PRINTER, line);

    while (!m_print.empty()) {
        // Copied and removed before printing, so the queue may grow while this file is being
        // worked on.
        const CString path = m_print.front();
        m_print.erase(m_print.begin());
        CFilFlt file;
        CGlbExc error;
        const CString name = FileName(path);
        BOOL ok = file.Open(path, nullptr, error) != 0;
        const int pages = ok ? int(file.GetPageCount()) : 0;
        CAnsiString status;
        if (ok) {
            // An empty document shows page 0 of 0, any other starts at 1; the job is then started
            // and ended without a page.
            status.Format(IDS_PRINT_STATUS, (const char*)name, pages == 0 ? 0 : 1, pages);
            progress.ShowStatusText(IDC_PRINT_STATUS, status);
            CAnsiString document;
            document.Format("%s%s", (const char*)CResString(IDS_PRINT_DOCUMENT), (const char*)name);
            ok = printer.StartJob(document, error) != 0;
        }
        // Stops at the first failure through ok; error then holds what SetPage or PrintPage
        // reported.
        for (int page = 1; ok && page <= pages; ++page) {
            status.Format(IDS_PRINT_STATUS, (const char*)name, page, pages);
            progress.ShowStatusText(IDC_PRINT_STATUS, status);
            ok = file.SetPage(unsigned(page), error) != 0;
            if (ok) {
                printer.SetJobWnd(progress.m_hWnd);
                ok = printer.PrintPage(&file, error) != 0;
            }
            // A cancel is asked for after each printed page. It takes the failure path, but with a
            // fresh error object in place of the one used so far.
            if (ok && progress.IsCancelled(1))
                ok = FALSE, error = CGlbExc();
        }
        if (ok) {
            printer.EndJob();
            file.Close();
            continue;
        }
        printer.AbortJob();
        if (file.IsOpen())
            file.Close();
        PrintFailure(path, error);
        // Empties the queue, which also ends the loop.
        m_print.clear();
    }
    if (progress.m_hWnd)
        progress.DestroyWindow();
    m_bPrinting = 0;
}
