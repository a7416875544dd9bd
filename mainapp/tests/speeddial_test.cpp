// The speed-dial dialog: the eight slots kept in the registry, the dialog's state with and
// without a chosen slot, typing and assigning names and numbers, and what OK writes back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "cfgids.h"
#include "mainenv.h"
#include "phonebook.h"
#include "scratchdir.h"
#include "speeddial/speeddial.h"
#include "speeddial/speeddialres.h"
#include "uiscript.h"
#include "vlpcfg.h"

namespace {

class SpeedDialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    maintest::ResetConfig();
    folder_ = vltest::MakeScratchDir("speeddial").string() + "\\";
    CPhoneFile book;
    ASSERT_TRUE(book.New((folder_ + "TEST.PBK").c_str()));
    AddEntry(book, "Ann", "Smith", "5550001");
    AddEntry(book, "Bob", "Jones", "");  // no voice number: not offered
    CPhoneGroupItem* group = new CPhoneGroupItem;
    group->SetName("Friends");
    book.AddRecord(group);
    ASSERT_TRUE(book.Save(NULL));
    ASSERT_TRUE(book.SetDefault());
    book.Close(0);
  }
  static void AddEntry(CPhoneFile& book, const char* first, const char* last, const char* voice) {
    CPhoneEntryItem* entry = new CPhoneEntryItem;
    entry->SetFirstName(first);
    entry->SetLastName(last);
    entry->SetFaxNumber("5559999");
    entry->SetVoiceNumber(voice);
    book.AddRecord(entry);
  }
  static std::string Stored(const char* which, int i) {
    char value[8];
    snprintf(value, sizeof value, "%02d", i);
    return (const char*)GetPrivateConfigString(HKEY_LOCAL_MACHINE, (std::string("PhoneBookUI\\SpeedDial\\") + which).c_str(),
                                               value, "?");
  }
  static HWND Dialog() { return vltest::FindTopWindow("Configure Speed Dial Buttons"); }

  std::string folder_;
};

TEST_F(SpeedDialTest, FromTheMenuNothingIsEditableUntilASlotIsChosen) {
  CSpeedDialSlots slots;
  slots.Load();
  slots[2].number = "5557777";  // a number without a name
  bool checked = false;
  vltest::UiScript script({
      [&] {
        HWND d = Dialog();
        if (!d) return false;
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_SPEED_NAME)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_SPEED_NUMBER)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_SPEED_ASSIGN)));
        EXPECT_EQ(SendDlgItemMessageA(d, IDC_SPEED_BUTTON, CB_GETCURSEL, 0, 0), CB_ERR);
        // Only the contact with a voice number is offered.
        EXPECT_EQ(SendDlgItemMessageA(d, IDC_SPEED_BOOK_LIST, LB_GETCOUNT, 0, 0), 1);
        maintest::Shot(d, "speeddial");
        checked = true;
        return true;
      },
      [&] { return vltest::PostClick(Dialog(), IDOK), true; },
  });
  EXPECT_TRUE(EditSpeedDial(NULL, slots, -1));
  EXPECT_TRUE(checked);
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "PhoneBookUI\\SpeedDial", "Count", 0), 8u);
  // A slot with a number and no name takes the number as its name.
  EXPECT_EQ(std::string(slots[2].name), "5557777");
  EXPECT_EQ(Stored("Name", 2), "5557777");
  EXPECT_EQ(Stored("Number", 2), "5557777");
  EXPECT_EQ(Stored("Name", 0), "");
}

TEST_F(SpeedDialTest, AssigningAnEntryAndTypingANameOfAChosenSlot) {
  CSpeedDialSlots slots;
  slots.Load();
  vltest::UiScript script({
      [&] {
        HWND d = Dialog();
        if (!d) return false;
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_SPEED_NAME)));
        EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_SPEED_NAME));
        EXPECT_EQ(vltest::GetText(GetDlgItem(d, IDC_SPEED_NAME)), "[Speed Dial Button 4]");
        vltest::PostClick(d, IDC_SPEED_ASSIGN);
        return true;
      },
      [&] {
        HWND d = Dialog();
        if (vltest::GetText(GetDlgItem(d, IDC_SPEED_NUMBER)) != "5550001") return false;
        EXPECT_EQ(vltest::GetText(GetDlgItem(d, IDC_SPEED_NAME)), "Ann Smith");
        // Move to slot 1: slot 4 keeps what the edits show.
        vltest::ChooseIndex(d, IDC_SPEED_BUTTON, 0);
        return true;
      },
      [&] {
        HWND d = Dialog();
        vltest::SetText(d, IDC_SPEED_NAME, "Office");
        vltest::SetText(d, IDC_SPEED_NUMBER, "5552222");
        vltest::PostClick(d, IDOK);
        return true;
      },
  });
  EXPECT_TRUE(EditSpeedDial(NULL, slots, 3));
  EXPECT_EQ(Stored("Name", 3), "Ann Smith");
  EXPECT_EQ(Stored("Number", 3), "5550001");
  EXPECT_EQ(Stored("Name", 0), "Office");
  EXPECT_EQ(Stored("Number", 0), "5552222");
}

// The keyboard in the open "Select Button" list: Down moves to the first slot and Enter
// chooses it, leaving the dialog open; the slot, left without a name, keeps an empty name
// (its button shows its number, or nothing), not the placeholder the combo box shows.
TEST_F(SpeedDialTest, EnterInTheOpenButtonListChoosesTheSlot) {
  CSpeedDialSlots slots;
  slots.Load();
  HWND combo = NULL;
  bool stayed = false;
  vltest::UiScript script({
      [&] {
        HWND d = Dialog();
        if (!d) return false;
        combo = GetDlgItem(d, IDC_SPEED_BUTTON);
        SetFocus(combo);
        SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
        EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) << "the list is open";
        vltest::SendKeys(d, "{DOWN}");
        EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) << "Down moved within the open list";
        vltest::SendKeys(d, "{ENTER}");
        return true;
      },
      [&] {
        HWND d = Dialog();
        if (!d || SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) return false;
        stayed = true;
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_SPEED_NAME)));
        return true;
      },
      [&] { return vltest::PostClick(Dialog(), IDOK), true; },
  });
  EXPECT_TRUE(EditSpeedDial(NULL, slots, -1));
  EXPECT_TRUE(stayed) << "Enter in the open list closed the dialog";
  EXPECT_EQ(std::string(slots[0].name), "");
  EXPECT_EQ(Stored("Name", 0), "");
}

TEST_F(SpeedDialTest, CancelKeepsTheSlots) {
  CSpeedDialSlots slots;
  slots[1].name = "Home";
  slots[1].number = "1";
  slots.Save();
  vltest::UiScript script({
      [&] {
        HWND d = Dialog();
        if (!d) return false;
        vltest::SetText(d, IDC_SPEED_NAME, "Changed");
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        return true;
      },
  });
  EXPECT_FALSE(EditSpeedDial(NULL, slots, 1));
  EXPECT_EQ(std::string(slots[1].name), "Home");
  EXPECT_EQ(Stored("Name", 1), "Home");
}

}  // namespace
