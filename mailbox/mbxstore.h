// CMailboxStore: the one object through which the mailbox library reaches the voice engine's
// mailbox database. It keeps no mailbox data of its own beyond a cache of names by number,
// the edit record of the open configuration sheet and a scratch record for the exported
// functions. Every operation opens the database, makes its calls and closes it again, so the
// database is never held between operations (the engine's answering, the main application and
// the line steward share it and arbitrate through busy answers).
#pragma once

#include <windows.h>
#include <afx.h>

#include <map>

#include "mbxengine.h"

class CWnd;

// Edit modes of LoadForEdit / SaveEdited: 3 edits an existing mailbox; 1 and 2 start a new
// fax-on-demand or data mailbox, any other value a new voice/fax mailbox.
enum {
    MBX_EDIT_NEW_FAX_ON_DEMAND = 1,
    MBX_EDIT_NEW_DATA = 2,
    MBX_EDIT_EXISTING = 3,
};

// Help contexts of the two log-on prompts.
enum {
    MBX_HELP_SUPERVISOR_LOGON = 5600,
    MBX_HELP_MAILBOX_LOGON = 5601,
};

#define MBX_DATABASE_NAME "DEFAULT.MBX"
#define MBX_BUSY_TIMEOUT_MS 10000u

// 1 when 10 <= number <= 9,999,999, or when allowZero is nonzero and the number is 0.
int MbxIsValidNumber(long number, int allowZero);

class CMailboxStore
{
public:
    // Asks the user for a password: answers nonzero only when the user typed the expected
    // password and confirmed. The caption names the mailbox; the password is never shown.
    typedef int (*LOGON_PROMPT)(CWnd* parent, const CString& caption, UINT helpId,
                                const CString& expectedPassword);

    explicit CMailboxStore(const MBX_ENGINE& engine);
    ~CMailboxStore();

    // Load-time set-up: the database path from the data folder, whether the file exists, and
    // the name cache.
    void Initialize(const CString& dataFolder);
    // Data folder + "\" (unless it ends in one) + DEFAULT.MBX; empty when the result would not
    // fit in a path of 260 characters.
    static CString BuildDatabasePath(const CString& dataFolder);
    const CString& GetDatabasePath() const { return m_path; }
    BOOL IsDatabasePresent() const { return m_present; }

    // Settings of the store: how long busy answers are retried, where the log-on captions
    // are loaded from, and the prompt that asks for passwords.
    void SetBusyTimeout(DWORD milliseconds) { m_busyTimeout = milliseconds; }
    void SetResourceModule(HINSTANCE module) { m_resources = module; }
    void SetLogonPrompt(LOGON_PROMPT prompt) { m_prompt = prompt; }

    // One open-close cycle. Open answers whether the database opened (busy answers retried).
    BOOL Open();
    void Close();

    int GetCount();
    void GetNumbers(uint32_t* numbers, int count);
    CString GetName(uint32_t number) const;
    int GetType(uint32_t number);
    uint32_t GetDefault();
    int SetDefault(uint32_t number);
    BOOL Exists(uint32_t number);
    BOOL CreateMailbox(const char* name, long number, int type);
    BOOL DeleteMailbox(uint32_t number);
    BOOL RefreshNames();
    BOOL HaveMailboxesChanged(uint32_t* stamp);
    // Nonzero when access to the mailbox (0: the supervisor, all mailboxes) is granted.
    int ValidatePassword(long mailbox, CWnd* parent);

    // Edit record of the configuration sheet. In mode 3 SaveEdited writes the sheet's fields
    // over the mailbox as the database holds it then, but for a field the sheet left as it
    // loaded it (or last saved it) while another program or window stored another value
    // meanwhile: that value stays.
    BOOL LoadForEdit(uint32_t number, int mode);
    BOOL SaveEdited(int mode);
    // Why the last SaveEdited failed.
    enum SaveFailure {
        SAVE_FAILED,        // the database busy or not available, or the record not loaded
        SAVE_GONE,          // the mailbox was deleted meanwhile
        SAVE_DISK_FULL,     // the data folder's disk has no room for the database
    };
    SaveFailure GetSaveFailure() const { return m_saveFailure; }
    // The message that tells the user why the edited mailbox was not saved.
    CString GetSaveFailureText() const;
    BOOL IsEditLoaded() const { return m_editLoaded; }
    const MAILBOX_RECORD& GetEditRecord() const { return m_edit; }

    // Exported getters and setters: reads the mailbox (0: the default mailbox) into the
    // scratch record in one cycle; answers whether it was read and is a voice/fax mailbox.
    BOOL ReadVoiceMailbox(long mailbox);
    const MAILBOX_RECORD& GetScratch() const { return m_scratch; }
    // Reads the default mailbox and, when it is a voice/fax mailbox, lets change() alter its
    // voice/fax fields and writes it back, all in one cycle.
    template <class Change> BOOL ChangeDefaultVoice(Change change)
    {
        if (!Open())
            return FALSE;
        BOOL done = FALSE;
        if (ReadDefaultVoiceLocked()) {
            change(m_scratch.Voice);
            done = m_engine.UpdateMailbox(&m_scratch) != 0;
        }
        Close();
        return done;
    }

    // ---- Edit-record fields ----------------------------------------------------------------
    // Voice/fax fields read as 0 (-1 for AfterGreetingAction, TransferMailbox,
    // MaxMessageLength, MinMessageLength) and are not written unless the record is a
    // voice/fax mailbox; fax-on-demand fields are written only in a fax-on-demand mailbox;
    // the data field is read and written only in a data mailbox. Flags are stored as 0 or 1;
    // texts are cut to their field less one character and always terminated.
    int GetEditType() const { return m_edit.Type; }
    uint32_t GetEditNumber() const { return m_edit.Number; }
    CString GetEditName() const;
    void SetEditName(const char* text);
    CString GetEditPassword() const;
    void SetEditPassword(const char* text);
    int GetEditAskPasswordLocally() const { return m_edit.AskPasswordLocally; }
    void SetEditAskPasswordLocally(int value) { m_edit.AskPasswordLocally = value ? 1 : 0; }
    int GetEditAskPasswordRemoteOnly() const { return m_edit.AskPasswordRemoteOnly; }
    void SetEditAskPasswordRemoteOnly(int value) { m_edit.AskPasswordRemoteOnly = value ? 1 : 0; }
    int GetEditPlayGreeting() const { return m_edit.PlayGreeting; }
    void SetEditPlayGreeting(int value) { m_edit.PlayGreeting = value ? 1 : 0; }
    CString GetEditGreetingFile() const;
    void SetEditGreetingFile(const char* text);

#define MBX_VOICE_FLAG(Field) \
    int GetEdit##Field() const { return IsEditVoice() ? m_edit.Voice.Field : 0; } \
    void SetEdit##Field(int value) { if (IsEditVoice()) m_edit.Voice.Field = value ? 1 : 0; }
#define MBX_VOICE_INT(Field, Absent) \
    long GetEdit##Field() const { return IsEditVoice() ? (long)m_edit.Voice.Field : (Absent); } \
    void SetEdit##Field(long value) { if (IsEditVoice()) m_edit.Voice.Field = (decltype(m_edit.Voice.Field))value; }
#define MBX_VOICE_TEXT(Field) \
    CString GetEdit##Field() const { return IsEditVoice() ? FieldText(m_edit.Voice.Field, sizeof m_edit.Voice.Field) : CString(); } \
    void SetEdit##Field(const char* text) { if (IsEditVoice()) CopyField(m_edit.Voice.Field, sizeof m_edit.Voice.Field, text); }

    MBX_VOICE_FLAG(DetectFaxCalls)
    MBX_VOICE_INT(AfterGreetingAction, -1)
    MBX_VOICE_INT(TransferMailbox, -1)
    MBX_VOICE_INT(MaxMessageLength, -1)
    MBX_VOICE_FLAG(DiscardShortMessages)
    MBX_VOICE_INT(MinMessageLength, -1)
    MBX_VOICE_FLAG(ReportReceiveTime)
    MBX_VOICE_FLAG(ReportSenderId)
    MBX_VOICE_FLAG(LogCallsWithoutMessage)
    MBX_VOICE_FLAG(NotifyFaxEnabled)
    MBX_VOICE_TEXT(NotifyFaxNumber)
    MBX_VOICE_FLAG(NotifyVoiceEnabled)
    MBX_VOICE_TEXT(NotifyVoiceNumber)
    MBX_VOICE_FLAG(NotifyPagerEnabled)
    MBX_VOICE_TEXT(NotifyPagerNumber)
    MBX_VOICE_FLAG(ForwardFaxEnabled)
    MBX_VOICE_FLAG(NotifyFaxFailEnabled)
    MBX_VOICE_INT(NotifyFaxRetries, 0)
    MBX_VOICE_TEXT(NotifyFaxLogo)
    MBX_VOICE_TEXT(NotifyFaxSender)
    MBX_VOICE_TEXT(NotifyFaxSubject)
    MBX_VOICE_FLAG(NotifyVoicePlayGreeting)
    MBX_VOICE_TEXT(NotifyVoiceGreetingFile)
    MBX_VOICE_INT(NotifyVoiceRetries, 0)
    MBX_VOICE_FLAG(NotifyPagerFailEnabled)
#undef MBX_VOICE_FLAG
#undef MBX_VOICE_INT
#undef MBX_VOICE_TEXT

    int GetEditFaxOnDemandListSet() const { return m_edit.FaxOnDemand.FaxOnDemandListSet; }
    void SetEditFaxOnDemandListSet(int value);
    CString GetEditFaxOnDemandListFile() const;
    void SetEditFaxOnDemandListFile(const char* text);
    long GetEditDataProgramType() const;
    void SetEditDataProgramType(long value);

    // Copies text into a fixed field: at most size - 1 characters, always terminated.
    static void CopyField(char* field, size_t size, const char* text);
    // The text of a fixed field, up to its terminator or its end.
    static CString FieldText(const char* field, size_t size);

private:
    CMailboxStore(const CMailboxStore&) = delete;
    CMailboxStore& operator=(const CMailboxStore&) = delete;

    BOOL IsEditVoice() const { return m_edit.Type == MAILBOX_TYPE_VOICE; }
    void ResetRecord(MAILBOX_RECORD& record) const;
    BOOL ReadLocked(uint32_t number, MAILBOX_RECORD& record);
    // The mailbox as stored now, with the fields the sheet changed taken from the edit record.
    void MergeEdited(MAILBOX_RECORD& stored) const;
    BOOL ReadDefaultVoiceLocked();
    BOOL LoadNames();
    CString LoadText(UINT id) const;

    const MBX_ENGINE& m_engine;
    CString m_path;
    BOOL m_present = FALSE;
    DWORD m_busyTimeout = MBX_BUSY_TIMEOUT_MS;
    HINSTANCE m_resources = nullptr;
    LOGON_PROMPT m_prompt = nullptr;
    uint32_t m_stamp = 0;
    std::map<uint32_t, CString> m_names;
    MAILBOX_RECORD m_edit;
    MAILBOX_RECORD m_editOpened;    // the edit record as loaded or last saved
    BOOL m_editLoaded = FALSE;
    SaveFailure m_saveFailure = SAVE_FAILED;
    MAILBOX_RECORD m_scratch;
};
