/*
 * Runs the viewer's small modal dialogs and turns what is typed in them into checked numbers. The
 * caller fills a dialog's public members, the controls are loaded from them when it opens, and OK
 * carries the answers back. The Colors, Zoom and Export dialogs check their text by hand in OnOK
 * and store nothing until it has passed, while Go To Page uses the framework's data exchange. The
 * colour list keeps a heap record behind each row, and the list's own delete notification frees
 * it. Zoom values travel as a fraction n / d, so no floating-point rounding enters.
 */
#include "viewdlgs.h"

#include <afxres.h>

#include <ctype.h>
#include <stdlib.h>

#include "stdwinapp.h"

namespace {

// "Please enter a number between %1 and %2."; the control keeps the focus.
void RangeMessage(int low, int high) {
  CString a, b, text;
  a.Format("%d", low);
  b.Format("%d", high);
  AfxFormatString2(text, AFX_IDP_PARSE_REAL_RANGE, a, b);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// A signed number with blanks around it and nothing else; FALSE for any other text.
BOOL ReadSigned(const CString& text, int& value) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char* start = p;
  if (*p == '-' || *p == '+') ++p;
  // At least one digit is required, so a lone sign or an empty text is refused.
  if (!isdigit((unsigned char)*p)) return FALSE;
  long long v = 0;
  while (isdigit((unsigned char)*p)) {
    // Once v has nine digits, further ones are read but not added, so v stays below 1000000000 and
    // fits an int. "12345678901" gives 123456789, still a large number that a range check can
    // refuse, rather than one that wrapped round to a small value.
    if (v < 100000000) v = v * 10 + (*p - '0');
    ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '\0') return FALSE;
  // The output is written on success alone; callers must not use it after FALSE.
  value = (int)(*start == '-' ? -v : v);
  return TRUE;
}

// An empty text counts as blank too. The Colors dialog uses this to tell a width left out, which
// it accepts, from a mistyped one.
BOOL IsBlank(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] != ' ' && text[i] != '\t') return FALSE;
  return TRUE;
}

// Selecting the whole text lets the next keystroke replace the refused entry.
void FocusEdit(CWnd* dialog, int id) {
  CWnd* edit = dialog->GetDlgItem(id);
  if (edit == NULL) return;
  edit->SetFocus();
  edit->SendMessage(EM_SETSEL, 0, -1);
}

// A COLORREF and the string resource that names it.
struct ColorEntry {
  int value;
  UINT name;
};

// COLORREFs hold red in the low byte, so 0x0000FF is red and 0xFF0000 is blue. None is negative,
// which keeps them apart from the COLOR_ values that stand for no colour.
const ColorEntry kColors[] = {
    {0x000000, 80}, {0x000080, 81}, {0x008000, 82}, {0x008080, 83}, {0x800000, 84}, {0x800080, 85},
    {0x808000, 86}, {0x808080, 87}, {0xC0C0C0, 88}, {0x0000FF, 89}, {0x00FF00, 90}, {0x00FFFF, 91},
    {0xFF0000, 92}, {0xFF00FF, 93}, {0xFFFF00, 94}, {0xFFFFFF, 95},
};

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CColorComboBox

CColorComboBox::~CColorComboBox() {}

int CColorComboBox::Attach(CWnd* pDialog, UINT nID) {
  if (pDialog == NULL || !SubclassDlgItem(nID, pDialog)) return 0;
  // Index -1 means the selection field, not a row of the list.
  int height = GetItemHeight(-1);
  if (GetWinVersion() < 0x350) height += 6;
  SetItemHeight(-1, (UINT)height);
  return 1;
}

// Sends the record's address in place of a string. An owner-drawn list without strings of its own
// keeps that address as the item data, which GetColor, DrawItem and DeleteItem cast back to Item.
int CColorComboBox::InsertColor(int index, int value, UINT nIDName) {
  Item* item = new Item;
  item->value = value;
  item->name.LoadString(nIDName);
  const int at = (int)::SendMessage(m_hWnd, CB_INSERTSTRING, (WPARAM)index, (LPARAM)item);
  // A negative result means that the list did not take the record, so no delete notification will
  // come for it and it is freed here.
  if (at < 0) delete item;
  return at;
}

// CB_INSERTSTRING appends at index -1.
int CColorComboBox::AddColor(int value, UINT nIDName) { return InsertColor(-1, value, nIDName); }

// Adds to what the list already holds; a second call would double the rows.
void CColorComboBox::FillColors(BOOL bWithNone, BOOL bWithCustom) {
  if (bWithNone) AddColor(COLOR_VALUE_NONE, IDS_COLOR_NONE);
  for (const ColorEntry& c : kColors) AddColor(c.value, c.name);
  if (bWithCustom) AddColor(COLOR_VALUE_CUSTOM, IDS_COLOR_CUSTOM);
}

int CColorComboBox::GetColor(int index) const {
  const LRESULT data = ::SendMessage(m_hWnd, CB_GETITEMDATA, (WPARAM)index, 0);
  // GetCurSel gives -1 when nothing is selected, and that ends here as COLOR_NO_ITEM. OnOK of the
  // Colors dialog relies on it.
  if (index < 0 || index >= GetCount() || data == CB_ERR || data == 0) return COLOR_NO_ITEM;
  return ((const Item*)data)->value;
}

// The item at `after` itself is tried last: with five items and after = 2 the order is 3, 4, 0, 1,
// 2. With after = -1 the first loop covers the whole list and the second does nothing.
int CColorComboBox::FindColor(int value, int after) const {
  const int count = GetCount();
  for (int i = after + 1; i < count; ++i)
    if (GetColor(i) == value) return i;
  for (int i = 0; i <= after && i < count; ++i)
    if (GetColor(i) == value) return i;
  return -1;
}

// A value that is not in the list gives -1, which clears the selection.
void CColorComboBox::SelectColor(int value) { SetCurSel(FindColor(value, -1)); }

// A row is as high as a line of the parent's font, with its external leading and 2 pixels more.
void CColorComboBox::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
  CWnd* parent = GetParent();
  CClientDC dc(parent != NULL ? parent : this);
  CFont* font = parent != NULL ? parent->GetFont() : NULL;
  CFont* old = font != NULL ? dc.SelectObject(font) : NULL;
  TEXTMETRIC tm;
  dc.GetTextMetrics(&tm);
  // The font must leave the device context before that is released at the end of the method.
  if (old != NULL) dc.SelectObject(old);
  lpMIS->itemHeight = (UINT)(tm.tmHeight + tm.tmExternalLeading + 2);
}

void CColorComboBox::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  const BOOL selected = (lpDIS->itemState & ODS_SELECTED) != 0;
  const COLORREF back = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  const COLORREF fore = ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  CRect all = lpDIS->rcItem;
  dc->FillSolidRect(&all, back);
  // An empty list asks for drawing with itemID -1; there is no record to read then.
  const Item* item = (int)lpDIS->itemID >= 0 ? (const Item*)lpDIS->itemData : NULL;
  if (item != NULL && (lpDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    CRect r = all;
    r.top += 2;
    r.bottom -= 2;
    int textLeft = r.left + 2;
    // Only real colours get a swatch. The negative values show their name alone, starting at the
    // left margin.
    if (item->value >= 0) {
      const int h = r.Height();
      // The swatch is twice as wide as high. In a row 20 pixels high h is 16, so it runs from left
      // + 2 to left + 34 and the text starts at left + 38.
      CRect swatch(r.left + 2, r.top, r.left + 2 + 2 * h, r.bottom);
      dc->FillSolidRect(&swatch, (COLORREF)item->value);
      CBrush frame(fore);
      dc->FrameRect(&swatch, &frame);
      textLeft = swatch.right + 4;
    }
    CRect text(textLeft, r.top, r.right, r.bottom);
    dc->SetTextColor(fore);
    dc->SetBkColor(back);
    dc->SetBkMode(OPAQUE);
    dc->DrawText(item->name, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (lpDIS->itemState & ODS_FOCUS) dc->DrawFocusRect(&all);
}

// The counterpart of the new in InsertColor. The list sends this for each row removed and for
// those left when it is destroyed, so no other code may free a record.
void CColorComboBox::DeleteItem(LPDELETEITEMSTRUCT lpDIS) {
  delete (Item*)lpDIS->itemData;
}

/////////////////////////////////////////////////////////////////////////////
// CColorsDialog

CColorsDialog::CColorsDialog(CWnd* pParent)
    : CDialog(IDD_COLORS, pParent),
      m_bWidthGiven(0),
      m_nWidth(0),
      m_bLineGiven(0),
      m_bLineNone(0),
      m_crLine(0),
      m_bFillGiven(0),
      m_bFillNone(0),
      m_crFill(0xFFFFFF) {}

BOOL CColorsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_bWidthGiven) {
    CString text;
    text.Format("%d", m_nWidth);
    SetDlgItemText(IDC_COLORS_WIDTH, text);
  }
  // The order matters: FillColors sends to the window that Attach binds, and SelectColor searches
  // the rows that FillColors added.
  m_line.Attach(this, IDC_COLORS_LINE);
  m_line.FillColors(TRUE, FALSE);
  if (m_bLineGiven) m_line.SelectColor(m_bLineNone ? COLOR_VALUE_NONE : (int)m_crLine);
  m_fill.Attach(this, IDC_COLORS_FILL);
  m_fill.FillColors(TRUE, FALSE);
  if (m_bFillGiven) m_fill.SelectColor(m_bFillNone ? COLOR_VALUE_NONE : (int)m_crFill);
  return TRUE;
}

void CColorsDialog::OnOK() {
  CString text;
  GetDlgItemText(IDC_COLORS_WIDTH, text);
  int width = 0;
  const BOOL read = ReadSigned(text, width);
  // A blank width is accepted and means "not given"; a number outside 0 to 200 or any other text
  // keeps the dialog open.
  if ((read && (width < 0 || width > 200)) || (!read && !IsBlank(text))) {
    RangeMessage(0, 200);
    FocusEdit(this, IDC_COLORS_WIDTH);
    return;
  }
  m_bWidthGiven = read;
  if (read) m_nWidth = width;
  // Three outcomes: a colour sets m_bLineGiven and m_crLine, "(none)" sets m_bLineGiven and
  // m_bLineNone but keeps the old m_crLine, and no selection clears both flags. The fill below
  // works the same way.
  const int line = m_line.GetColor(m_line.GetCurSel());
  m_bLineGiven = line != COLOR_NO_ITEM;
  m_bLineNone = line == COLOR_VALUE_NONE;
  if (line >= 0) m_crLine = (COLORREF)line;
  const int fill = m_fill.GetColor(m_fill.GetCurSel());
  m_bFillGiven = fill != COLOR_NO_ITEM;
  m_bFillNone = fill == COLOR_VALUE_NONE;
  if (fill >= 0) m_crFill = (COLORREF)fill;
  EndDialog(IDOK);
}

/////////////////////////////////////////////////////////////////////////////
// Zoom text

CString FormatZoomWith(int n, int d, char separator, const CString& percent) {
  CString text;
  if (d == 0) return text;
  // Hundredths of a percent, so 1 / 8 gives 1250. The product is taken in 64 bits because n *
  // 10000 can exceed an int.
  const long long a = (long long)n * 10000 / d;
  if (a <= 0) return text;
  // Two decimals are shown only below 10 % and only when the second is not zero: 1 / 16 gives 625
  // and "6.25".
  if (a % 10 != 0 && a < 1000) {
    text.Format("%d%c%02d", (int)(a / 100), separator, (int)(a % 100));
  } else {
    // Otherwise rounds to one decimal and leaves out a zero. 3333 gives "33.3"; 9996 becomes 10001
    // after adding 5, so the carry reaches the whole part and the text is "100".
    const int t = (int)(((a + 5) / 10) % 10);
    const int i = (int)((a + 5) / 100);
    if (t == 0)
      text.Format("%d", i);
    else
      text.Format("%d%c%d", i, separator, t);
  }
  return text + percent;
}

// Sets n and d even when it returns FALSE. The whole part stops growing once n exceeds 1000, which
// prevents overflow; the digits left over are skipped further down.
BOOL ParseZoomWith(LPCTSTR lpszText, int& n, int& d, char separator, const CString& percent) {
  n = 0;
  d = 100;
  const char* p = lpszText != NULL ? lpszText : "";
  while (*p == ' ' || *p == '\t') ++p;
  while (isdigit((unsigned char)*p) && n <= 1000) n = n * 10 + (*p++ - '0');
  if (*p == separator && separator != '\0') {
    ++p;
    // Each decimal taken multiplies both n and d by 10, until about three significant digits are
    // held. "12.5" gives 125 / 1000 and "6.25" gives 625 / 10000, while the last digit of "12.55"
    // is dropped. The limit also keeps both numbers small.
    while (isdigit((unsigned char)*p) && !((n >= 1000 || d >= 1000) && (n >= 100 || d > 9999))) {
      d *= 10;
      n = n * 10 + (*p++ - '0');
    }
  }
  while (isdigit((unsigned char)*p)) ++p;
  while (*p == ' ' || *p == '\t') ++p;
  // A text without digits also gets here, with n = 0; CZoomDialog::OnOK refuses it through its
  // range check.
  if (*p == '\0') return TRUE;
  return !percent.IsEmpty() && strcmp(p, percent) == 0;
}

namespace {

char DecimalSeparator() {
  char text[8] = {};
  ::GetProfileStringA("intl", "sDecimal", ".", text, sizeof text);
  // Only the first character of the setting counts, and an empty setting falls back to a point.
  return text[0] != '\0' ? text[0] : '.';
}

CString PercentSign() {
  CString percent;
  if (!percent.LoadString(IDS_ZOOM_PERCENT) || percent.IsEmpty()) percent = "%";
  return percent;
}

}  // namespace

CString FormatZoom(int n, int d) { return FormatZoomWith(n, d, DecimalSeparator(), PercentSign()); }

BOOL ParseZoom(LPCTSTR lpszText, int& n, int& d) {
  return ParseZoomWith(lpszText, n, d, DecimalSeparator(), PercentSign());
}

/////////////////////////////////////////////////////////////////////////////
// CZoomDialog

CZoomDialog::CZoomDialog(CWnd* pParent) : CDialog(IDD_ZOOM, pParent), m_nNumerator(100), m_nDenominator(100) {}

BOOL CZoomDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_ZOOM_TEXT, m_strZoom);
  return TRUE;
}

void CZoomDialog::OnOK() {
  CString text;
  GetDlgItemText(IDC_ZOOM_TEXT, text);
  int n = 0, d = 100;
  const BOOL valid = ParseZoom(text, n, d);
  // Tenths of a percent, so 10 to 2000 stands for 1 % to 200 %. The division truncates: "0.99" is
  // 99 / 10000, gives 9 and is refused.
  const long long permille = d > 0 ? (long long)n * 1000 / d : 0;
  if (!valid || permille < 10 || permille > 2000) {
    RangeMessage(1, 200);
    FocusEdit(this, IDC_ZOOM_TEXT);
    return;
  }
  m_strZoom = text;
  m_nNumerator = n;
  m_nDenominator = d;
  EndDialog(IDOK);
}

/////////////////////////////////////////////////////////////////////////////
// CGoToPageDialog

CGoToPageDialog::CGoToPageDialog(CWnd* pParent) : CDialog(IDD_GOTO_PAGE, pParent), m_nPage(1), m_nPageCount(1) {}

// The range check must directly follow the exchange of its field, since a failure returns the
// focus to the control exchanged last. m_nPageCount has to be set before the dialog opens; its
// default of 1 admits page 1 only.
void CGoToPageDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_GOTO_PAGE, m_nPage);
  DDV_MinMaxInt(pDX, m_nPage, 1, m_nPageCount);
}

/////////////////////////////////////////////////////////////////////////////
// CExportRangeDialog

BEGIN_MESSAGE_MAP(CExportRangeDialog, CDialog)
  ON_EN_CHANGE(IDC_EXPORT_FIRST, OnRangeEdit)
  ON_EN_CHANGE(IDC_EXPORT_LAST, OnRangeEdit)
END_MESSAGE_MAP()

CExportRangeDialog::CExportRangeDialog(CWnd* pParent)
    : CDialog(IDD_FILE_EXPORT, pParent), m_nFirst(1), m_nLast(1), m_bCurrentOnly(0), m_bSelectedOnly(0) {}

BOOL CExportRangeDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemInt(IDC_EXPORT_FIRST, (UINT)m_nFirst, TRUE);
  SetDlgItemInt(IDC_EXPORT_LAST, (UINT)m_nLast, TRUE);
  if (CWnd* selected = GetDlgItem(IDC_EXPORT_SELECTED)) selected->EnableWindow(m_bSelectedOnly != 0);
  // The whole span of identifiers from "all" to "from" is cleared before one button is checked, so
  // the group's identifiers must lie within it.
  CheckRadioButton(IDC_EXPORT_ALL, IDC_EXPORT_FROM, m_bSelectedOnly ? IDC_EXPORT_SELECTED : IDC_EXPORT_ALL);
  return TRUE;
}

void CExportRangeDialog::OnRangeEdit() {
  // The texts set while the dialog opens are no choice of the user's.
  CWnd* focus = GetFocus();
  if (focus != NULL && (focus->GetDlgCtrlID() == IDC_EXPORT_FIRST || focus->GetDlgCtrlID() == IDC_EXPORT_LAST))
    CheckRadioButton(IDC_EXPORT_ALL, IDC_EXPORT_FROM, IDC_EXPORT_FROM);
}

void CExportRangeDialog::OnOK() {
  const int choice = GetCheckedRadioButton(IDC_EXPORT_ALL, IDC_EXPORT_FROM);
  if (choice == IDC_EXPORT_FROM) {
    int values[2];
    const int ids[2] = {IDC_EXPORT_FIRST, IDC_EXPORT_LAST};
    for (int i = 0; i < 2; ++i) {
      CString text;
      GetDlgItemText(ids[i], text);
      // m_nFirst and m_nLast are still the bounds on entry here, so neither may be overwritten
      // until both fields have passed.
      if (!ReadSigned(text, values[i]) || values[i] < m_nFirst || values[i] > m_nLast) {
        RangeMessage(m_nFirst, m_nLast);
        FocusEdit(this, ids[i]);
        return;
      }
    }
    // The two pages may be typed in either order: 9 and 3 give the range 3 to 9.
    m_nFirst = values[0] < values[1] ? values[0] : values[1];
    m_nLast = values[0] < values[1] ? values[1] : values[0];
    m_bCurrentOnly = 0;
    m_bSelectedOnly = 0;
  } else {
    // For the other choices m_nFirst and m_nLast keep the bounds on entry, and both flags stay 0
    // when all pages were chosen.
    m_bCurrentOnly = choice == IDC_EXPORT_CURRENT;
    m_bSelectedOnly = choice == IDC_EXPORT_SELECTED;
  }
  EndDialog(IDOK);
}
