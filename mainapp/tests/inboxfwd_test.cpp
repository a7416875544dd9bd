// Forwarding received items into other mailboxes from the inbox: the sheet lists the other
// voice/fax mailboxes, and moving two items to two mailboxes leaves four copies marked as
// copies and no originals.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cfgids.h"
#include "guitest.h"
#include "inbox/inboxres.h"
#include "inboxtest.h"
#include "inboxwnd.h"
#include "mainapp.h"
#include "mainenv.h"
#include "vlmbox.h"
#include "modalscript.h"
#include "recvstore.h"
#include "simapi.h"
#include "testfiles.h"
#include "vlfapi32.h"
#include "vlpcfg.h"
#include "wndtexts.h"
#include "vlvox32.h"

namespace {

// Items are delivered to kOwn; the other two are forwarding targets that a test creates when it
// needs them.
const uint32_t kOwn = 7101, kFirst = 7102, kSecond = 7103;

using vltest::Exists;

class InboxForwarding : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    maintest::ResetConfig();
    vltest::UseOwnEngineRoot("vlmain-inboxfwd");
  }
  void SetUp() override {
    maintest::ResetConfig();
    // The own mailbox has to exist before the simulator's store is set to it. Its type is then
    // read back to make sure that the seed is visible through the ordinary call.
    ASSERT_TRUE(seed_.Put(kOwn, 1, "Own Box"));
    ASSERT_EQ(::GetMailboxType(kOwn), 1);
    ASSERT_TRUE(inboxtest::UseSimulatorStore(std::to_string(kOwn).c_str()));
  }
  void TearDown() override {
    if (inbox_ && ::IsWindow(inbox_->m_hWnd)) inbox_->DestroyWindow();
    inboxtest::EmptyStore();
    // All three numbers are removed, including those that this test did not create.
    for (uint32_t n : {kOwn, kFirst, kSecond}) seed_.Remove(n);
  }
  void Open() {
    inbox_ = static_cast<CInboxWindow*>(CListWindow::Open(kInBoxUIProperty, NULL));
    ASSERT_TRUE(inbox_);
    // Forwarding leaves out the mailbox being shown, so the tests depend on the inbox opening on
    // kOwn.
    ASSERT_EQ(inbox_->GetSelection().GetMailbox(), (long)kOwn);
  }
  UINT ForwardState() {
    // The item's state is worked out when its menu is about to open. Sending that message first,
    // as Windows does, makes the flags read afterwards current.
    CMenu* file = inbox_->GetMenu()->GetSubMenu(0);
    inbox_->SendMessage(WM_INITMENUPOPUP, (WPARAM)file->m_hMenu, 0);
    return file->GetMenuState(ID_INBOX_FORWARD, MF_BYCOMMAND);
  }
  void SelectAll() {
    CSortedListBox& list = inbox_->GetList();
    for (int i = 0; i < list.GetCount(); ++i) list.SelectItem(i, TRUE);
  }

  inboxtest::MailboxSeed seed_;
  CInboxWindow* inbox_ = nullptr;
};

TEST_F(InboxForwarding, WithoutAnotherVoiceFaxMailboxForwardingIsDisabled) {
  ASSERT_TRUE(seed_.Put(kFirst, 2, "Fax on Demand"));  // not a voice/fax mailbox
  ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, kOwn, "Caller", "1", "", 0), 0);
  Open();
  SelectAll();
  EXPECT_TRUE(ForwardState() & MF_GRAYED);
  ASSERT_TRUE(seed_.Put(kSecond, 1, "Other"));
  // The window was not reopened, so this also shows that the mailboxes are looked up each time the
  // menu opens.
  EXPECT_FALSE(ForwardState() & MF_GRAYED);
}

TEST_F(InboxForwarding, MovingTwoItemsToTwoMailboxesLeavesFourCopiesAndNoOriginals) {
  ASSERT_TRUE(seed_.Put(kFirst, 1, "Alpha"));
  ASSERT_TRUE(seed_.Put(kSecond, 1, "Beta"));
  char tmp[MAX_PATH];
  GetTempPathA(sizeof tmp, tmp);
  const std::string wave = std::string(tmp) + "vlfwd.wav";
  // A 44-byte wave header without sound. The length 16 is given because the text holds zero bytes
  // that would otherwise end the string early; 0x24 is 36, the 44 bytes less the first 8.
  vltest::WriteText(wave, std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(28, '\0'));
  ASSERT_GT(SimDeliver(FAPI_KIND_VOICE, wave.c_str(), kOwn, "Voice", "1", "", 0), 0);
  ASSERT_GT(SimDeliver(FAPI_KIND_VOICE, wave.c_str(), kOwn, "Voice 2", "2", "", 0), 0);
  Open();
  ASSERT_EQ(inbox_->GetList().GetCount(), 2);
  std::vector<std::string> originals;
  // Taken before the move, since the items leave the list with it.
  for (CInboxItem* i : inbox_->ListedItems()) originals.push_back((const char*)i->GetFilePath());
  SelectAll();

  int rows = -1;
  bool okEnabled = false;
  std::vector<std::string> tips;
  vltest::ModalScript forward;
  forward.Then("Forward Received Faxes and Messages", [&](HWND sheet) {
    // The list, the Move choice and the toolbar belong to the page, while OK belongs to the sheet
    // around it.
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    HWND list = vltest::Control(page, IDC_FORWARD_LIST);
    rows = (int)ListView_GetItemCount(list);
    for (int r = 0; r < rows; ++r) ListView_SetItemState(list, r, LVIS_SELECTED, LVIS_SELECTED);
    vltest::Click(page, IDC_FORWARD_MOVE);
    HWND bar = GetDlgItem(page, ID_FWD_TOOLBAR);
    // Tips and the button's state are read while the sheet is up, because pressing OK closes it.
    tips = {maintest::ToolTipText(page, bar, ID_FWD_LARGEICONS), maintest::ToolTipText(page, bar, ID_FWD_REPORT)};
    maintest::Shot(sheet, "inbox_forward_sheet");
    okEnabled = IsWindowEnabled(GetDlgItem(sheet, IDOK)) != 0;
    PropSheet_PressButton(sheet, PSBTN_OK);
  });
  vltest::MessageBoxRecorder boxes;
  ASSERT_TRUE(forward.Play([&] { inbox_->ForwardToMailboxes(); }));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(rows, 2);  // the own mailbox is not offered
  EXPECT_TRUE(okEnabled);
  EXPECT_EQ(tips, (std::vector<std::string>{"Large Icons", "Report"}));

  std::vector<std::pair<uint32_t, uint8_t>> copies;
  for (const items::StoredEntry& e : items::CReceivedStore::ReadAll(0)) {
    copies.push_back({e.entry.Mailbox, e.entry.Flags});
    EXPECT_TRUE(Exists(items::CReceivedStore::FilePath(e.entry))) << items::BaseName(e.entry);
  }
  // Sorted so that the comparison does not depend on the order in which the store returns the
  // copies.
  std::sort(copies.begin(), copies.end());
  const std::vector<std::pair<uint32_t, uint8_t>> expected = {
      {kFirst, FAPI_MSG_COPY}, {kFirst, FAPI_MSG_COPY}, {kSecond, FAPI_MSG_COPY}, {kSecond, FAPI_MSG_COPY}};
  // Two items times two mailboxes give four entries. The flags must equal the copy flag exactly,
  // so a copy carries no other mark.
  EXPECT_EQ(copies, expected);
  for (const std::string& path : originals) EXPECT_FALSE(Exists(path)) << path;
  // Empty because the window still shows kOwn, while the copies lie in the other two mailboxes.
  EXPECT_EQ(inbox_->GetList().GetCount(), 0);
  // The choice of Move is remembered as 1. The default passed is 0, so a value that was not stored
  // fails the check.
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kViewMessageKey, "Forward Operation", 0), 1u);
}

}  // namespace
