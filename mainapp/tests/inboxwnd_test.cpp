// The inbox window over the received-items store: the mailbox selection with its password
// check, the display limit, and the settings kept in the registry.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "cfgids.h"
#include "inbox/inboxres.h"
#include "guitest.h"
#include "inboxtest.h"
#include "inboxwnd.h"
#include "mainapp.h"
#include "wndtexts.h"
#include "mainenv.h"
#include "modalscript.h"
#include "uiscript.h"
#include "recvstore.h"
#include "simapi.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace {

class InboxWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    maintest::ResetConfig();
    vltest::UseOwnEngineRoot("vlmain-inbox");
    char folder[MAX_PATH] = {};
    ASSERT_EQ(SimGetFolder(1, folder, sizeof folder), 0);
    SetConfigString(CFGSTR_RECEIVE_DIR, folder, 0);
    Empty();
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, kViewMessageKey, "Mailbox", "0");  // All Mailboxes
  }
  void TearDown() override {
    if (inbox_ && ::IsWindow(hwnd_)) inbox_->DestroyWindow();
    Empty();
  }
  static void Empty() {
    items::CQueueLock lock(0, FAPI_QUEUE_RECEIVED);
    for (uint32_t n = lock.Count(); n > 0; --n) FapiQueueDelete(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, 0);
  }
  CInboxWindow* Open() {
    inbox_ = static_cast<CInboxWindow*>(CListWindow::Open(kInBoxUIProperty, NULL));
    hwnd_ = inbox_ ? inbox_->m_hWnd : NULL;
    return inbox_;
  }
  void Close() {
    inbox_->DestroyWindow();
    inbox_ = nullptr;
  }
  std::string Title() { return vltest::GetText(hwnd_); }

  CInboxWindow* inbox_ = nullptr;
  HWND hwnd_ = NULL;
};

// A selection whose password check refuses, as the log-on does when the user cancels.
class RefusedSelection : public CMailboxSelection {
 public:
  using CMailboxSelection::CMailboxSelection;
  int asked = 0;

 protected:
  int CheckPassword(long) override { return ++asked, 0; }
};

TEST_F(InboxWindowTest, ListsAtMostAHundredAndCountsTheRest) {
  for (int i = 0; i < 150; ++i) ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 20, "Caller", "555", "", 0), 0);
  ASSERT_TRUE(Open());
  EXPECT_EQ(inbox_->GetSelection().GetMailbox(), 0);
  EXPECT_EQ(inbox_->GetList().GetCount(), 100);
  EXPECT_EQ(Title().find("Inbox (100 of 150 shown)"), 0u) << Title();
  // The combo holds "All Mailboxes" first, selected.
  CMailboxComboBox& combo = inbox_->GetCombo();
  ASSERT_GE(combo.GetCurSel(), 0);
  EXPECT_EQ(combo.GetItemNumber(combo.GetCurSel()), 0);
  EXPECT_EQ(combo.GetItem(0)->GetItemText(0), "All Mailboxes");
  // The widest date and time fits its column in the bold font of new items.
  EXPECT_EQ(maintest::ColumnMisfit(inbox_->GetList(), colDate, "12/28/26  12:58 PM", true), "");
  maintest::Shot(hwnd_, "inbox_all_mailboxes");
}

// A damaged received-items file (cut short) shows no entry: the inbox says its list cannot be
// read, a fax the line delivers meanwhile is kept, and once the file is restored every entry
// is listed, the new fax among them.
TEST_F(InboxWindowTest, DamagedStoreIsToldAndAFaxArrivingMeanwhileIsKept) {
  for (const char* name : {"One", "Two", "Three"})
    ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 20, name, "1", "", 0), 0);
  char folder[MAX_PATH] = {};
  ASSERT_EQ(SimGetFolder(1, folder, sizeof folder), 0);
  const std::string store = std::string(folder) + "RECV.LOG";
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  auto write = [](const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  };
  const std::string whole = read(store);
  ASSERT_EQ(whole.size(), 4u + 3 * 136);
  write(store, whole.substr(0, whole.size() - 10));

  vltest::MessageBoxRecorder boxes;
  ASSERT_TRUE(Open());
  EXPECT_EQ(inbox_->GetList().GetCount(), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "The list of received items cannot be read: its file is damaged, so no fax or message can be shown. "
            "Nothing has been deleted; the items come back when the file is restored, and those received "
            "meanwhile are kept and join them.");

  // A fax arrives on the line.
  const std::string picture = std::string(folder) + "..\\late.pbm";
  write(picture, "P1\n8 2\n1 0 1 0 1 0 1 0\n0 1 0 1 0 1 0 1\n");
  maintest::Program linesim;
  ASSERT_TRUE(linesim.Start(maintest::BinFolder() + "linesim.exe", "fax \"" + picture + "\" --mailbox 20 --name Late"));
  ASSERT_TRUE(linesim.WaitForEnd(60000));
  EXPECT_EQ(linesim.State(), "ended with 0x0") << "the fax is taken, not refused";
  inbox_->Refresh();
  EXPECT_EQ(boxes.Boxes().size(), 1u) << "said once";
  EXPECT_EQ(read(store), whole.substr(0, whole.size() - 10)) << "the damaged file is left as it was";

  write(store, whole);
  inbox_->Refresh();
  ASSERT_EQ(inbox_->GetList().GetCount(), 4);
  bool late = false;
  for (int i = 0; i < 4; ++i) {
    CMessageItem* item = static_cast<CMessageItem*>(inbox_->GetList().GetItem(i));
    if (item->GetName() == "Late") late = item->GetRecord().Kind == FAPI_KIND_FAX;
  }
  EXPECT_TRUE(late);
  DeleteFileA(picture.c_str());
}

TEST_F(InboxWindowTest, ChangesInTheStoreAreFollowedInPlace) {
  ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 20, "First", "1", "", 0), 0);
  ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 0, "Nobody's", "2", "", 0), 0);
  ASSERT_TRUE(Open());
  ASSERT_EQ(inbox_->GetList().GetCount(), 2);
  CDataListItem* first = nullptr;
  for (int i = 0; i < 2; ++i)
    if (static_cast<CMessageItem*>(inbox_->GetList().GetItem(i))->GetName() == "First") first = inbox_->GetList().GetItem(i);
  ASSERT_TRUE(first);
  auto all = items::CReceivedStore::ReadAll(0);
  static_cast<CMessageItem*>(first)->SetFlags(FAPI_MSG_SEEN, TRUE);
  {
    items::CQueueLock lock(0, FAPI_QUEUE_RECEIVED);
    ASSERT_EQ(FapiQueueDelete(0, FAPI_QUEUE_RECEIVED, FAPI_BY_INDEX, 1), 0);
  }
  inbox_->Refresh();
  ASSERT_EQ(inbox_->GetList().GetCount(), 1);
  EXPECT_EQ(inbox_->GetList().GetItem(0), first);  // the same item, updated
  EXPECT_EQ(static_cast<CMessageItem*>(first)->GetRecord().Flags, FAPI_MSG_SEEN);
}

TEST_F(InboxWindowTest, ARefusedPasswordReadsNothing) {
  ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 20, "Private", "1", "", 0), 0);
  ASSERT_TRUE(Open());
  ASSERT_EQ(inbox_->GetList().GetCount(), 1);

  RefusedSelection refused(inbox_, &inbox_->GetCombo(), &inbox_->GetList());
  inbox_->GetSelection().Clear();
  refused.SelectMailbox(20);
  EXPECT_EQ(refused.asked, 1);
  EXPECT_EQ(refused.GetMailbox(), -1);
  EXPECT_EQ(inbox_->GetCombo().GetCurSel(), -1);
  // A refresh, however it is reached, lists nothing without the password.
  int shown = -1, total = -1;
  refused.Refresh(&shown, &total);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(refused.GetItemCount(), 0);
  EXPECT_EQ(inbox_->GetList().GetCount(), 0);
}

TEST_F(InboxWindowTest, SortOrderWidthsPlacementAndMailboxAreKept) {
  ASSERT_TRUE(Open());
  int order = 0x8000 | colName;
  inbox_->GetList().SetSortOrder(&order, 1);
  int widths[colCount] = {500, 348, 348, 276, 400, 260};
  inbox_->GetList().SetFieldWidths(widths, colCount);
  inbox_->SetWindowPos(NULL, 40, 50, 640, 300, SWP_NOZORDER);
  Close();
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kViewMessageKey, "Sort", 0), unsigned(0x8000 | colName));
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\ViewMessage\\Widths", "00", 0), 500u);
  EXPECT_EQ(std::string(GetPrivateConfigString(HKEY_LOCAL_MACHINE, kViewMessageKey, "Mailbox", "")), "0");
  const std::string placement = (const char*)GetPrivateConfigString(HKEY_LOCAL_MACHINE, "Phone\\ViewMessage\\Placement", "00", "");
  EXPECT_NE(placement.find(",40,680,50,350"), std::string::npos) << placement;

  ASSERT_TRUE(Open());
  EXPECT_EQ(inbox_->GetList().GetCurrentSortOrder(), 0x8000 | colName);
  int again[colCount] = {};
  inbox_->GetList().GetFieldWidths(again, colCount);
  EXPECT_EQ(again[0], 500);
  CRect r;
  inbox_->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(40, 50, 680, 350));
}

TEST_F(InboxWindowTest, WithoutAPlaceTheWindowIsCentredAt700By350) {
  ASSERT_TRUE(Open());
  CRect r, screen;
  inbox_->GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 700);
  EXPECT_EQ(r.Height(), 350);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &screen, 0);
  EXPECT_LE(abs(r.CenterPoint().x - screen.CenterPoint().x), 1);
}

TEST_F(InboxWindowTest, TheRightHandColumnsScrollFullyOutFromUnderTheScrollBar) {
  for (int i = 0; i < 40; ++i) ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, 20, "Caller", "555", "", 0), 0);
  ASSERT_TRUE(Open());
  for (int width : {700, 420, 300}) {
    SCOPED_TRACE(width);
    inbox_->SetWindowPos(NULL, 0, 0, width, 350, SWP_NOZORDER | SWP_NOMOVE);
    CSortedListBox& list = inbox_->GetList();
    CScrollBar& vert = list.GetVertScrollBar();
    ASSERT_TRUE(vert.IsWindowVisible());
    list.SendMessage(WM_HSCROLL, SB_RIGHT, (LPARAM)list.GetHorzScrollBar().m_hWnd);
    vltest::Pump();
    CRect client, bar;
    list.GetClientRect(&client);
    vert.GetWindowRect(&bar);
    list.ScreenToClient(&bar);
    // However narrow the window is made, the list with its scroll bar stays inside it.
    CRect inside, listRect;
    inbox_->GetClientRect(&inside);
    list.GetWindowRect(&listRect);
    inbox_->ScreenToClient(&listRect);
    EXPECT_LE(listRect.right, inside.right - 8);
    // The last column's right edge lies left of the vertical scroll bar.
    EXPECT_LE(list.GetTotalWidth() - list.GetScrollOffset(), bar.left) << list.GetTotalWidth() << " "
                                                                        << list.GetScrollOffset();
    maintest::Shot(hwnd_, ("inbox_scrolled_" + std::to_string(width)).c_str());
  }
}

// A mailbox with a password is read only after the mailbox library's log-on granted it: a
// wrong password is refused there, a cancelled log-on leaves the list empty and the combo
// without a selection, and choosing the mailbox again asks again.
TEST_F(InboxWindowTest, APasswordedMailboxIsReadOnlyAfterTheLogOn) {
  const uint32_t kPrivate = 7201;
  inboxtest::MailboxSeed seed;
  ASSERT_TRUE(seed.Put(kPrivate, 1, "Private Box", "4321"));
  SetConfigOption(CFG_MAILBOX_PASSWORDS, 1, 0);
  SetPrivateConfigString(HKEY_LOCAL_MACHINE, kViewMessageKey, "Mailbox", "7201");
  ASSERT_GT(SimDeliver(FAPI_KIND_CALL, nullptr, kPrivate, "Private", "1", "", 0), 0);
  const std::string title = vltest::Ansi("Private Box (7201) inicio de sesión");
  auto logOn = [&](const char* password, bool cancel) {
    return [=]() {
      HWND d = vltest::FindTopWindow(title.c_str());
      if (d == NULL || !IsWindowEnabled(d)) return false;
      if (cancel) {
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        return true;
      }
      maintest::Shot(d, "mailbox-logon");
      SetWindowTextA(FindWindowExA(d, NULL, "Edit", NULL), password);
      vltest::PostClick(d, IDOK);
      return true;
    };
  };
  vltest::MessageBoxRecorder boxes;
  {
    vltest::UiScript script({logOn("1111", false), logOn(nullptr, true)});
    ASSERT_TRUE(Open());
  }
  ASSERT_EQ(boxes.Boxes().size(), 1u);  // the wrong password, told in the log-on
  EXPECT_EQ(inbox_->GetSelection().GetMailbox(), -1);
  EXPECT_EQ(inbox_->GetCombo().GetCurSel(), -1);
  EXPECT_EQ(inbox_->GetList().GetCount(), 0);

  const int index = inbox_->GetCombo().FindMailbox(kPrivate);
  ASSERT_GE(index, 0);
  {
    vltest::UiScript script({logOn("4321", false)});
    vltest::ChooseIndex(hwnd_, inbox_->GetCombo().GetDlgCtrlID(), index);
    EXPECT_TRUE(vltest::PumpUntil([&] { return script.Done(); }, 15000));
  }
  EXPECT_EQ(inbox_->GetSelection().GetMailbox(), long(kPrivate));
  ASSERT_EQ(inbox_->GetList().GetCount(), 1);
  EXPECT_EQ(static_cast<CMessageItem*>(inbox_->GetList().GetItem(0))->GetName(), "Private");
  maintest::Shot(hwnd_, "inbox-private-mailbox");
  Close();
  seed.Remove(kPrivate);
}

// Each letter of the inbox leads to one place: the menus' items, the bar and the controls
// share none, with and without the voice features; Alt+M, typed, opens the Messages menu
// rather than moving to the mailbox box.
TEST_F(InboxWindowTest, EveryMnemonicLeadsToOnePlaceAndAltMOpensTheMessagesMenu) {
  for (unsigned long voice : {1ul, 0ul}) {
    SCOPED_TRACE(voice);
    SetConfigOption(CFG_VOICE_FEATURES, voice, 0);
    ASSERT_TRUE(Open());
    EXPECT_EQ(vltest::MenuMnemonicClashes(hwnd_), std::vector<std::string>());
    HMENU popup = LoadMenuA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(voice ? IDR_INBOX_POPUP : IDR_INBOX_POPUP_NOVOICE));
    ASSERT_TRUE(popup);
    EXPECT_EQ(vltest::MenuMnemonicClashes(popup), std::vector<std::string>());
    DestroyMenu(popup);
    if (voice) {
      SetForegroundWindow(hwnd_);
      ASSERT_TRUE(vltest::PumpUntil([&] { return GetForegroundWindow() == hwnd_; }));
      const HWND focus = GetFocus();
      vltest::MenuWatch watch;
      vltest::PressChord({VK_MENU, 'M'});
      EXPECT_TRUE(vltest::PumpUntil([&] { return watch.Seen(); }, 3000));
      EXPECT_EQ(watch.Popup(), GetSubMenu(GetMenu(hwnd_), 1));
      EXPECT_EQ(GetFocus(), focus);
    }
    Close();
  }
}

}  // namespace
