// The view bar of list pages: four check-group buttons for a list's views (large icons, small
// icons, list, report), placed where a hidden site static stands, with the strings of their
// commands as tool tips.
#pragma once

#include <afxcmn.h>

#include "cextver.h"

class CEXT_API CViewBar : public CToolBarCtrl {
 public:
  // commands: the buttons' commands for large icons, small icons, list and report; bitmaps:
  // their bitmap resources (16 x 15, from the current resource module) or null for the common
  // controls' view images; width: the bar takes the right-hand pixels of the site, or all of
  // it for 0; height: the bar's height from the site's top, or the site's own for 0. FALSE
  // without the site or when the bar cannot be made.
  BOOL CreateAt(CWnd* parent, UINT siteId, UINT barId, const UINT commands[4], const UINT* bitmaps, int width,
                int height = 0);
  // Checks the button of a view as the lists report it (0 large icons, 1 report, 2 small
  // icons, 3 list; report for any other value).
  void CheckView(long view);
  // The view of a button's command, -1 for any other command.
  long ViewOfCommand(UINT command) const;
  // Answers a tool tip's request for a button's text with the string of its command from the
  // current resource module; FALSE for any other notification.
  BOOL AnswerToolTip(const NMHDR* header, LRESULT* result) const;

 private:
  UINT m_commands[4] = {};
};
