// The drop-open button and the file pickers built on it.
#include "dropopen.h"

#include <algorithm>

#include <shlwapi.h>

#include "dib.h"
#include "editres.h"

namespace {

const DWORD kUnlistedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY |
                                  FILE_ATTRIBUTE_COMPRESSED | FILE_ATTRIBUTE_OFFLINE;
static_assert(kUnlistedAttributes == 0x1917, "the attributes of files a picker never lists");

bool IsComboBoxWindow(HWND wnd)
{
  char name[16] = "";
  ::GetClassNameA(wnd, name, sizeof name);
  return lstrcmpiA(name, "combobox") == 0;
}

// Whether the text ends in the tail (and is more than the tail), without regard to case:
// file names are, so an extension written .FAX, .fax or .Fax is the same one.
bool EndsWith(const CString& text, const CString& tail)
{
  return !tail.IsEmpty() && text.GetLength() > tail.GetLength() &&
         lstrcmpiA(text.Right(tail.GetLength()), tail) == 0;
}

// Marks the entries whose extension the list hides, so that the file name comes back as it
// was (an entry may end in the hidden text without having had it hidden).
const DWORD_PTR kExtensionHidden = 1;

// Gives a control its drop-open button: the control loses w - 1 pixels on the right (w the
// button's nominal width) and keeps its top and, for a combo box, its dropped-down height;
// the button, as high as the control's field, covers the control's last pixel column and
// the freed strip and follows the control in the tab and Z order. Nothing changes when the
// button cannot be made.
BOOL AddDropOpenButton(CDropOpenButton& button, CWnd* control, CWnd* parent)
{
  const int w = button.GetNominalWidth();
  CRect field;
  control->GetWindowRect(&field);
  parent->ScreenToClient(&field);
  int height = field.Height();
  if (IsComboBoxWindow(control->m_hWnd))
  {
    CRect dropped;
    control->SendMessage(CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropped);
    if (dropped.Height() > height)
      height = dropped.Height();
  }
  const CRect strip(field.right - w, field.top, field.right, field.bottom);
  if (!button.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, strip, parent, control))
    return FALSE;
  control->SetWindowPos(NULL, 0, 0, field.Width() - (w - 1), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  button.SetWindowPos(control, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  button.EnableWindow(control->IsWindowEnabled());
  return TRUE;
}

// The screen's device context for the lifetime of the object.
class CScreenDC : public CDC
{
public:
  CScreenDC() { Attach(::GetDC(NULL)); }
  ~CScreenDC() { ::ReleaseDC(NULL, Detach()); }
};

} // namespace

/////////////////////////////////////////////////////////////////////////////
// CDropOpenButton

BEGIN_MESSAGE_MAP(CDropOpenButton, CButton)
  ON_WM_LBUTTONUP()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CDropOpenButton::CDropOpenButton() : m_nOwnerID(0), m_nImageWidth(0), m_nImageHeight(0) {}

CDropOpenButton::~CDropOpenButton() { Destroy(); }

BOOL CDropOpenButton::InitializeBitmaps()
{
  m_hImage.DeleteObject();
  m_hDisabledImage.DeleteObject();
  m_nImageWidth = m_nImageHeight = 0;
  try
  {
    CColorMappedDIB dib;
    if (!dib.Create(IDB_DROPOPEN))
      return FALSE;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    COLOR_MAP normal[2] = {{0xC0C0C0, face}, {0xFFFFFF, ::GetSysColor(COLOR_BTNHIGHLIGHT)}};
    COLOR_MAP disabled[1] = {{0xC0C0C0, face}};
    // The disabled grey must stand out from the face.
    COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
    if (grey == face)
      grey = face == 0x808080 ? 0xC0C0C0 : 0x808080;
    CScreenDC screen;
    const BOOL ok = dib.MapColors(normal, 2) && dib.ConvertToDDB(&screen, &m_hImage) &&
                    dib.MapColorsDisabled(disabled, 1, grey) && dib.ConvertToDDB(&screen, &m_hDisabledImage);
    if (!ok)
    {
      m_hImage.DeleteObject();
      m_hDisabledImage.DeleteObject();
      return FALSE;
    }
    m_nImageWidth = dib.GetImage().GetWidth();
    m_nImageHeight = dib.GetImage().GetHeight();
    return TRUE;
  }
  catch (CException* e)
  {
    e->Delete();
    m_hImage.DeleteObject();
    m_hDisabledImage.DeleteObject();
    return FALSE;
  }
}

BOOL CDropOpenButton::Create(DWORD style, const RECT& rect, CWnd* parent, CWnd* owner)
{
  if (!InitializeBitmaps())
    return FALSE;
  m_nOwnerID = owner ? owner->GetDlgCtrlID() : 0;
  return CButton::Create("", style | BS_OWNERDRAW, rect, parent, 0);
}

void CDropOpenButton::Destroy()
{
  m_hImage.DeleteObject();
  m_hDisabledImage.DeleteObject();
  if (m_hWnd != NULL)
    DestroyWindow();
}

void CDropOpenButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
  CDC* dc = CDC::FromHandle(dis->hDC);
  CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  const int saved = dc->SaveDC();

  CRect rect(dis->rcItem);
  ::FrameRect(dc->m_hDC, &rect, ::GetSysColorBrush(COLOR_WINDOWFRAME));
  rect.DeflateRect(1, 1);
  CRect inner(rect);
  if (dis->itemState & ODS_SELECTED)
  {
    dc->SelectObject(&shadow);
    dc->MoveTo(rect.left, rect.bottom - 1);
    dc->LineTo(rect.left, rect.top);
    dc->LineTo(rect.right, rect.top);
    inner.left += 1;
    inner.top += 1;
  }
  else
  {
    dc->SelectObject(&light);
    dc->MoveTo(rect.left, rect.bottom - 1);
    dc->LineTo(rect.left, rect.top);
    dc->LineTo(rect.right - 1, rect.top);
    dc->SelectObject(&shadow);
    for (int i = 0; i < 2; ++i)
    {
      dc->MoveTo(rect.left + i, rect.bottom - 1 - i);
      dc->LineTo(rect.right - 1 - i, rect.bottom - 1 - i);
      dc->LineTo(rect.right - 1 - i, rect.top + i - 1);
    }
    inner.left += 1;
    inner.top += 1;
    inner.right -= 2;
    inner.bottom -= 2;
  }

  dc->IntersectClipRect(&inner);
  CBitmap& image = (dis->itemState & ODS_DISABLED) ? m_hDisabledImage : m_hImage;
  if (image.GetSafeHandle())
  {
    const int x = inner.left + std::max(0, (inner.Width() - m_nImageWidth) / 2);
    const int y = inner.top + std::max(0, (inner.Height() - m_nImageHeight) / 2);
    CDC memory;
    if (memory.CreateCompatibleDC(dc))
    {
      CBitmap* old = memory.SelectObject(&image);
      dc->BitBlt(x, y, m_nImageWidth, m_nImageHeight, &memory, 0, 0, SRCCOPY);
      memory.SelectObject(old);
      dc->ExcludeClipRect(x, y, x + m_nImageWidth, y + m_nImageHeight);
    }
  }
  ::FillRect(dc->m_hDC, &inner, ::GetSysColorBrush(COLOR_BTNFACE));
  dc->RestoreDC(saved);
  // The button is a tab stop: the focus shows as on any button, just inside the edges.
  if (dis->itemState & ODS_FOCUS)
  {
    CRect focus(inner);
    focus.DeflateRect(1, 1);
    if (!focus.IsRectEmpty())
      dc->DrawFocusRect(&focus);
  }
}

void CDropOpenButton::OnLButtonUp(UINT nFlags, CPoint point)
{
  const BOOL pushed = (GetState() & BST_PUSHED) != 0;
  CButton::OnLButtonUp(nFlags, point);
  CRect client;
  GetClientRect(&client);
  if (pushed && client.PtInRect(point))
    Press();
}

void CDropOpenButton::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  if (nChar == VK_RETURN)
  {
    Press();
    return;
  }
  CButton::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CDropOpenButton::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  const BOOL pushed = nChar == VK_SPACE && (GetState() & BST_PUSHED) != 0;
  CButton::OnKeyUp(nChar, nRepCnt, nFlags);
  if (pushed)
    Press();
}

void CDropOpenButton::Press()
{
  if (m_nOwnerID == 0)
    return;
  HWND parent = ::GetParent(m_hWnd);
  HWND owner = parent ? ::GetDlgItem(parent, m_nOwnerID) : NULL;
  if (owner == NULL)
    return;
  // The dialog's handler may run a file dialog or even close the dialog: only handles
  // are used after it.
  ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(m_nOwnerID, 0), (LPARAM)owner);
  if (::IsWindow(owner))
    ::SetFocus(owner);
}

UINT CDropOpenButton::OnGetDlgCode()
{
  UINT code = CButton::OnGetDlgCode() | DLGC_BUTTON;
  if (::GetFocus() == m_hWnd)
  {
    code |= DLGC_WANTCHARS;
    // Enter on the focused button is the button's, as on any focused push button, not the
    // dialog's default button.
    const MSG* msg = (const MSG*)GetCurrentMessage()->lParam;
    if (msg != NULL && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
      code |= DLGC_WANTMESSAGE;
  }
  return code;
}

/////////////////////////////////////////////////////////////////////////////
// CDropOpenList

BEGIN_MESSAGE_MAP(CDropOpenList, CComboBox)
  ON_WM_GETDLGCODE()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_KEYDOWN()
  ON_WM_ENABLE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDropOpenList::CDropOpenList() {}

CDropOpenList::~CDropOpenList()
{
  // While the object is whole, so that its button goes with it.
  DestroyWindow();
}

BOOL CDropOpenList::SubclassDlgItem(UINT controlID, CWnd* parent)
{
  if (parent == NULL || ::GetDlgItem(parent->m_hWnd, controlID) == NULL)
    return FALSE;
  if (!SubclassWindow(::GetDlgItem(parent->m_hWnd, controlID)))
    return FALSE;
  return AddDropOpenButton(m_Button, this, parent);
}

int CDropOpenList::SetPathName(const char* path, const char* pattern)
{
  ResetContent();
  m_strDirectory.Empty();
  if (path == NULL || *path == '\0')
    return -1;
  CPathString full(path);
  if (full.Normalize())
  {
    m_strDirectory = full.GetDirectory();
    const CString extension = full.GetExtension();
    const CString filePattern = extension.IsEmpty() ? CString(pattern ? pattern : "") : "*." + extension;
    GotoDirectory();
    LongFileDir(filePattern);
    return SelectEntry(full.GetFileName());
  }
  const int index = AddString(path);
  SetCurSel(index);
  return index < 0 ? -1 : index;
}

int CDropOpenList::LongFileDir(const char* pattern) { return AddFiles(pattern, NULL); }

int CDropOpenList::AddFiles(const char* pattern, NAME_FILTER filter)
{
  const CString search = m_strDirectory + ((pattern && *pattern) ? pattern : "*");
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA(search, &found);
  if (find == INVALID_HANDLE_VALUE)
    return -1;
  int last = -1;
  do
  {
    if (found.dwFileAttributes & kUnlistedAttributes)
      continue;
    // The file system also matches the pattern against short names ("*.FAX" finds
    // "fax.faxes"): only the names the user sees count.
    if (!::PathMatchSpecA(found.cFileName, (pattern && *pattern) ? pattern : "*"))
      continue;
    CString name(found.cFileName);
    if (filter != NULL && !filter(this, name))
      continue;
    const int index = AddString(name);
    if (index >= 0)
      last = index;
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
  return last;
}

int CDropOpenList::SelectEntry(const char* name)
{
  const int index = FindStringExact(-1, name);
  SetCurSel(index);
  return index < 0 ? -1 : index;
}

CString CDropOpenList::GetEntryText(int index) const
{
  CString text;
  if (index < 0)
    index = GetCurSel();
  if (index < 0)
    GetWindowText(text);  // an editable list's typed text
  else if (GetLBTextLen(index) > 0)
    GetLBText(index, text);
  return text;
}

CPathString CDropOpenList::GetFileName(int index)
{
  CPathString name(GetEntryText(index));
  name.MakeUpper();
  return name;
}

// Nothing chosen is no path: the directory alone would pass for a file to open or save.
CPathString CDropOpenList::GetPathName(int index)
{
  const CPathString name(GetFileName(index));
  return name.IsEmpty() ? CPathString() : CPathString(m_strDirectory + name);
}

UINT CDropOpenList::OnGetDlgCode()
{
  UINT code = CComboBox::OnGetDlgCode() | DLGC_WANTARROWS;
  if (GetDroppedState())
    code |= DLGC_WANTALLKEYS;
  return code;
}

void CDropOpenList::OnLButtonDblClk(UINT, CPoint)
{
  ShowDropDown(FALSE);
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_DBLCLK), (LPARAM)m_hWnd);
}

void CDropOpenList::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  CWnd* parent = GetParent();
  switch (nChar)
  {
  case VK_TAB:
    if (parent)
      parent->SendMessage(WM_NEXTDLGCTL, ::GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
    return;
  case VK_RETURN:
    if (parent)
      parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SELCHANGE), (LPARAM)m_hWnd);
    if (::IsWindow(m_hWnd))
      ShowDropDown(FALSE);
    return;
  case VK_ESCAPE:
    ShowDropDown(FALSE);
    return;
  case VK_UP:
  case VK_DOWN:
    if (!GetDroppedState())
    {
      ShowDropDown(TRUE);
      return;
    }
    break;
  }
  CComboBox::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CDropOpenList::OnEnable(BOOL bEnable)
{
  if (m_Button.m_hWnd)
    m_Button.EnableWindow(bEnable);
  CComboBox::OnEnable(bEnable);
}

void CDropOpenList::OnDestroy()
{
  m_Button.Destroy();
  CComboBox::OnDestroy();
}

/////////////////////////////////////////////////////////////////////////////
// CDropOpenListEx

CDropOpenListEx::CDropOpenListEx() : m_bShowExtension(TRUE), m_bKeepCase(FALSE) {}

CDropOpenListEx::CDropOpenListEx(BOOL showExtension, CString extension)
    : m_bShowExtension(showExtension), m_bKeepCase(FALSE)
{
  if (!extension.IsEmpty())
    HideExtension(extension);
}

CDropOpenListEx::CDropOpenListEx(BOOL showExtension, CString extension, BOOL keepCase)
    : m_bShowExtension(showExtension), m_bKeepCase(keepCase)
{
  if (!extension.IsEmpty())
    HideExtension(extension);
}

void CDropOpenListEx::HideExtension(const CString& extension)
{
  m_bShowExtension = FALSE;
  CAnsiString lower(extension);
  m_strExtension = lower.MakeLower();
}

void CDropOpenListEx::TitleCase(CString& text) const
{
  CAnsiString title(text);
  title.MakeLower();
  for (int i = 0; i < title.GetLength(); ++i)
  {
    if (i == 0 || title[i - 1] == ' ')
    {
      char one[2] = {title[i], '\0'};
      ::CharUpperA(one);
      title.SetAt(i, one[0]);
    }
  }
  text = title;
}

int CDropOpenListEx::SetPathName(const char* path, const char* pattern)
{
  const int selected = CDropOpenList::SetPathName(path, pattern);
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
  {
    CString text = GetEntryText(i);
    // Only a trailing extension is hidden, and the entry remembers it, so that GetFileName
    // finds the same file again.
    const bool hide = !m_bShowExtension && EndsWith(text, m_strExtension);
    if (hide)
      text = text.Left(text.GetLength() - m_strExtension.GetLength());
    if (!m_bKeepCase)
      TitleCase(text);
    DeleteString(i);
    InsertString(i, text);
    SetItemData(i, hide ? kExtensionHidden : 0);
  }
  SetCurSel(selected);
  return selected;
}

CPathString CDropOpenListEx::GetFileName(int index)
{
  CString text = GetEntryText(index);
  if (text.IsEmpty())
    return CPathString();
  const int entry = index < 0 ? GetCurSel() : index;
  // A listed entry knows whether its extension was hidden; a typed name gets the extension
  // unless it has it.
  const bool hidden = entry >= 0 ? GetItemData(entry) == kExtensionHidden : !EndsWith(text, m_strExtension);
  if (!m_bShowExtension && !m_strExtension.IsEmpty() && hidden)
    text += m_strExtension;
  if (!m_bKeepCase)
    TitleCase(text);
  return CPathString(text);
}

/////////////////////////////////////////////////////////////////////////////
// CLogoCombo

BEGIN_MESSAGE_MAP(CLogoCombo, CDropOpenList)
  ON_WM_CHAR()
END_MESSAGE_MAP()

BOOL CLogoCombo::StripLogoExtension(CString& name)
{
  // Only a dot of the file name counts, not one of a folder.
  const int fileStart = std::max({name.ReverseFind('\\'), name.ReverseFind('/'), name.ReverseFind(':')}) + 1;
  const int dot = name.ReverseFind('.');
  if (dot <= fileStart)
    return FALSE;
  m_strLogoExtension = name.Mid(dot + 1);
  name = name.Left(dot);
  return TRUE;
}

BOOL CLogoCombo::LogoNameFilter(CDropOpenList* list, CString& name)
{
  return static_cast<CLogoCombo*>(list)->StripLogoExtension(name);
}

int CLogoCombo::SetPathName(const char* path)
{
  if (path == NULL || *path == '\0')
    return -1;
  ResetContent();
  m_strDirectory.Empty();
  CString copy(path);
  StripLogoExtension(copy);
  CPathString full(copy);
  if (full.Normalize())
  {
    m_strDirectory = full.GetDirectory();
    GotoDirectory();
    LongFileDir("*." + m_strLogoExtension);
    return SelectEntry(full.GetFileName());
  }
  const int index = AddString(path);
  SetCurSel(index);
  return index < 0 ? -1 : index;
}

int CLogoCombo::LongFileDir(const char* pattern) { return AddFiles(pattern, &CLogoCombo::LogoNameFilter); }

CPathString CLogoCombo::GetFileName(int index)
{
  CString text = GetEntryText(index);
  if (text.IsEmpty() || m_strLogoExtension.IsEmpty())
    return CPathString(text);
  return CPathString(text + "." + m_strLogoExtension);
}

void CLogoCombo::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  // The next logo after the one selected before the key that begins with the character
  // (the list's own type-ahead may already have moved on: one step a key).
  const int before = GetCurSel();
  CDropOpenList::OnChar(nChar, nRepCnt, nFlags);
  if (nChar < ' ' || nChar > 0xFF)
    return;
  const char prefix[2] = {(char)nChar, '\0'};
  SelectString(before, prefix);
}

/////////////////////////////////////////////////////////////////////////////
// CFileOpenEdit

BEGIN_MESSAGE_MAP(CFileOpenEdit, CEdit)
  ON_WM_ENABLE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CFileOpenEdit::CFileOpenEdit() : m_pfnSuperWndProc(NULL) {}

CFileOpenEdit::~CFileOpenEdit() { DestroyWindow(); }

BOOL CFileOpenEdit::IsComboBox() const { return IsComboBoxWindow(m_hWnd); }

BOOL CFileOpenEdit::SubclassDlgItem(UINT controlID, CWnd* parent)
{
  HWND control = parent ? ::GetDlgItem(parent->m_hWnd, controlID) : NULL;
  if (control == NULL || !SubclassWindow(control))
    return FALSE;
  if (m_Button.m_hWnd)
    m_Button.SetWindowPos(this, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  else
    AddDropOpenButton(m_Button, this, parent);
  return TRUE;
}

BOOL CFileOpenEdit::InitDlgItem(UINT controlID, CWnd* parent)
{
  HWND control = parent ? ::GetDlgItem(parent->m_hWnd, controlID) : NULL;
  if (control == NULL)
    return FALSE;
  AddDropOpenButton(m_Button, CWnd::FromHandle(control), parent);
  return TRUE;
}

void CFileOpenEdit::SetSel(int start, int end)
{
  if (IsComboBox())
  {
    SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end));
  }
  else
  {
    SendMessage(EM_SETSEL, start, end);
    SendMessage(EM_SCROLLCARET, 0, 0);
  }
}

void CFileOpenEdit::SetWindowText(const char* text)
{
  CAnsiString lower(text ? text : "");
  CWnd::SetWindowText(lower.MakeLower());
}

void CFileOpenEdit::OnEnable(BOOL bEnable)
{
  if (m_Button.m_hWnd)
    m_Button.EnableWindow(bEnable);
  CEdit::OnEnable(bEnable);
}

void CFileOpenEdit::OnDestroy()
{
  m_Button.Destroy();
  CEdit::OnDestroy();
}

/////////////////////////////////////////////////////////////////////////////
// Data exchange

namespace {

// The one body of the picker exchanges.
void AttachPicker(CDataExchange* pDX, int controlID, CDropOpenList& list)
{
  if (list.m_hWnd != NULL)
    return;
  pDX->PrepareCtrl(controlID);
  if (!list.SubclassDlgItem(controlID, pDX->m_pDlgWnd))
    AfxThrowNotSupportedException();
}

} // namespace

void AFXAPI DDX_DropOpenList(CDataExchange* pDX, int controlID, CDropOpenList& list)
{
  AttachPicker(pDX, controlID, list);
}

void AFXAPI DDX_LogoCombo(CDataExchange* pDX, int controlID, CLogoCombo& list)
{
  AttachPicker(pDX, controlID, list);
}

void AFXAPI DDX_DropOpenString(CDataExchange* pDX, int controlID, CString& value)
{
  HWND control = pDX->PrepareCtrl(controlID);
  if (pDX->m_bSaveAndValidate)
  {
    if (CDropOpenList* list = dynamic_cast<CDropOpenList*>(CWnd::FromHandlePermanent(control)))
      value = list->GetPathName(-1);
    else
      CWnd::FromHandle(control)->GetWindowText(value);
    return;
  }
  // An empty value selects nothing (as a prefix it would match the first entry).
  if (value.IsEmpty())
  {
    ::SendMessage(control, CB_SETCURSEL, (WPARAM)-1, 0);
    return;
  }
  if (::SendMessage(control, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(const char*)value) != CB_ERR)
    return;
  char current[257] = "";
  ::GetWindowTextA(control, current, sizeof current);
  if (value.GetLength() > 256 || value != current)
    ::SetWindowTextA(control, value);
}
