// Notification settings of the default mailbox: the three dialogs read the mailbox record
// through the mailbox library and write it on their own OK.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "cfgids.h"
#include "engineroot.h"
#include "mainenv.h"
#include "vlmbox.h"
#include "notify/notify.h"
#include "notify/notifyres.h"
#include "scratchdir.h"
#include "uiscript.h"
#include "vlpcfg.h"
#include "vlvox32.h"
#include "voxrec.h"

namespace {

// Each test starts from the same state: voice mailbox 20 is the default, with fax notification on,
// the pager off, no logo and two retries.
class NotifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    maintest::ResetConfig();
    vltest::UseOwnEngineRoot("vlmain-notify");
    // The mailbox library keeps the database of the data folder it was loaded with: the
    // tests give that database a default voice mailbox.
    data_ = (const char*)GetConfigString(CFGSTR_DATA_DIR, 0);
    // The next line looks at the last character, which an empty string does not have, so an empty
    // folder must stop the setup here.
    ASSERT_FALSE(data_.empty());
    if (data_.back() != '\\') data_ += '\\';
    CreateDirectoryA(data_.c_str(), NULL);
    ASSERT_EQ(VoxOpenMailboxStore(0, 0, (data_ + "DEFAULT.MBX").c_str()), VOX_STORE_OPENED);
    MAILBOX_RECORD record = {};
    // The record is filled with the defaults first, so that only the number and the name need to
    // be set before it is written.
    ASSERT_TRUE(VoxGetMailboxDefaults(1, &record, sizeof record));
    record.Number = 20;
    strcpy(record.Name, "Front Desk");
    ASSERT_TRUE(VoxUpdateMailbox(&record));
    // The notification setters at the end of the setup name no mailbox, so the default has to be
    // chosen before them.
    VoxSetDefaultMailbox(20);
    VoxCloseMailboxStore();
    ::SetMailboxNotifyFaxEnabled(1);
    ::SetMailboxNotifyFaxNumber("5551000");
    ::SetMailboxNotifyPagerEnabled(0);
    ::SetMailboxNotifyPagerNumber("");
    ::SetMailboxNotifyFaxLogo("");
    ::SetMailboxNotifyFaxRetries(2);
  }
  // The mailbox goes again: the database is the one every test of this program shares, and
  // another voice mailbox there would be offered by the inbox's forwarding.
  void TearDown() override {
    if (VoxOpenMailboxStore(0, 0, (data_ + "DEFAULT.MBX").c_str()) == VOX_STORE_OPENED) {
      VoxDeleteMailbox(20);
      VoxCloseMailboxStore();
    }
  }
  // The stored value is read through the mailbox library for the default mailbox, so the tests
  // check what was written and not what a dialog shows.
  static int Value(int (*getter)(long)) { return getter(::GetDefaultMailboxNumber()); }
  static std::string Text(CString (*getter)(long)) {
    // The getter returns a temporary CString; converting it to a std::string copies the text
    // before the temporary goes.
    return (const char*)getter(::GetDefaultMailboxNumber());
  }
  std::string data_;
};

TEST_F(NotifyTest, TheConfigurationShowsAndStoresTheDefaultMailbox) {
  vltest::MessageBoxRecorder boxes;
  // One character more than the limit of 40, so the check is made right at its edge.
  const std::string tooLong(41, '1');
  vltest::UiScript script({
      [&] {
        HWND d = vltest::FindTopWindow("Notification Configuration");
        if (!d) return false;
        EXPECT_TRUE(vltest::IsChecked(d, IDC_NOTIFY_FAX_ON));
        EXPECT_FALSE(vltest::IsChecked(d, IDC_NOTIFY_PAGER_ON));
        EXPECT_EQ(vltest::GetText(d, IDC_NOTIFY_FAX_NUMBER), "5551000");
        maintest::Shot(d, "notify_config");
        // The pager is still switched off at this point, so the length limit applies even to a
        // number that is not in use.
        vltest::SetText(d, IDC_NOTIFY_PAGER_NUMBER, tooLong.c_str());
        vltest::PostClick(d, IDOK);
        return true;
      },
      [&] {
        // A number of more than 40 characters is refused and the dialog stays.
        HWND d = vltest::FindTopWindow("Notification Configuration");
        if (boxes.Boxes().empty() || !d) return false;
        SendDlgItemMessageA(d, IDC_NOTIFY_PAGER_ON, BM_SETCHECK, BST_CHECKED, 0);
        vltest::SetText(d, IDC_NOTIFY_PAGER_NUMBER, "5552000");
        vltest::PostClick(d, IDOK);
        return true;
      },
  });
  CNotifyConfigDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Exactly one box means that the second OK, with a short number, was accepted without complaint.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Please enter no more than 40 characters.");
  EXPECT_EQ(Value(::GetMailboxNotifyPagerEnabled), 1);
  EXPECT_EQ(Text(::GetMailboxNotifyPagerNumber), "5552000");
  EXPECT_EQ(Text(::GetMailboxNotifyFaxNumber), "5551000");
}

TEST_F(NotifyTest, FaxOptionsStoredOnTheirOwnOkSurviveACancel) {
  const std::string logo = data_ + "Fax Notification.fax";
  // An empty file is enough for the list to name it; the handle is closed at once so that nothing
  // holds the file while the dialog is open.
  HANDLE f = CreateFileA(logo.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  CloseHandle(f);
  vltest::UiScript script({
      [&] {
        HWND d = vltest::FindTopWindow("Notification Configuration");
        if (!d) return false;
        vltest::PostClick(d, IDC_NOTIFY_FAX_OPTIONS);
        return true;
      },
      [&] {
        HWND o = vltest::FindTopWindow("Fax Notification Options");
        if (!o) return false;
        EXPECT_EQ(vltest::GetText(o, IDC_NOTIFY_RETRIES), "2");
        // Without a stored logo the list names the data folder's notification fax.
        EXPECT_EQ(vltest::GetText(o, IDC_NOTIFY_LOGO), "Fax Notification");
        maintest::Shot(o, "notify_fax_options");
        vltest::SetText(o, IDC_NOTIFY_SENDER, "Front Desk");
        vltest::SetText(o, IDC_NOTIFY_RETRIES, "5");
        SendDlgItemMessageA(o, IDC_NOTIFY_FORWARD, BM_SETCHECK, BST_CHECKED, 0);
        vltest::PostClick(o, IDOK);
        return true;
      },
      [&] {
        if (vltest::FindTopWindow("Fax Notification Options")) return false;
        HWND d = vltest::FindTopWindow("Notification Configuration");
        // This edit must be lost with the Cancel that follows, while the options dialog's values
        // stay. The last check finds the old number 5551000 again.
        vltest::SetText(d, IDC_NOTIFY_FAX_NUMBER, "999");
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        return true;
      },
  });
  CNotifyConfigDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(Text(::GetMailboxNotifyFaxSender), "Front Desk");
  EXPECT_EQ(Value(::GetMailboxNotifyFaxRetries), 5);
  EXPECT_EQ(Value(::GetMailboxForwardFaxEnabled), 1);
  // The setup stored an empty logo, so OK has written the full path of the fax the list showed.
  // Case is ignored, as in Windows file names.
  EXPECT_STRCASEEQ(Text(::GetMailboxNotifyFaxLogo).c_str(), logo.c_str());
  DeleteFileA(logo.c_str());
  EXPECT_EQ(Text(::GetMailboxNotifyFaxNumber), "5551000");
}

// A bare name gets the data folder in front, an empty one stands for the default notification fax
// there, and a path with its own folder comes back unchanged.
TEST_F(NotifyTest, ALogoStoredAsABareNameLivesInTheDataFolder) {
  EXPECT_EQ(std::string(CFaxNotifyOptionsDialog::LogoPath("LOGO.FAX")), data_ + "LOGO.FAX");
  EXPECT_EQ(std::string(CFaxNotifyOptionsDialog::LogoPath("")), data_ + "Fax Notification.fax");
  EXPECT_EQ(std::string(CFaxNotifyOptionsDialog::LogoPath("C:\\ELSEWHERE\\LOGO.FAX")), "C:\\ELSEWHERE\\LOGO.FAX");
}

TEST_F(NotifyTest, PagerOptionsStoreTheFailedFaxNotice) {
  vltest::UiScript script({
      [&] {
        HWND o = vltest::FindTopWindow("Pager Notification Options");
        if (!o) return false;
        SendDlgItemMessageA(o, IDC_NOTIFY_FAILED, BM_SETCHECK, BST_CHECKED, 0);
        vltest::PostClick(o, IDOK);
        return true;
      },
  });
  // The options dialog is opened on its own, without the configuration dialog, and its OK alone
  // has to store the setting.
  CPagerNotifyOptionsDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(Value(::GetMailboxNotifyPagerFailEnabled), 1);
}

}  // namespace
