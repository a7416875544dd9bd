// CToolHelp and its tip window.
#include "toolhelp.h"

#include "stdwinapp.h"

// Runs the delayed tip for items under the mouse as a state machine held in static members, so the
// process has one tip, one timer and one current item. StartHelp takes the item under the cursor
// and moves the machine on, HelpTimerProc moves it on as time passes, and both go through
// SetHelpState, which creates or destroys the tip window and sets the timer for the new state.
// CToolHelpWnd measures its text, sizes itself around it and paints it.
UINT CToolHelp::m_HelpID = 0;
CRect CToolHelp::m_HelpRect(0, 0, 0, 0);
CPoint CToolHelp::m_HelpPosition(0, 0);
UINT CToolHelp::m_HelpAlign = 0;
UINT CToolHelp::m_HelpState = CToolHelp::Idle;
UINT_PTR CToolHelp::m_HelpTimer = 0;
// A starting value far from ordinary cursor positions, so that the first StartHelp is not mistaken
// for a repeat.
CPoint CToolHelp::m_LastCursor(-32768, -32768);
CToolHelpWnd CToolHelp::m_HelpWnd;

namespace {
const UINT kWaitMs = 1250;
const UINT kShowMs = 50;
const UINT kGraceMs = 500;
}  // namespace

// A negative GetKeyState means that the key is down. The main window itself must be active, so
// tips stop while a dialog has the activation.
BOOL CToolHelp::IsHelpEnabled() {
  CStdWinApp* app = GetStdApp();
  if (app == NULL || !app->ToolHelpEnabled()) return FALSE;
  if (::GetCapture() != NULL) return FALSE;
  if (::GetKeyState(VK_MENU) < 0 || ::GetKeyState(VK_LBUTTON) < 0) return FALSE;
  CWnd* main = app->m_pMainWnd;
  return main != NULL && main->GetSafeHwnd() != NULL && ::GetActiveWindow() == main->m_hWnd;
}

void CToolHelp::KillTimer() {
  if (m_HelpTimer != 0) ::KillTimer(NULL, m_HelpTimer);
  m_HelpTimer = 0;
}

void CToolHelp::SetTimer(UINT elapse) {
  // With a NULL window each ::SetTimer makes a new timer, so the old one must go first or it would
  // keep ticking with its id lost.
  KillTimer();
  m_HelpTimer = ::SetTimer(NULL, 0, elapse, HelpTimerProc);
}

void CToolHelp::DestroyTip() {
  if (m_HelpWnd.GetSafeHwnd() != NULL) m_HelpWnd.DestroyWindow();
}

// Returns 1 once the state is entered. A return of 0 leaves state, timer and tip as they were, and
// the caller picks the fallback.
int CToolHelp::SetHelpState(UINT state) {
  switch (state) {
    case Idle:
      DestroyTip();
      KillTimer();
      break;
    case Waiting:
      SetTimer(kWaitMs);
      break;
    case Showing: {
      CStdWinApp* app = GetStdApp();
      CString text = app != NULL ? app->GetToolHelp(m_HelpID) : CString();
      if (text.IsEmpty()) return 0;
      // m_HelpWnd is reused for each tip and must be detached from its old window before Create.
      DestroyTip();
      m_HelpWnd.Create(text, m_HelpPosition, m_HelpAlign);
      SetTimer(kShowMs);
      break;
    }
    case Grace:
      DestroyTip();
      SetTimer(kGraceMs);
      break;
    default:
      return 0;
  }
  m_HelpState = state;
  return 1;
}

void CToolHelp::StartHelp(UINT id, RECT* rect, POINT* point, UINT type) {
  CPoint cursor;
  ::GetCursorPos(&cursor);
  // Windows also sends mouse moves when the cursor has not moved, for instance after a window
  // appears; these must not restart the wait.
  if (cursor == m_LastCursor) return;
  m_LastCursor = cursor;
  if (!IsHelpEnabled()) return;
  UINT previous = m_HelpID;
  m_HelpID = id;
  m_HelpAlign = type;
  if (rect != NULL)
    m_HelpRect = *rect;
  else
    m_HelpRect.SetRectEmpty();
  if (point != NULL) {
    m_HelpPosition = *point;
  } else {
    // Below the cursor's middle: with a cursor height of 32 and y at 100, the tip starts at 117.
    m_HelpPosition = CPoint(cursor.x - 4, cursor.y + ::GetSystemMetrics(SM_CYCURSOR) / 2 + 1);
  }
  switch (m_HelpState) {
    case Idle:
      if (id != 0) SetHelpState(Waiting);
      break;
    case Waiting:
      // Each move restarts the full wait, so the tip comes only after the mouse has rested.
      SetHelpState(id != 0 ? Waiting : Idle);
      break;
    case Showing:
      // The same id keeps its tip. A new item without text closes the old tip and starts the grace
      // period.
      if (id != previous && !SetHelpState(Showing)) SetHelpState(Grace);
      break;
    case Grace:
      // Within the grace period the next item's tip appears without the wait.
      if (id != 0) SetHelpState(Showing);
      break;
  }
}

void CToolHelp::EndHelp() { SetHelpState(Idle); }

void CALLBACK CToolHelp::HelpTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  CPoint cursor;
  ::GetCursorPos(&cursor);
  // An empty rectangle contains no point.
  BOOL inside = !m_HelpRect.IsRectEmpty() && m_HelpRect.PtInRect(cursor);
  switch (m_HelpState) {
    case Waiting:
      if (inside && IsHelpEnabled()) {
        if (!SetHelpState(Showing)) SetHelpState(Idle);
      } else {
        SetHelpState(Idle);
      }
      break;
    case Showing:
      if (!IsHelpEnabled())
        SetHelpState(Idle);
      else if (!inside)
        SetHelpState(Grace);
      break;
    case Grace:
      SetHelpState(Idle);
      break;
    default:
      // A tick already queued when its timer was killed can still arrive in Idle.
      KillTimer();
      break;
  }
}

// --- CToolHelpWnd ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CToolHelpWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CToolHelpWnd::CToolHelpWnd() : m_nTextX(0), m_nTextY(0) {}

CToolHelpWnd::~CToolHelpWnd() {
  if (m_hWnd != NULL) DestroyWindow();
}

BOOL CToolHelpWnd::Create(const char* text, CPoint position, UINT type) {
  if (m_font.GetSafeHandle() != NULL) m_font.DeleteObject();
  CClientDC screen(NULL);
  // Eight points in pixels, rounded: at 96 dpi (768 + 36) / 72 gives 11, negative to ask for
  // character height.
  int height = -(screen.GetDeviceCaps(LOGPIXELSY) * 8 + 36) / 72;
  if (!m_font.CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_SWISS, "Helv"))
    return FALSE;
  CFont* old = screen.SelectObject(&m_font);
  CSize extent = screen.GetTextExtent(text, (int)strlen(text));
  TEXTMETRIC tm;
  screen.GetTextMetrics(&tm);
  screen.SelectObject(old);

  // Half a character and a border pixel on each side: with an average width of 6 and a 60 pixel
  // text, the text starts at 4 in a window 68 wide.
  m_nTextX = tm.tmAveCharWidth / 2 + 1;
  m_nTextY = 2;
  int width = extent.cx + tm.tmAveCharWidth + 2;
  int tall = extent.cy + tm.tmExternalLeading + 4;
  int x = position.x, y = position.y;
  // The type says which corner lies at position: 0 top left, 1 top right, 2 bottom left, 3 bottom
  // right.
  if (type == 1 || type == 3) x -= width;
  if (type == 2 || type == 3) y -= tall;

  CStdWinApp* app = GetStdApp();
  CWnd* owner = app != NULL ? app->m_pMainWnd : NULL;
  LPCTSTR windowClass = AfxRegisterWndClass(CS_SAVEBITS, ::LoadCursor(NULL, IDC_ARROW));
  // The text travels as the window text, which OnPaint reads back.
  if (!CreateEx(0, windowClass, text, 0xC0000000, CRect(x, y, x + width, y + tall), owner, 0))
    return FALSE;
  // Taking the activation from the main window would make IsHelpEnabled fail at the next tick and
  // close the tip.
  ShowWindow(SW_SHOWNOACTIVATE);
  UpdateWindow();
  return TRUE;
}

void CToolHelpWnd::OnPaint() {
  CPaintDC dc(this);
  CRect rect;
  GetClientRect(&rect);
  CBrush frame(::GetSysColor(COLOR_WINDOWFRAME));
  dc.FrameRect(&rect, &frame);
  rect.DeflateRect(1, 1);
  CBrush fill(RGB(255, 255, 128));
  dc.FillRect(&rect, &fill);
  CString text;
  GetWindowText(text);
  CFont* old = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.TextOut(m_nTextX, m_nTextY, text);
  dc.SelectObject(old);
}

void CToolHelpWnd::OnDestroy() {
  CWnd::OnDestroy();
  if (m_font.GetSafeHandle() != NULL) m_font.DeleteObject();
}
