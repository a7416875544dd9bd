// The contact and group dialogs, opened from the phone-book dialog as the user opens them,
// and what they leave in the saved phone-book file (read back by the tests' own reader).
#include "pbtest.h"

#include "resource.h"

#include <algorithm>

using namespace pbtest;

namespace {

HWND Edit(HWND dialog, int id) { return GetDlgItem(dialog, id); }

}  // namespace

TEST_F(DialogTest, NewContactIsFilteredCheckedForANameAndDuplicatesAndSaved)
{
    long before = CounterNow();
    HWND dialog = nullptr, contact = nullptr;
    auto openNew = [&] {
        vltest::PostClick(dialog, IDC_PB_NEW);
        return true;
    };
    auto contactShown = [&] { return (contact = vltest::FindTopWindow("New Contact")) != nullptr; };
    Run({
        [&] { return (dialog = Dialog()) != nullptr && openNew(); },
        [&] {
            if (!contactShown())
                return false;
            Shot(contact, "contact");
            // The fax number takes digits, punctuation and x, never another letter.
            TypeChars(Edit(contact, IDC_FAX_NUMBER), "555 w12x");
            EXPECT_EQ("555 12x", vltest::GetText(contact, IDC_FAX_NUMBER));
            vltest::SetText(contact, IDC_COMPANY, "Widgets");
            vltest::PostClick(contact, IDOK);  // no name
            return true;
        },
        [&] {
            if (boxes.Boxes().size() != 1)
                return false;
            EXPECT_EQ(LibText(IDS_NAME_REQUIRED), boxes.Boxes()[0].text);
            EXPECT_EQ(LibText(IDS_PB_ERROR), boxes.Boxes()[0].caption);
            EXPECT_TRUE(IsWindowVisible(contact));
            EXPECT_EQ(Edit(contact, IDC_FIRST_NAME), GetFocus());
            vltest::SetText(contact, IDC_FIRST_NAME, "Ann");
            vltest::SetText(contact, IDC_LAST_NAME, "Lee");
            vltest::PostClick(contact, IDOK);  // Ann Lee is there
            return true;
        },
        [&] {
            if (boxes.Boxes().size() != 2)
                return false;
            EXPECT_EQ(LibText(IDS_CONTACT_EXISTS), boxes.Boxes()[1].text);
            // Names that differ in case are different contacts.
            vltest::SetText(contact, IDC_FIRST_NAME, "ann");
            vltest::PostClick(contact, IDOK);
            return true;
        },
        [&] {
            if (IsWindow(contact))
                return false;
            EXPECT_EQ(5u, Records(dialog).size());
            return openNew();
        },
        [&] {
            if (!contactShown())
                return false;
            // "Bob Ray" as a first name alone reads as Bob Ray does.
            vltest::SetText(contact, IDC_FIRST_NAME, "Bob Ray");
            vltest::PostClick(contact, IDOK);
            return true;
        },
        [&] {
            if (boxes.Boxes().size() != 3)
                return false;
            EXPECT_EQ(LibText(IDS_CONTACT_EXISTS), boxes.Boxes()[2].text);
            vltest::PostClick(contact, IDCANCEL);
            return true;
        },
        [&] {
            if (IsWindow(contact))
                return false;
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
    FileBook book = ReadBook(office);
    ASSERT_TRUE(book.read);
    EXPECT_EQ(4u, book.Entries());
    const FileRecord* ann = book.Entry("ann", "Lee");
    ASSERT_NE(nullptr, ann);
    EXPECT_EQ("Widgets", ann->texts.at(0x10000002));
    EXPECT_EQ("555 12x", ann->texts.at(0x10000003));
    EXPECT_EQ(1, Peer({"changed", std::to_string(before)}));
}

TEST_F(DialogTest, EditingAContactKeepsWhatTheDialogDoesNotShow)
{
    {
        CPhoneFile file;
        ASSERT_EQ(1, file.Open(office.c_str()));
        POSITION pos = file.GetStartPosition();
        while (pos != nullptr) {
            CPhoneRecordItem* r = file.GetNextRecord(pos);
            if (r->IsEntry() && r->GetFirstName() == "Ann") {
                CPhoneEntryItem* ann = static_cast<CPhoneEntryItem*>(r);
                ann->SetCoversheet("memo.cvr");
                ann->SetPollingPassword("secret");
                ann->SetUsePollingPasswordFlag(1);
                ann->SetPolling(1);
                file.EditRecord(ann);
            }
        }
        ASSERT_EQ(1, file.Save(nullptr));
    }
    HWND dialog = nullptr, contact = nullptr;
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            // A double click on the row opens it.
            POINT at = RowPoint(dialog, RowOf(dialog, "Ann"));
            vltest::ClickAt(Rows(dialog), at, 0, true);
            return true;
        },
        [&] {
            if ((contact = vltest::FindTopWindow("Contact Properties")) == nullptr)
                return false;
            EXPECT_EQ("Ann", vltest::GetText(contact, IDC_FIRST_NAME));
            EXPECT_EQ("Lee", vltest::GetText(contact, IDC_LAST_NAME));
            EXPECT_EQ("555-0101", vltest::GetText(contact, IDC_FAX_NUMBER));
            vltest::SetText(contact, IDC_COMPANY, "Acme Ltd");
            vltest::PostClick(contact, IDOK);  // the same name is no duplicate of itself
            return true;
        },
        [&] {
            if (IsWindow(contact))
                return false;
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
    EXPECT_TRUE(boxes.Boxes().empty());
    FileBook book = ReadBook(office);
    const FileRecord* ann = book.Entry("Ann", "Lee");
    ASSERT_NE(nullptr, ann);
    EXPECT_EQ("Acme Ltd", ann->texts.at(0x10000002));
    EXPECT_EQ("memo.cvr", ann->texts.count(0x1000000A) ? ann->texts.at(0x1000000A) : "");
    EXPECT_FALSE(ann->texts.count(0x1000001E) == 0 || ann->texts.at(0x1000001E).empty());
    EXPECT_EQ(1, ann->usePassword);
    EXPECT_EQ(1, ann->polling);
}

TEST_F(DialogTest, NewGroupProposesTheSelectedEntriesAndRefusesThoseWithoutFax)
{
    HWND dialog = nullptr, group = nullptr, focusAfterAdd = nullptr;
    HWND entries = nullptr, members = nullptr;
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            ClickRows(dialog, {RowOf(dialog, "Ann"), RowOf(dialog, "Cy")});
            return true;
        },
        [&] {
            if (Selected(dialog).size() != 2)
                return false;
            vltest::PostCommand(dialog, ID_GROUP_NEW);
            return true;
        },
        [&] {
            if ((group = vltest::FindTopWindow("New Group")) == nullptr)
                return false;
            entries = GetDlgItem(group, IDC_GROUP_ENTRIES);
            members = GetDlgItem(group, IDC_GROUP_MEMBERS);
            // Ann has a fax number: proposed. Cy has none: stays behind.
            EXPECT_EQ(std::vector<std::string>{"Ann"}, Names(members));
            EXPECT_EQ((std::vector<std::string>{"Bob", "Cy"}), Names(entries));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(group, IDOK)));  // no name yet
            ClickEntry(entries, IndexOf(entries, "Cy"));
            return true;
        },
        [&] {
            if (SendMessageA(entries, LB_GETSELCOUNT, 0, 0) != 1)
                return false;
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(group, IDC_GROUP_ADD)));
            ClickEntry(entries, IndexOf(entries, "Bob"), MK_CONTROL);
            return true;
        },
        [&] {
            if (!IsWindowEnabled(GetDlgItem(group, IDC_GROUP_ADD)))
                return false;
            Shot(group, "group");
            // By its mnemonic, from the keyboard: the button takes the focus, moves the
            // entries and, having no more to move, disables itself.
            SetForegroundWindow(group);
            vltest::PressChord({VK_MENU, 'A'});
            return true;
        },
        [&] {
            if (Names(members).size() != 2)
                return false;
            EXPECT_EQ(std::vector<std::string>{"Cy"}, Names(entries));  // flagged ones stay
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(group, IDC_GROUP_ADD)));
            // The focus went on to a control that takes keys, and Tab moves it again.
            focusAfterAdd = GetFocus();
            EXPECT_TRUE(focusAfterAdd != nullptr && IsChild(group, focusAfterAdd) && IsWindowEnabled(focusAfterAdd));
            Shot(group, "group-after-add");
            vltest::PressChord({VK_TAB});
            return true;
        },
        [&] {
            HWND now = GetFocus();
            if (now == focusAfterAdd || now == nullptr || !IsChild(group, now))
                return false;
            vltest::SetText(group, IDC_GROUP_NAME, "   ");
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(group, IDOK)));
            vltest::PostClick(group, IDOK);
            return true;
        },
        [&] {
            if (boxes.Boxes().size() != 1)
                return false;
            EXPECT_EQ(LibText(IDS_NAME_REQUIRED), boxes.Boxes()[0].text);
            vltest::SetText(group, IDC_GROUP_NAME, "Team");
            vltest::PostClick(group, IDOK);
            return true;
        },
        [&] {
            if (boxes.Boxes().size() != 2)
                return false;
            EXPECT_EQ(LibText(IDS_CONTACT_EXISTS), boxes.Boxes()[1].text);
            vltest::SetText(group, IDC_GROUP_NAME, "Sales");
            vltest::PostClick(group, IDOK);
            return true;
        },
        [&] {
            if (IsWindow(group))
                return false;
            // The new group is the one row selected.
            std::vector<int> rows = Selected(dialog);
            EXPECT_EQ(1u, rows.size());
            if (rows.size() == 1)
                EXPECT_EQ(rows[0], RowOf(dialog, "Sales"));
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
    FileBook book = ReadBook(office);
    ASSERT_EQ(2u, book.Groups().size());
    const FileRecord* sales = nullptr;
    for (const FileRecord* g : book.Groups())
        if (g->texts.at(0x10000000) == "Sales")
            sales = g;
    ASSERT_NE(nullptr, sales);
    std::vector<uint16_t> expected = {(uint16_t)book.Entry("Ann", "Lee")->id, (uint16_t)book.Entry("Bob", "Ray")->id};
    std::vector<uint16_t> got = sales->members;
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, got);
}

TEST_F(DialogTest, AGroupOpenedWithSeveralRowsSelectedAddsANewGroup)
{
    // Crew sorts before Zed; Cy (no fax number) is a member already.
    WriteBook(office, {{"Zed", "Zulu", "", "555-0400"}, {"Cy", "Doe", "", ""}, {"Ann", "Lee", "", "555-0101"}},
              {{"Crew", {0, 1}}});
    const std::vector<uint16_t> crewBefore = ReadBook(office).Groups()[0]->members;
    HWND dialog = nullptr, group = nullptr;
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            ClickRows(dialog, {RowOf(dialog, "Crew"), RowOf(dialog, "Zed")});
            return true;
        },
        [&] {
            if (Selected(dialog).size() != 2)
                return false;
            // The second click of a double click on the group's row.
            POINT at = RowPoint(dialog, RowOf(dialog, "Crew"));
            PostMessageA(Rows(dialog), WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, MAKELPARAM(at.x, at.y));
            return true;
        },
        [&] {
            if ((group = vltest::FindTopWindow("Group Properties")) == nullptr)
                return false;
            // Not one group alone: nothing of Crew is shown.
            EXPECT_EQ("", vltest::GetText(group, IDC_GROUP_NAME));
            EXPECT_TRUE(Names(GetDlgItem(group, IDC_GROUP_MEMBERS)).empty());
            // Crew's own name is another group's now.
            vltest::SetText(group, IDC_GROUP_NAME, "Crew");
            vltest::PostClick(group, IDOK);
            return true;
        },
        [&] {
            if (boxes.Boxes().size() != 1)
                return false;
            EXPECT_EQ(LibText(IDS_CONTACT_EXISTS), boxes.Boxes()[0].text);
            vltest::SetText(group, IDC_GROUP_NAME, "Crew 2");
            vltest::PostClick(group, IDOK);
            return true;
        },
        [&] {
            if (IsWindow(group))
                return false;
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
    EXPECT_EQ(1u, boxes.Boxes().size());
    FileBook book = ReadBook(office);
    ASSERT_EQ(2u, book.Groups().size());
    std::map<std::string, const FileRecord*> groups;
    for (const FileRecord* g : book.Groups())
        groups[g->texts.at(0x10000000)] = g;
    ASSERT_EQ(1u, groups.count("Crew"));
    ASSERT_EQ(1u, groups.count("Crew 2"));
    EXPECT_EQ(crewBefore, groups["Crew"]->members);   // the selected group stays as it was
    EXPECT_TRUE(groups["Crew 2"]->members.empty());
    EXPECT_NE(groups["Crew"]->id, groups["Crew 2"]->id);
}

// A phone book that cannot be written (another program holds it open for reading only):
// each change is reported and the dialog goes on showing what the file holds.
TEST_F(DialogTest, FailedSavesAreReportedAndTheSavedPhoneBookStays)
{
    HWND dialog = nullptr, contact = nullptr;
    HANDLE held = INVALID_HANDLE_VALUE;
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            held = CreateFileA(office.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            EXPECT_NE(INVALID_HANDLE_VALUE, held);
            ClickRows(dialog, {RowOf(dialog, "Bob")});
            return true;
        },
        [&] {
            if (Selected(dialog).size() != 1)
                return false;
            vltest::PostKey(Rows(dialog), VK_DELETE);  // Yes to the question
            return true;
        },
        [&] {
            if (boxes.Boxes().size() != 2)
                return false;
            EXPECT_EQ(LibText(IDS_SAVE_FAILED), boxes.Boxes()[1].text);
            EXPECT_EQ(LibText(IDS_PB_ERROR), boxes.Boxes()[1].caption);
            // Bob is back: the list shows the phone book as saved.
            EXPECT_GE(RowOf(dialog, "Bob"), 0);
            EXPECT_EQ(4u, Records(dialog).size());
            // Editing a contact: the message, the dialog stays, the entry keeps its texts.
            vltest::ClickAt(Rows(dialog), RowPoint(dialog, RowOf(dialog, "Ann")), 0, true);
            return true;
        },
        [&] {
            if ((contact = vltest::FindTopWindow("Contact Properties")) == nullptr)
                return false;
            vltest::SetText(contact, IDC_COMPANY, "Elsewhere");
            vltest::PostClick(contact, IDOK);
            return true;
        },
        [&] {
            if (boxes.Boxes().size() != 3)
                return false;
            EXPECT_EQ(LibText(IDS_SAVE_FAILED), boxes.Boxes()[2].text);
            EXPECT_TRUE(IsWindowVisible(contact));
            auto* ann = (CPhoneEntryItem*)Records(dialog)[(size_t)RowOf(dialog, "Ann")];
            EXPECT_EQ(std::string("Acme"), (LPCTSTR)ann->GetCompany());
            vltest::PostClick(contact, IDCANCEL);
            return true;
        },
        [&] {
            if (IsWindow(contact))
                return false;
            vltest::PostCommand(dialog, ID_CONTACT_NEW);
            return true;
        },
        [&] {
            if ((contact = vltest::FindTopWindow("New Contact")) == nullptr)
                return false;
            vltest::SetText(contact, IDC_FIRST_NAME, "Dee");
            vltest::PostClick(contact, IDOK);
            return true;
        },
        [&] {
            if (boxes.Boxes().size() != 4)
                return false;
            EXPECT_EQ(LibText(IDS_SAVE_FAILED), boxes.Boxes()[3].text);
            EXPECT_EQ(-1, RowOf(dialog, "Dee"));
            vltest::PostClick(contact, IDCANCEL);
            return true;
        },
        [&] {
            if (IsWindow(contact))
                return false;
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
    CloseHandle(held);
    FileBook book = ReadBook(office);
    EXPECT_EQ(3u, book.Entries());
    ASSERT_NE(nullptr, book.Entry("Ann", "Lee"));
    EXPECT_EQ("Acme", book.Entry("Ann", "Lee")->texts.at(0x10000002));
}

// While a contact or group dialog is open the record set stays as it is, even when another
// process changes the phone book: that dialog holds records of it. The change is shown
// once the dialog has closed.
TEST_F(DialogTest, AReloadWaitsForTheOpenGroupDialog)
{
    HWND dialog = nullptr, group = nullptr;
    DWORD bumped = 0;
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            vltest::PostCommand(dialog, ID_GROUP_NEW);
            return true;
        },
        [&] {
            if ((group = vltest::FindTopWindow("New Group")) == nullptr)
                return false;
            WriteBook(office, {{"Eve", "Gray", "", "555-0300"}});
            EXPECT_EQ(0, Peer({"bump"}));
            bumped = GetTickCount();
            return true;
        },
        [&] {
            if (GetTickCount() - bumped < 2500)
                return false;
            EXPECT_EQ(4u, Records(dialog).size());
            EXPECT_EQ((std::vector<std::string>{"Ann", "Bob", "Cy"}),
                      Names(GetDlgItem(group, IDC_GROUP_ENTRIES)));
            vltest::PostClick(group, IDCANCEL);
            return true;
        },
        [&] {
            if (IsWindow(group) || Records(dialog).size() != 1)
                return false;
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
}

// The private messages of the contact and group dialogs carry the dialog's address: one
// sent with any other value is refused without being followed.
TEST_F(DialogTest, PrivateMessagesNamingNoOpenDialogAreRefused)
{
    Run({[&] {
        HWND dialog = Dialog();
        if (dialog == nullptr)
            return false;
        EXPECT_EQ(1, (int)SendMessageA(dialog, WM_USER + 1000, 0, 0x1234));
        EXPECT_EQ(-1, (int)SendMessageA(dialog, WM_USER + 1001, 1, 0x1234));
        EXPECT_EQ(1, (int)SendMessageA(dialog, WM_USER + 1002, 0, 0x1234));
        EXPECT_EQ(0, (int)SendMessageA(dialog, WM_USER + 1003, 1, 0x1234));
        EXPECT_EQ(4u, Records(dialog).size());
        vltest::PostCommand(dialog, IDCANCEL);
        return true;
    }});
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Without a default phone book the dialog starts empty; the first contact asks where the
// phone book goes, and the dialog then shows it under that name. Keys typed in the contact
// dialog stay there: Ctrl+P in a field prints nothing.
TEST_F(DialogTest, WithoutADefaultTheFirstContactAsksForTheFile)
{
    SetConfigString(CFGSTR_DEFAULT_PHONEBOOK, "", 0);
    UpdateConfig();
    HWND dialog = nullptr, contact = nullptr;
    DWORD typed = 0;
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            EXPECT_TRUE(Records(dialog).empty());
            vltest::PostClick(dialog, IDC_PB_NEW);
            return true;
        },
        [&] {
            if ((contact = vltest::FindTopWindow("New Contact")) == nullptr)
                return false;
            vltest::PostKey(Edit(contact, IDC_FIRST_NAME), 'P', VK_CONTROL);
            typed = GetTickCount();
            return true;
        },
        [&] {
            if (GetTickCount() - typed < 500)
                return false;
            EXPECT_EQ(nullptr, vltest::FindTopWindow("Print"));
            vltest::SetText(contact, IDC_FIRST_NAME, "Gil");
            vltest::PostClick(contact, IDOK);
            return true;
        },
        [&] { return AnswerFileDialog("Save As", "First"); },
        [&] {
            if (IsWindow(contact))
                return false;
            EXPECT_EQ("First", vltest::GetText(dialog, IDC_PB_CHOOSER));
            EXPECT_EQ(1u, Records(dialog).size());  // one row, not one per refill
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
    const std::string first = dir->File("First.pbk");
    EXPECT_EQ(0, _stricmp(first.c_str(), GetConfigString(CFGSTR_DEFAULT_PHONEBOOK, 0)))
        << GetConfigString(CFGSTR_DEFAULT_PHONEBOOK, 0);
    FileBook book = ReadBook(first);
    ASSERT_TRUE(book.read);
    EXPECT_NE(nullptr, book.Entry("Gil", ""));
}

// Two windows on one phone book: while this one's New Contact is open, another program adds
// a contact (numbered as this one's will be) and saves. Both contacts stay, under two IDs,
// in the file and in this window's list.
TEST_F(DialogTest, TwoWindowsAddingAtOnceKeepBothContacts)
{
    HWND dialog = nullptr, contact = nullptr;
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            vltest::PostClick(dialog, IDC_PB_NEW);
            return true;
        },
        [&] {
            if ((contact = vltest::FindTopWindow("New Contact")) == nullptr)
                return false;
            EXPECT_EQ(0, Peer({"add", office, "Pia", "Peer", "555-0700"}));
            vltest::SetText(contact, IDC_FIRST_NAME, "Max");
            vltest::SetText(contact, IDC_LAST_NAME, "Mine");
            vltest::PostClick(contact, IDOK);
            return true;
        },
        [&] {
            if (IsWindow(contact) || RowOf(dialog, "Pia") < 0 || RowOf(dialog, "Max") < 0)
                return false;
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
    EXPECT_TRUE(boxes.Boxes().empty());
    FileBook book = ReadBook(office);
    const FileRecord* pia = book.Entry("Pia", "Peer");
    const FileRecord* max = book.Entry("Max", "Mine");
    ASSERT_NE(nullptr, pia);
    ASSERT_NE(nullptr, max);
    EXPECT_NE(pia->id, max->id);
    EXPECT_EQ(5u, book.Entries());
    std::set<unsigned> ids;
    for (const FileRecord& r : book.records)
        ids.insert(r.id);
    EXPECT_EQ(book.records.size(), ids.size());
}

// Two programs each holding the phone book open (both read it before either saves) and
// saving contact after contact at the same time: every contact of both is in the file at the
// end.
TEST_F(DialogTest, TwoProgramsSavingAtOnceLoseNothing)
{
    const int each = 30;
    const std::string readyName = "VlpbuiTestPeerReady" + std::to_string(GetCurrentProcessId());
    const std::string goName = "VlpbuiTestPeerGo" + std::to_string(GetCurrentProcessId());
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, goName.c_str());
    CPhoneFile book;
    ASSERT_EQ(1, book.Open(office.c_str()));
    HANDLE peer = StartPeer({"addmany", office, "Peer", std::to_string(each), readyName, goName});
    ASSERT_NE(nullptr, peer);
    HANDLE either[] = {ready, peer};
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, either, FALSE, INFINITE));
    SetEvent(go);
    for (int i = 1; i <= each; ++i) {
        CPhoneEntryItem* e = new CPhoneEntryItem;
        e->SetFirstName("Own");
        e->SetLastName(std::to_string(i).c_str());
        book.AddRecord(e);
        ASSERT_EQ(1, book.Save(nullptr));
    }
    ASSERT_EQ(0, EndPeer(peer));
    CloseHandle(ready);
    CloseHandle(go);
    FileBook saved = ReadBook(office);
    for (int i = 1; i <= each; ++i) {
        EXPECT_NE(nullptr, saved.Entry("Own", std::to_string(i))) << i;
        EXPECT_NE(nullptr, saved.Entry("Peer", std::to_string(i))) << i;
    }
    EXPECT_EQ(3u + 2 * each, saved.Entries());
    std::set<unsigned> ids;
    for (const FileRecord& r : saved.records)
        ids.insert(r.id);
    EXPECT_EQ(saved.records.size(), ids.size());
}
