// GDI objects and device contexts, menus and accelerators, the common controls and the
// common dialogs.
#include "afxcmn.h"
#include "afxdlgs.h"
#include "afxwin.h"
#include "guitest.h"
#include "test_resource.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Drives the framework's wrappers for GDI, menus, common controls, dialogs, printing, the
// clipboard and the wait cursor against real system objects, then reads the effect back as pixels,
// states, text or handles. Tests keep their objects as locals, so the order of selecting,
// detaching and destroying matters inside each one. Parent windows are created hidden and
// destroyed explicitly. The file dialog is tested two ways: once by filling its structure without
// opening it, and once modally, with the dialog's own callbacks posting the input that closes it.
TEST(Gdi, MemoryDcDrawsWithPensBrushesAndMappingModes) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(NULL));
  CClientDC screen(NULL);
  CBitmap bitmap;
  // Compatible with the screen, not with dc: a new memory DC holds a monochrome bitmap, and a
  // bitmap matched to that could not return the colours tested below.
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 40, 30));
  CBitmap* pOld = dc.SelectObject(&bitmap);
  ASSERT_NE(nullptr, pOld);
  CBrush red(RGB(255, 0, 0));
  dc.FillRect(CRect(0, 0, 40, 30), &red);
  EXPECT_EQ(RGB(255, 0, 0), dc.GetPixel(5, 5));
  dc.FillSolidRect(10, 10, 5, 5, RGB(0, 0, 255));
  EXPECT_EQ(RGB(0, 0, 255), dc.GetPixel(12, 12));
  CPen pen(PS_SOLID, 1, RGB(0, 255, 0));
  CPen* pOldPen = dc.SelectObject(&pen);
  dc.MoveTo(0, 20);
  // The end point is not drawn, so x runs from 0 to 39, the full width of the bitmap.
  dc.LineTo(40, 20);
  EXPECT_EQ(RGB(0, 255, 0), dc.GetPixel(30, 20));
  // The pen is destroyed before dc, and GDI will not properly delete a pen that is still selected.
  dc.SelectObject(pOldPen);

  // A stock object comes back as a temporary wrapper of the right class.
  CGdiObject* pStock = dc.SelectStockObject(BLACK_BRUSH);
  EXPECT_TRUE(pStock->IsKindOf(RUNTIME_CLASS(CBrush)));
  // The second lookup must find the existing wrapper in the temporary map instead of making
  // another.
  EXPECT_EQ(pStock, CGdiObject::FromHandle(pStock->m_hObject));

  dc.SetMapMode(MM_LOMETRIC);  // 0.1 mm, y upwards
  // 254 units of 0.1 mm are 25.4 mm. The negative y points down, so both device coordinates come
  // out positive, 96 each at 96 dpi.
  CPoint pt(254, -254);        // one inch
  dc.LPtoDP(&pt);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), pt.x);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), pt.y);
  // HIMETRIC units are 0.01 mm, so 2540 is again one inch.
  CSize size(2540, 2540);
  dc.HIMETRICtoDP(&size);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), size.cx);
  dc.SelectObject(pOld);
  // Idle processing discards temporary wrappers, so pStock, pOld and pOldPen must not be used
  // after this.
  AfxGetApp()->OnIdle(1);
}

TEST(Gdi, FontsRegionsAndPalettes) {
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(120, "Arial"));
  LOGFONT lf;
  ASSERT_EQ((int)sizeof(lf), font.GetLogFont(&lf));
  CClientDC dc(NULL);
  // CreatePointFont takes tenths of a point, so 120 is 12 points. At 96 dpi that is 12 * 96 / 72 =
  // 16, stored as -16 because a negative height means character height.
  EXPECT_EQ(-::MulDiv(12, dc.GetDeviceCaps(LOGPIXELSY), 72), lf.lfHeight);

  CRgn rgn, other, both;
  ASSERT_TRUE(rgn.CreateRectRgn(0, 0, 10, 10));
  ASSERT_TRUE(other.CreateRectRgn(20, 0, 30, 10));
  // CombineRgn needs a destination region that already exists, so an empty one is made first.
  ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
  EXPECT_EQ(COMPLEXREGION, both.CombineRgn(&rgn, &other, RGN_OR));
  EXPECT_TRUE(both.PtInRegion(25, 5));
  // x = 15 lies in the gap between the squares, which end at 10 and begin at 20.
  EXPECT_FALSE(both.PtInRegion(15, 5));
  HGDIOBJ h = rgn.m_hObject;
  // An attached object is in the permanent map, so the lookup returns rgn itself and not a
  // temporary wrapper.
  EXPECT_EQ(&rgn, CGdiObject::FromHandle(h));
  rgn.DeleteObject();
  EXPECT_EQ(nullptr, rgn.m_hObject);

  // LOGPALETTE has room for one entry only; the second must follow it directly in memory, as the
  // entry count of 2 promises.
  struct {
    LOGPALETTE lp;
    PALETTEENTRY more[1];
  } pal = {{0x300, 2, {{255, 0, 0, 0}}}, {{0, 0, 255, 0}}};
  CPalette palette;
  ASSERT_TRUE(palette.CreatePalette(&pal.lp));
  EXPECT_EQ(2, palette.GetEntryCount());
  EXPECT_EQ(1u, palette.GetNearestPaletteIndex(RGB(0, 0, 250)));
}

TEST(Menus, LoadSubMenusChecksRadioAndDefault) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_TESTMENU));
  CMenu* pFile = menu.GetSubMenu(0);
  ASSERT_NE(nullptr, pFile);
  EXPECT_EQ(4u, pFile->GetMenuItemCount());
  CString text;
  pFile->GetMenuString(ID_TEST_OPEN, text, MF_BYCOMMAND);
  EXPECT_STREQ("&Open", text);
  pFile->CheckMenuItem(ID_TEST_OPEN, MF_BYCOMMAND | MF_CHECKED);
  EXPECT_NE(0u, pFile->GetMenuState(ID_TEST_OPEN, MF_BYCOMMAND) & MF_CHECKED);
  pFile->EnableMenuItem(ID_TEST_SAVE, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_NE(0u, pFile->GetMenuState(ID_TEST_SAVE, MF_BYCOMMAND) & MF_GRAYED);
  CMenu* pView = menu.GetSubMenu(1);
  ASSERT_TRUE(pView->CheckMenuRadioItem(ID_TEST_SMALL, ID_TEST_LARGE, ID_TEST_LARGE, MF_BYCOMMAND));
  // The size must be set before the call, and the mask limits what is filled in to the type and
  // state checked below.
  MENUITEMINFO mii = {sizeof(mii), MIIM_FTYPE | MIIM_STATE};
  ::GetMenuItemInfo(pView->m_hMenu, ID_TEST_LARGE, FALSE, &mii);
  EXPECT_NE(0u, mii.fType & MFT_RADIOCHECK);
  EXPECT_NE(0u, mii.fState & MFS_CHECKED);
  ASSERT_TRUE(pFile->SetDefaultItem(ID_TEST_OPEN));
  // Without the by-position argument the result is a command id, not an index.
  EXPECT_EQ(ID_TEST_OPEN, pFile->GetDefaultItem(0));
  EXPECT_NE(nullptr, AfxLoadAccelerators(MAKEINTRESOURCE(IDR_TESTMENU)));
}

TEST(Controls, ListTreeSliderSpinProgressTabsImagesAndTips) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "Controls", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, NULL, NULL));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &parent, 1));
  EXPECT_EQ(0, list.InsertColumn(0, "Name", LVCFMT_LEFT, 80));
  EXPECT_EQ(1, list.InsertColumn(1, "Number", LVCFMT_LEFT, 80));
  EXPECT_EQ(0, list.InsertItem(0, "Ada"));
  EXPECT_TRUE(list.SetItemText(0, 1, "555-0100"));
  EXPECT_TRUE(list.SetItemData(0, 42));
  EXPECT_STREQ("555-0100", list.GetItemText(0, 1));
  EXPECT_EQ(42u, list.GetItemData(0));
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  POSITION pos = list.GetFirstSelectedItemPosition();
  EXPECT_EQ(0, list.GetNextSelectedItem(pos));
  // The position doubles as the loop end: it becomes null once the last selected item has been
  // returned.
  EXPECT_EQ(nullptr, pos);

  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 100, 200, 200), &parent, 2));
  HTREEITEM hRoot = tree.InsertItem("Root");
  HTREEITEM hChild = tree.InsertItem("Child", hRoot);
  EXPECT_EQ(hChild, tree.GetChildItem(hRoot));
  EXPECT_EQ(hRoot, tree.GetParentItem(hChild));
  EXPECT_STREQ("Child", tree.GetItemText(hChild));
  EXPECT_TRUE(tree.ItemHasChildren(hRoot));

  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, CRect(200, 0, 400, 30), &parent, 3));
  slider.SetRange(0, 200);
  slider.SetPos(150);
  EXPECT_EQ(150, slider.GetPos());
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(200, 40, 220, 60), &parent, 4));
  spin.SetRange(1, 99);
  spin.SetPos(7);
  int lo, hi;
  spin.GetRange(lo, hi);
  EXPECT_EQ(1, lo);
  EXPECT_EQ(99, hi);
  // The high word is an error flag, which is set when the spin control has no buddy window as
  // here, so only the low word is compared.
  EXPECT_EQ(7, LOWORD(spin.GetPos()));
  CProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, CRect(200, 70, 400, 90), &parent, 5));
  progress.SetRange(0, 10);
  progress.SetStep(3);
  progress.StepIt();
  EXPECT_EQ(3, progress.GetPos());
  CTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(200, 100, 400, 200), &parent, 6));
  EXPECT_EQ(0, tabs.InsertItem(0, "One"));
  EXPECT_EQ(1, tabs.InsertItem(1, "Two"));
  tabs.SetCurSel(1);
  EXPECT_EQ(1, tabs.GetCurSel());
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 4));
  EXPECT_EQ(0, images.Add(::LoadIcon(NULL, IDI_APPLICATION)));
  EXPECT_EQ(1, images.GetImageCount());
  list.SetImageList(&images, LVSIL_SMALL);
  EXPECT_EQ(&images, list.GetImageList(LVSIL_SMALL));
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&parent));
  EXPECT_TRUE(tips.AddTool(&slider, "Volume"));
  EXPECT_EQ(1, tips.GetToolCount());
  CString tipText;
  tips.GetText(tipText, &slider);
  EXPECT_STREQ("Volume", tipText);
  // A list view without the shared-image-list style destroys its image lists along with itself.
  // Detaching first leaves images as the sole owner.
  list.SetImageList(NULL, LVSIL_SMALL);
  parent.DestroyWindow();
}

// Multiple selections as the dialog leaves them in the name buffer.
TEST(FileDialog, NextPathNameWalksMultipleSelections) {
  struct Case {
    DWORD flags;
    std::vector<char> buffer;
    std::vector<std::string> expected;
  };
  // Takes the length explicitly because the zeros inside the text would end an ordinary string
  // copy.
  auto Z = [](const char* s, size_t n) { return std::vector<char>(s, s + n); };
  // Explorer style separates the directory and names with zeros, the old style with spaces. A lone
  // selection is a full path and is returned unchanged. The doubled space in the fourth row must
  // not yield an empty name, and the root directory in the last must not gain a second backslash.
  const Case cases[] = {
      {OFN_EXPLORER | OFN_ALLOWMULTISELECT, Z("C:\\dir\0a.txt\0b.txt\0\0", 20), {"C:\\dir\\a.txt", "C:\\dir\\b.txt"}},
      {OFN_EXPLORER | OFN_ALLOWMULTISELECT, Z("C:\\dir\\one.txt\0\0", 16), {"C:\\dir\\one.txt"}},
      {OFN_EXPLORER, Z("C:\\x.fax\0\0", 10), {"C:\\x.fax"}},
      {OFN_ALLOWMULTISELECT, Z("C:\\dir a.txt  b.txt\0", 20), {"C:\\dir\\a.txt", "C:\\dir\\b.txt"}},
      {OFN_ALLOWMULTISELECT, Z("C:\\ a.txt\0", 10), {"C:\\a.txt"}},
  };
  for (const Case& c : cases) {
    CFileDialog dlg(TRUE);
    std::vector<char> buffer = c.buffer;
    // Resize before taking the pointer below, since growing the vector can move its storage.
    buffer.resize(buffer.size() + 4, '\0');
    dlg.m_ofn.Flags = c.flags;
    dlg.m_ofn.lpstrFile = buffer.data();
    dlg.m_ofn.nMaxFile = (DWORD)buffer.size();
    std::vector<std::string> names;
    // The limit of 10 ends the loop even if the position never becomes null; no row expects more
    // than two names.
    for (POSITION pos = dlg.GetStartPosition(); pos != NULL && names.size() < 10;)
      names.push_back((LPCTSTR)dlg.GetNextPathName(pos));
    EXPECT_EQ(c.expected, names) << c.buffer.data();
  }
}

// An Explorer-style save dialog: the hook attaches the object, OnInitDone runs, the typed
// name is offered to OnFileNameOK, which refuses once and accepts the second time.
class CProbeFileDialog : public CFileDialog {
 public:
  CProbeFileDialog() : CFileDialog(FALSE, "txt", NULL, OFN_HIDEREADONLY, "Text (*.txt)|*.txt|All (*.*)|*.*||") {}
  int m_nInitDone = 0, m_nInitDialog = 0, m_nFileOK = 0;

 protected:
  BOOL OnInitDialog() override {
    m_nInitDialog++;
    return CFileDialog::OnInitDialog();
  }
  void OnInitDone() override {
    m_nInitDone++;
    CFileDialog::OnInitDone();
    TypeAndConfirm();
  }
  BOOL OnFileNameOK() override {
    // Returning TRUE keeps the dialog open. The first call therefore queues another confirmation
    // before refusing, or the modal loop would wait for a user.
    if (++m_nFileOK == 1) {
      TypeAndConfirm();  // refused: the dialog stays, try again
      return TRUE;
    }
    return FALSE;
  }
  void TypeAndConfirm() {
    // In an Explorer-style dialog m_hWnd is a child of the real dialog, so messages go to its
    // parent. The click is posted, not sent, so that the calling handler returns before the dialog
    // acts on it.
    HWND hFrame = ::GetParent(m_hWnd);
    ::SendMessage(hFrame, CDM_SETCONTROLTEXT, 0x47c /* cmb13 */, (LPARAM) "Z:\\tmp\\vlframe_probe.txt");
    ::SendMessage(hFrame, CDM_SETCONTROLTEXT, 0x480 /* edt1 */, (LPARAM) "Z:\\tmp\\vlframe_probe.txt");
    ::PostMessage(hFrame, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(hFrame, IDOK));
  }
};

TEST(FileDialog, ExplorerDialogCallsTheOverridables) {
  CProbeFileDialog dlg;
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(1, dlg.m_nInitDialog);
  EXPECT_EQ(1, dlg.m_nInitDone);
  EXPECT_EQ(2, dlg.m_nFileOK);
  EXPECT_STREQ("vlframe_probe.txt", dlg.GetFileName());
  EXPECT_STREQ("txt", dlg.GetFileExt());
  EXPECT_EQ(nullptr, dlg.m_hWnd);
}

TEST(PrintDialog, DefaultsAndPrinterDcAreKept) {
  CPrintDialog dlg(FALSE);
  if (!dlg.GetDefaults()) GTEST_SKIP() << "no printer in this prefix";
  ASSERT_NE(nullptr, dlg.m_pd.hDevNames);
  CString device = dlg.GetDeviceName();
  EXPECT_FALSE(device.IsEmpty());
  HGLOBAL hDevNames = dlg.m_pd.hDevNames;
  HDC hDC = dlg.CreatePrinterDC();
  ASSERT_NE(nullptr, hDC);
  EXPECT_GT(::GetDeviceCaps(hDC, HORZRES), 0);
  ::DeleteDC(hDC);
  // The blocks stay with the object for the next call.
  EXPECT_EQ(hDevNames, dlg.m_pd.hDevNames);
  // GetDevMode locks the block, hence the matching unlock below.
  LPDEVMODE pDevMode = dlg.GetDevMode();
  if (pDevMode != NULL) {
    EXPECT_STREQ(device, (const char*)pDevMode->dmDeviceName);
    ::GlobalUnlock(dlg.m_pd.hDevMode);
  }
  ::GlobalFree(dlg.m_pd.hDevNames);
  if (dlg.m_pd.hDevMode) ::GlobalFree(dlg.m_pd.hDevMode);
}

TEST(Clipboard, SharedFileRoundTrip) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "Clip", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL));
  UINT nFormat = ::RegisterClipboardFormatA("VlFrame Test Data");
  CSharedFile out;
  const char data[] = "record\0with zero";
  // sizeof counts the inner zero and the terminator: 6 + 1 + 9 + 1 = 17 bytes.
  out.Write(data, sizeof(data));
  ASSERT_TRUE(AfxSetClipboardData(&owner, nFormat, out));
  CSharedFile in;
  ASSERT_TRUE(AfxGetClipboardData(&owner, nFormat, in));
  // The 16 spare bytes let a rounded-up block be read without cutting it off.
  char back[sizeof(data) + 16] = {};
  UINT n = in.Read(back, sizeof(back));
  EXPECT_GE(n, sizeof(data));  // the block may be rounded up
  EXPECT_EQ(0, memcmp(data, back, sizeof(data)));
  EXPECT_FALSE(AfxGetClipboardData(&owner, ::RegisterClipboardFormatA("VlFrame Absent"), in));
  owner.DestroyWindow();
}

TEST(WaitCursor, NestsAndRestores) {
  HCURSOR hBefore = ::GetCursor();
  {
    CWaitCursor wait;
    {
      CWaitCursor inner;
    }
    // Ending the inner object must leave the hourglass up while the outer one lives.
    EXPECT_EQ(::LoadCursor(NULL, IDC_WAIT), ::GetCursor());
  }
  EXPECT_EQ(hBefore, ::GetCursor());
}

}  // namespace
