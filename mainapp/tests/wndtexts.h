// Texts of the program's windows as a user sees them: whether a text fits a column of a list
// window as its rows draw it (in the list's font or its bold form, 4 pixels in from the
// cell's left edge, clipped at its right edge), and the tool tip a bar's button shows.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "extlistbox.h"

namespace maintest {

// Empty when the text fits the column, else what it needs and what it gets.
inline std::string ColumnMisfit(CExtListBox& list, int column, const std::string& text, bool bold) {
  HWND inner = list.GetListBox().GetSafeHwnd();
  HFONT font = (HFONT)SendMessageA(inner, WM_GETFONT, 0, 0);
  LOGFONTA lf = {};
  GetObjectA(font, sizeof lf, &lf);
  HDC dc = GetDC(inner);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  std::vector<int> widths(16);
  const int fields = list.GetFieldWidths(widths.data(), (int)widths.size());
  const int room = column < fields ? MulDiv(widths[column], tm.tmAveCharWidth, 20) : 0;
  lf.lfWeight = bold ? FW_BOLD : lf.lfWeight;
  HFONT drawn = CreateFontIndirectA(&lf);
  SelectObject(dc, drawn);
  SIZE size = {};
  GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &size);
  SelectObject(dc, old);
  DeleteObject(drawn);
  ReleaseDC(inner, dc);
  const int needed = 4 + size.cx;
  if (needed <= room) return "";
  return "\"" + text + "\" needs " + std::to_string(needed) + " pixels, column " + std::to_string(column) + " gives " +
         std::to_string(room);
}

// The tip of a button of a tool bar on a window, as the window answers the tip's request.
inline std::string ToolTipText(HWND owner, HWND bar, UINT command) {
  NMTTDISPINFOA info = {};
  info.hdr.hwndFrom = (HWND)SendMessageA(bar, TB_GETTOOLTIPS, 0, 0);
  info.hdr.idFrom = command;
  info.hdr.code = TTN_GETDISPINFOA;
  SendMessageA(owner, WM_NOTIFY, 0, (LPARAM)&info);
  char text[128] = "";
  if (IS_INTRESOURCE(info.lpszText) && info.lpszText != NULL)
    LoadStringA(info.hinst, (UINT)(UINT_PTR)info.lpszText, text, sizeof text);
  else if (info.lpszText != NULL)
    lstrcpynA(text, info.lpszText, sizeof text);
  else
    lstrcpynA(text, info.szText, sizeof text);
  return text;
}

}  // namespace maintest
