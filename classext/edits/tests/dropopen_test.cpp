// The file pickers on a real dialog under Wine: lists filled from a folder, hidden
// extensions and title case, logos, the button's place, drawing and click, keys, data
// exchange and the file edit.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dropopen.h"
#include "edits_test_res.h"
#include "guitest.h"

namespace {

// A dialog that records the commands it receives and can answer the browse command.
class CPickerHost : public CDialog
{
public:
  // The dialog is modeless, so the tests run on while it is open. A failed Create raises nothing
  // here and shows only as a null m_hWnd, which the fixture's SetUp checks.
  CPickerHost() { Create(IDD_EDITHOST, NULL); }
  ~CPickerHost() { DestroyWindow(); }

  // id and code are the low and high words of WM_COMMAND's wParam. from is its lParam, the window
  // of the control that the command speaks for.
  struct Command { UINT id, code; HWND from; };
  std::vector<Command> commands;
  // The commands of a control, of one notification code when given.
  std::vector<Command> From(UINT id, int code = -1) const
  {
    // A negative code matches every notification. Zero is a code of its own, the one a click
    // carries, so it cannot serve as the wildcard.
    std::vector<Command> out;
    for (const Command& c : commands)
      if (c.id == id && (code < 0 || c.code == (UINT)code))
        out.push_back(c);
    return out;
  }
  // Stands in for the file dialog the dialog opens on the browse command.
  std::string browseAnswer;
  // Not owned. While it is null the browse command is recorded but not answered.
  CDropOpenList* browseList = nullptr;

protected:
  // The command is recorded before it is answered, so whatever the refilled list sends comes after
  // it in the vector. Code 0 on IDC_LOGO tells the browse click from the combo box's own
  // notifications, such as CBN_SELCHANGE, which carry other codes.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
  {
    commands.push_back({LOWORD(wParam), HIWORD(wParam), (HWND)lParam});
    if (LOWORD(wParam) == IDC_LOGO && HIWORD(wParam) == 0 && browseList)
      browseList->SetPathName(browseAnswer.c_str(), "*.FAX");
    return CDialog::OnCommand(wParam, lParam);
  }
};

std::string Str(const CString& s) { return std::string((const char*)s); }

// The entries in name order (the order of the folder's listing is the file system's).
std::vector<std::string> Entries(CComboBox& combo)
{
  std::vector<std::string> out;
  for (int i = 0; i < combo.GetCount(); ++i)
  {
    CString text;
    combo.GetLBText(i, text);
    out.push_back(Str(text));
  }
  // The sort goes by byte value, so capitals come before small letters: "BIG MEMO" stands before
  // "my letter". The expected vectors in the tests are written in that order.
  std::sort(out.begin(), out.end());
  return out;
}

// Takes the window's screen rectangle and maps it to the parent's client coordinates, treating the
// rectangle as two points. Positions can then be compared whatever place the dialog has on the
// screen.
CRect RectIn(HWND wnd, HWND parent)
{
  CRect r;
  ::GetWindowRect(wnd, &r);
  ::MapWindowPoints(NULL, parent, (LPPOINT)&r, 2);
  return r;
}

// A folder of its own under the temporary folder, removed with everything in it.
class TestFolder
{
public:
  explicit TestFolder(const char* name)
  {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    char full[MAX_PATH];
    // The process id in the name keeps test runs side by side out of each other's folder. The path
    // is made absolute because the tests compare it with the directory the lists report.
    GetFullPathNameA((std::string(temp) + name + std::to_string(GetCurrentProcessId())).c_str(), MAX_PATH, full, nullptr);
    path_ = full;
    // Removes what an earlier run with the same process id may have left, so that the folder
    // starts empty.
    Clear();
    CreateDirectoryA(path_.c_str(), nullptr);
    // The separator is added only after the folder is made. From here on a path is formed by plain
    // joining, as Path() + "SCAN.TIF".
    path_ += "\\";
  }
  ~TestFolder() { Clear(); }
  const std::string& Path() const { return path_; }
  std::string operator/(const char* name) const { return path_ + name; }
  void File(const char* name, DWORD attributes = 0)
  {
    // Makes an empty file, since the tests look at names and attributes and not at contents. The
    // attributes are set after the handle is closed.
    HANDLE h = CreateFileA((path_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A failed ASSERT leaves this function only; the test that called it goes on with the failure
    // noted.
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
    CloseHandle(h);
    if (attributes)
      SetFileAttributesA((path_ + name).c_str(), attributes);
  }
  void Folder(const char* name) { CreateDirectoryA((path_ + name).c_str(), nullptr); }

private:
  // Goes one level deep: files are deleted, and a subfolder goes only if it is empty, as those
  // made by Folder() are.
  void Clear()
  {
    // Works on a copy without the trailing separator, because the constructor calls this before
    // the separator is added and the destructor after it.
    std::string dir = path_;
    if (!dir.empty() && dir.back() == '\\')
      dir.pop_back();
    // With an empty path the search pattern below would be "\*", the root of the current drive.
    if (dir.empty())
      return;
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE)
    {
      do
      {
        std::string item = dir + "\\" + fd.cFileName;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveDirectoryA(item.c_str());
        else
        {
          // DeleteFile refuses a read-only file such as locked.tif, so the attributes are reset
          // first.
          SetFileAttributesA(item.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(item.c_str());
        }
      } while (FindNextFileA(find, &fd));
      // The search is closed before the folder is removed, as an open search handle can keep the
      // folder in place.
      FindClose(find);
    }
    RemoveDirectoryA(dir.c_str());
  }
  std::string path_;
};

// The members are destroyed in reverse order, the dialog before the folder. The lists are locals
// of the tests, so they are gone before both.
class DropOpenTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Filling a list moves the process's current directory to the listed folder, as the first test
    // checks, so the old one is kept for TearDown.
    GetCurrentDirectoryA(MAX_PATH, savedDir);
    ASSERT_TRUE(host.m_hWnd);
    // The names cover the cases the lists must tell apart: extensions in both cases, a ".fax" in
    // the middle of a name, files with the read-only and hidden attributes, a folder named like a
    // file, and another extension.
    docs.File("my letter.fax");
    docs.File("BIG MEMO.FAX");
    docs.File("my.fax notes.fax");
    docs.File("report.tif");
    docs.File("scan.TIF");
    docs.File("locked.tif", FILE_ATTRIBUTE_READONLY);
    docs.File("hidden.tif", FILE_ATTRIBUTE_HIDDEN);
    docs.Folder("folder.tif");
    docs.File("notes.txt");
  }
  // Runs before the members are destroyed. The folder could not be removed while it is still the
  // process's current directory.
  void TearDown() override { SetCurrentDirectoryA(savedDir); }
  // Adds the separator so that the result compares directly with TestFolder::Path().
  static std::string CurrentDir()
  {
    char dir[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, dir);
    return std::string(dir) + "\\";
  }

  char savedDir[MAX_PATH];
  TestFolder docs{"vl-dropopen"};
  CPickerHost host;
};

TEST_F(DropOpenTest, ListsThePlainFilesOfThePathsExtension)
{
  CDropOpenList list;
  ASSERT_TRUE(list.SubclassDlgItem(IDC_LOGO, &host));

  // The path's own extension wins over the pattern: ".tif" lists the tif files although "*.FAX" is
  // given. The name is asked for as "scan.tif" and finds "scan.TIF", so the match ignores case.
  const int selected = list.SetPathName((docs / "scan.tif").c_str(), "*.FAX");
  // Neither the read-only, the hidden file nor the folder; the sorted list keeps the names.
  const bool hiddenKept = (GetFileAttributesA((docs / "hidden.tif").c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0;
  EXPECT_TRUE(hiddenKept) << "the file system keeps no hidden attribute";
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"report.tif", "scan.TIF"}));
  EXPECT_EQ(selected, list.FindStringExact(-1, "scan.TIF"));
  EXPECT_EQ(list.GetCurSel(), selected);
  EXPECT_EQ(Str(list.GetDirectory()), docs.Path());
  // An index of -1 means the current selection. The entry keeps the file's spelling, while the
  // name given back is in capitals.
  EXPECT_EQ(Str(list.GetFileName(-1)), "SCAN.TIF");
  EXPECT_EQ(Str(list.GetFileName(list.FindStringExact(-1, "report.tif"))), "REPORT.TIF");
  EXPECT_EQ(Str(list.GetPathName(-1)), docs.Path() + "SCAN.TIF");
  EXPECT_EQ(CurrentDir(), docs.Path());

  // No extension: the given pattern.
  EXPECT_EQ(list.SetPathName((docs / "notes").c_str(), "*.txt"), -1);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"notes.txt"}));
  list.SetCurSel(-1);
  EXPECT_EQ(Str(list.GetFileName(-1)), "");
  EXPECT_EQ(Str(list.GetPathName(-1)), "");  // nothing chosen: no path, not the folder
  EXPECT_EQ(list.LongFileDir("*.nothing"), -1);
}

TEST_F(DropOpenTest, MissingFilesFoldersAndPaths)
{
  CDropOpenList list;
  ASSERT_TRUE(list.SubclassDlgItem(IDC_LOGO, &host));
  struct Case { std::string path; size_t entries; };
  const Case cases[] = {
      {docs / "absent.tif", 2},                     // the folder's files, none selected
      {docs / "no such folder\\report.tif", 0},     // a folder that does not exist
      {"", 0},
  };
  for (const Case& c : cases)
  {
    // Each case starts from a filled list with a selection, so an empty list or a selection of -1
    // afterwards is the work of the call under test and not a leftover.
    list.SetPathName((docs / "report.tif").c_str(), NULL);
    EXPECT_EQ(list.SetPathName(c.path.c_str(), "*.FAX"), -1) << c.path;
    EXPECT_EQ(Entries(list).size(), c.entries) << c.path;
    EXPECT_EQ(list.GetCurSel(), -1) << c.path;
  }
  EXPECT_EQ(list.SetPathName(NULL, NULL), -1);
  EXPECT_EQ(Str(list.GetDirectory()), "");

  // A path that cannot be made absolute stands as the only entry.
  const std::string tooLong = "C:\\" + std::string(300, 'a') + ".fax";
  // The path has 3 + 300 + 4 = 307 characters, more than MAX_PATH (260). The return value 0 is the
  // index of its single entry.
  EXPECT_EQ(list.SetPathName(tooLong.c_str(), "*.FAX"), 0);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{tooLong}));
  EXPECT_EQ(Str(list.GetDirectory()), "");
}

TEST_F(DropOpenTest, HiddenExtensionAndTitleCase)
{
  CDropOpenListEx list(TRUE, ".FAX");  // an extension hides, whatever the flag
  ASSERT_TRUE(list.SubclassDlgItem(IDC_LOGO, &host));
  const int selected = list.SetPathName((docs / "my letter.fax").c_str(), "*.FAX");
  // The extension is hidden whatever its case.
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"Big Memo", "My Letter", "My.fax Notes"}));
  EXPECT_EQ(selected, list.FindStringExact(-1, "My Letter"));
  EXPECT_EQ(list.GetCurSel(), selected);
  // The hidden extension comes back in small letters, although both the constructor's ".FAX" and a
  // file such as "BIG MEMO.FAX" have capitals.
  EXPECT_EQ(Str(list.GetFileName(-1)), "My Letter.fax");
  EXPECT_EQ(Str(list.GetFileName(list.FindStringExact(-1, "Big Memo"))), "Big Memo.fax");
  // Only a trailing extension is hidden and put back.
  EXPECT_EQ(Str(list.GetFileName(list.FindStringExact(-1, "My.fax Notes"))), "My.fax Notes.fax");
  EXPECT_EQ(Str(list.GetPathName(selected)), docs.Path() + "My Letter.fax");
  list.SetCurSel(-1);
  EXPECT_EQ(Str(list.GetFileName(-1)), "");
  EXPECT_EQ(Str(list.GetPathName(-1)), "");  // nothing chosen: no path, not the folder

  // With the third argument TRUE the entries keep the case of the file names. The list above
  // leaves it out and shows them in title case.
  CDropOpenListEx keep(FALSE, ".fax", TRUE);
  ASSERT_TRUE(keep.SubclassDlgItem(IDC_FILECOMBO, &host));
  const int keptSelected = keep.SetPathName((docs / "BIG MEMO.FAX").c_str(), "*.FAX");
  EXPECT_EQ(keptSelected, keep.FindStringExact(-1, "BIG MEMO"));
  EXPECT_EQ(Str(keep.GetFileName(keptSelected)), "BIG MEMO.fax");
  EXPECT_EQ(Entries(keep), (std::vector<std::string>{"BIG MEMO", "my letter", "my.fax notes"}));
  EXPECT_EQ(Str(keep.GetFileName(keep.FindStringExact(-1, "my letter"))), "my letter.fax");
}

// The dialog hides the logo extension in whatever case it is written, on the files in
// whatever case they are named; each entry names its file again, and only a real trailing
// extension is hidden.
TEST_F(DropOpenTest, TheHiddenExtensionIgnoresCase)
{
  // Three files end in the hidden extension in different cases. "fax.faxes" and "faxes.txt" only
  // resemble it and must stay out of the "*.FAX" listing.
  TestFolder logos("vl-logocase");
  for (const char* name : {"empresa.FAX", "carta.fax", "nota.Fax", "fax.faxes", "faxes.txt"})
    logos.File(name);
  for (const char* hidden : {".FAX", ".fax", ".Fax"})
  {
    // Every spelling gets a fresh dialog, so each list attaches to a control that no earlier list
    // has changed. The list is declared after the dialog and is therefore destroyed first.
    CPickerHost dialog;
    CDropOpenListEx list(FALSE, hidden);
    ASSERT_TRUE(list.SubclassDlgItem(IDC_LOGO, &dialog));
    const int selected = list.SetPathName((logos / "empresa.FAX").c_str(), "*.FAX");
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"Carta", "Empresa", "Nota"})) << hidden;
    EXPECT_EQ(selected, list.FindStringExact(-1, "Empresa")) << hidden;
    for (const char* entry : {"Carta", "Empresa", "Nota"})
    {
      // The path is put together from the entry and ".fax", so its case can differ from the
      // file's: "Empresa.fax" stands for "empresa.FAX". The attribute query shows that it still
      // names an existing file.
      const std::string path = Str(list.GetPathName(list.FindStringExact(-1, entry)));
      EXPECT_EQ(path, logos.Path() + entry + ".fax") << hidden;
      EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
    }

    // A longer extension that begins like the hidden one is the file's own.
    EXPECT_EQ(list.SetPathName((logos / "fax.faxes").c_str(), "*.FAX"), 0) << hidden;
    // The path's extension ".faxes" sets the listing, which leaves one file at index 0. The hidden
    // ".fax" is neither cut from the entry nor added to its path.
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"Fax.faxes"})) << hidden;
    EXPECT_EQ(Str(list.GetPathName(-1)), logos.Path() + "Fax.faxes") << hidden;
  }
}

// Opens the protected operations of the logo list.
class CTestLogoCombo : public CLogoCombo
{
public:
  using CLogoCombo::StripLogoExtension;
};

TEST_F(DropOpenTest, LogosWithoutTheirExtension)
{
  // Four of the seven files are listed. ".lgo" has no name before its extension, "plain" has no
  // extension and "other.txt" has a different one.
  TestFolder logos("vl-logos");
  for (const char* name : {"acme.lgo", "apex.lgo", "beta.lgo", "acme big.lgo", ".lgo", "plain", "other.txt"})
    logos.File(name);
  CTestLogoCombo list;
  ASSERT_TRUE(list.SubclassDlgItem(IDC_LOGO, &host));
  EXPECT_EQ(list.SetPathName((logos / "acme.lgo").c_str()), 0);  // the sorted list: acme first
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"acme", "acme big", "apex", "beta"}));
  EXPECT_EQ(Str(list.GetLogoExtension()), "lgo");
  EXPECT_EQ(Str(list.GetFileName(-1)), "acme.lgo");
  EXPECT_EQ(Str(list.GetPathName(list.FindStringExact(-1, "beta"))), logos.Path() + "beta.lgo");

  // Type-ahead: one step a key, wrapping.
  list.SetFocus();
  // The sorted entries are acme 0, acme big 1, apex 2 and beta 3. Starting from 0, each "a" goes
  // to the next entry with that letter: 1, 2, then past beta back to 0.
  vltest::SendKeys(host.m_hWnd, "a");
  EXPECT_EQ(list.GetCurSel(), 1);
  vltest::SendKeys(host.m_hWnd, "a");
  EXPECT_EQ(list.GetCurSel(), 2);
  vltest::SendKeys(host.m_hWnd, "a");
  EXPECT_EQ(list.GetCurSel(), 0);

  // An extension is cut only at the last dot of the last path part, and only with a name before
  // it. "a.b.pcx" gives "a.b", while the dot in the folder "logos.d" does not count.
  struct Case { const char* name; BOOL stripped; const char* rest; };
  const Case cases[] = {
      {"logo.fax", TRUE, "logo"},
      {"a.b.pcx", TRUE, "a.b"},
      {".fax", FALSE, ".fax"},
      {"plain", FALSE, "plain"},
      {"C:\\logos.d\\plain", FALSE, "C:\\logos.d\\plain"},
      {"C:\\logos.d\\.fax", FALSE, "C:\\logos.d\\.fax"},
  };
  for (const Case& c : cases)
  {
    // The name is shortened in place, so each case needs a CString of its own; a refused name must
    // come back unchanged.
    CString name(c.name);
    EXPECT_EQ(list.StripLogoExtension(name), c.stripped) << c.name;
    EXPECT_EQ(Str(name), c.rest) << c.name;
  }
  EXPECT_EQ(list.SetPathName(NULL), -1);
}

TEST_F(DropOpenTest, ButtonSitsAtTheRightEdgeAndFollowsTheList)
{
  HWND combo = ::GetDlgItem(host.m_hWnd, IDC_LOGO);
  // Measured before the list is attached, since attaching narrows the control to make room for the
  // button.
  const CRect before = RectIn(combo, host.m_hWnd);
  {
    CDropOpenList list;
    ASSERT_TRUE(list.SubclassDlgItem(IDC_LOGO, &host));
    CDropOpenButton& button = list.GetButton();
    ASSERT_TRUE(button.m_hWnd);
    const int w = 25;  // the nominal width before the button had its image
    const CRect after = RectIn(combo, host.m_hWnd);
    const CRect strip = RectIn(button.m_hWnd, host.m_hWnd);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right - (w - 1));
    // Picker and button together fill the old rectangle and share one pixel column. With a right
    // edge of 200 the list ends at 176 and the button runs from 175 to 200.
    EXPECT_EQ(strip, CRect(before.right - w, before.top, before.right, before.bottom));
    EXPECT_EQ(button.GetNominalWidth(), 14 + 5);
    // The dialog's Tab order follows the window order, so the button must stand directly behind
    // its list.
    EXPECT_EQ(::GetWindow(combo, GW_HWNDNEXT), button.m_hWnd);
    // The window's real id is 0, so looking up IDC_LOGO in the dialog finds the list and not the
    // button. The button object's own GetDlgCtrlID answers with the picker's id instead.
    EXPECT_EQ(::GetDlgCtrlID(button.m_hWnd), 0);
    EXPECT_EQ(button.GetDlgCtrlID(), IDC_LOGO);
    EXPECT_TRUE(button.GetStyle() & WS_VISIBLE);
    // The low four bits of a button's style hold its type.
    EXPECT_EQ(button.GetStyle() & 0x0F, (DWORD)BS_OWNERDRAW);

    list.EnableWindow(FALSE);
    EXPECT_FALSE(button.IsWindowEnabled());
    list.EnableWindow(TRUE);
    EXPECT_TRUE(button.IsWindowEnabled());

    // The handle is copied because the button object's m_hWnd is null once its window is
    // destroyed, and IsWindow on null would pass without testing anything.
    HWND buttonWnd = button.m_hWnd;
    list.DestroyWindow();
    EXPECT_FALSE(::IsWindow(buttonWnd));
  }
  EXPECT_FALSE(CDropOpenList().SubclassDlgItem(9999, &host));
}

TEST_F(DropOpenTest, ButtonDrawsRaisedPressedAndDisabled)
{
  CDropOpenList list;
  ASSERT_TRUE(list.SubclassDlgItem(IDC_LOGO, &host));
  CDropOpenButton& button = list.GetButton();

  const int cx = 25, cy = 21;
  HDC screen = ::GetDC(NULL);
  HDC dc = ::CreateCompatibleDC(screen);
  // Made compatible with the screen and not with the memory DC: a new memory DC holds a monochrome
  // bitmap, and a bitmap matching it would have no colours to check.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, cx, cy);
  ::ReleaseDC(NULL, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  // Calls DrawItem directly with a hand-filled structure, so each state can be drawn into the
  // bitmap without showing or pressing the real button.
  auto draw = [&](UINT state) {
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.hwndItem = button.m_hWnd;
    dis.hDC = dc;
    dis.rcItem = CRect(0, 0, cx, cy);
    dis.itemState = state;
    button.DrawItem(&dis);
  };
  // The bitmap may hold fewer colours than a COLORREF can name, so the expected colour is first
  // rounded to what the DC can show.
  auto shows = [&](COLORREF pixel, COLORREF color) { return pixel == ::GetNearestColor(dc, color); };
  const COLORREF frame = ::GetSysColor(COLOR_WINDOWFRAME), light = ::GetSysColor(COLOR_BTNHIGHLIGHT),
                 shadow = ::GetSysColor(COLOR_BTNSHADOW), face = ::GetSysColor(COLOR_BTNFACE);

  // The raised look from the left edge: frame in column 0, highlight in column 1, and two shadow
  // columns, 23 and 22, near the right edge of the 25-pixel width.
  draw(0);
  EXPECT_TRUE(shows(::GetPixel(dc, 0, 0), frame));
  EXPECT_TRUE(shows(::GetPixel(dc, 1, 5), light));
  EXPECT_TRUE(shows(::GetPixel(dc, cx - 2, 5), shadow));
  EXPECT_TRUE(shows(::GetPixel(dc, cx - 3, 5), shadow));
  EXPECT_TRUE(shows(::GetPixel(dc, 3, 3), face));
  // The image: its black outline, centred in the inner area (2..21 by 2..17).
  int dark = 0;
  for (int y = 2; y < cy - 3; ++y)
    for (int x = 2; x < cx - 3; ++x)
      dark += ::GetPixel(dc, x, y) == RGB(0, 0, 0);
  EXPECT_GT(dark, 20);

  // A button reached with Tab shows that it has the focus.
  std::vector<COLORREF> plain;
  // Pixels are stored row by row, so (x, y) is at y * cx + x: (3, 2) is element 53. The comparison
  // after the next drawing relies on this order.
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x)
      plain.push_back(::GetPixel(dc, x, y));
  draw(ODS_FOCUS);
  int changed = 0;
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x)
      changed += ::GetPixel(dc, x, y) != plain[(size_t)(y * cx + x)];
  EXPECT_GT(changed, 10);
  // The focus mark must leave the outer frame as it was.
  EXPECT_TRUE(shows(::GetPixel(dc, 0, 0), frame));

  // Pressed, the shadow moves to the left column and the right one takes the face colour, the
  // reverse of the raised look.
  draw(ODS_SELECTED);
  EXPECT_TRUE(shows(::GetPixel(dc, 1, 5), shadow));
  EXPECT_TRUE(shows(::GetPixel(dc, cx - 2, 5), face));

  draw(ODS_DISABLED);
  int stillDark = 0;
  for (int y = 2; y < cy - 3; ++y)
    for (int x = 2; x < cx - 3; ++x)
      stillDark += ::GetPixel(dc, x, y) == RGB(0, 0, 0);
  // A disabled button draws its image with fewer black pixels than the 'dark' counted in the
  // normal state.
  EXPECT_LT(stillDark, dark);

  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

TEST_F(DropOpenTest, BrowseClickReachesTheDialogAsThePickersCommand)
{
  CDropOpenListEx list(FALSE, ".FAX");
  ASSERT_TRUE(list.SubclassDlgItem(IDC_LOGO, &host));
  list.SetPathName((docs / "BIG MEMO.FAX").c_str(), "*.FAX");
  host.browseList = &list;
  host.browseAnswer = docs / "my letter.fax";

  HWND button = list.GetButton().m_hWnd;
  ::SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  vltest::Pump();
  std::vector<CPickerHost::Command> got = host.From(IDC_LOGO, 0);
  ASSERT_EQ(got.size(), 1u);
  // The command names the list as its sender although the button was clicked, so the dialog
  // handles the pair as one control.
  EXPECT_EQ(got[0].from, list.m_hWnd);
  EXPECT_EQ(::GetFocus(), list.m_hWnd);
  // The host refills the list while it handles the command, so the new path shows that the
  // dialog's answer took effect and was not overwritten afterwards.
  EXPECT_EQ(Str(list.GetPathName(-1)), docs.Path() + "My Letter.fax");

  // Released outside the button, or never pushed: no command.
  host.commands.clear();
  ::SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
  ::SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  // x = 200 lies far outside the 25-pixel button, so the first release cancels the push. The
  // second release then has no push to complete.
  vltest::Pump();
  EXPECT_TRUE(host.From(IDC_LOGO, 0).empty());
}

// Posts a key press as the keyboard would, to be handled by the message loop, which also does the
// dialog's Tab and Enter processing.
void PressKey(HWND wnd, UINT vk, bool shift = false)
{
  BYTE keys[256];
  ::GetKeyboardState(keys);
  // The high bit marks a key as held. Shift has to stay set until Pump has run, because the posted
  // messages are handled there and not when they are posted.
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(keys);
  // The message data carries a repeat count of 1 and the scan code from bit 16. The key-up adds
  // bits 30 and 31: the key was down, and is now being released.
  const LPARAM down = 1 | ((LPARAM)::MapVirtualKeyA(vk, 0) << 16);
  ::PostMessage(wnd, WM_KEYDOWN, vk, down);
  if (vk == VK_SPACE)
    ::PostMessage(wnd, WM_CHAR, ' ', down);
  ::PostMessage(wnd, WM_KEYUP, vk, down | (1u << 30) | (1u << 31));
  vltest::Pump();
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
}

// The browse buttons are reached with Tab right after their pickers, and Space or Enter on
// one does what its click does.
TEST_F(DropOpenTest, BrowseButtonsAreTabStopsAfterTheirPickersAndTakeSpaceAndEnter)
{
  CDropOpenListEx list(FALSE, ".FAX");
  ASSERT_TRUE(list.SubclassDlgItem(IDC_LOGO, &host));
  list.SetPathName((docs / "BIG MEMO.FAX").c_str(), "*.FAX");
  CFileOpenEdit edit;
  ASSERT_TRUE(edit.SubclassDlgItem(IDC_DOCUMENT, &host));
  HWND listButton = list.GetButton().m_hWnd;
  HWND editButton = edit.GetButton().m_hWnd;
  ASSERT_TRUE(listButton && editButton);
  host.browseList = &list;
  host.browseAnswer = docs / "my letter.fax";

  list.SetFocus();
  // Each picker is followed by its own button. Every key goes to the window that has the focus at
  // that moment, so one wrong step shows at once.
  const HWND forward[] = {listButton, edit.m_hWnd, editButton};
  for (HWND next : forward)
  {
    PressKey(::GetFocus(), VK_TAB);
    EXPECT_EQ(::GetFocus(), next);
  }
  const HWND backward[] = {edit.m_hWnd, listButton, list.m_hWnd};
  for (HWND previous : backward)
  {
    PressKey(::GetFocus(), VK_TAB, true);
    EXPECT_EQ(::GetFocus(), previous);
  }

  for (UINT vk : {VK_SPACE, VK_RETURN})
  {
    // The recorder keeps adding up, so it is emptied before each key; the count of one then
    // belongs to this key alone.
    host.commands.clear();
    ::SetFocus(listButton);
    vltest::Pump();
    PressKey(listButton, vk);
    std::vector<CPickerHost::Command> got = host.From(IDC_LOGO, 0);
    ASSERT_EQ(got.size(), 1u) << "key " << vk;
    EXPECT_EQ(got[0].from, list.m_hWnd);
    EXPECT_EQ(::GetFocus(), list.m_hWnd) << "key " << vk;  // back on the picker
    EXPECT_TRUE(host.From(IDOK).empty()) << "key " << vk;  // the dialog stays open
    EXPECT_EQ(Str(list.GetPathName(-1)), docs.Path() + "My Letter.fax");
  }

  host.commands.clear();
  ::SetFocus(editButton);
  vltest::Pump();
  PressKey(editButton, VK_SPACE);
  // The host answers the browse command for IDC_LOGO only, so here the command is just recorded
  // and the edit's text is not touched.
  EXPECT_EQ(host.From(IDC_DOCUMENT, 0).size(), 1u);
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
}

TEST_F(DropOpenTest, KeysAndDoubleClick)
{
  CDropOpenList list;
  ASSERT_TRUE(list.SubclassDlgItem(IDC_LOGO, &host));
  list.SetPathName((docs / "report.tif").c_str(), NULL);
  list.SetFocus();
  EXPECT_TRUE(list.SendMessage(WM_GETDLGCODE) & DLGC_WANTARROWS);
  // With the list closed, Enter and Esc stay with the dialog. Once it is dropped down it asks for
  // all keys, so that these two close the list and not the dialog.
  EXPECT_FALSE(list.SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS);

  vltest::SendKeys(host.m_hWnd, "{DOWN}");
  EXPECT_TRUE(list.GetDroppedState());
  EXPECT_EQ(list.GetCurSel(), 0);  // opening moves nothing
  EXPECT_TRUE(list.SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS);
  vltest::SendKeys(host.m_hWnd, "{DOWN}");
  EXPECT_EQ(list.GetCurSel(), 1);
  host.commands.clear();
  vltest::SendKeys(host.m_hWnd, "{ENTER}");
  EXPECT_FALSE(list.GetDroppedState());
  EXPECT_EQ(list.GetCurSel(), 1);
  // The choice made with the keys must also reach the dialog as a selection change, not just show
  // in the list.
  EXPECT_FALSE(host.From(IDC_LOGO, CBN_SELCHANGE).empty());
  EXPECT_TRUE(::IsWindowVisible(host.m_hWnd));  // Enter did not close the dialog

  vltest::SendKeys(host.m_hWnd, "{UP}");
  EXPECT_TRUE(list.GetDroppedState());
  vltest::SendKeys(host.m_hWnd, "{ESC}");
  EXPECT_FALSE(list.GetDroppedState());
  EXPECT_TRUE(::IsWindowVisible(host.m_hWnd));

  host.commands.clear();
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
  vltest::Pump();
  EXPECT_FALSE(list.GetDroppedState());
  EXPECT_EQ(host.From(IDC_LOGO, CBN_DBLCLK).size(), 1u);
}

// A dialog whose data exchange attaches a logo file list and moves its path.
class CExchangeHost : public CPickerHost
{
public:
  // The base constructor creates the window before this member exists and before the override
  // below takes effect. The list is therefore attached by the first UpdateData call in the test.
  CDropOpenListEx logo{FALSE, ".FAX"};
  CString path;
  // The order matters: the first call attaches the list, and the second moves the path through it.
  void DoDataExchange(CDataExchange* pDX) override
  {
    DDX_DropOpenList(pDX, IDC_LOGO, logo);
    DDX_DropOpenString(pDX, IDC_LOGO, path);
  }
};

TEST_F(DropOpenTest, DataExchangeAttachesAndMovesThePath)
{
  CExchangeHost dialog;
  ASSERT_TRUE(dialog.UpdateData(FALSE));
  ASSERT_TRUE(dialog.logo.m_hWnd);
  HWND button = dialog.logo.GetButton().m_hWnd;
  ASSERT_TRUE(button);
  ASSERT_TRUE(dialog.UpdateData(FALSE));  // attached once
  // The same button window shows that a repeated exchange neither attaches the list again nor
  // makes a second button.
  EXPECT_EQ(dialog.logo.GetButton().m_hWnd, button);

  dialog.logo.SetPathName((docs / "my letter.fax").c_str(), "*.FAX");
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(Str(dialog.path), docs.Path() + "My Letter.fax");

  // Loading: the entry that begins with the value; an empty value selects nothing.
  dialog.path = "Big";
  ASSERT_TRUE(dialog.UpdateData(FALSE));
  // "Big" is the beginning of "Big Memo", the first of the sorted entries, hence index 0.
  EXPECT_EQ(dialog.logo.GetCurSel(), 0);
  dialog.path = "";
  ASSERT_TRUE(dialog.UpdateData(FALSE));
  EXPECT_EQ(dialog.logo.GetCurSel(), -1);

  // A control that is not there: the framework's not-supported exception.
  CDataExchange dx(&dialog, FALSE);
  CDropOpenList missing;
  bool thrown = false;
  try
  {
    DDX_DropOpenList(&dx, 9999, missing);
  }
  catch (CException* e)
  {
    thrown = e->IsKindOf(RUNTIME_CLASS(CNotSupportedException));
    // MFC exceptions are caught by pointer, and the handler has to release them with Delete.
    e->Delete();
  }
  EXPECT_TRUE(thrown);
}

TEST_F(DropOpenTest, FileEditOnAnEditAndOnAComboBox)
{
  HWND edit = ::GetDlgItem(host.m_hWnd, IDC_DOCUMENT);
  const CRect before = RectIn(edit, host.m_hWnd);
  CFileOpenEdit document;
  ASSERT_TRUE(document.SubclassDlgItem(IDC_DOCUMENT, &host));
  HWND button = document.GetButton().m_hWnd;
  ASSERT_TRUE(button);
  // The same layout as with the list: the edit gives up 24 pixels and the 25-pixel button overlaps
  // it by one.
  EXPECT_EQ(RectIn(edit, host.m_hWnd).right, before.right - 24);
  EXPECT_EQ(RectIn(button, host.m_hWnd), CRect(before.right - 25, before.top, before.right, before.bottom));
  EXPECT_EQ(::GetWindow(edit, GW_HWNDNEXT), button);

  document.SetWindowText("C:\\Docs\\Letter.TXT");
  // Text set through the file edit is turned into small letters. The selection from 3 to 7 below
  // covers "docs", the end being the position after the last character.
  EXPECT_EQ(vltest::GetText(edit), "c:\\docs\\letter.txt");
  document.SetSel(3, 7);
  DWORD start = 0, end = 0;
  ::SendMessage(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
  EXPECT_EQ(start, 3u);
  EXPECT_EQ(end, 7u);

  ::SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  vltest::Pump();
  ASSERT_EQ(host.From(IDC_DOCUMENT, 0).size(), 1u);
  EXPECT_EQ(::GetFocus(), edit);

  document.EnableWindow(FALSE);
  EXPECT_FALSE(::IsWindowEnabled(button));
  document.EnableWindow(TRUE);

  CFileOpenEdit onCombo;
  ASSERT_TRUE(onCombo.SubclassDlgItem(IDC_FILECOMBO, &host));
  onCombo.SetWindowText("A.FAX");
  onCombo.SetSel(0, 1);
  // A combo box has its own message for the selection of its edit part, which packs the start into
  // the low word and the end into the high word. SetSel must therefore work on both kinds of
  // control.
  DWORD sel = (DWORD)::SendMessage(onCombo.m_hWnd, CB_GETEDITSEL, 0, 0);
  EXPECT_EQ(LOWORD(sel), 0);
  EXPECT_EQ(HIWORD(sel), 1);
  EXPECT_EQ(vltest::GetText(onCombo.m_hWnd), "a.fax");

  // A button made without attaching the control.
  CFileOpenEdit unattached;
  // InitDlgItem fails for an id the dialog lacks. For an existing control it makes the button but
  // leaves the object's own m_hWnd null; the button still reports the control's id.
  EXPECT_FALSE(unattached.InitDlgItem(9999, &host));
  EXPECT_TRUE(unattached.InitDlgItem(IDC_PLAIN, &host));
  EXPECT_EQ(unattached.m_hWnd, (HWND)NULL);
  EXPECT_EQ(unattached.GetButton().GetDlgCtrlID(), IDC_PLAIN);
}

} // namespace
