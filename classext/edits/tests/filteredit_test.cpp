// The filter, check-linked and multi-line edits on a real dialog under Wine: typed and pasted
// text, the text limit and masking, the linked check box, Enter in a multi-line edit.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>

#include "edits_test_res.h"
#include "filteredit.h"
#include "guitest.h"

namespace {

class CEditHost : public CDialog
{
public:
  CEditHost() { Create(IDD_EDITHOST, NULL); }
  ~CEditHost() { DestroyWindow(); }
};

void PutOnClipboard(HWND owner, const char* text)
{
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  size_t size = strlen(text) + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  memcpy(GlobalLock(block), text, size);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

class FilterEditTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.m_hWnd);
    ASSERT_TRUE(password.SubclassDlgItem(IDC_PASSWORD, &host));
    ASSERT_TRUE(phone.SubclassDlgItem(IDC_PHONE, &host));
    password.SetFilter(FILTER_DIGITS);
    password.LimitText(8);
    phone.SetFilter(FILTER_PHONENUMBER);
  }
  std::string Type(CFilterEdit& edit, const char* keys)
  {
    edit.SetWindowText("");
    edit.SetFocus();
    vltest::SendKeys(host.m_hWnd, keys);
    return vltest::GetText(edit.m_hWnd);
  }

  CEditHost host;
  CFilterEdit password, phone;
};

TEST_F(FilterEditTest, TypedCharactersPassTheFilter)
{
  struct Case { bool phoneNumber; const char* keys; const char* text; };
  const Case cases[] = {
      {false, "12a3", "123"},
      {false, "9 8-7", "987"},
      {false, "12{BACK}4", "14"},          // backspace always passes
      {false, "1234567890", "12345678"},   // the text limit holds
      {true, "555 1234 x12X", "555 1234 x12X"},
      {true, "+1(555)a-b#*,", "+1(555)-#*,"},
      {true, "w@W;5", "5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Type(c.phoneNumber ? phone : password, c.keys), c.text) << c.keys;
  EXPECT_NE(password.GetPasswordChar(), 0);  // the log-on field is shown masked
  EXPECT_EQ(vltest::GetText(host.m_hWnd, IDC_PASSWORD), "12345678");
}

// An input method's characters come back to the edit as typed ones and meet the filter.
TEST_F(FilterEditTest, InputMethodCharactersPassTheFilter)
{
  password.SetWindowText("");
  password.SetFocus();
  for (WPARAM ch : {(WPARAM)'4', (WPARAM)'q', (WPARAM)0x8250 /* a double-byte character */, (WPARAM)'2'})
    password.SendMessage(WM_IME_CHAR, ch, 1);
  vltest::Pump();
  EXPECT_EQ(vltest::GetText(password.m_hWnd), "42");
}

TEST_F(FilterEditTest, FilterSelection)
{
  EXPECT_TRUE(password.IsAllowFilter());
  EXPECT_STREQ(password.GetFilter(), "0123456789");
  EXPECT_FALSE(phone.IsAllowFilter());
  EXPECT_EQ(phone.GetFilter().Find('x'), -1);
  EXPECT_EQ(phone.GetFilter().Find('X'), -1);
  EXPECT_NE(phone.GetFilter().Find('w'), -1);

  // Other small values change nothing; a text keeps the allow flag.
  phone.SetFilter((const char*)7);
  EXPECT_FALSE(phone.IsAllowFilter());
  phone.SetFilter("abc");
  EXPECT_FALSE(phone.IsAllowFilter());
  EXPECT_TRUE(phone.IsCharAccepted('d'));
  EXPECT_FALSE(phone.IsCharAccepted('a'));
  EXPECT_TRUE(phone.IsCharAccepted(VK_BACK));

  // A fresh edit allows nothing but backspace until it gets a filter.
  CFilterEdit fresh;
  EXPECT_FALSE(fresh.IsCharAccepted('1'));
  EXPECT_TRUE(fresh.IsCharAccepted(VK_BACK));
}

TEST_F(FilterEditTest, PastedTextPassesTheFilterWhole)
{
  password.SetWindowText("1");
  password.SetSel(1, 1);
  PutOnClipboard(host.m_hWnd, "12ab");
  password.Paste();
  EXPECT_EQ(vltest::GetText(password.m_hWnd), "1");  // refused whole, nothing lost

  PutOnClipboard(host.m_hWnd, "234\r\nabc");
  password.Paste();
  EXPECT_EQ(vltest::GetText(password.m_hWnd), "1234");  // the first line only

  PutOnClipboard(host.m_hWnd, "567890123");
  password.Paste();
  EXPECT_EQ(vltest::GetText(password.m_hWnd), "12345678");  // within the limit

  phone.SetWindowText("");
  PutOnClipboard(host.m_hWnd, "555-1234 x9");
  phone.Paste();
  EXPECT_EQ(vltest::GetText(phone.m_hWnd), "555-1234 x9");
  PutOnClipboard(host.m_hWnd, "CALL");
  phone.Paste();
  EXPECT_EQ(vltest::GetText(phone.m_hWnd), "555-1234 x9");

  // A read-only edit takes no paste, by message or by key.
  phone.SetReadOnly(TRUE);
  PutOnClipboard(host.m_hWnd, "77");
  phone.SetSel(0, 0);
  phone.Paste();
  EXPECT_EQ(vltest::GetText(phone.m_hWnd), "555-1234 x9");
  phone.SendMessage(WM_CHAR, 0x16, 1);  // Ctrl+V
  EXPECT_EQ(vltest::GetText(phone.m_hWnd), "555-1234 x9");
}

// A key as the keyboard gives it, with Ctrl or Shift held: key-down and key-up, translated
// into characters by the dialog's message loop as real keys are.
void PressWith(HWND wnd, UINT modifier, UINT vk)
{
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[modifier] = 0x80;
  ::SetKeyboardState(keys);
  const LPARAM down = 1 | ((LPARAM)::MapVirtualKeyA(vk, 0) << 16) | (vk == VK_INSERT ? (1 << 24) : 0);
  ::PostMessage(wnd, WM_KEYDOWN, vk, down);
  ::PostMessage(wnd, WM_KEYUP, vk, down | (1u << 30) | (1u << 31));
  vltest::Pump();
  keys[modifier] = 0;
  ::SetKeyboardState(keys);
}

TEST_F(FilterEditTest, ClipboardKeysPasteThroughTheFilter)
{
  const struct {
    const char* name;
    UINT modifier, vk;
  } keys[] = {{"Ctrl+V", VK_CONTROL, 'V'}, {"Shift+Insert", VK_SHIFT, VK_INSERT}};
  for (const auto& k : keys) {
    password.SetWindowText("1");
    password.SetFocus();
    password.SetSel(1, 1);
    PutOnClipboard(host.m_hWnd, "234");
    PressWith(password.m_hWnd, k.modifier, k.vk);
    EXPECT_EQ(vltest::GetText(password.m_hWnd), "1234") << k.name;

    // Letters in the pasted text: the paste is refused whole and the text stays as it was.
    PutOnClipboard(host.m_hWnd, "5b6");
    PressWith(password.m_hWnd, k.modifier, k.vk);
    EXPECT_EQ(vltest::GetText(password.m_hWnd), "1234") << k.name;
  }

  // The other editing keys of the edit work in a filtered edit as well: undo.
  password.SetWindowText("12");
  password.SetSel(2, 2);
  PutOnClipboard(host.m_hWnd, "34");
  PressWith(password.m_hWnd, VK_CONTROL, 'V');
  EXPECT_EQ(vltest::GetText(password.m_hWnd), "1234");
  PressWith(password.m_hWnd, VK_CONTROL, 'Z');
  EXPECT_EQ(vltest::GetText(password.m_hWnd), "12");
  password.SetWindowText("1234");
  PressWith(password.m_hWnd, VK_CONTROL, 'A');  // a control character, never inserted
  EXPECT_EQ(vltest::GetText(password.m_hWnd), "1234");
}

TEST(CheckLinkedEditTest, BoxFollowsTypingAndDeleting)
{
  CEditHost host;
  CCheckLinkedEdit edit;
  ASSERT_TRUE(edit.SubclassDlgItem(IDC_LINKED, &host));
  edit.SetFocus();

  // Without a link nothing is checked.
  vltest::SendKeys(host.m_hWnd, "a");
  EXPECT_FALSE(vltest::IsChecked(host.m_hWnd, IDC_LINKCHECK));
  edit.SetWindowText("");

  edit.SetCheckLink(IDC_LINKCHECK);
  vltest::SendKeys(host.m_hWnd, "a");
  EXPECT_TRUE(vltest::IsChecked(host.m_hWnd, IDC_LINKCHECK));
  vltest::SendKeys(host.m_hWnd, "{BACK}");
  EXPECT_EQ(vltest::GetText(edit.m_hWnd), "");
  EXPECT_FALSE(vltest::IsChecked(host.m_hWnd, IDC_LINKCHECK));

  vltest::SendKeys(host.m_hWnd, "xy{HOME}{DEL}");
  EXPECT_TRUE(vltest::IsChecked(host.m_hWnd, IDC_LINKCHECK));  // text left
  vltest::SendKeys(host.m_hWnd, "{DEL}");
  EXPECT_FALSE(vltest::IsChecked(host.m_hWnd, IDC_LINKCHECK));

  // Cutting and pasting count as typing.
  PutOnClipboard(host.m_hWnd, "pasted");
  edit.Paste();
  EXPECT_TRUE(vltest::IsChecked(host.m_hWnd, IDC_LINKCHECK));
  edit.SetSel(0, -1);
  edit.Cut();
  EXPECT_FALSE(vltest::IsChecked(host.m_hWnd, IDC_LINKCHECK));

  // The program setting the text leaves the box as it is.
  edit.SetWindowText("set");
  EXPECT_FALSE(vltest::IsChecked(host.m_hWnd, IDC_LINKCHECK));
}

TEST(MultiLineEditTest, EnterBreaksTheLineAndOkGetsItsLookBack)
{
  CEditHost host;
  CMultiLineEdit notes;
  ASSERT_TRUE(notes.SubclassDlgItem(IDC_NOTES, &host));
  HWND ok = ::GetDlgItem(host.m_hWnd, IDOK);
  auto okIsDefault = [&] { return (::GetWindowLongA(ok, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON; };

  notes.SetFocus();
  vltest::Pump();
  EXPECT_FALSE(okIsDefault());
  vltest::SendKeys(host.m_hWnd, "one{ENTER}two");
  EXPECT_EQ(vltest::GetText(notes.m_hWnd), "one\r\ntwo");
  EXPECT_TRUE(::IsWindow(host.m_hWnd) && ::IsWindowVisible(host.m_hWnd));

  // Leaving for a button: the button shows itself as the default one, OK stays plain.
  ::SetFocus(::GetDlgItem(host.m_hWnd, IDC_OTHER_BUTTON));
  vltest::Pump();
  EXPECT_FALSE(okIsDefault());

  notes.SetFocus();
  vltest::Pump();
  ::SetFocus(::GetDlgItem(host.m_hWnd, IDC_PLAIN));
  vltest::Pump();
  EXPECT_TRUE(okIsDefault());
}

} // namespace
