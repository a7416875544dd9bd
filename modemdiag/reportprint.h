// The printed report: a boxed "Customer Information" section, a boxed "Problem Description"
// section and a boxed "Modem Log" followed by one line per log record, on pages of twips
// with a margin of half an inch. The layout runs page by page inside the framework's print
// loop; pages before the first one asked for are laid out without drawing.
#pragma once

#include <afxwin.h>

#include "userinfo.h"

class CMedFapiDoc;

class CReportLayout {
 public:
  CReportLayout();
  // Prints page pInfo->m_nCurPage of the report (the log's first nLines records) and tells
  // the loop whether another page follows (m_bContinuePrinting).
  void PrintPage(CDC* pDC, CPrintInfo* pInfo, CMedFapiDoc* pDoc, UINT nLines);

 private:
  enum Phase { kCustomer, kProblem, kLogHeading, kLog, kDone };
  // Lays page nPage out, drawing when bDraw; FALSE when the report ended on it.
  BOOL LayoutPage(CDC* pDC, UINT nPage, BOOL bDraw, CMedFapiDoc* pDoc, UINT nLines);
  BOOL PageFull() const;
  int LineY(int line) const { return -(m_nLineHeight * line) - 720; }
  void Heading(CDC* pDC, BOOL bDraw, LPCTSTR lpszTitle);
  void Text(CDC* pDC, BOOL bDraw, int x, const CString& text);
  void Customer(CDC* pDC, BOOL bDraw);
  void LogLine(CDC* pDC, BOOL bDraw, CMedFapiDoc* pDoc, UINT index);

  CFont m_fontNormal;
  CFont m_fontEmphasis;
  int m_nLineHeight;
  int m_nAveCharWidth;
  int m_nPageHeight;  // pixels
  int m_nLogPixelsY;
  int m_nLine;
  Phase m_phase;
  UINT m_nNextRecord;
  int m_nProblemAt;   // where the problem text goes on
  BOOL m_bPrinted;    // something of the report was put on this page
  CUserInfo m_info;
  CString m_strProblem;
};
