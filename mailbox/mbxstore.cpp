// The mailbox store: open-close cycles over the voice engine's mailbox database, the name
// cache, the edit and scratch records, and the password check.
#include "mbxstore.h"

#include <stddef.h>
#include <string.h>

#include "noroom.h"
#include "resource.h"
#include "vlpcfg.h"
#if defined(VLMBOX_HAVE_CRYPT)
#include "cextstr.h"
#endif

namespace {

const uint32_t kRecordSize = sizeof(MAILBOX_RECORD);

// Engine type of a new mailbox for an edit mode.
int32_t TypeForMode(int mode)
{
    switch (mode) {
    case MBX_EDIT_NEW_FAX_ON_DEMAND: return MAILBOX_TYPE_FAX_ON_DEMAND;
    case MBX_EDIT_NEW_DATA: return MAILBOX_TYPE_DATA;
    default: return MAILBOX_TYPE_VOICE;
    }
}

// The fields of a mailbox record that the configuration sheet edits: those common to every
// type, then those of each type's area. The bytes between them (the engine's own) are never
// the sheet's. Each field follows the rule of the configuration pages: the sheet's value is
// written unless the user left it as the sheet showed it while the database meanwhile took
// another value, which then stays. A field is left as shown when its value is the same as the
// pages see it: a flag as on or off, a text up to its terminator within what the record keeps.
enum FieldKind { FIELD_RAW, FIELD_FLAG, FIELD_TEXT };
struct FieldSpan {
    size_t offset, size;
    FieldKind kind;
};
#define MBX_SPAN(field, kind) {offsetof(MAILBOX_RECORD, field), sizeof(((MAILBOX_RECORD*)nullptr)->field), kind}
const FieldSpan kCommonFields[] = {
    MBX_SPAN(Name, FIELD_TEXT), MBX_SPAN(PasswordRequired, FIELD_RAW), MBX_SPAN(Password, FIELD_TEXT),
    MBX_SPAN(PlayGreeting, FIELD_FLAG), MBX_SPAN(GreetingFile, FIELD_TEXT), MBX_SPAN(AskPasswordLocally, FIELD_FLAG),
    MBX_SPAN(AskPasswordRemoteOnly, FIELD_FLAG),
};
const FieldSpan kVoiceFields[] = {
    MBX_SPAN(Voice.DetectFaxCalls, FIELD_FLAG), MBX_SPAN(Voice.AfterGreetingAction, FIELD_RAW),
    MBX_SPAN(Voice.TransferMailbox, FIELD_RAW), MBX_SPAN(Voice.NotifyFaxEnabled, FIELD_FLAG),
    MBX_SPAN(Voice.NotifyFaxType, FIELD_RAW), MBX_SPAN(Voice.NotifyFaxNumber, FIELD_TEXT),
    MBX_SPAN(Voice.NotifyFaxFailEnabled, FIELD_FLAG), MBX_SPAN(Voice.ForwardFaxEnabled, FIELD_FLAG),
    MBX_SPAN(Voice.NotifyFaxRetries, FIELD_RAW), MBX_SPAN(Voice.NotifyVoiceEnabled, FIELD_FLAG),
    MBX_SPAN(Voice.NotifyVoiceNumber, FIELD_TEXT), MBX_SPAN(Voice.NotifyVoicePlayGreeting, FIELD_FLAG),
    MBX_SPAN(Voice.NotifyVoiceGreetingFile, FIELD_TEXT), MBX_SPAN(Voice.NotifyVoiceRetries, FIELD_RAW),
    MBX_SPAN(Voice.NotifyPagerEnabled, FIELD_FLAG), MBX_SPAN(Voice.NotifyPagerNumber, FIELD_TEXT),
    MBX_SPAN(Voice.NotifyPagerFailEnabled, FIELD_FLAG), MBX_SPAN(Voice.MaxMessageLength, FIELD_RAW),
    MBX_SPAN(Voice.DiscardShortMessages, FIELD_FLAG), MBX_SPAN(Voice.MinMessageLength, FIELD_RAW),
    MBX_SPAN(Voice.NotifyFaxPeriodMethod, FIELD_RAW), MBX_SPAN(Voice.NotifyFaxPeriod, FIELD_RAW),
    MBX_SPAN(Voice.NotifyFaxLogo, FIELD_TEXT), MBX_SPAN(Voice.NotifyFaxSender, FIELD_TEXT),
    MBX_SPAN(Voice.NotifyFaxSubject, FIELD_TEXT), MBX_SPAN(Voice.ReportReceiveTime, FIELD_FLAG),
    MBX_SPAN(Voice.ReportSenderId, FIELD_FLAG), MBX_SPAN(Voice.LogCallsWithoutMessage, FIELD_FLAG),
};
const FieldSpan kFaxOnDemandFields[] = {
    MBX_SPAN(FaxOnDemand.FaxOnDemandListSet, FIELD_FLAG), MBX_SPAN(FaxOnDemand.FaxOnDemandListFile, FIELD_TEXT),
};
const FieldSpan kDataFields[] = {
    MBX_SPAN(Data.DataProgramType, FIELD_RAW),
};
#undef MBX_SPAN

bool IsOn(const char* flag, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (flag[i] != 0)
            return true;
    return false;
}

bool SameValue(const FieldSpan& span, const char* a, const char* b)
{
    switch (span.kind) {
    case FIELD_FLAG:
        return IsOn(a, span.size) == IsOn(b, span.size);
    case FIELD_TEXT:
        return strncmp(a, b, span.size - 1) == 0;
    default:
        return memcmp(a, b, span.size) == 0;
    }
}

// Copies the sheet's fields from edited into stored (the mailbox as the database holds it
// now), but for those the sheet left as opened while stored took another value meanwhile.
template <size_t N>
void TakeChanged(const FieldSpan (&spans)[N], const MAILBOX_RECORD& edited, const MAILBOX_RECORD& opened,
                 MAILBOX_RECORD& stored)
{
    const char* from = reinterpret_cast<const char*>(&edited);
    const char* was = reinterpret_cast<const char*>(&opened);
    char* to = reinterpret_cast<char*>(&stored);
    for (const FieldSpan& span : spans) {
        const bool leftAsShown = SameValue(span, from + span.offset, was + span.offset);
        const bool storedMeanwhile = memcmp(to + span.offset, was + span.offset, span.size) != 0;
        if (!(leftAsShown && storedMeanwhile))
            memcpy(to + span.offset, from + span.offset, span.size);
    }
}

// Gives the processor to any other thread that is ready, without a real pause: the holder of
// the database (often another process) gets to finish and close it.
void YieldProcessor0() { ::Sleep(0); }

}  // namespace

int MbxIsValidNumber(long number, int allowZero)
{
    if (number == 0 && allowZero)
        return 1;
    return number >= (long)MAILBOX_NUMBER_MIN && number <= (long)MAILBOX_NUMBER_MAX ? 1 : 0;
}

CMailboxStore::CMailboxStore(const MBX_ENGINE& engine) : m_engine(engine)
{
    ResetRecord(m_edit);
    ResetRecord(m_editOpened);
    ResetRecord(m_scratch);
}

CMailboxStore::~CMailboxStore()
{
    m_names.clear();
}

void CMailboxStore::ResetRecord(MAILBOX_RECORD& record) const
{
    memset(&record, 0, sizeof record);
    record.Size = kRecordSize;
}

CString CMailboxStore::BuildDatabasePath(const CString& dataFolder)
{
    CString path = dataFolder;
    if (path.IsEmpty() || path[path.GetLength() - 1] != '\\')
        path += '\\';
    path += MBX_DATABASE_NAME;
    if (path.GetLength() >= MAX_PATH)
        return CString();
    return path;
}

void CMailboxStore::Initialize(const CString& dataFolder)
{
    m_path = BuildDatabasePath(dataFolder);
    // A plain existence test: the file is neither created nor opened here.
    DWORD attributes = m_path.IsEmpty() ? INVALID_FILE_ATTRIBUTES
                                        : ::GetFileAttributesA(m_path);
    m_present = attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    m_names.clear();
    LoadNames();
}

BOOL CMailboxStore::Open()
{
    if (m_path.IsEmpty())
        return FALSE;
    DWORD start = ::GetTickCount();
    for (;;) {
        int32_t result = m_engine.OpenStore(0, 0, m_path);
        if (result == VOX_STORE_OPENED)
            return TRUE;
        if (result != VOX_STORE_BUSY)
            return FALSE;
        if (::GetTickCount() - start >= m_busyTimeout)
            return FALSE;
        YieldProcessor0();
    }
}

void CMailboxStore::Close()
{
    DWORD start = ::GetTickCount();
    while (m_engine.CloseStore() == 0) {
        if (::GetTickCount() - start >= m_busyTimeout)
            return;
        YieldProcessor0();
    }
}

BOOL CMailboxStore::ReadLocked(uint32_t number, MAILBOX_RECORD& record)
{
    ResetRecord(record);
    if (m_engine.ReadMailbox(number, &record, kRecordSize) != 0 && record.Size == kRecordSize)
        return TRUE;
    ResetRecord(record);
    return FALSE;
}

int CMailboxStore::GetCount()
{
    if (!Open())
        return 0;
    int32_t count = m_engine.GetMailboxNumbers(nullptr, 0);
    Close();
    return count > 0 ? count : 0;
}

void CMailboxStore::GetNumbers(uint32_t* numbers, int count)
{
    if (numbers == nullptr || count <= 0 || !Open())
        return;
    m_engine.GetMailboxNumbers(numbers, count);
    Close();
}

CString CMailboxStore::GetName(uint32_t number) const
{
    auto it = m_names.find(number);
    return it != m_names.end() ? it->second : CString();
}

int CMailboxStore::GetType(uint32_t number)
{
    if (!Open())
        return 0;
    int type = 0;
    if (ReadLocked(number, m_scratch)) {
        uint32_t defaultNumber = 0;
        if (m_engine.GetDefaultMailbox(&defaultNumber) != 0 && defaultNumber == number)
            type = MAILBOX_TYPE_DEFAULT;
        else
            type = m_scratch.Type;
    }
    Close();
    return type;
}

uint32_t CMailboxStore::GetDefault()
{
    if (!Open())
        return 0;
    uint32_t number = 0;
    if (m_engine.GetDefaultMailbox(&number) == 0)
        number = 0;
    Close();
    return number;
}

int CMailboxStore::SetDefault(uint32_t number)
{
    if (!Open())
        return 0;
    int result = m_engine.SetDefaultMailbox(number);
    Close();
    return result;
}

BOOL CMailboxStore::Exists(uint32_t number)
{
    // A database that does not open counts the number as taken, so that no caller goes on to
    // create a mailbox over one it could not see.
    if (!Open())
        return TRUE;
    BOOL exists = m_engine.MailboxExists(number) != 0;
    Close();
    return exists;
}

BOOL CMailboxStore::CreateMailbox(const char* name, long number, int type)
{
    if (number < 0 || !Open())
        return FALSE;
    BOOL created = FALSE;
    if (m_engine.MailboxExists((uint32_t)number) == 0) {
        ResetRecord(m_scratch);
        // Without the engine's defaults the record would be all zeros: store nothing then.
        if (m_engine.GetMailboxDefaults(type, &m_scratch, kRecordSize) != 0) {
            m_scratch.Size = kRecordSize;
            m_scratch.Number = (uint32_t)number;
            if (name != nullptr && *name != '\0')
                CopyField(m_scratch.Name, sizeof m_scratch.Name, name);
            created = m_engine.UpdateMailbox(&m_scratch) != 0;
            if (created)
                m_names[m_scratch.Number] = FieldText(m_scratch.Name, sizeof m_scratch.Name);
        }
    }
    Close();
    return created;
}

BOOL CMailboxStore::DeleteMailbox(uint32_t number)
{
    if (!Open())
        return FALSE;
    BOOL deleted = m_engine.DeleteMailbox(number) != 0;
    if (deleted)
        m_names.erase(number);
    Close();
    return deleted;
}

// Builds the name cache anew in one cycle: the count, the numbers (the engine must give the
// same count twice, else another process changed the list meanwhile and the attempt is given
// up) and each mailbox's name. The new cache replaces the old one whole, so names of
// mailboxes that another process deleted go with it; when the attempt fails the old cache
// stays as it was.
BOOL CMailboxStore::LoadNames()
{
    if (!Open())
        return FALSE;
    BOOL ok = FALSE;
    std::map<uint32_t, CString> names;
    int32_t count = m_engine.GetMailboxNumbers(nullptr, 0);
    if (count == 0) {
        ok = TRUE;
    } else if (count > 0) {
        uint32_t* numbers = new uint32_t[count];
        if (m_engine.GetMailboxNumbers(numbers, count) == count) {
            for (int32_t i = 0; i < count; ++i) {
                // A mailbox that cannot be read is left out; GetName answers "" for it.
                if (ReadLocked(numbers[i], m_scratch))
                    names[m_scratch.Number] = FieldText(m_scratch.Name, sizeof m_scratch.Name);
            }
            ok = TRUE;
        }
        delete[] numbers;
    }
    Close();
    if (ok)
        m_names.swap(names);
    return ok;
}

BOOL CMailboxStore::RefreshNames()
{
    return LoadNames();
}

BOOL CMailboxStore::HaveMailboxesChanged(uint32_t* stamp)
{
    if (stamp == nullptr || !Open())
        return FALSE;
    BOOL changed = m_engine.MailboxesChanged(stamp) != 0;
    // The caller's stamp first; the cache is rebuilt once per change, whoever asks.
    BOOL refresh = changed && m_engine.MailboxesChanged(&m_stamp) != 0;
    Close();
    if (refresh)
        RefreshNames();
    return changed;
}

BOOL CMailboxStore::ReadDefaultVoiceLocked()
{
    uint32_t number = 0;
    if (m_engine.GetDefaultMailbox(&number) == 0 || number == 0)
        return FALSE;
    return ReadLocked(number, m_scratch) && m_scratch.Type == MAILBOX_TYPE_VOICE;
}

BOOL CMailboxStore::ReadVoiceMailbox(long mailbox)
{
    uint32_t number = (uint32_t)mailbox;
    if (mailbox == 0)
        number = GetDefault();
    if (number == 0 || !Open()) {
        ResetRecord(m_scratch);
        return FALSE;
    }
    BOOL ok = ReadLocked(number, m_scratch) && m_scratch.Type == MAILBOX_TYPE_VOICE;
    Close();
    return ok;
}

// ---- Edit record ----------------------------------------------------------------------------

BOOL CMailboxStore::LoadForEdit(uint32_t number, int mode)
{
    ResetRecord(m_edit);
    m_editLoaded = FALSE;
    if (!Open())
        return FALSE;
    BOOL ok;
    if (mode == MBX_EDIT_EXISTING)
        ok = m_engine.ReadMailbox(number, &m_edit, kRecordSize) != 0;
    else
        ok = m_engine.GetMailboxDefaults(TypeForMode(mode), &m_edit, kRecordSize) != 0;
    if (ok && mode == MBX_EDIT_EXISTING && m_edit.Number != number)
        ok = FALSE;
    if (!ok)
        memset(&m_edit, 0, sizeof m_edit);
    else
        m_edit.Size = kRecordSize;
    m_editOpened = m_edit;
    Close();
    m_editLoaded = ok;
    return ok;
}

void CMailboxStore::MergeEdited(MAILBOX_RECORD& stored) const
{
    TakeChanged(kCommonFields, m_edit, m_editOpened, stored);
    switch (m_edit.Type) {
    case MAILBOX_TYPE_VOICE: TakeChanged(kVoiceFields, m_edit, m_editOpened, stored); break;
    case MAILBOX_TYPE_FAX_ON_DEMAND: TakeChanged(kFaxOnDemandFields, m_edit, m_editOpened, stored); break;
    case MAILBOX_TYPE_DATA: TakeChanged(kDataFields, m_edit, m_editOpened, stored); break;
    }
}

// Writes the edit record back. A record that was not loaded (the database did not open or
// the engine did not hand it over) is never written: it would replace a mailbox with zeros.
// In mode 3 the mailbox must still exist (another process may have deleted it meanwhile):
// the engine's update would otherwise create it anew. Its record is read in the same cycle
// as the write, and only what the sheet changed goes over it, so that two sheets on one
// mailbox (or a sheet and another program) do not put back what the other stored.
BOOL CMailboxStore::SaveEdited(int mode)
{
    m_saveFailure = SAVE_FAILED;
    if (!m_editLoaded || m_edit.Size != kRecordSize)
        return FALSE;
    if (!Open())
        return FALSE;
    BOOL saved = FALSE;
    MAILBOX_RECORD written = m_edit;
    if (mode == MBX_EDIT_EXISTING) {
        if (m_engine.MailboxExists(m_edit.Number) == 0 || !ReadLocked(m_edit.Number, written) ||
            written.Type != m_edit.Type) {
            m_saveFailure = SAVE_GONE;
        } else {
            MergeEdited(written);
            saved = m_engine.UpdateMailbox(&written) != 0;
        }
    } else {
        saved = m_engine.AddMailbox(&m_edit) != 0;
    }
    if (saved) {
        m_names[written.Number] = FieldText(written.Name, sizeof written.Name);
        // What the sheet wrote is its starting point for the next save.
        m_editOpened = m_edit;
    } else if (m_saveFailure != SAVE_GONE && VlNoRoomBeside(m_path)) {
        m_saveFailure = SAVE_DISK_FULL;
    }
    Close();
    return saved;
}

CString CMailboxStore::GetSaveFailureText() const
{
    UINT id = IDS_MAILBOX_NOT_SAVED;
    if (m_saveFailure == SAVE_DISK_FULL)
        id = IDS_MAILBOX_NOT_SAVED_DISK_FULL;
    else if (m_saveFailure == SAVE_GONE)
        id = IDS_MAILBOX_NOT_SAVED_GONE;
    CString text;
    text.Format(LoadText(id), (unsigned long)m_edit.Number);
    return text;
}

void CMailboxStore::CopyField(char* field, size_t size, const char* text)
{
    if (size == 0)
        return;
    size_t n = 0;
    if (text != nullptr) {
        while (n + 1 < size && text[n] != '\0')
            ++n;
        memcpy(field, text, n);
    }
    memset(field + n, 0, size - n);
}

CString CMailboxStore::FieldText(const char* field, size_t size)
{
    size_t n = 0;
    while (n < size && field[n] != '\0')
        ++n;
    return CString(field, (int)n);
}

CString CMailboxStore::GetEditName() const { return FieldText(m_edit.Name, sizeof m_edit.Name); }
void CMailboxStore::SetEditName(const char* text) { CopyField(m_edit.Name, sizeof m_edit.Name, text); }
CString CMailboxStore::GetEditPassword() const
{
    return FieldText(m_edit.Password, sizeof m_edit.Password);
}
void CMailboxStore::SetEditPassword(const char* text)
{
    CopyField(m_edit.Password, sizeof m_edit.Password, text);
}
CString CMailboxStore::GetEditGreetingFile() const
{
    return FieldText(m_edit.GreetingFile, sizeof m_edit.GreetingFile);
}
void CMailboxStore::SetEditGreetingFile(const char* text)
{
    CopyField(m_edit.GreetingFile, sizeof m_edit.GreetingFile, text);
}

void CMailboxStore::SetEditFaxOnDemandListSet(int value)
{
    if (m_edit.Type == MAILBOX_TYPE_FAX_ON_DEMAND)
        m_edit.FaxOnDemand.FaxOnDemandListSet = value ? 1 : 0;
}
CString CMailboxStore::GetEditFaxOnDemandListFile() const
{
    return FieldText(m_edit.FaxOnDemand.FaxOnDemandListFile,
                     sizeof m_edit.FaxOnDemand.FaxOnDemandListFile);
}
void CMailboxStore::SetEditFaxOnDemandListFile(const char* text)
{
    if (m_edit.Type == MAILBOX_TYPE_FAX_ON_DEMAND)
        CopyField(m_edit.FaxOnDemand.FaxOnDemandListFile,
                  sizeof m_edit.FaxOnDemand.FaxOnDemandListFile, text);
}
long CMailboxStore::GetEditDataProgramType() const
{
    return m_edit.Type == MAILBOX_TYPE_DATA ? (long)m_edit.Data.DataProgramType : 0;
}
void CMailboxStore::SetEditDataProgramType(long value)
{
    if (m_edit.Type == MAILBOX_TYPE_DATA)
        m_edit.Data.DataProgramType = (int32_t)value;
}

// ---- Passwords ------------------------------------------------------------------------------

CString CMailboxStore::LoadText(UINT id) const
{
    char buffer[512];
    int n = ::LoadStringA((HINSTANCE)m_resources, id, buffer, sizeof buffer);
    return n > 0 ? CString(buffer, n) : CString();
}

// Grants access when no password is asked for or the user typed the right one. Every doubt
// refuses: a number that names no mailbox, a database that stays busy or a mailbox that
// cannot be read, and a password prompt that cannot be shown. The password itself is handed
// only to the prompt, never logged or shown.
int CMailboxStore::ValidatePassword(long mailbox, CWnd* parent)
{
    CString caption;
    CString password;
    UINT helpId;
    if (mailbox == 0) {
        if (GetConfigOption(CFG_SUPERVISOR_PASSWORD_ON, 0) == 0)
            return 1;
#if defined(VLMBOX_HAVE_CRYPT)
        CCryptString stored(GetConfigString(CFGSTR_SUPERVISOR_PASSWORD, 0));
        stored.Decrypt(1);
        password = stored;
#else
        // The scrambler is not built in: the password cannot be checked, so nobody passes
        // unless there is none (scrambling keeps the length).
        password = GetConfigString(CFGSTR_SUPERVISOR_PASSWORD, 0);
        if (!password.IsEmpty())
            return 0;
#endif
        caption = LoadText(IDS_SUPERVISOR_LOGON);
        helpId = MBX_HELP_SUPERVISOR_LOGON;
    } else {
        if (!MbxIsValidNumber(mailbox, 0))
            return 0;
        if (GetConfigOption(CFG_MAILBOX_PASSWORDS, 0) == 0)
            return 1;
        if (!Open())
            return 0;
        BOOL read = ReadLocked((uint32_t)mailbox, m_scratch);
        Close();
        if (!read || m_scratch.Number != (uint32_t)mailbox)
            return 0;
        if (m_scratch.PasswordRequired == 0 || m_scratch.AskPasswordLocally == 0) {
            ResetRecord(m_scratch);
            return 1;
        }
        password = FieldText(m_scratch.Password, sizeof m_scratch.Password);
        // The scratch record no longer keeps the password once it is taken out.
        ResetRecord(m_scratch);
        caption.Format(LoadText(IDS_MAILBOX_LOGON), (LPCTSTR)GetName((uint32_t)mailbox),
                       (int)mailbox);
        helpId = MBX_HELP_MAILBOX_LOGON;
    }
    if (password.IsEmpty())
        return 1;
    if (m_prompt == nullptr)
        return 0;
    return m_prompt(parent, caption, helpId, password) ? 1 : 0;
}
