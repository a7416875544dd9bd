/*
 * Shows the progress of long operations and supplies small window, rectangle and folder helpers.
 * The dialog keeps an overall position plus a position within the current step, and ShowPosition
 * hands their sum to the bar, which paints itself. Operations report through SetText, NextStep and
 * SetStepPos and poll CheckCancel, whose message pumping is what lets a press of Cancel reach the
 * flag. Create disables the owner and Close gives its input back, so the two belong together.
 */
#include "progress.h"

#include "dlgres.h"
#include "stdwinapp.h"
#include "vwhelpers.h"

/////////////////////////////////////////////////////////////////////////////
// CProgressBar

BEGIN_MESSAGE_MAP(CProgressBar, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CProgressBar::CProgressBar() : m_nMin(0), m_nMax(0x7FFFFFFF), m_nPos(0) {}

void CProgressBar::SetRange(int a, int b, BOOL bUpdate) {
  m_nMin = a < b ? a : b;
  m_nMax = a < b ? b : a;
  // Keeping the position inside the new range is what holds GetText and OnPaint between nothing
  // and full.
  if (m_nPos < m_nMin) m_nPos = m_nMin;
  if (m_nPos > m_nMax) m_nPos = m_nMax;
  Repaint(bUpdate);
}

void CProgressBar::SetPos(int pos, BOOL bUpdate) {
  if (pos < m_nMin) pos = m_nMin;
  if (pos > m_nMax) pos = m_nMax;
  if (pos == m_nPos) return;
  m_nPos = pos;
  Repaint(bUpdate);
}

// The product is taken in 64 bits because a position near the default maximum times 100 overflows
// an int. The division truncates: 2 of 3 gives "66%".
CString CProgressBar::GetText() const {
  CString text;
  if (m_nMax > m_nMin)
    text.Format("%d%%", (int)((long long)(m_nPos - m_nMin) * 100 / ((long long)m_nMax - m_nMin)));
  return text;
}

void CProgressBar::Repaint(BOOL bUpdate) {
  if (m_hWnd == NULL) return;
  Invalidate(FALSE);
  // UpdateWindow paints at once, so the bar moves even while the operation pumps no messages.
  if (bUpdate) UpdateWindow();
}

// OnPaint covers the whole client area, so erasing first would only make the bar flicker.
BOOL CProgressBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CProgressBar::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CBrush frame(::GetSysColor(COLOR_WINDOWFRAME));
  dc.FrameRect(&client, &frame);
  CRect inside = client;
  inside.InflateRect(-1, -1);
  if (inside.IsRectEmpty()) return;

  const long long span = (long long)m_nMax - m_nMin;
  // Position 1 in a range of 0 to 4 fills 50 of 200 pixels. An empty range fills none, which also
  // avoids dividing by zero.
  const int done = span > 0 ? (int)((long long)(m_nPos - m_nMin) * inside.Width() / span) : 0;
  CRect filled = inside, rest = inside;
  filled.right = inside.left + done;
  rest.left = filled.right;

  const CString text = GetText();
  CFont* font = GetParent() != NULL ? GetParent()->GetFont() : NULL;
  CFont* oldFont = font != NULL ? dc.SelectObject(font) : NULL;
  dc.SetBkMode(TRANSPARENT);
  // Each half is drawn with its own clip region, so the text changes colour where the bar
  // ends.
  const struct {
    CRect part;
    COLORREF back, fore;
  } halves[2] = {{filled, RGB(0x60, 0x00, 0x60), RGB(255, 255, 255)}, {rest, RGB(255, 255, 255), RGB(0, 0, 0)}};
  for (const auto& half : halves) {
    // At 0% and at 100% one of the halves has no width.
    if (half.part.IsRectEmpty()) continue;
    CRgn clip;
    clip.CreateRectRgnIndirect(&half.part);
    // Windows copies the region into the device context, so clip may be destroyed at the end of
    // each pass.
    dc.SelectClipRgn(&clip);
    dc.FillSolidRect(&half.part, half.back);
    dc.SetTextColor(half.fore);
    // Both passes lay the text out in the full inside, not in their half, so the two colours meet
    // within one line of text.
    CRect r = inside;
    dc.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  dc.SelectClipRgn(NULL);
  if (oldFont != NULL) dc.SelectObject(oldFont);
}

/////////////////////////////////////////////////////////////////////////////
// CProgressDialog

CProgressDialog::CProgressDialog(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent),
      m_nIDTemplate(nIDTemplate),
      m_pOwner(NULL),
      m_bOwnerWasEnabled(FALSE),
      m_bCancelled(0),
      m_nRange(0),
      m_nPos(0),
      m_nStepRange(0),
      m_nStepPos(0) {}

// Closing has to happen here, while m_bar and the PostNcDestroy override still exist; by the time
// the base destructors run, both are gone.
CProgressDialog::~CProgressDialog() { Close(); }

int CProgressDialog::Create() {
  if (m_hWnd != NULL) return 1;
  m_pOwner = m_pParentWnd != NULL ? m_pParentWnd : GetMainWindow();
  if (!CDialog::Create(m_nIDTemplate, m_pOwner)) return 0;
  if (m_pOwner != NULL && m_pOwner->GetSafeHwnd() != NULL) {
    // The owner is painted now because the operation may keep it from painting for a while.
    m_pOwner->UpdateWindow();
    // An owner that something else disabled (a scanner's window over it) stays disabled.
    m_bOwnerWasEnabled = m_pOwner->IsWindowEnabled();
    m_pOwner->EnableWindow(FALSE);
    EnableWindow(TRUE);
  }
  return 1;
}

void CProgressDialog::Ensure() {
  // This also applies after Close: a later SetText or CheckCancel brings the dialog up again and
  // disables the owner again, with the old counts and cancel flag still in place.
  if (m_hWnd == NULL) Create();
}

BOOL CProgressDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The bar needs its window before ShowPosition, which does nothing without one.
  m_bar.SubclassDlgItem(IDC_PROGRESS_BAR, this);
  CenterWindow();
  ShowPosition();
  return TRUE;
}

void CProgressDialog::SetText(LPCTSTR lpszText) {
  Ensure();
  if (m_hWnd == NULL) return;
  CString current;
  GetDlgItemText(IDC_PROGRESS_TEXT, current);
  // Setting an unchanged text would redraw the control for nothing.
  if (current != lpszText) SetDlgItemText(IDC_PROGRESS_TEXT, lpszText);
  UpdateWindow();
}

void CProgressDialog::SetRange(int n) {
  Ensure();
  m_nRange = n;
  m_nPos = 0;
  m_nStepRange = 0;
  m_nStepPos = 0;
  ShowPosition();
}

void CProgressDialog::NextStep(int n) {
  Ensure();
  // The whole step range is added, even if the step stopped short. With a range of 200 and two
  // steps of 100, position 20 in the second gives 120, or 60%.
  m_nPos += m_nStepRange;
  m_nStepRange = n;
  m_nStepPos = 0;
  ShowPosition();
}

void CProgressDialog::SetStepPos(int pos) {
  Ensure();
  m_nStepPos = pos < m_nStepRange ? pos : m_nStepRange;
  ShowPosition();
}

void CProgressDialog::AddRange(int n) {
  Ensure();
  // A larger total moves the bar back: 120 of 200 is 60%, but after adding 200 it is 30%.
  m_nRange += n;
  ShowPosition();
}

void CProgressDialog::ShowPosition() {
  if (m_bar.m_hWnd == NULL) return;
  // The range goes first because SetPos clamps against it. If only the range changed, SetPos
  // returns early and the invalidated bar waits for its next paint message.
  m_bar.SetRange(0, m_nRange);
  m_bar.SetPos(m_nPos + m_nStepPos, TRUE);
}

int CProgressDialog::CheckCancel(BOOL bPump) {
  Ensure();
  if (bPump) {
    CStdWinApp* app = DYNAMIC_DOWNCAST(CStdWinApp, AfxGetApp());
    if (app != NULL) {
      app->ProcessMessages();
    } else if (CWinThread* thread = AfxGetThread()) {
      MSG msg;
      while (::PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE)) {
        // PumpMessage returns FALSE on WM_QUIT, which is posted again so that the outer message
        // loop also ends.
        if (!thread->PumpMessage()) {
          ::PostQuitMessage((int)thread->m_msgCur.wParam);
          break;
        }
      }
    }
  }
  return m_bCancelled;
}

// The base class is not called, since its EndDialog would hide the dialog while the operation
// still runs.
void CProgressDialog::OnCancel() { m_bCancelled = 1; }

// Enter in the dialog is not an answer: only Cancel ends the operation.
void CProgressDialog::OnOK() {}

void CProgressDialog::Close() {
  // The owner is enabled before the dialog goes; otherwise Windows could activate another
  // program's window.
  if (m_pOwner != NULL && m_bOwnerWasEnabled && ::IsWindow(m_pOwner->GetSafeHwnd())) m_pOwner->EnableWindow(TRUE);
  m_bOwnerWasEnabled = FALSE;
  m_pOwner = NULL;
  if (m_hWnd != NULL) DestroyWindow();
}

void CProgressDialog::PostNcDestroy() {
  // The object belongs to its creator; only the subclassed bar lets go of its window.
  if (m_bar.m_hWnd != NULL) m_bar.Detach();
}

/////////////////////////////////////////////////////////////////////////////
// Helpers

CWnd* GetMainWindow() {
  CWinThread* thread = AfxGetThread();
  return thread != NULL ? thread->GetMainWnd() : NULL;
}

BOOL IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

void NormalizeRect(RECT& r) {
  if (r.left > r.right) {
    const LONG t = r.left;
    r.left = r.right;
    r.right = t;
  }
  if (r.top > r.bottom) {
    const LONG t = r.top;
    r.top = r.bottom;
    r.bottom = t;
  }
}

void OffsetRectBy(RECT& r, POINT pt) {
  r.left += pt.x;
  r.right += pt.x;
  r.top += pt.y;
  r.bottom += pt.y;
}

void InflateRectBy(RECT& r, int dx, int dy) {
  r.left -= dx;
  r.top -= dy;
  r.right += dx;
  r.bottom += dy;
}

// r is changed even when nothing is left: {0,0,10,10} with {10,0,20,10} becomes {10,0,10,10} and
// the answer is 0.
int IntersectWith(RECT& r, const RECT& other) {
  if (other.left > r.left) r.left = other.left;
  if (other.top > r.top) r.top = other.top;
  if (other.right < r.right) r.right = other.right;
  if (other.bottom < r.bottom) r.bottom = other.bottom;
  return !IsEmptyRect(r);
}

// Shared edges count here, unlike in IntersectWith: {0,0,10,10} and {10,0,20,10} overlap.
int Overlaps(const RECT& r, const RECT& other) {
  return r.left <= other.right && r.top <= other.bottom && r.right >= other.left && r.bottom >= other.top;
}

namespace {

// Three characters are kept so that "C:\" stays a root; "C:" alone would mean the current folder
// of that drive.
CString WithoutSlash(const char* path) {
  CString s = path;
  while (s.GetLength() > 3 && (s.Right(1) == "\\" || s.Right(1) == "/")) s = s.Left(s.GetLength() - 1);
  return s;
}

}  // namespace

CString GetProgramFolder() {
  char path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(NULL, path, sizeof path);
  // A result that fills the buffer means the path was truncated.
  if (n == 0 || n >= sizeof path) return CString();
  char* slash = strrchr(path, '\\');
  if (slash == NULL) return CString();
  *slash = '\0';
  return WithoutSlash(path);
}

CString GetSystemFolder() {
  char path[MAX_PATH];
  const UINT n = ::GetSystemDirectoryA(path, sizeof path);
  return n == 0 || n >= sizeof path ? CString() : WithoutSlash(path);
}

CString GetWindowsFolder() {
  char path[MAX_PATH];
  const UINT n = ::GetWindowsDirectoryA(path, sizeof path);
  return n == 0 || n >= sizeof path ? CString() : WithoutSlash(path);
}

// The first folder with a match wins, so the order of the list matters.
CString FindFileIn(const CStringArray& folders, LPCTSTR lpszName) {
  for (int i = 0; i < folders.GetSize(); ++i) {
    // The folder helpers return an empty string on failure. Joined with a backslash, it would
    // search the root of the current drive.
    if (folders[i].IsEmpty()) continue;
    CString path = folders[i];
    if (path.Right(1) != "\\") path += "\\";
    path += lpszName;
    const DWORD attributes = ::GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return path;
  }
  return CString();
}
