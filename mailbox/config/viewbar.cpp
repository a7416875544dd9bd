/*
 * Puts a four-button toolbar at the place of a hidden control and translates between its commands
 * and the view numbers of a list. CreateAt must succeed before CheckView has any effect, while the
 * command and tool tip translations are static and need no toolbar object. The toolbar does not
 * switch the list itself: its owner maps a command to a view and marks the button. The code relies
 * on the four command IDs being consecutive, in the order large icons, small icons, list, details.
 */
#include "viewbar.h"

#include "resource.h"

namespace {
// Views as CStdListCtrl reports them.
enum { kLargeIcons = 0, kDetails = 1, kSmallIcons = 2, kList = 3 };
const int kToolbarWidth = 96;
const int kButtonWidth = 24;
const int kButtonHeight = 22;
}  // namespace

BOOL CMbxViewToolbar::CreateAt(CWnd* parent, UINT placeId, UINT toolbarId)
{
    CWnd* place = parent->GetDlgItem(placeId);
    if (place == NULL)
        return FALSE;
    CRect rect;
    place->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    place->ShowWindow(SW_HIDE);
    // Right-aligned to the place: with its right edge at 300 and top at 10, the bar spans 204 to
    // 300 and 10 to 36.
    CRect bar(rect.right - kToolbarWidth, rect.top, rect.right, rect.top + kButtonHeight + 4);
    if (!Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE |
                    CCS_NOPARENTALIGN,
                bar, parent, toolbarId))
        return FALSE;
    // Tab reaches the toolbar where it stands: first after its place.
    SetWindowPos(place, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The control needs the structure size before any button is added, and the bitmap and button
    // sizes before the images.
    SetButtonStructSize(sizeof(TBBUTTON));
    SetBitmapSize(CSize(16, 15));
    SetButtonSize(CSize(kButtonWidth, kButtonHeight));
    const UINT bitmaps[4] = {IDB_VIEW_LARGE_ICONS, IDB_VIEW_SMALL_ICONS, IDB_VIEW_LIST, IDB_VIEW_DETAILS};
    TBBUTTON buttons[4] = {};
    for (int i = 0; i < 4; ++i) {
        // AddBitmap returns the index of the new image, which the button refers to. The bitmaps
        // array must keep the order of the command IDs.
        buttons[i].iBitmap = AddBitmap(1, bitmaps[i]);
        buttons[i].idCommand = ID_VIEW_TB_LARGE_ICONS + i;
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = TBSTYLE_CHECKGROUP;
    }
    AddButtons(4, buttons);
    return TRUE;
}

void CMbxViewToolbar::CheckView(long view)
{
    if (GetSafeHwnd() == NULL)
        return;
    UINT button;
    // View numbers and buttons are ordered differently (details is view 1 but the last button), so
    // an offset would not do.
    switch (view) {
    case kLargeIcons: button = ID_VIEW_TB_LARGE_ICONS; break;
    case kSmallIcons: button = ID_VIEW_TB_SMALL_ICONS; break;
    case kList: button = ID_VIEW_TB_LIST; break;
    default: button = ID_VIEW_TB_DETAILS; break;
    }
    CheckButton((int)button, TRUE);
}

long CMbxViewToolbar::ViewOfCommand(UINT command)
{
    switch (command) {
    case ID_VIEW_TB_LARGE_ICONS: return kLargeIcons;
    case ID_VIEW_TB_SMALL_ICONS: return kSmallIcons;
    case ID_VIEW_TB_LIST: return kList;
    case ID_VIEW_TB_DETAILS: return kDetails;
    }
    return -1;
}

BOOL CMbxViewToolbar::AnswerToolTip(NMHDR* header, LRESULT* result)
{
    if (header == NULL || header->code != TTN_GETDISPINFOA || header->idFrom < ID_VIEW_TB_LARGE_ICONS ||
        header->idFrom > ID_VIEW_TB_DETAILS)
        return FALSE;
    NMTTDISPINFOA* info = (NMTTDISPINFOA*)header;
    // The resources of the current module state: the library's, inside its windows.
    info->hinst = AfxGetResourceHandle();
    // The string has the same ID as the command; given hinst and an ID, the tool tip loads the
    // text itself.
    info->lpszText = MAKEINTRESOURCEA(header->idFrom);
    *result = 0;
    return TRUE;
}
