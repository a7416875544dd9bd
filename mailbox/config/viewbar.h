// The view toolbar of the library's lists: four check-group buttons (large icons, small icons,
// list, details; commands 200 to 203 with their bitmaps and tool tips), 96 pixels wide at the
// right end of a hidden static that marks its place, Tab reaching it where the static stands.
#pragma once

#include <afxcmn.h>

class CMbxViewToolbar : public CToolBarCtrl
{
public:
    // Hides the place and creates the toolbar there; FALSE when the place or the toolbar is
    // missing.
    BOOL CreateAt(CWnd* parent, UINT placeId, UINT toolbarId);
    // Checks the button of a view as the lists report it (details for any other value).
    void CheckView(long view);
    // The view of a toolbar command (200 to 203); -1 for any other.
    static long ViewOfCommand(UINT command);
    // Answers the tool tip request of a button with the library's string of its command;
    // FALSE for any other notification.
    static BOOL AnswerToolTip(NMHDR* header, LRESULT* result);
};
