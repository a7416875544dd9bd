// vlsuitesetup: leaves a machine as the product's setup program does once the suite's files
// are in place beside it.
//
//   vlsuitesetup [ROOT]     ROOT: the suite's folders' parent (default C:\ProgramData\Vellora\)
//
// - the folder strings (data, received items, work, documents, prompts) under ROOT, the
//   folders made, and the fax engine's received-items store set to the same receive folder:
//   what the engine stores is what the inbox and the line steward look for;
// - the line steward's command line and the host programs that the main window and the
//   line steward start (send a fax, mailboxes, phone book; configuration when its host is
//   built), each the program of that name beside this one;
// - the fax printer's names as the printer installer registers them (the driver has the
//   printer's name);
// - a default phone book with a few contacts and a mailbox database with one mailbox.
//
// A second run changes nothing: a value already right is not written again, and a phone
// book or mailbox database that exists is left as it is (the user's own). Exit code 0 when
// everything is in place; a failure names what could not be done.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "cfgids.h"
#include "phonebook.h"
#include "vlfapi32.h"
#include "vlpcfg.h"
#include "vlvox32.h"

namespace {

int g_changes = 0;
int g_failures = 0;

void Fail(const std::string& what)
{
    fprintf(stderr, "vlsuitesetup: %s\n", what.c_str());
    ++g_failures;
}

std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

bool FileExists(const std::string& path)
{
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Makes a folder and every folder above it that is missing.
bool MakeFolders(const std::string& folder)
{
    for (size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (!CreateDirectoryA(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}

void SetString(int id, const std::string& value)
{
    if (std::string((const char*)GetConfigString(id, 0)) == value)
        return;
    SetConfigString(id, value.c_str(), 0);
    if (std::string((const char*)GetConfigString(id, 0)) != value)
        Fail("string " + std::to_string(id) + " could not be set to \"" + value + "\"");
    else
        ++g_changes;
}

std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\') + 1);
}

// The engine's received items are kept in the receive folder (RECV.LOG and the items'
// files beside it).
void SetEngineReceiveFolder(const std::string& folder)
{
    FAPI_CONFIG config = {};
    if (FapiGetConfig(&config, sizeof config) != 0) {
        Fail("the fax engine's configuration cannot be read");
        return;
    }
    if (_stricmp(std::string(config.ReceiveFolder, strnlen(config.ReceiveFolder, sizeof config.ReceiveFolder)).c_str(),
                 folder.c_str()) == 0)
        return;
    if (folder.size() >= sizeof config.ReceiveFolder) {
        Fail("the receive folder is too long for the fax engine: " + folder);
        return;
    }
    config.Size = sizeof config;
    memset(config.ReceiveFolder, 0, sizeof config.ReceiveFolder);
    memcpy(config.ReceiveFolder, folder.data(), folder.size());
    if (FapiSetConfig(&config) != 0)
        Fail("the fax engine's receive folder cannot be set");
    else
        ++g_changes;
}

struct Contact {
    const char* first;
    const char* last;
    const char* company;
    const char* fax;
    const char* voice;
};

const Contact kContacts[] = {
    {"Marco", "Bianchi", "Bianchi Trasporti", "5550101", "5550102"},
    {"Laura", "Conti", "Studio Conti", "5550201", "5550202"},
    {"Paolo", "Ferri", "", "5550301", ""},
};

// A phone book with a few contacts, made the default, unless the default names a phone
// book that exists.
void MakeDefaultPhoneBook(const std::string& dataFolder)
{
    const std::string current = (const char*)GetConfigString(CFGSTR_DEFAULT_PHONEBOOK, 0);
    if (!current.empty() && FileExists(current))
        return;
    const std::string path = dataFolder + "Rubrica.pbk";
    CPhoneFile book;
    if (FileExists(path)) {
        if (!book.Open(path.c_str())) {
            Fail("the phone book " + path + " cannot be read (left as it is)");
            return;
        }
    } else {
        if (!book.New(path.c_str())) {
            Fail("the phone book " + path + " cannot be made");
            return;
        }
        for (const Contact& c : kContacts) {
            CPhoneEntryItem* entry = new CPhoneEntryItem;
            entry->SetFirstName(c.first);
            entry->SetLastName(c.last);
            entry->SetCompany(c.company);
            entry->SetFaxNumber(c.fax);
            entry->SetVoiceNumber(c.voice);
            book.AddRecord(entry);
        }
        if (!book.Save(nullptr)) {
            Fail("the phone book " + path + " cannot be written");
            return;
        }
        ++g_changes;
    }
    book.SetDefault();
    SetString(CFGSTR_DEFAULT_PHONEBOOK, (const char*)book.GetPathName());
}

// A mailbox database with one voice mailbox, unless one exists.
void MakeMailboxDatabase(const std::string& dataFolder)
{
    const std::string path = dataFolder + "DEFAULT.MBX";
    if (FileExists(path))
        return;
    if (VoxOpenMailboxStore(0, 0, path.c_str()) != VOX_STORE_OPENED) {
        Fail("the mailbox database " + path + " cannot be made");
        return;
    }
    MAILBOX_RECORD record = {};
    if (!VoxGetMailboxDefaults(MAILBOX_TYPE_VOICE, &record, sizeof record)) {
        memset(&record, 0, sizeof record);
        record.Size = sizeof record;
        record.Type = MAILBOX_TYPE_VOICE;
    }
    record.Number = 100;
    lstrcpynA(record.Name, "Ufficio", sizeof record.Name);
    if (!VoxAddMailbox(&record))
        Fail("the mailbox " + std::to_string(record.Number) + " cannot be stored");
    VoxCloseMailboxStore();
    ++g_changes;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string root = argc > 1 ? argv[1] : "";
    if (root.empty()) {
        char common[MAX_PATH] = {};
        if (!GetEnvironmentVariableA("ALLUSERSPROFILE", common, sizeof common) &&
            !GetEnvironmentVariableA("ProgramData", common, sizeof common)) {
            Fail("no folder for the suite's data (ProgramData)");
            return 1;
        }
        root = WithSlash(common) + "Vellora\\";
    }
    root = WithSlash(root);

    const struct {
        int id;
        const char* name;
    } folders[] = {
        {CFGSTR_DATA_DIR, "Data"},          {CFGSTR_RECEIVE_DIR, "Received"}, {CFGSTR_WORK_DIR, "Work"},
        {CFGSTR_DOCUMENT_DIR, "Documents"}, {CFGSTR_PROMPT_DIR, "Prompts"},
    };
    for (const auto& f : folders) {
        const std::string folder = root + f.name + "\\";
        if (!MakeFolders(folder))
            Fail("the folder " + folder + " cannot be made");
        SetString(f.id, folder);
    }
    const std::string data = root + "Data\\", received = root + "Received\\";
    SetEngineReceiveFolder(received);

    const std::string bin = ProgramFolder();
    std::string steward = bin + "VLSTWD32.exe";
    if (!FileExists(steward))
        steward = bin + "vlengstart.exe";
    SetString(CFGSTR_LINESTEWARD_COMMAND, "\"" + steward + "\"");
    SetString(CFGSTR_VIEWER_PROGRAM, bin + "VLVIEW32.exe");
    const struct {
        int id;
        const char* program;
    } hosts[] = {
        {CFGSTR_SEND_FAX_PROGRAM, "vlsendfax.exe"},
        {CFGSTR_MAILBOX_PROGRAM, "vlmbxhost.exe"},
        {CFGSTR_PHONEBOOK_PROGRAM, "vlpbhost.exe"},
        {CFGSTR_CONFIG_PROGRAM, "vlcfghost.exe"},
    };
    for (const auto& h : hosts)
        if (FileExists(bin + h.program))
            SetString(h.id, bin + h.program);

    // The printer installer gives the fax printer's driver the printer's own name.
    const std::string printer = (const char*)GetConfigString(CFGSTR_FAX_PRINTER, 0);
    SetString(CFGSTR_FAX_PRINTER_DRIVER, printer);

    MakeDefaultPhoneBook(data);
    MakeMailboxDatabase(data);

    if (g_changes > 0) {
        UpdateConfig();
        FapiBumpCounter(4);
    }
    printf("vlsuitesetup: %d setting(s) changed under %s\n", g_changes, root.c_str());
    return g_failures ? 1 : 0;
}
