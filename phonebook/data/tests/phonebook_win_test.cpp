// The Windows half of the phone-book data library: the group label from the library's own
// string table and the default phone book kept in the configuration store.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include "phonebook.h"
#include "scratchdir.h"
#include "smallvolume.h"
#include "testfiles.h"

#include <afxwin.h>
#include <string>
#include <vector>
#include <vlpcfg.h>

namespace {

const char kConfigRoot[] = "Software\\Halvern Systems\\Vellora Liaison\\4.5 Tests\\vlpext32";

std::string TempPath(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + name;
}

// Temporary files a save left beside path.
int TemporaryFilesBeside(const std::string& path)
{
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((path + ".~*.tmp").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    int n = 0;
    do
        ++n;
    while (FindNextFileA(h, &found));
    FindClose(h);
    return n;
}

void AddContacts(CPhoneFile& pb, int count)
{
    for (int i = 0; i < count; ++i) {
        auto* e = new CPhoneEntryItem;
        e->SetFirstName(("Contact " + std::to_string(i)).c_str());
        e->SetLastName("Lastname");
        e->SetFaxNumber("555 0100");
        e->SetComments("A comment long enough to make the book a few pages");
        pb.AddRecord(e);
    }
}

// A contact more, whose save fails for want of room: told as a full disk (not as access
// denied), the book still edited, the file as it was and no temporary file left.
void ExpectSaveOfOneMoreFails(CPhoneFile& pb, const std::string& path, const std::string& before)
{
    auto* added = new CPhoneEntryItem;
    added->SetFirstName("One more");
    pb.AddRecord(added);
    EXPECT_EQ(0, pb.Save(nullptr));
    EXPECT_EQ((unsigned)VLERR_DISK_FULL, pb.GetLastError());
    EXPECT_EQ(1, pb.IsEdited());
    EXPECT_EQ(before, vltest::ReadText(path));
    EXPECT_EQ(0, TemporaryFilesBeside(path));
}

}  // namespace

TEST(PhoneBookWindows, SaveOntoAFullVolumeFailsAndKeepsTheBookByteForByte)
{
    // A small book that the run-time buffers whole (its last flush is where the disk is
    // found full), and a book of 74 contacts with one page left on the volume.
    const struct { int contacts; unsigned leaveKiB; } cases[] = {{3, 0}, {74, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contacts);
        vltest::ScratchDir scratch("vlpext");
        vltest::SmallVolume volume(scratch.Path().string());
        VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
        const std::string path = volume.File("full.pbk");
        CPhoneFile pb;
        ASSERT_EQ(1, pb.New(path.c_str()));
        AddContacts(pb, c.contacts);
        ASSERT_EQ(1, pb.Save(nullptr));
        const std::string before = vltest::ReadText(path);
        ASSERT_FALSE(before.empty());
        ASSERT_TRUE(volume.Fill(c.leaveKiB)) << volume.FreeBytes();
        ExpectSaveOfOneMoreFails(pb, path, before);

        // With room again the same book is saved whole.
        volume.Unfill();
        ASSERT_EQ(1, pb.Save(nullptr));
        CPhoneFile back;
        ASSERT_EQ(1, back.Open(path.c_str()));
        EXPECT_EQ(c.contacts + 1, back.GetBuffer()->GetRecordList().GetCount());
    }
}

// A volume that accepts the bytes into the system's cache and finds no room only when it
// writes them back: the save asks for them on the device before the new file replaces the
// old one, so the failure is seen there and the old book stays.
TEST(PhoneBookWindows, SaveThatTheDeviceCannotTakeBackFailsAndKeepsTheBook)
{
    vltest::ScratchDir scratch("vlpext");
    vltest::OvercommittedVolume volume(scratch.Path().string());
    VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
    const std::string path = volume.File("late.pbk");
    CPhoneFile pb;
    ASSERT_EQ(1, pb.New(path.c_str()));
    AddContacts(pb, 5);
    ASSERT_EQ(1, pb.Save(nullptr));
    const std::string before = vltest::ReadText(path);
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(volume.Exhaust());
    ExpectSaveOfOneMoreFails(pb, path, before);
}

TEST(PhoneBookWindows, GroupLabelComesFromTheLibraryItself)
{
    // The program's own string 1 (if any) is not the label: the library reads its own table.
    const CString label = CPhoneGroupItem::GetGroupLabel();
    EXPECT_FALSE(label.IsEmpty());
    EXPECT_LE(label.GetLength(), 31);
    char own[64] = "";
    HMODULE library = GetModuleHandleA("VLPEXT32.dll");
    ASSERT_NE(nullptr, library);
    LoadStringA(library, 1, own, sizeof own);
    EXPECT_STREQ(own, label);
}

TEST(PhoneBookWindows, DefaultPhoneBookThroughTheConfigurationStore)
{
    SetEnvironmentVariableA("VL_CONFIG_ROOT", kConfigRoot);
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, kConfigRoot);

    CPhoneFile none;
    EXPECT_EQ(0, none.OpenDefault());   // no default yet

    const std::string path = TempPath("vlpext-default.pbk");
    CPhoneFile pb;
    ASSERT_EQ(1, pb.New(path.c_str()));
    pb.AddRecord(new CPhoneEntryItem);
    ASSERT_EQ(1, pb.Save(nullptr));
    EXPECT_EQ(1, pb.SetDefault());
    EXPECT_EQ(pb.GetPathName(), GetConfigString(CFGSTR_DEFAULT_PHONEBOOK, 0));

    CPhoneFile again;
    ASSERT_EQ(1, again.OpenDefault());
    EXPECT_EQ(pb.GetPathName(), again.GetPathName());
    EXPECT_NE(nullptr, again.GetRecord(1));

    pb.Close(0);
    again.Close(1);
    EXPECT_EQ(0, again.OpenDefault());   // the default names no readable phone book now
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, kConfigRoot);
}

namespace {

// The pixels of a white 160 x 24 memory bitmap after draw ran on it with black text.
template <class Draw>
std::vector<COLORREF> Render(Draw draw)
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 160, 24);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all = {0, 0, 160, 24};
    FillRect(memory, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkColor(memory, RGB(255, 255, 255));
    CDC dc;
    dc.Attach(memory);
    draw(&dc);
    dc.Detach();
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 160; ++x)
            pixels.push_back(GetPixel(memory, x, y));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

}  // namespace

TEST(PhoneBookWindows, RecordsDrawTheirColumnInTheCell)
{
    CPhoneEntryItem entry;
    entry.SetFirstName("Ann");
    entry.SetLastName("Lee");
    entry.SetCompany("Acme");
    entry.SetComments("first line\r\nsecond");
    CPhoneGroupItem group;
    group.SetName("Team");
    struct Case { CPhoneRecordItem* record; int column; int format; CString text; };
    const Case cases[] = {
        {&entry, 0, 0x800, "Lee, Ann"},
        {&entry, 1, 0, "Acme"},
        {&entry, 4, 0, "first line"},
        {&group, 0, 0, "Team"},
        {&group, 3, 0, ""},
    };
    const CPoint offset(3, 2);
    const CRect cell(20, 4, 120, 20);
    for (const Case& c : cases) {
        auto drawn = Render([&](CDC* dc) { c.record->OnDrawItem(dc, offset, cell, c.column, c.format); });
        auto expected = Render([&](CDC* dc) {
            RECT r = cell;
            ExtTextOutA(dc->GetSafeHdc(), cell.left + offset.x, cell.top + offset.y, ETO_OPAQUE | ETO_CLIPPED,
                        &r, c.text, (UINT)c.text.GetLength(), nullptr);
        });
        EXPECT_TRUE(drawn == expected) << (const char*)c.text << " column " << c.column;
    }
    // The group label is drawn as it is written, also where the ANSI code page lacks its
    // characters (their ANSI form is another drawing then).
    const std::wstring label = L"\uFF08\u7EC4\uFF09";
    EXPECT_EQ(label, CPhoneGroupItem::GetGroupLabelW());
    EXPECT_EQ(L"Team  " + label, group.GetItemTextW(0));
    auto drawnLabel = Render([&](CDC* dc) { group.OnDrawItem(dc, offset, cell, 1, 0); });
    auto wideLabel = Render([&](CDC* dc) {
        RECT r = cell;
        ExtTextOutW(dc->GetSafeHdc(), cell.left + offset.x, cell.top + offset.y, ETO_OPAQUE | ETO_CLIPPED, &r,
                    label.c_str(), (UINT)label.size(), nullptr);
    });
    EXPECT_TRUE(drawnLabel == wideLabel);
    const CString ansi = CPhoneGroupItem::GetGroupLabel();
    char roundTrip[64] = "";
    WideCharToMultiByte(CP_ACP, 0, label.c_str(), -1, roundTrip, sizeof roundTrip, nullptr, nullptr);
    if (ansi != roundTrip || strchr(roundTrip, '?') != nullptr) {
        auto ansiLabel = Render([&](CDC* dc) {
            RECT r = cell;
            ExtTextOutA(dc->GetSafeHdc(), cell.left + offset.x, cell.top + offset.y, ETO_OPAQUE | ETO_CLIPPED, &r,
                        ansi, (UINT)ansi.GetLength(), nullptr);
        });
        EXPECT_FALSE(drawnLabel == ansiLabel);
    }
    // Something is drawn at all, inside the cell only.
    auto name = Render([&](CDC* dc) { entry.OnDrawItem(dc, offset, cell, 0, 0); });
    int dark = 0, outside = 0;
    for (int i = 0; i < (int)name.size(); ++i) {
        if (name[i] != RGB(255, 255, 255)) {
            ++dark;
            const int x = i % 160, y = i / 160;
            if (!cell.PtInRect(CPoint(x, y)))
                ++outside;
        }
    }
    EXPECT_GT(dark, 0);
    EXPECT_EQ(0, outside);
}

namespace {

struct TurnTry
{
    std::string path;
    int held;
};

DWORD WINAPI TryTurn(void* arg)
{
    TurnTry* t = static_cast<TurnTry*>(arg);
    CPhoneFileLock lock(t->path.c_str(), 0);
    t->held = lock.Held();
    return 0;
}

// Whether another thread gets the save turn of path at once (the lock holds per thread).
int TurnIsFree(const std::string& path)
{
    TurnTry t{path, -1};
    HANDLE thread = CreateThread(nullptr, 0, TryTurn, &t, 0, nullptr);
    if (thread == nullptr)
        return -1;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return t.held;
}

}  // namespace

TEST(PhoneBookWindows, EverySpellingOfABooksPathTakesItsOneSaveTurn)
{
    vltest::ScratchDir scratch("vlpext");
    const std::string folder = scratch.File("Phone Books Folder");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string book = folder + "\\Family And Friends.pbk";
    {
        CPhoneFile pb;
        ASSERT_EQ(1, pb.New(book.c_str()));
    }
    char shortBook[MAX_PATH], shortFolder[MAX_PATH];
    ASSERT_NE(0u, GetShortPathNameA(book.c_str(), shortBook, MAX_PATH));
    ASSERT_NE(0u, GetShortPathNameA(folder.c_str(), shortFolder, MAX_PATH));
    ASSERT_STRNE(book.c_str(), shortBook);
    std::string lower = book, slashes = book;
    CharLowerA(&lower[0]);
    for (char& c : slashes)
        if (c == '\\')
            c = '/';
    const std::string notYet = folder + "\\Not Saved Yet.pbk";

    const struct { std::string held, other; int free; } cases[] = {
        {book, shortBook, 0},
        {shortBook, book, 0},
        {book, lower, 0},
        {book, slashes, 0},
        {book, folder + "\\.\\..\\Phone Books Folder\\Family And Friends.pbk", 0},
        {notYet, std::string(shortFolder) + "\\Not Saved Yet.pbk", 0},
        {book, notYet, 1},   // another file: a turn of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held + " / " + c.other);
        CPhoneFileLock lock(c.held.c_str());
        ASSERT_EQ(1, lock.Held());
        EXPECT_EQ(c.free, TurnIsFree(c.other));
    }
}
