// The library's one mailbox store and the exported functions over it.
#include "vlmbox.h"

#include "logon.h"
#include "mbxlib.h"
#include "mbxstore.h"
#include "vlpcfg.h"

namespace {

// Puts a flat C interface over a single mailbox store that is built when the library loads. Calls
// go through Store(), and those that need the database run their own open-close cycle inside the
// store. The voice field getters pass a member pointer to a shared template, which has the store
// read the mailbox into its scratch record and takes the field from there. The setters take no
// mailbox number: they change the default mailbox by a read, alter and write in one cycle.
HINSTANCE ThisModule()
{
    // The address of this very function picks out the library's module rather than the program's.
    // The reference count stays as it is, so there is no handle to free; if the lookup fails, the
    // result stays null.
    HMODULE module = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         (LPCSTR)&ThisModule, &module);
    return module;
}

// Built when the library is loaded, destroyed when it is unloaded.
struct LibraryStore {
    CMailboxStore store{MbxVoiceEngine()};
    LibraryStore()
    {
        store.SetResourceModule(ThisModule());
        store.SetLogonPrompt(MbxRunLogon);
        // Fixes the database path, tests for the file and fills the name cache, so loading the
        // library can wait here while the database is busy.
        store.Initialize(GetConfigString(CFGSTR_DATA_DIR, 0));
    }
};

// C++ sets no order between the initialisers of globals in different source files, so another
// global's constructor must not rely on this store.
LibraryStore g_library;
CMailboxStore& Store() { return g_library.store; }

}  // namespace

CMailboxStore& MbxLibraryStore() { return Store(); }
HINSTANCE MbxResourceModule() { return ThisModule(); }

namespace {

// Mailbox 0 means the default one. A result of 0 can be the stored value, but also a failed read
// or a mailbox that is not of the voice type.
template <class Field> int VoiceInt(long mailbox, Field MAILBOX_VOICE_FIELDS::*field)
{
    if (!Store().ReadVoiceMailbox(mailbox))
        return 0;
    return (int)(Store().GetScratch().Voice.*field);
}

template <size_t N> CString VoiceText(long mailbox, char (MAILBOX_VOICE_FIELDS::*field)[N])
{
    if (!Store().ReadVoiceMailbox(mailbox))
        return CString();
    // N comes from the field's array type and bounds the text even without a terminator. The
    // returned string is a copy, so the next read into the scratch record does not alter it.
    return CMailboxStore::FieldText(Store().GetScratch().Voice.*field, N);
}

template <class Field> void SetVoiceInt(Field MAILBOX_VOICE_FIELDS::*field, int value)
{
    // The value is only cast, not reduced to 0 or 1 as the store's edit flags are. If the default
    // mailbox cannot be read or has another type, nothing is written and the caller is not told.
    Store().ChangeDefaultVoice([&](MAILBOX_VOICE_FIELDS& voice) { voice.*field = (Field)value; });
}

template <size_t N> void SetVoiceText(char (MAILBOX_VOICE_FIELDS::*field)[N], const char* text)
{
    Store().ChangeDefaultVoice(
        [&](MAILBOX_VOICE_FIELDS& voice) { CMailboxStore::CopyField(voice.*field, N, text); });
}

}  // namespace

extern "C" {

int ValidatePassword(long mailbox, CWnd* parent) { return Store().ValidatePassword(mailbox, parent); }
// Answers from the file test made in Initialize, without looking at the disk again or at the
// contents.
int IsMailboxFileValid() { return Store().IsDatabasePresent() ? 1 : 0; }

int HaveMailboxesChanged(long* stamp)
{
    if (stamp == nullptr)
        return 0;
    // The store works on a 32-bit unsigned stamp, so the caller's long goes through a local copy.
    // If the database does not open, the same value is written back and the answer is 0.
    uint32_t value = (uint32_t)*stamp;
    int changed = Store().HaveMailboxesChanged(&value) ? 1 : 0;
    *stamp = (long)value;
    return changed;
}

unsigned long GetFapiAccessHandle(long mailbox) { return (unsigned long)mailbox; }
long GetDefaultMailboxNumber() { return (long)Store().GetDefault(); }
int IsValidMBNumber(long number, int flag) { return MbxIsValidNumber(number, flag); }
int GetMailboxCount() { return Store().GetCount(); }

void GetMailboxNumbers(unsigned long* numbers, int count)
{
    static_assert(sizeof(unsigned long) == sizeof(uint32_t), "mailbox numbers are 32-bit");
    Store().GetNumbers(reinterpret_cast<uint32_t*>(numbers), count);
}

// The default mailbox answers MAILBOX_TYPE_DEFAULT instead of its stored type; an unreadable one
// answers 0.
int GetMailboxType(long mailbox) { return Store().GetType((uint32_t)mailbox); }
// Comes from the name cache without opening the database, and is empty for an unknown number.
CString GetMailboxName(unsigned long mailbox) { return Store().GetName((uint32_t)mailbox); }

int GetMailboxNotifyFaxEnabled(long m) { return VoiceInt(m, &MAILBOX_VOICE_FIELDS::NotifyFaxEnabled); }
int GetMailboxNotifyFaxType(long m) { return VoiceInt(m, &MAILBOX_VOICE_FIELDS::NotifyFaxType); }
int GetMailboxNotifyFaxFailEnabled(long m) { return VoiceInt(m, &MAILBOX_VOICE_FIELDS::NotifyFaxFailEnabled); }
int GetMailboxNotifyFaxPeriodMethod(long m) { return VoiceInt(m, &MAILBOX_VOICE_FIELDS::NotifyFaxPeriodMethod); }
int GetMailboxNotifyFaxPeriod(long m) { return VoiceInt(m, &MAILBOX_VOICE_FIELDS::NotifyFaxPeriod); }
int GetMailboxForwardFaxEnabled(long m) { return VoiceInt(m, &MAILBOX_VOICE_FIELDS::ForwardFaxEnabled); }
int GetMailboxNotifyFaxRetries(long m) { return VoiceInt(m, &MAILBOX_VOICE_FIELDS::NotifyFaxRetries); }
int GetMailboxNotifyPagerEnabled(long m) { return VoiceInt(m, &MAILBOX_VOICE_FIELDS::NotifyPagerEnabled); }
int GetMailboxNotifyPagerFailEnabled(long m) { return VoiceInt(m, &MAILBOX_VOICE_FIELDS::NotifyPagerFailEnabled); }
CString GetMailboxNotifyFaxNumber(long m) { return VoiceText(m, &MAILBOX_VOICE_FIELDS::NotifyFaxNumber); }
CString GetMailboxNotifyFaxLogo(long m) { return VoiceText(m, &MAILBOX_VOICE_FIELDS::NotifyFaxLogo); }
CString GetMailboxNotifyFaxSender(long m) { return VoiceText(m, &MAILBOX_VOICE_FIELDS::NotifyFaxSender); }
CString GetMailboxNotifyFaxSubject(long m) { return VoiceText(m, &MAILBOX_VOICE_FIELDS::NotifyFaxSubject); }
CString GetMailboxNotifyPagerNumber(long m) { return VoiceText(m, &MAILBOX_VOICE_FIELDS::NotifyPagerNumber); }

void SetMailboxNotifyFaxEnabled(int v) { SetVoiceInt(&MAILBOX_VOICE_FIELDS::NotifyFaxEnabled, v); }
void SetMailboxNotifyFaxFailEnabled(int v) { SetVoiceInt(&MAILBOX_VOICE_FIELDS::NotifyFaxFailEnabled, v); }
void SetMailboxForwardFaxEnabled(int v) { SetVoiceInt(&MAILBOX_VOICE_FIELDS::ForwardFaxEnabled, v); }
void SetMailboxNotifyPagerEnabled(int v) { SetVoiceInt(&MAILBOX_VOICE_FIELDS::NotifyPagerEnabled, v); }
void SetMailboxNotifyPagerFailEnabled(int v) { SetVoiceInt(&MAILBOX_VOICE_FIELDS::NotifyPagerFailEnabled, v); }
void SetMailboxNotifyFaxRetries(int v) { SetVoiceInt(&MAILBOX_VOICE_FIELDS::NotifyFaxRetries, v); }
void SetMailboxNotifyFaxNumber(const char* t) { SetVoiceText(&MAILBOX_VOICE_FIELDS::NotifyFaxNumber, t); }
void SetMailboxNotifyFaxLogo(const char* t) { SetVoiceText(&MAILBOX_VOICE_FIELDS::NotifyFaxLogo, t); }
void SetMailboxNotifyFaxSender(const char* t) { SetVoiceText(&MAILBOX_VOICE_FIELDS::NotifyFaxSender, t); }
void SetMailboxNotifyFaxSubject(const char* t) { SetVoiceText(&MAILBOX_VOICE_FIELDS::NotifyFaxSubject, t); }
void SetMailboxNotifyPagerNumber(const char* t) { SetVoiceText(&MAILBOX_VOICE_FIELDS::NotifyPagerNumber, t); }

}  // extern "C"
