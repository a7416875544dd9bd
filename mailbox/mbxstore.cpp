// The mailbox store: open-close cycles over the voice engine's mailbox database, the name
// cache, the edit and scratch records, and the password check.
#include "mbxstore.h"

#include <string.h>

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
    Close();
    m_editLoaded = ok;
    return ok;
}

// Writes the edit record back. A record that was not loaded (the database did not open or
// the engine did not hand it over) is never written: it would replace a mailbox with zeros.
// In mode 3 the mailbox must still exist (another process may have deleted it meanwhile):
// the engine's update would otherwise create it anew.
BOOL CMailboxStore::SaveEdited(int mode)
{
    if (!m_editLoaded || m_edit.Size != kRecordSize)
        return FALSE;
    if (!Open())
        return FALSE;
    BOOL saved = FALSE;
    if (mode == MBX_EDIT_EXISTING) {
        if (m_engine.MailboxExists(m_edit.Number) != 0)
            saved = m_engine.UpdateMailbox(&m_edit) != 0;
    } else {
        saved = m_engine.AddMailbox(&m_edit) != 0;
    }
    if (saved)
        m_names[m_edit.Number] = FieldText(m_edit.Name, sizeof m_edit.Name);
    Close();
    return saved;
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
