// The About box shows the product's texts and this system's registered owner, and every
// text of the program's windows fits its control.
#include <gtest/gtest.h>

#include <windows.h>

#include <vlpcfg.h>

#include "about.h"
#include "guitest.h"
#include "mainapp.h"
#include "mainenv.h"
#include "resource.h"
#include "textfit.h"

namespace {

const char kNtKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion";

// Opens the About box and reads its texts while it runs.
struct AboutTexts {
  std::string caption, title, version, date, label, identity, owner, organization;
};

// The box is read from inside its own message loop: a thread timer is set first, ShowAboutBox then
// blocks, and Tick fills t and closes the box, so t is complete when the call returns. The static
// pointer is needed because a timer callback gets no argument of the caller's.
AboutTexts ReadAboutBox() {
  AboutTexts t;
  static AboutTexts* out;
  out = &t;
  struct Reader {
    static BOOL CALLBACK FindBox(HWND w, LPARAM lp) {
      // The box is known by its identity control, so the test depends on neither its caption nor
      // its window class. Returning FALSE ends the enumeration at the first match.
      if (GetDlgItem(w, IDC_ABOUT_IDENTITY) == NULL) return TRUE;
      *reinterpret_cast<HWND*>(lp) = w;
      return FALSE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
      HWND box = NULL;
      EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
      // The box may not exist yet at a tick. The timer keeps running and the search is repeated
      // 100 ms later.
      if (box == NULL) return;
      KillTimer(NULL, id);
      out->caption = vltest::GetText(box);
      out->title = vltest::GetText(box, IDC_ABOUT_TITLE);
      out->version = vltest::GetText(box, IDC_ABOUT_VERSION);
      out->date = vltest::GetText(box, IDC_ABOUT_DATE);
      out->label = vltest::GetText(box, IDC_ABOUT_LABEL);
      out->identity = vltest::GetText(box, IDC_ABOUT_IDENTITY);
      out->owner = vltest::GetText(box, IDC_ABOUT_OWNER);
      out->organization = vltest::GetText(box, IDC_ABOUT_ORGANIZATION);
      if (const char* shot = getenv("VL_MAIN_SHOTS")) vltest::CaptureWindow(box, (std::string(shot) + "\\about.bmp").c_str());
      // The OK command is posted, not sent, so Tick returns before the box handles it and closes.
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
  };
  // Without a window SetTimer ignores the id 0 and makes a new one, which Tick receives and needs
  // for KillTimer.
  SetTimer(NULL, 0, 100, Reader::Tick);
  ShowAboutBox(NULL);
  return t;
}

TEST(AboutBox, ShowsTheProductTextsAndTheRegisteredOwner) {
  maintest::ResetConfig();
  BuildProgramTitles();
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kNtKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL), ERROR_SUCCESS);
  // Both old values are read before the first write, since the test changes the machine's real
  // registry and puts them back at the end.
  const CString oldOwner = CAboutDialog::RegisteredValue("RegisteredOwner");
  const CString oldOrganization = CAboutDialog::RegisteredValue("RegisteredOrganization");
  // The size counts the terminating zero: 9 characters of "Ann Owner" plus 1 make 10.
  RegSetValueExA(key, "RegisteredOwner", 0, REG_SZ, reinterpret_cast<const BYTE*>("Ann Owner"), 10);
  RegDeleteValueA(key, "RegisteredOrganization");

  AboutTexts t = ReadAboutBox();
  EXPECT_EQ(t.caption, "About Vellora Liaison");
  EXPECT_EQ(t.title, std::string((const char*)GetProductString(PROD_NAME_REGISTERED)) + " Liaison");
  EXPECT_EQ(t.version, (const char*)GetProductString(PROD_VERSION));
  EXPECT_EQ(t.date, (const char*)GetProductString(PROD_RELEASE_DATE));
  EXPECT_EQ(t.label, (const char*)GetProductString(PROD_RELEASE_LABEL));
  EXPECT_EQ(t.identity, (const char*)GetProductString(PROD_IDENTITY_CODE));
  EXPECT_EQ(t.owner, "Ann Owner");
  EXPECT_EQ(t.organization, "");  // a missing value leaves the text empty

  // The checks above are EXPECTs, which let the test go on after a failure, so these restoring
  // lines are still reached.
  RegSetValueExA(key, "RegisteredOwner", 0, REG_SZ, reinterpret_cast<const BYTE*>((const char*)oldOwner),
                 oldOwner.GetLength() + 1);
  // A missing value reads as an empty text, so an empty old organization is not written back.
  if (!oldOrganization.IsEmpty())
    RegSetValueExA(key, "RegisteredOrganization", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>((const char*)oldOrganization), oldOrganization.GetLength() + 1);
  RegCloseKey(key);
}

TEST(ProgramTexts, FitTheirControls) {
  // The report is compared with an empty text so that a failure prints the misfits themselves.
  EXPECT_EQ(vltest::TextMisfitReport(NULL), "");
}

}  // namespace
