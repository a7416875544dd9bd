#include "reportprint.h"

#include <time.h>

#include "medfapidoc.h"

namespace {

const int kMargin = 720;
const int kValueX = 5760;
const int kLabelX = 1080;
const int kTextWidth = 9360;
const char kErrorWord[] = "ERROR";
const char kReleasedWord[] = "Line released";

}  // namespace

CReportLayout::CReportLayout()
    : m_nLineHeight(1), m_nAveCharWidth(1), m_nPageHeight(0), m_nLogPixelsY(1), m_nLine(0), m_phase(kCustomer),
      m_nNextRecord(0), m_nProblemAt(0), m_bPrinted(FALSE) {}

BOOL CReportLayout::PageFull() const {
  // In signed 64-bit arithmetic: a page too small for the margin is full at once instead of
  // wrapping round to a page without end.
  const long long usable = ((long long)m_nPageHeight * 10 / m_nLogPixelsY) * 1440 / 10 - kMargin;
  return (long long)(m_nLine + 2) * m_nLineHeight >= usable;
}

void CReportLayout::Text(CDC* pDC, BOOL bDraw, int x, const CString& text) {
  if (bDraw) pDC->TextOut(x, LineY(m_nLine), text);
}

void CReportLayout::Heading(CDC* pDC, BOOL bDraw, LPCTSTR lpszTitle) {
  CFont* pOld = pDC->SelectObject(&m_fontEmphasis);
  const int top = m_nLine;
  if (bDraw) {
    pDC->MoveTo(720, LineY(top));
    pDC->LineTo(10800, LineY(top));
    pDC->LineTo(10800, LineY(top + 3));
    pDC->LineTo(720, LineY(top + 3));
    pDC->LineTo(720, LineY(top));
  }
  const CSize size = pDC->GetTextExtent(lpszTitle, lstrlenA(lpszTitle));
  m_nLine = top + 1;
  Text(pDC, bDraw, (11520 - size.cx) / 2, lpszTitle);
  m_nLine = top + 4;
  pDC->SelectObject(pOld);
}

void CReportLayout::Customer(CDC* pDC, BOOL bDraw) {
  Heading(pDC, bDraw, "Customer Information");
  struct Row {
    const char* label;
    int field;
  };
  const Row rows[] = {{"Name:", CUserInfo::kName},       {"Address:", CUserInfo::kAddress},
                      {"Voice:", CUserInfo::kVoice},     {"Fax:", CUserInfo::kFax},
                      {"Email:", CUserInfo::kEmail},     {"Vellora Product:", CUserInfo::kProduct},
                      {"Vellora Version:", CUserInfo::kVersion}};
  for (const Row& row : rows) {
    Text(pDC, bDraw, kLabelX, row.label);
    const CString& value = m_info.m_fields[row.field];
    if (row.field != CUserInfo::kAddress) {
      Text(pDC, bDraw, kValueX, value);
      m_nLine += row.field == CUserInfo::kVersion ? 2 : 1;
      continue;
    }
    // The address line by line: an empty line counts, an empty rest after the last CR LF not.
    int at = 0;
    BOOL bAny = FALSE;
    for (;;) {
      const int end = value.Find("\r\n", at);
      if (end < 0) break;
      Text(pDC, bDraw, kValueX, value.Mid(at, end - at));
      m_nLine++;
      bAny = TRUE;
      at = end + 2;
    }
    if (at < value.GetLength() || !bAny) {
      Text(pDC, bDraw, kValueX, value.Mid(at));
      m_nLine++;
    }
  }
}

void CReportLayout::LogLine(CDC* pDC, BOOL bDraw, CMedFapiDoc* pDoc, UINT index) {
  CLogEntry entry;
  const BOOL bRead = pDoc->ReadLogEntry(index, entry) == S_OK;
  const CString text = bRead ? entry.Text() : CString();
  CString stamp;
  const time_t when = (time_t)entry.Time();
  struct tm t;
  if (localtime_s(&t, &when) == 0) stamp.Format("%2d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  const CString line = text + "\t" + stamp + "\t" + SourceLabel(entry.GetSource());
  const BOOL bError = text.Find(kErrorWord) >= 0;
  CFont* pOld = pDC->SelectObject(bError ? &m_fontEmphasis : &m_fontNormal);
  if (bDraw) {
    int tabs[] = {0, 7200, 9080};
    pDC->TabbedTextOut(kMargin, LineY(m_nLine), line, 3, tabs, kMargin);
  }
  pDC->SelectObject(pOld);
  m_nLine += text.Find(kReleasedWord) >= 0 ? 2 : 1;
}

BOOL CReportLayout::LayoutPage(CDC* pDC, UINT nPage, BOOL bDraw, CMedFapiDoc* pDoc, UINT nLines) {
  pDC->SetMapMode(MM_TWIPS);
  pDC->SetWindowOrg(0, 0);
  TEXTMETRIC tm;
  pDC->GetTextMetrics(&tm);
  m_nLineHeight = tm.tmHeight + tm.tmExternalLeading;
  if (m_nLineHeight < 1) m_nLineHeight = 1;
  m_nAveCharWidth = tm.tmAveCharWidth;
  m_nLine = 0;
  m_bPrinted = FALSE;
  if (nPage == 1) {
    m_nNextRecord = 0;
    m_phase = kCustomer;
    m_nProblemAt = 0;
    m_info = CUserInfo();
    m_info.ReadFromReport(pDoc->GetRootStorage());
    CProblemReport problem;
    problem.ReadFromReport(pDoc->GetRootStorage());
    m_strProblem = problem.m_strText;
  }
  // Every page takes at least one line of the report, so a page too small for any still ends.
  while (m_phase != kDone) {
    // The report ends with its last record, on the page that holds it even when that is full.
    if (m_phase == kLog && m_nNextRecord >= nLines) {
      m_phase = kDone;
      break;
    }
    if (m_phase != kCustomer && PageFull() && m_bPrinted) return TRUE;
    switch (m_phase) {
      case kCustomer:
        Customer(pDC, bDraw);
        Heading(pDC, bDraw, "Problem Description");
        m_phase = kProblem;
        break;
      case kProblem: {
        if (m_nProblemAt >= m_strProblem.GetLength()) {
          m_nLine++;  // the empty line after the text
          m_phase = kLogHeading;
          break;
        }
        const int end = m_strProblem.Find("\r\n", m_nProblemAt);
        CString part = m_strProblem.Mid(m_nProblemAt, (end < 0 ? m_strProblem.GetLength() : end) - m_nProblemAt);
        const int whole = part.GetLength();
        while (part.GetLength() > 1 &&
               pDC->GetTextExtent(part, part.GetLength()).cx + m_nAveCharWidth > kTextWidth)
          part = part.Left(part.GetLength() - 1);
        Text(pDC, bDraw, kMargin, part);
        m_nLine++;
        m_nProblemAt += part.GetLength() == whole && end >= 0 ? whole + 2 : part.GetLength();
        if (whole == 0 && end < 0) m_nProblemAt = m_strProblem.GetLength();
        break;
      }
      case kLogHeading:
        Heading(pDC, bDraw, "Modem Log");
        m_phase = kLog;
        break;
      case kLog:
        LogLine(pDC, bDraw, pDoc, m_nNextRecord++);
        break;
      case kDone:
        break;
    }
    m_bPrinted = TRUE;
  }
  m_nLine = 0;
  return FALSE;
}

void CReportLayout::PrintPage(CDC* pDC, CPrintInfo* pInfo, CMedFapiDoc* pDoc, UINT nLines) {
  m_nLine = 0;
  LOGFONT lf = {};
  lf.lfHeight = 200;
  lf.lfWeight = FW_NORMAL;
  lstrcpyA(lf.lfFaceName, "Arial");
  m_fontNormal.DeleteObject();
  m_fontEmphasis.DeleteObject();
  m_fontNormal.CreateFontIndirect(&lf);
  lf.lfWeight = FW_BOLD;
  lf.lfUnderline = TRUE;
  m_fontEmphasis.CreateFontIndirect(&lf);
  CFont* pOld = pDC->SelectObject(&m_fontNormal);
  // Text is drawn over the paper as it is: an opaque cell (which the tabbed drawing fills as if
  // y grew downwards, a line above the text in twips) would erase the line printed before and
  // the edge of a heading's box.
  const int nOldBkMode = pDC->SetBkMode(TRANSPARENT);
  // The drawing rectangle's height in device pixels, whatever mapping the last page left.
  m_nPageHeight = pDC->GetDeviceCaps(VERTRES);
  m_nLogPixelsY = pDC->GetDeviceCaps(LOGPIXELSY);
  if (m_nLogPixelsY < 1) m_nLogPixelsY = 1;
  const UINT nPage = pInfo->m_nCurPage;
  BOOL bMore = TRUE;
  if (nPage == pInfo->GetFromPage() && nPage > 1) {
    for (UINT p = 1; p < nPage && bMore; p++) bMore = LayoutPage(pDC, p, FALSE, pDoc, nLines);
    m_nLine = 0;
  }
  if (bMore) bMore = LayoutPage(pDC, nPage, TRUE, pDoc, nLines);
  pInfo->m_bContinuePrinting = bMore;
  pDC->SetBkMode(nOldBkMode);
  pDC->SelectObject(pOld);
  m_fontNormal.DeleteObject();
  m_fontEmphasis.DeleteObject();
}
