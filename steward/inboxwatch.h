// CInboxWatcher: notices new received items for the line steward. It sends a notification fax
// for each mailbox whose owner asked for one (the new faxes attached when the mailbox forwards
// faxes), plays a sound while unread items wait, blinks the Scroll Lock light and tells the
// status window to blink the tray icon. It runs in the status window's 700-ms tick while the
// engine is connected and does its queue work only while the line is idle.
#pragma once

#include <afxwin.h>

#include <map>
#include <utility>
#include <vector>

#include <errexc.h>

#include <recvstore.h>
#include <transact.h>

#include "stwengine.h"

// One mailbox's counts for the notification's summary.
struct INBOX_COUNTS {
    unsigned successful;
    unsigned failed;
    unsigned dataFiles;
    unsigned messages;
};

// A copy of one received-item record.
class CInboxEntry
{
public:
    CInboxEntry() { memset(&m_record, 0, sizeof m_record); }
    explicit CInboxEntry(const FAPI_MESSAGE_ENTRY& record) : m_record(record) {}
    const FAPI_MESSAGE_ENTRY& Record() const { return m_record; }
    int Kind() const { return int8_t(m_record.Kind); }
    long Mailbox() const { return long(m_record.Mailbox); }
    BOOL IsFax() const { return Kind() < FAPI_KIND_DATA; }
    BOOL IsFailed() const { return m_record.Result >= 2; }
    // Receive folder + base name + ".BFT", ".FAX" or ".VOX" by kind.
    CString GetFilePath(const CString& folder) const;

private:
    FAPI_MESSAGE_ENTRY m_record;
};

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
    int GetBlinkFlag() const { return m_bBlink; }
    int HasNew() const { return m_bNewItems; }
    int IsBlinking() const { return m_timer != 0; }
    UINT_PTR GetTimerId() const { return m_timer; }
    size_t PendingNotifications() const { return m_notify.size(); }
    size_t PendingPrints() const { return m_print.size(); }
    size_t KnownItems() const { return m_map.size(); }

    enum { lightTimerId = 2000, lightTimerPeriod = 350 };
    // Tries of a busy received-items lock within one tick (100 ms apart); the work that needs
    // the lock is done at a later tick when it stays busy.
    enum { lockTries = 10 };

    // Mailbox settings the watcher reads (numbers of GetMailbox... functions).
    enum Setting { notifyEnabled, notifyType, notifyFailEnabled, forwardEnabled, periodMethod, period };
    enum Text { notifyNumber, notifyLogo, notifySender, notifySubject };

    // One notification fax, as it goes to the transactions.
    struct Notification {
        long mailbox;
        CString recipient, logo, sender, subject, summary;
        std::vector<CString> files;
    };

protected:
    // Seams: the clock, the sound, the keyboard light, the mailbox settings and the
    // submission of a notification (the real ones by default).
    virtual long Now() const;
    virtual void PlaySound(const CString& path);
    virtual void ToggleScrollLock();
    // Whether the Scroll Lock light is on now.
    virtual bool ScrollLockLit() const;
    virtual int MailboxSetting(Setting which, long mailbox);
    virtual CString MailboxText(Text which, long mailbox);
    virtual unsigned long AccessHandle(long mailbox);
    virtual void Submit(const Notification& n);
    // Puts the notification's files, recipient and cover texts into the transaction; may
    // throw (the caller frees the transaction and passes the exception on).
    virtual void FillTransaction(CFaxTransaction* t, const Notification& n);

private:
    typedef std::pair<uint16_t, int> Key;   // entry id and kind: copies share an id
    static Key KeyOf(const FAPI_MESSAGE_ENTRY& e) { return Key(e.EntryId, int8_t(e.Kind)); }

    // Every entry of the store as the access handle sees it, through the received-items
    // store with a bounded lock; 0 when the store stayed busy.
    int ReadStore(unsigned long access, std::vector<items::StoredEntry>& entries);
    int TakeSnapshot();
    int Diff();
    BOOL WantsNotification(const CInboxEntry& e);
    void SendNotifications();
    void PrintNew();
    void PrintFailure(const CString& path, const CGlbExc& error);
    // The mailbox's counts; 0 when the store could not be read.
    int CountMailbox(long mailbox, INBOX_COUNTS& counts);
    void Signal();
    void StartBlinking();
    void StopBlinking();

    CStewardEngine& m_engine;
    CWnd* m_pWindow;
    std::map<Key, CInboxEntry> m_map;
    std::vector<CInboxEntry> m_notify;
    std::vector<CString> m_print;
    int m_bVoice;
    uint32_t m_stamp;
    int m_bNewItems;
    long m_nextSound;
    int m_bBlink;
    UINT_PTR m_timer;
    int m_bLight;
    int m_bSnapshot;      // the first look at the store was taken
    int m_bDiffPending;   // the store changed but could not be read yet
    HANDLE m_hSound;      // the thread playing the sound, while it plays
    int m_bPrinting;      // PrintNew pumps messages: a tick meanwhile must not print again
    int m_bCountPending;  // notifications wait for a count the busy store did not give
};
