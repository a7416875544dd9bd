// The view bar of the list pages: four check-group buttons for the list's views (large icons,
// small icons, list, report), placed in a hidden site static, with the strings of their
// commands as tool tips.
#pragma once

#include <afxcmn.h>

class CViewBar : public CToolBarCtrl {
 public:
  // commands: the buttons' commands for large icons, small icons, list and report; bitmaps:
  // their bitmap resources (16 x 15) or null for the common controls' view images; width: the
  // bar takes the right-hand pixels of the site, or all of it for 0. FALSE without the site.
  BOOL CreateAt(CWnd* parent, UINT siteId, UINT barId, const UINT commands[4], const UINT* bitmaps, int width);
  // Checks the button of a view as the lists report it (0 large icons, 1 report, 2 small
  // icons, 3 list).
  void CheckView(long view);
  // The view of a button's command, -1 for any other command.
  long ViewOfCommand(UINT command) const;
  // Answers a tool tip's request for a button's text with the string of its command; FALSE
  // for any other notification.
  BOOL AnswerToolTip(const NMHDR* header, LRESULT* result) const;

 private:
  UINT m_commands[4] = {};
};
