// Where modal dialogs and property sheets open: centred on their owner, or in the work area
// when they have none, kept inside the work area; a window that puts itself at a saved place
// while it initialises stays there.
#include "afxdlgs.h"
#include "guitest.h"
#include "test_resource.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Runs a modal window and reads its rectangle once it is visible, then closes it.
struct Measure {
  // Called on each timer tick, because the window does not exist yet when the measurement is set
  // up.
  std::function<HWND()> find;
  CRect rect;
  bool done = false;
};
// A timer procedure gets no user data, so the running measurement is reached through this pointer.
// It allows one measurement at a time.
Measure* g_pMeasure = nullptr;

void CALLBACK MeasureTimer(HWND, UINT, UINT_PTR nID, DWORD) {
  Measure* m = g_pMeasure;
  if (m == nullptr || m->done) return;
  HWND h = m->find();
  // Until the window is visible the timer just keeps ticking; the rectangle is read only after the
  // window has been shown, when its placing is done.
  if (h == NULL || !::IsWindowVisible(h)) return;
  ::KillTimer(NULL, nID);
  m->done = true;
  ::GetWindowRect(h, &m->rect);
  ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
}

CRect RunAndMeasure(std::function<HWND()> find, const std::function<void()>& run) {
  Measure m;
  m.find = std::move(find);
  g_pMeasure = &m;
  // A timer without a window belongs to the thread, so the modal loop inside run() dispatches it.
  // The system picks the id, and MeasureTimer receives the same id to stop it.
  UINT_PTR nTimer = ::SetTimer(NULL, 0, 30, MeasureTimer);
  run();
  ::KillTimer(NULL, nTimer);
  // m is a local, so the pointer must not outlive this call.
  g_pMeasure = nullptr;
  EXPECT_TRUE(m.done) << "the window never came up";
  return m.rect;
}

CRect WorkArea() {
  CRect rect;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rect, 0);
  return rect;
}

// Centred on the area, as far as whole pixels allow, and inside the work area.
void ExpectCentredOn(const CRect& area, const CRect& rect) {
  CPoint c = rect.CenterPoint(), a = area.CenterPoint();
  // Centres are whole pixels, so odd sizes can't match exactly. On an area from 0 to 600 the
  // centre is 300; a window 301 wide at 149 has its centre at 299.
  EXPECT_LE(abs(c.x - a.x), 1) << "window " << rect.left << "," << rect.top << " " << rect.Width() << "x" << rect.Height();
  EXPECT_LE(abs(c.y - a.y), 1) << "window " << rect.left << "," << rect.top << " " << rect.Width() << "x" << rect.Height();
}

void ExpectInside(const CRect& area, const CRect& rect) {
  EXPECT_GE(rect.left, area.left);
  EXPECT_GE(rect.top, area.top);
  EXPECT_LE(rect.right, area.right);
  EXPECT_LE(rect.bottom, area.bottom);
}

class COwnerWindow : public CWnd {
 public:
  explicit COwnerWindow(const CRect& rect) {
    CreateEx(0, NULL, "Placement owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect.left, rect.top, rect.Width(),
             rect.Height(), NULL, NULL);
  }
  ~COwnerWindow() { DestroyWindow(); }
};

class CSimplePage : public CPropertyPage {
 public:
  CSimplePage() : CPropertyPage(IDD_PROP_THIRD) {}
};

// A dialog or sheet that restores its saved place while it initialises, before or after the
// framework's own initialisation.
enum class Restore { none, beforeBase, afterBase };

template <class TBase>
class CPlaced : public TBase {
 public:
  // Whatever follows the place goes to the base's constructor: a template id and owner for a
  // dialog, a caption and owner for a sheet.
  template <class... TArgs>
  CPlaced(Restore restore, CPoint pt, TArgs... args) : TBase(args...), m_restore(restore), m_pt(pt) {}

 protected:
  BOOL OnInitDialog() override {
    // The harder order: the framework's initialisation, with its centring, comes afterwards and
    // has to leave the window where this put it. SWP_NOSIZE makes the zero sizes count for
    // nothing.
    if (m_restore == Restore::beforeBase) this->SetWindowPos(NULL, m_pt.x, m_pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    BOOL bResult = TBase::OnInitDialog();
    if (m_restore == Restore::afterBase) this->SetWindowPos(NULL, m_pt.x, m_pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return bResult;
  }
  Restore m_restore;
  CPoint m_pt;
};

using CPlacedDialog = CPlaced<CDialog>;

class CPlacedSheet : public CPlaced<CPropertySheet> {
 public:
  CPlacedSheet(CWnd* pOwner, Restore restore, CPoint pt) : CPlaced(restore, pt, "Placed sheet", pOwner) { AddPage(&m_page); }

 private:
  CSimplePage m_page;
};

CRect RunDialog(CWnd* pOwner, Restore restore = Restore::none, CPoint pt = CPoint()) {
  CPlacedDialog dlg(restore, pt, (UINT)IDD_SAMPLE, pOwner);
  // The dialog is found by its caption; RunSheet asks the sheet object instead, whose handle is
  // NULL until the window exists.
  return RunAndMeasure([] { return vltest::FindTopWindow("Test Program Dialog"); }, [&] { dlg.DoModal(); });
}

CRect RunSheet(CWnd* pOwner, Restore restore = Restore::none, CPoint pt = CPoint()) {
  CPlacedSheet sheet(pOwner, restore, pt);
  return RunAndMeasure([&] { return sheet.GetSafeHwnd(); }, [&] { sheet.DoModal(); });
}

using RunFn = CRect (*)(CWnd*, Restore, CPoint);
struct Kind {
  const char* name;
  RunFn run;
};
// Default arguments are lost through a function pointer, so the tests pass all three arguments.
const Kind kKinds[] = {{"dialog", &RunDialog}, {"sheet", &RunSheet}};

TEST(Placement, CentredOnTheOwner) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    // A requested rectangle; it is replaced by the one the window really got before anything is
    // compared with it.
    CRect ownerRect(120, 90, 720, 590);
    COwnerWindow owner(ownerRect);
    ::GetWindowRect(owner.m_hWnd, &ownerRect);
    CRect rect = k.run(&owner, Restore::none, CPoint());
    ExpectCentredOn(ownerRect, rect);
  }
}

TEST(Placement, CentredInTheWorkAreaWithoutAnOwner) {
  // Without an owner a dialog would turn to the main window, so this case is real only if there is
  // none.
  ASSERT_EQ(nullptr, AfxGetMainWnd());
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    CRect rect = k.run(NULL, Restore::none, CPoint());
    ExpectCentredOn(WorkArea(), rect);
  }
}

TEST(Placement, KeptInsideTheWorkAreaWhenTheOwnerIsAtItsEdge) {
  CRect area = WorkArea();
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    // The owner's centre lies 10 pixels left of the right edge and 5 above the bottom. A window
    // centred there would stick out if wider than 20 or taller than 10 pixels, so it must be
    // pushed back.
    COwnerWindow owner(CRect(area.right - 60, area.bottom - 40, area.right + 40, area.bottom + 30));
    CRect rect = k.run(&owner, Restore::none, CPoint());
    ExpectInside(area, rect);
  }
}

TEST(Placement, ASavedPlaceSetWhileInitialisingIsKept) {
  for (const Kind& k : kKinds) {
    for (Restore restore : {Restore::beforeBase, Restore::afterBase}) {
      SCOPED_TRACE(std::string(k.name) + (restore == Restore::beforeBase ? ", before" : ", after") + " the framework's init");
      COwnerWindow owner(CRect(200, 150, 700, 550));
      // The owner's centre is (450, 350), so centring would give (37, 43) only to a window of 826
      // by 614 pixels. The point therefore tells a kept place from a centred one.
      CRect rect = k.run(&owner, restore, CPoint(37, 43));
      EXPECT_EQ(CPoint(37, 43), rect.TopLeft());
    }
  }
}

}  // namespace
