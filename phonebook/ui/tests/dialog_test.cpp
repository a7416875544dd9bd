// The phone-book dialog as its callers run it, driven from inside its modal loop with the
// clicks, keys and menu commands a user gives: browsing, the picker, sorting, deleting
// records and the phone-book files of the data folder.
#include "pbtest.h"

#include "prodids.h"
#include "resource.h"

using namespace pbtest;

namespace {

// Screen coordinates; an empty rectangle when the window is gone.
RECT WindowRect(HWND wnd)
{
    RECT r = {};
    GetWindowRect(wnd, &r);
    return r;
}

}  // namespace

// Two runs share the stored settings: the first starts without a placement and closes maximized,
// the second must come up maximized. A step returns false while what it waits for has not happened
// yet, and true when it is done.
TEST_F(DialogTest, FirstRunOpensCentredAndTheNextRunRestoresTheMaximizedWindow)
{
    HWND dialog = nullptr;
    int result = Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            RECT r = WindowRect(dialog);
            EXPECT_EQ(700, r.right - r.left);
            EXPECT_EQ(350, r.bottom - r.top);
            // The work area leaves out the taskbar, so the centre is measured against it and not
            // against the whole screen. One pixel of tolerance absorbs the halving of odd sizes.
            RECT work = {};
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
            EXPECT_NEAR((work.left + work.right) / 2, (r.left + r.right) / 2, 1);
            EXPECT_NEAR((work.top + work.bottom) / 2, (r.top + r.bottom) / 2, 1);
            // Browser mode: no OK, Cancel reads Close, the window carries its mark.
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDOK)));
            EXPECT_EQ("&Close", vltest::GetText(dialog, IDCANCEL));
            std::string mark = "PhoneBookUIProperty" + std::string(GetProductString(PROD_IDENTITY_CODE));
            EXPECT_NE(nullptr, GetPropA(dialog, mark.c_str()));
            EXPECT_EQ("Office", vltest::GetText(dialog, IDC_PB_CHOOSER));
            // The Office book holds the entries Ann, Bob and Cy and the group Team; the counts in
            // the tests below start from these four.
            EXPECT_EQ(4u, Records(dialog).size());
            // The list sits between the chooser and the buttons, 12 pixels in.
            RECT client = {}, list = {};
            GetClientRect(dialog, &client);
            GetWindowRect(GetDlgItem(dialog, IDC_PB_LIST), &list);
            EXPECT_EQ(client.right - 24, list.right - list.left);
            // Tab goes chooser (and its button), list, then the buttons right to left.
            std::vector<HWND> stops = vltest::TabStops(dialog);
            // Hidden stops are left out, which drops the OK button that browser mode does not
            // show.
            std::vector<int> ids;
            for (HWND s : stops)
                if (IsWindowVisible(s))
                    ids.push_back(GetDlgCtrlID(s));
            // (Properties waits for a selection; the chooser's button has no id of its own.)
            std::vector<int> expected = {IDC_PB_CHOOSER, 0, IDC_PB_LIST, IDC_PB_NEW, IDC_PB_DELETE, IDCANCEL};
            EXPECT_EQ(expected, ids);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_PB_PROPERTIES)));
            // The key is posted, so the dialog handles it after this step has returned; the next
            // step waits until four rows are selected.
            vltest::PostKey(Rows(dialog), 'A', VK_CONTROL);  // Select All
            return true;
        },
        [&] {
            if (Selected(dialog).size() != 4)
                return false;
            // Properties was off with nothing selected and stays off with four rows.
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_PB_PROPERTIES)));
            Shot(dialog, "phonebook");
            ShowWindow(dialog, SW_MAXIMIZE);
            return true;
        },
        [&] {
            vltest::PostCommand(dialog, IDCANCEL);  // File, Exit
            return true;
        },
    });
    EXPECT_EQ(IDCANCEL, result);
    // rfind from position 0 can match only at the start, so this checks that the placement begins
    // with the show state 3, the value of SW_MAXIMIZE.
    EXPECT_EQ(0u, Private(kPlacementKey, "00").rfind("3,", 0)) << Private(kPlacementKey, "00");

    result = Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            EXPECT_TRUE(IsZoomed(dialog));
            RECT client = {}, list = {};
            GetClientRect(dialog, &client);
            GetWindowRect(GetDlgItem(dialog, IDC_PB_LIST), &list);
            EXPECT_EQ(client.right - 24, list.right - list.left);
            // Escape in the list must close the dialog like Cancel.
            vltest::PostKey(Rows(dialog), VK_ESCAPE);
            return true;
        },
    });
    EXPECT_EQ(IDCANCEL, result);
}

TEST_F(DialogTest, PickerHandsBackTheChosenRowsInListOrder)
{
    // Cancelled: the phone file is set; records and count stay as the caller left them.
    {
        PHONE_BOOK_SELECTION_DATA sel = {};
        // 77 is an arbitrary mark: finding it again after Cancel proves that the count was not
        // written.
        sel.count = 77;
        EXPECT_EQ(IDCANCEL, Run({[&] {
                                     HWND d = Dialog(true);
                                     if (d == nullptr)
                                         return false;
                                     EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, IDOK)));
                                     EXPECT_EQ("Cancel", vltest::GetText(d, IDCANCEL));
                                     vltest::PostClick(d, IDCANCEL);
                                     return true;
                                 }},
                                &sel));
        ASSERT_NE(nullptr, sel.phoneFile);
        EXPECT_EQ(nullptr, sel.records);
        EXPECT_EQ(77u, sel.count);
        // The phone file belongs to the caller even after Cancel, so it is deleted here.
        delete sel.phoneFile;
    }
    // OK with nothing chosen.
    {
        PHONE_BOOK_SELECTION_DATA sel = {};
        EXPECT_EQ(IDOK, Run({[&] {
                                 HWND d = Dialog(true);
                                 if (d == nullptr)
                                     return false;
                                 vltest::PostClick(d, IDOK);
                                 return true;
                             }},
                            &sel));
        ASSERT_NE(nullptr, sel.phoneFile);
        // OK without a selection writes a count of 0 and leaves no array, so there is nothing to
        // free but the phone file.
        EXPECT_EQ(nullptr, sel.records);
        EXPECT_EQ(0u, sel.count);
        delete sel.phoneFile;
    }
    // A group and two entries, clicked in another order than the list's. The selection
    // outlives the dialog's first second: a change counted before it opened is no reason to
    // read the phone book again.
    PhoneBookHasChanged();
    PHONE_BOOK_SELECTION_DATA sel = {};
    std::vector<CPhoneRecordItem*> expected;
    DWORD clicked = 0;
    EXPECT_EQ(IDOK, Run({[&] {
                             HWND d = Dialog(true);
                             if (d == nullptr)
                                 return false;
                             // The rows are clicked as Team, Cy, Ann, while the expected records
                             // are collected later from the selection in list order.
                             int team = RowOf(d, "Team"), cy = RowOf(d, "Cy"), ann = RowOf(d, "Ann");
                             ClickRows(d, {team, cy, ann});
                             clicked = GetTickCount();
                             return true;
                         },
                         [&] {
                             // Waiting 1.5 seconds lets the one-second timer fire at least once
                             // with the rows selected. The unsigned subtraction stays right even
                             // when the tick count wraps around.
                             if (GetTickCount() - clicked < 1500)
                                 return false;
                             HWND d = Dialog(true);
                             std::vector<int> rows = Selected(d);
                             EXPECT_EQ(3u, rows.size());
                             // The record pointers are noted before Enter closes the dialog, since
                             // its list cannot be asked afterwards.
                             for (int i : rows)
                                 expected.push_back(Records(d)[(size_t)i]);
                             Shot(d, "picker");
                             vltest::PostKey(Rows(d), VK_RETURN);
                             return true;
                         }},
                        &sel));
    ASSERT_NE(nullptr, sel.phoneFile);
    ASSERT_EQ(3u, sel.count);
    ASSERT_NE(nullptr, sel.records);
    for (size_t i = 0; i < 3; ++i) {
        // The pointers themselves must match: the picker hands back the phone file's own records,
        // not copies. The lookup by id confirms that they belong to the file returned.
        EXPECT_EQ(expected[i], sel.records[i]) << i;
        EXPECT_EQ(sel.phoneFile->GetRecord(sel.records[i]->GetRecordID()), sel.records[i]);
    }
    EXPECT_EQ(1, sel.records[0]->IsGroup() + sel.records[1]->IsGroup() + sel.records[2]->IsGroup());
    // Only the array is freed here; the records in it are part of the phone file deleted next.
    delete[] sel.records;
    delete sel.phoneFile;
}

// Follows the sort word through the commands: company and descending give 0x8002, showing last
// names first turns that into 0x8001, and a plain sort by name in the second run leaves 1.
TEST_F(DialogTest, SortAndDisplayCommandsKeepTheirBitsAndTheMenuShowsThem)
{
    // The option has to be in force before the dialog opens, so that its menu is built without the
    // About command.
    SetConfigOption(CFG_HIDE_ABOUT, 1, 0);
    UpdateConfig();
    long before = CounterNow();
    HWND dialog = nullptr;
    auto menuState = [&](UINT id) { return GetMenuState(GetMenu(dialog), id, MF_BYCOMMAND); };
    // The dialog sets its check marks and grayed items when a menu is about to open. No menu is
    // opened here, so the message is sent by hand; without it the states read would be stale.
    auto initMenu = [&] { SendMessageA(dialog, WM_INITMENU, (WPARAM)GetMenu(dialog), 0); };
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            vltest::PostCommand(dialog, ID_SORT_COMPANY);
            vltest::PostCommand(dialog, ID_SORT_DESCENDING);
            return true;
        },
        [&] {
            initMenu();
            // The current key and direction are both checked and grayed, so they cannot be chosen
            // a second time; the alternatives are neither.
            EXPECT_EQ((UINT)(MF_CHECKED | MF_GRAYED), menuState(ID_SORT_COMPANY) & (MF_CHECKED | MF_GRAYED));
            EXPECT_EQ((UINT)(MF_CHECKED | MF_GRAYED), menuState(ID_SORT_DESCENDING) & (MF_CHECKED | MF_GRAYED));
            EXPECT_EQ(0u, menuState(ID_SORT_NAME) & (MF_CHECKED | MF_GRAYED));
            EXPECT_EQ(0u, menuState(ID_SORT_ASCENDING) & (MF_CHECKED | MF_GRAYED));
            // Nothing selected: no Properties, no Export/Cut/Copy; Delete and Select All.
            EXPECT_TRUE(menuState(ID_RECORD_PROPERTIES) & MF_GRAYED);
            EXPECT_FALSE(menuState(ID_RECORD_DELETE) & MF_GRAYED);
            EXPECT_FALSE(menuState(ID_GROUP_NEW) & MF_GRAYED);
            // The About command and the separator before it are gone from Help.
            EXPECT_EQ((UINT)-1, menuState(ID_HELP_ABOUT_PB));
            HMENU help = GetSubMenu(GetMenu(dialog), GetMenuItemCount(GetMenu(dialog)) - 1);
            EXPECT_EQ(1, GetMenuItemCount(help));
            // Descending by company: Zenith, Bolt, Acme.
            std::string order;
            // The group is skipped, so the order checked is that of the entries alone.
            for (CPhoneRecordItem* r : Records(dialog))
                if (r->IsEntry())
                    order += std::string((LPCTSTR)r->GetFirstName()) + " ";
            EXPECT_EQ("Bob Cy Ann ", order);
            vltest::PostCommand(dialog, ID_VIEW_LAST_FIRST);
            return true;
        },
        [&] {
            initMenu();
            EXPECT_TRUE(menuState(ID_VIEW_LAST_FIRST) & MF_CHECKED);
            EXPECT_FALSE(menuState(ID_VIEW_FIRST_LAST) & MF_CHECKED);
            // The display keeps the direction and turns the key into the name.
            EXPECT_TRUE(menuState(ID_SORT_NAME) & MF_CHECKED);
            EXPECT_TRUE(menuState(ID_SORT_DESCENDING) & MF_CHECKED);
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
    // 0x8001 is the descending bit 0x8000 plus key 1, the name with the last name first. The 99 is
    // a fallback no correct run stores, so a missing value would fail the check.
    EXPECT_EQ(0x8001u, PrivateNumber(kListKey, "Sort", 99));
    EXPECT_EQ(0x800u, PrivateNumber(kListKey, "TextFormat", 99));
    // The widths come back as given, but for the rounding through the font's pixels.
    EXPECT_NEAR(464.0, (double)PrivateNumber(kWidthsKey, "00", 0), 20.0);
    EXPECT_NEAR(772.0, (double)PrivateNumber(kWidthsKey, "04", 0), 20.0);
    // Asked from another process, the shared counter has moved on since the value noted before the
    // dialog ran.
    EXPECT_EQ(1, Peer({"changed", std::to_string(before)}));

    // A sort command drops every other bit of the sort word.
    Run({[&] {
        if ((dialog = Dialog()) == nullptr)
            return false;
        // Starts from the stored 0x8001. The stored format still puts last names first, so the
        // name key is 1 and not 0, and the descending bit goes.
        vltest::PostCommand(dialog, ID_SORT_NAME);
        vltest::PostCommand(dialog, IDCANCEL);
        return true;
    }});
    EXPECT_EQ(1u, PrivateNumber(kListKey, "Sort", 99));
}

TEST_F(DialogTest, DeleteAsksAndRemovesRecordsFromTheSavedFile)
{
    HWND dialog = nullptr;
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            // The answer is set up before the question appears, because the message box would
            // otherwise hold the dialog until someone replied.
            boxes.Answer(IDNO);
            ClickRows(dialog, {RowOf(dialog, "Ann")});
            return true;
        },
        [&] {
            if (Selected(dialog).size() != 1)
                return false;
            vltest::PostKey(Rows(dialog), VK_DELETE);  // answered No
            return true;
        },
        [&] {
            // Waits for the first box to have been shown; only then does an unchanged count of
            // four prove that No kept the record.
            if (boxes.Boxes().size() != 1)
                return false;
            EXPECT_EQ(4u, Records(dialog).size());
            boxes.Answer(IDYES);
            // The second attempt uses the button instead of the Delete key, so both ways are
            // covered.
            vltest::PostClick(dialog, IDC_PB_DELETE);
            return true;
        },
        [&] {
            if (Records(dialog).size() != 3)
                return false;
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ(LibText(IDS_DELETE_SELECTED), boxes.Boxes()[0].text);
    EXPECT_EQ(LibText(IDS_DELETE_CAPTION), boxes.Boxes()[0].caption);
    // The file itself is read back, since the list on screen would not show whether the deletion
    // had been saved.
    FileBook book = ReadBook(office);
    ASSERT_TRUE(book.read);
    EXPECT_EQ(nullptr, book.Entry("Ann", "Lee"));
    ASSERT_EQ(1u, book.Groups().size());
    // Ann left the group as well.
    const FileRecord* bob = book.Entry("Bob", "Ray");
    ASSERT_NE(nullptr, bob);
    // The members left may be Bob's id or 0; Ann's id must no longer appear.
    for (uint16_t m : book.Groups()[0]->members)
        EXPECT_TRUE(m == 0 || m == bob->id) << m;

    // With nothing selected the question is about all of them; Yes empties the book.
    boxes.Clear();
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            vltest::PostKey(Rows(dialog), VK_DELETE);
            return true;
        },
        [&] {
            if (!Records(dialog).empty())
                return false;
            // With no records left there is nothing to delete, and the button goes off.
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_PB_DELETE)));
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ(LibText(IDS_DELETE_ALL), boxes.Boxes()[0].text);
    book = ReadBook(office);
    // Deleting all records leaves a readable, empty phone book; the file is not removed.
    EXPECT_TRUE(book.read);
    EXPECT_TRUE(book.records.empty());
}

// One session walks through the file commands in sequence: New makes Home, the chooser goes to
// Club, Open refuses Torn and accepts Office, Save As makes Copy, and Delete removes Copy. Each
// step relies on the book left open by the one before.
TEST_F(DialogTest, NewOpenSaveAsSwitchAndDeleteThePhoneBookFiles)
{
    const std::string folder = dir->Path().string() + "\\";
    WriteBook(folder + "Club.pbk", {{"Dee", "Fox", "", "555-0200"}});
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // dialog looks at the folder.
    std::ofstream(folder + "Torn.pbk") << "not a phone book";
    HWND dialog = nullptr;
    long before = CounterNow();
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            vltest::PostCommand(dialog, ID_FILE_NEW_PB);
            return true;
        },
        [&] { return AnswerFileDialog("New", "Home"); },
        [&] {
            // Waits for the chooser to name the new book. Typing Home gave Home.PBK: the extension
            // is added to a bare name.
            if (vltest::GetText(dialog, IDC_PB_CHOOSER) != "Home")
                return false;
            EXPECT_TRUE(Records(dialog).empty());
            EXPECT_TRUE(std::filesystem::exists(folder + "Home.PBK"));
            EXPECT_EQ(1, Peer({"changed", std::to_string(before)}));
            // The chooser switches to another phone book of the folder.
            EXPECT_TRUE(vltest::ChooseItem(dialog, IDC_PB_CHOOSER, "Club"));
            EXPECT_EQ(1u, Records(dialog).size());
            vltest::PostCommand(dialog, ID_FILE_OPEN_PB);
            return true;
        },
        [&] { return AnswerFileDialog("Open", "Torn.pbk"); },
        [&] {
            if (boxes.Boxes().empty())
                return false;
            EXPECT_EQ(LibText(IDS_CANNOT_OPEN), boxes.Boxes()[0].text);
            // After the refusal the dialog still names the book it had open before.
            EXPECT_EQ("Club", vltest::GetText(dialog, IDC_PB_CHOOSER));
            vltest::PostCommand(dialog, ID_FILE_OPEN_PB);
            return true;
        },
        [&] { return AnswerFileDialog("Open", "Office.pbk"); },
        [&] {
            // Four records can only be Office here, since Club holds one and Home none.
            if (Records(dialog).size() != 4)
                return false;
            vltest::PostCommand(dialog, ID_FILE_SAVE_AS_PB);
            return true;
        },
        [&] { return AnswerFileDialog("Save As", "Copy"); },
        [&] {
            // After Save As the dialog works on the copy, so the delete command that follows
            // removes Copy and not Office.
            if (vltest::GetText(dialog, IDC_PB_CHOOSER) != "Copy")
                return false;
            boxes.Answer(IDYES);
            vltest::PostCommand(dialog, ID_FILE_DELETE_PB);
            return true;
        },
        [&] {
            if (std::filesystem::exists(folder + "Copy.PBK"))
                return false;
            // The first phone book left in the folder is shown.
            EXPECT_EQ("Club", vltest::GetText(dialog, IDC_PB_CHOOSER));
            EXPECT_EQ(1u, Records(dialog).size());
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
    // Despite its name, this variable holds Office: the original must still have its four records
    // after its copy was saved and deleted.
    FileBook copy = ReadBook(office);
    EXPECT_EQ(4u, copy.records.size());
    // Two boxes in the whole session: the refusal of Torn.pbk and the question before the file was
    // removed.
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ(LibText(IDS_REMOVE_FILE), boxes.Boxes()[1].text);
    EXPECT_EQ("Vellora Phonebook", boxes.Boxes()[1].caption);
}

// Choosing in the chooser a file that is not a phone book tells the user so; the window goes
// on showing and editing the book it showed, and the chooser names that book again. A book
// cut short opens with the records it still holds, and the user is told how many those are.
TEST_F(DialogTest, TheChooserRefusesAFileThatIsNotAPhoneBookAndNamesADamagedOne)
{
    const std::string folder = dir->Path().string() + "\\";
    std::vector<std::string> names;
    // All names are stored before a c_str() is taken from any of them, because a growing vector
    // can move its strings and invalidate earlier pointers.
    for (int i = 0; i < 75; ++i)
        names.push_back("Person" + std::to_string(i));
    std::vector<Person> people;
    for (const std::string& n : names)
        people.push_back({n.c_str(), "Grande", "", "555-0300"});
    WriteBook(folder + "Grande.pbk", people);
    std::string junk(600, '\0');
    // A fixed seed gives the same junk in each run, so a failure can be repeated. The upper bits
    // are used because the low bits of such a generator repeat quickly.
    unsigned seed = 12345;
    for (char& c : junk) {
        seed = seed * 1103515245u + 12345u;
        c = (char)(seed >> 16);
    }
    std::ofstream(folder + "Junk.pbk", std::ios::binary) << junk;
    WriteBook(folder + "Cut.pbk", people);
    std::string whole;
    {
        // The inner block closes the reading stream before the same file is opened again and cut
        // to half its bytes.
        std::ifstream in(folder + "Cut.pbk", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream(folder + "Cut.pbk", std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    // The expected count is taken from the library itself: a damaged file still opens with result
    // 1 and reports its damage separately. It is closed again before the dialog opens it.
    CPhoneFile cut;
    ASSERT_EQ(1, cut.Open((folder + "Cut.pbk").c_str()));
    ASSERT_TRUE(cut.IsDamaged());
    const int kept = cut.GetBuffer()->GetRecordList().GetCount();
    cut.Close(0);
    // Some records must survive and some must be lost, or the damaged case below would not be
    // tested.
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, 75);

    HWND dialog = nullptr;
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            EXPECT_TRUE(vltest::ChooseItem(dialog, IDC_PB_CHOOSER, "Grande"));
            // The count is checked right after the choice, with no waiting step: choosing an item
            // takes effect before ChooseItem returns.
            EXPECT_EQ(75u, Records(dialog).size());
            EXPECT_TRUE(boxes.Boxes().empty());
            EXPECT_TRUE(vltest::ChooseItem(dialog, IDC_PB_CHOOSER, "Junk"));
            EXPECT_EQ("Grande", vltest::GetText(dialog, IDC_PB_CHOOSER)) << "the chooser names the book shown";
            EXPECT_EQ(75u, Records(dialog).size());
            EXPECT_TRUE(vltest::ChooseItem(dialog, IDC_PB_CHOOSER, "Cut"));
            EXPECT_EQ("Cut", vltest::GetText(dialog, IDC_PB_CHOOSER));
            EXPECT_EQ((size_t)kept, Records(dialog).size());
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
    char notBook[256], damaged[512];
    // The expected messages are built from the library's own format texts, so the test holds
    // whatever their wording.
    snprintf(notBook, sizeof notBook, LibText(IDS_NOT_A_PHONEBOOK).c_str(), "Junk");
    snprintf(damaged, sizeof damaged, LibText(IDS_PHONEBOOK_DAMAGED).c_str(), "Cut", kept);
    // Junk and Cut account for the two boxes; Grande, being intact, opened without one.
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ(notBook, boxes.Boxes()[0].text);
    EXPECT_EQ(damaged, boxes.Boxes()[1].text);
    EXPECT_EQ("Phonebook Error", boxes.Boxes()[1].caption);
}

TEST_F(DialogTest, AChangeSavedByAnotherProcessIsShownWithinASecond)
{
    HWND dialog = nullptr;
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            // The book is written before the counter is bumped. The other way round, the timer
            // could read the old file, note the new count and not look again.
            WriteBook(office, {{"Eve", "Gray", "", "555-0300"}});
            EXPECT_EQ(0, Peer({"bump"}));
            return true;
        },
        [&] {
            if (Records(dialog).size() != 1)
                return false;
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
}

// The report lists texts that do not fit their controls, so an empty one is a pass.
TEST(DialogTexts, EveryTextFitsItsControl)
{
    EXPECT_EQ("", vltest::LibraryTextReport("VLPBUI32.dll"));
}

namespace {

// The pop-up menu window of this process that is showing, or null.
HWND ShownMenu()
{
    // EnumWindows takes a plain function pointer, so the callback is a static member and returns
    // its find through the LPARAM.
    struct Find {
        static BOOL CALLBACK Proc(HWND wnd, LPARAM lp)
        {
            char cls[16] = "";
            DWORD pid = 0;
            GetWindowThreadProcessId(wnd, &pid);
            GetClassNameA(wnd, cls, sizeof cls);
            // "#32768" is the system's window class for pop-up menus. The process check keeps out
            // a menu that another program happens to show.
            if (pid == GetCurrentProcessId() && IsWindowVisible(wnd) && strcmp(cls, "#32768") == 0) {
                *(HWND*)lp = wnd;
                // FALSE ends the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        }
    };
    HWND found = nullptr;
    EnumWindows(&Find::Proc, (LPARAM)&found);
    return found;
}

}  // namespace

TEST_F(DialogTest, TheKeyboardOpensTheListMenuWithPropertiesAsItsDefault)
{
    HWND dialog = nullptr;
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            ClickRows(dialog, {RowOf(dialog, "Bob")});
            return true;
        },
        [&] {
            if (Selected(dialog).size() != 1)
                return false;
            // What the system makes of Shift+F10 or the context-menu key.
            PostMessageA(Rows(dialog), WM_CONTEXTMENU, (WPARAM)Rows(dialog), MAKELPARAM(-1, -1));
            return true;
        },
        [&] {
            // The request was posted because an open menu runs its own message loop; a sent
            // message would not return until the menu closed, and this step could not look at it.
            HWND menu = ShownMenu();
            if (menu == nullptr)
                return false;
            // Asks the menu window for the menu it shows, so that the items are read from what the
            // user really sees.
            HMENU popup = (HMENU)SendMessageA(menu, MN_GETHMENU, 0, 0);
            EXPECT_EQ((UINT)ID_RECORD_PROPERTIES, GetMenuDefaultItem(popup, FALSE, 0));
            EXPECT_FALSE(GetMenuState(popup, ID_RECORD_PROPERTIES, MF_BYCOMMAND) & MF_GRAYED);
            // Bob is an entry: Cut and Copy are offered, Select All too.
            EXPECT_FALSE(GetMenuState(popup, ID_EDIT_COPY_PB, MF_BYCOMMAND) & MF_GRAYED);
            EXPECT_FALSE(GetMenuState(popup, ID_EDIT_SELECT_ALL_PB, MF_BYCOMMAND) & MF_GRAYED);
            // The menu is dismissed without choosing a command, and the next step waits until it
            // has gone before closing the dialog.
            EndMenu();
            return true;
        },
        [&] {
            if (ShownMenu() != nullptr)
                return false;
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
}
