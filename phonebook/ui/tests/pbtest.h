// Shared helpers of the phone-book dialog tests.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "childprogram.h"

namespace pbtest {

// The second process, built beside this program.
inline std::string PeerPath() { return vltest::ProgramFolder() + "pbpeer.exe"; }

// Starts the second process; its process handle (null when it did not start).
inline HANDLE StartPeer(const std::vector<std::string>& args) { return vltest::StartProcess(PeerPath(), args); }

// Waits for a process StartPeer started and closes it; its exit code.
inline int EndPeer(HANDLE process) { return vltest::EndProcess(process); }

// Runs the second process to its end; its exit code, -1 when it did not start.
inline int Peer(const std::vector<std::string>& args) { return vltest::RunProcess(PeerPath(), args); }

} // namespace pbtest

#include <shlwapi.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <memory>

#include <phonebook.h>
#include <vlpcfg.h>

#include "configroot.h"
#include "guitest.h"
#include "scratchdir.h"
#include "textfit.h"
#include "uiscript.h"
#include "vlpbui.h"

namespace pbtest {

const char kConfigRoot[] = "Software\\Halvern Systems\\Vellora Liaison\\4.5 Tests\\vlpbui32";
// The library's private values.
const char kPlacementKey[] = "PhoneBookUI\\MainWindow\\Placement";
const char kListKey[] = "PhoneBookUI\\List";
const char kWidthsKey[] = "PhoneBookUI\\List\\Widths";

// ---- An independent reader of the phone-book file ----------------------------------------
// Reads the tagged file as its layout stands (a 16-byte header "PGIM", then fields of a
// 32-bit tag, a 32-bit length and the data; tags with the high nibble F are containers),
// without the data library.

struct FileRecord {
    bool group = false;
    unsigned id = 0;
    std::map<uint32_t, std::string> texts;  // text fields by tag, without trailing NULs
    std::vector<uint16_t> members;
    int32_t usePassword = 0;
    uint8_t polling = 0;
};

struct FileBook {
    bool read = false;
    std::vector<FileRecord> records;

    const FileRecord* Entry(const std::string& first, const std::string& last) const
    {
        for (const auto& r : records)
            if (!r.group && r.texts.count(0x10000000) && r.texts.at(0x10000000) == first &&
                (last.empty() ? !r.texts.count(0x10000001) || r.texts.at(0x10000001).empty()
                              : r.texts.count(0x10000001) && r.texts.at(0x10000001) == last))
                return &r;
        return nullptr;
    }
    std::vector<const FileRecord*> Groups() const
    {
        std::vector<const FileRecord*> out;
        for (const auto& r : records)
            if (r.group)
                out.push_back(&r);
        return out;
    }
    size_t Entries() const { return records.size() - Groups().size(); }
};

inline uint32_t U32At(const std::string& b, size_t at)
{
    return (uint32_t)(uint8_t)b[at] | ((uint32_t)(uint8_t)b[at + 1] << 8) |
           ((uint32_t)(uint8_t)b[at + 2] << 16) | ((uint32_t)(uint8_t)b[at + 3] << 24);
}

// Calls field(tag, data) for every field of a block; false when a field overruns it.
inline bool Walk(const std::string& block, const std::function<void(uint32_t, const std::string&)>& field)
{
    size_t at = 0;
    while (at + 8 <= block.size()) {
        uint32_t tag = U32At(block, at), len = U32At(block, at + 4);
        if (len > block.size() - at - 8)
            return false;
        field(tag, block.substr(at + 8, len));
        at += 8 + len;
    }
    return at == block.size();
}

inline FileBook ReadBook(const std::string& path)
{
    FileBook book;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 16 || bytes.compare(0, 4, "PGIM") != 0)
        return book;
    bool ok = Walk(bytes.substr(16), [&](uint32_t tag, const std::string& phoneBook) {
        if (tag != 0xF050424B)
            return;
        Walk(phoneBook, [&](uint32_t tag2, const std::string& list) {
            if (tag2 != 0xF0000001)
                return;
            Walk(list, [&](uint32_t tag3, const std::string& fields) {
                FileRecord r;
                r.group = (tag3 & 0xFFFF0000u) == 0xF0010000u;
                r.id = tag3 & 0xFFFF;
                Walk(fields, [&](uint32_t t, const std::string& d) {
                    if ((t & 0xF0000000u) == 0x10000000u) {
                        std::string text = d;
                        while (!text.empty() && text.back() == '\0')
                            text.pop_back();
                        r.texts[t] = text;
                    } else if (t == 0x2000001E) {
                        for (size_t i = 0; i + 1 < d.size(); i += 2)
                            r.members.push_back((uint16_t)((uint8_t)d[i] | ((uint8_t)d[i + 1] << 8)));
                    } else if (t == 0x2000001F && d.size() >= 4) {
                        r.usePassword = (int32_t)U32At(d, 0);
                    } else if (t == 0x00000014 && !d.empty()) {
                        r.polling = (uint8_t)d[0];
                    }
                });
                book.records.push_back(r);
            });
        });
    });
    book.read = ok;
    return book;
}

// ---- Records for the fixtures -------------------------------------------------------------

struct Person {
    const char* first;
    const char* last;
    const char* company;
    const char* fax;
};

inline CPhoneEntryItem* MakeEntry(const Person& p)
{
    CPhoneEntryItem* e = new CPhoneEntryItem;
    e->SetFirstName(p.first);
    e->SetLastName(p.last);
    e->SetCompany(p.company);
    e->SetFaxNumber(p.fax);
    return e;
}

// Writes a phone book of these people (and groups of them, by index) at path.
inline void WriteBook(const std::string& path, const std::vector<Person>& people,
                      const std::map<std::string, std::vector<int>>& groups = {})
{
    CPhoneFile file;
    ASSERT_EQ(1, file.New(path.c_str()));
    std::vector<unsigned short> ids;
    for (const Person& p : people) {
        CPhoneRecordItem* r = file.AddRecord(MakeEntry(p));
        ids.push_back(r->GetRecordID());
    }
    for (const auto& g : groups) {
        CPhoneGroupItem* group = new CPhoneGroupItem;
        group->SetName(g.first.c_str());
        std::vector<unsigned short> members;
        for (int i : g.second)
            members.push_back(ids[(size_t)i]);
        group->SetMembers(members.data(), (int)members.size());
        file.AddRecord(group);
    }
    ASSERT_EQ(1, file.Save(nullptr));
    file.Close(0);
}

inline long CounterNow()
{
    long seen = LONG_MIN;
    PhoneBookHasChanged(&seen);
    return seen;
}

// ---- The fixture: a data folder with the default phone book "Office" ---------------------

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vltest::UsePrivateConfig(kConfigRoot);
        dir = std::make_unique<vltest::ScratchDir>("vlpbui");
        SetConfigString(CFGSTR_DATA_DIR, (dir->Path().string() + "\\").c_str(), 0);
        office = dir->File("Office.pbk");
        WriteBook(office, {{"Ann", "Lee", "Acme", "555-0101"},
                           {"Bob", "Ray", "Zenith", "555-0102"},
                           {"Cy", "Doe", "Bolt", ""}},
                  {{"Team", {0, 1}}});
        SetConfigString(CFGSTR_DEFAULT_PHONEBOOK, office.c_str(), 0);
        UpdateConfig();
    }
    void TearDown() override
    {
        dir.reset();
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, kConfigRoot);
    }

    // Runs the dialog (picker when selection is given) with the steps; its result.
    int Run(std::vector<vltest::UiScript::Step> steps, PHONE_BOOK_SELECTION_DATA* selection = nullptr)
    {
        vltest::UiScript script(std::move(steps));
        return LoadPhoneBook(selection, nullptr);
    }

    static const char* Title(bool picker)
    {
        return picker ? "Vellora Phonebook - Select Recipients" : "Vellora Phonebook";
    }
    static HWND Dialog(bool picker = false) { return vltest::FindTopWindow(Title(picker)); }
    // The list's inner list box, which holds the rows.
    static HWND Rows(HWND dialog) { return GetDlgItem(GetDlgItem(dialog, 1031), 1031); }
    static std::vector<CPhoneRecordItem*> Records(HWND dialog)
    {
        std::vector<CPhoneRecordItem*> out;
        HWND rows = Rows(dialog);
        int n = (int)SendMessageA(rows, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i)
            out.push_back((CPhoneRecordItem*)SendMessageA(rows, LB_GETITEMDATA, (WPARAM)i, 0));
        return out;
    }
    // The row whose first name (a group's name) is this one; -1 when none.
    static int RowOf(HWND dialog, const char* first)
    {
        std::vector<CPhoneRecordItem*> r = Records(dialog);
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i] && r[i]->GetFirstName() == first)
                return (int)i;
        return -1;
    }
    static POINT RowPoint(HWND dialog, int index)
    {
        RECT r = {};
        SendMessageA(Rows(dialog), LB_GETITEMRECT, (WPARAM)index, (LPARAM)&r);
        return POINT{r.left + 10, (r.top + r.bottom) / 2};
    }
    // Clicks the rows as the user does: the first plainly, the others with Ctrl held.
    static void ClickRows(HWND dialog, const std::vector<int>& rows)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            vltest::ClickAt(Rows(dialog), RowPoint(dialog, rows[i]), i == 0 ? 0 : MK_CONTROL);
    }
    static std::vector<int> Selected(HWND dialog)
    {
        std::vector<int> out;
        HWND rows = Rows(dialog);
        int n = (int)SendMessageA(rows, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i)
            if (SendMessageA(rows, LB_GETSEL, (WPARAM)i, 0) > 0)
                out.push_back(i);
        return out;
    }
    static std::string Private(const char* key, const char* name)
    {
        return (LPCTSTR)GetPrivateConfigString(HKEY_LOCAL_MACHINE, key, name, "");
    }
    static unsigned long PrivateNumber(const char* key, const char* name, unsigned long absent)
    {
        return GetPrivateConfigOption(HKEY_LOCAL_MACHINE, key, name, absent);
    }
    std::string LibText(UINT id)
    {
        char buf[512] = "";
        LoadStringA(GetModuleHandleA("VLPBUI32.dll"), id, buf, sizeof buf);
        return buf;
    }

    std::unique_ptr<vltest::ScratchDir> dir;
    std::string office;
    vltest::MessageBoxRecorder boxes;
};

// Types text into an edit control one character at a time, as the keyboard would.
inline void TypeChars(HWND edit, const char* text)
{
    for (const char* p = text; *p; ++p)
        SendMessageA(edit, WM_CHAR, (WPARAM)(unsigned char)*p, 1);
}

// The first names of a list box's entries (records of the phone book), in list order.
inline std::vector<std::string> Names(HWND list)
{
    std::vector<std::string> out;
    int n = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        auto* r = (CPhoneRecordItem*)SendMessageA(list, LB_GETITEMDATA, (WPARAM)i, 0);
        out.push_back(r ? (LPCTSTR)r->GetFirstName() : "");
    }
    return out;
}

inline int IndexOf(HWND list, const char* first)
{
    std::vector<std::string> names = Names(list);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == first)
            return (int)i;
    return -1;
}

// Clicks a list box's entry (with MK_CONTROL in keys to add it to the selection).
inline void ClickEntry(HWND list, int index, WPARAM keys = 0)
{
    RECT r = {};
    SendMessageA(list, LB_GETITEMRECT, (WPARAM)index, (LPARAM)&r);
    vltest::ClickAt(list, POINT{r.left + 10, (r.top + r.bottom) / 2}, keys);
}

// A picture of the window into the folder VL_PBUI_SHOTS names, when it is set. The window
// is taken as the screen shows it: call it once the window has painted.
inline void Shot(HWND wnd, const char* name)
{
    char folder[MAX_PATH] = "";
    if (GetEnvironmentVariableA("VL_PBUI_SHOTS", folder, sizeof folder) == 0)
        return;
    EXPECT_TRUE(vltest::CaptureWindow(wnd, (std::string(folder) + "\\" + name + ".bmp").c_str()));
}

// The file dialog with this title: types the name and presses OK; false until it is there.
inline bool AnswerFileDialog(const char* title, const std::string& name)
{
    HWND d = vltest::FindTopWindow(title);
    if (d == nullptr)
        return false;
    HWND edit = vltest::Control(d, 0x47c);
    if (edit == nullptr)
        edit = vltest::Control(d, 0x480);
    SetWindowTextA(edit, name.c_str());
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    return true;
}

} // namespace pbtest
