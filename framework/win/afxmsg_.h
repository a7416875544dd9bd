// Message-map entries. Each entry checks the handler's signature at compile time (the
// static_cast) and stores it as the generic member pointer the dispatcher casts back.
#pragma once

// Builds rows of a message map table. A row holds a message, a notification code, a first and last
// id, a signature code and the handler, and ends in a comma so that rows follow one another
// without separators. The dispatcher picks a row by the leading fields, and the signature code
// tells it which function type to restore before the call. The compiler checks the handler against
// the type but not the type against the signature code, so the two must be changed together.
// ThisClass has to name the map's class where a row is expanded.
#define AFX_HANDLER(type, memberFxn) reinterpret_cast<AFX_PMSG>(static_cast<type>(&ThisClass::memberFxn))
// Casting to a CCmdTarget member pointer rather than a CWnd one lets classes that are not windows
// handle commands too.
#define AFX_CMD_HANDLER(memberFxn) AFX_HANDLER(void (AFX_MSG_CALL CCmdTarget::*)(void), memberFxn)

// Commands
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_vv, AFX_CMD_HANDLER(memberFxn)},
// One row covers the inclusive range: 200 and 209 serve ten commands. The handler takes a UINT,
// the id, since it could not otherwise tell which command arrived.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_vw, AFX_HANDLER(void (AFX_MSG_CALL CCmdTarget::*)(UINT), memberFxn)},
// The BOOL result lets the handler say whether it dealt with the command. It takes the id although
// the row names a single one, so it shares AfxSig_bw with the range form below.
#define ON_COMMAND_EX(id, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_bw, AFX_HANDLER(BOOL (AFX_MSG_CALL CCmdTarget::*)(UINT), memberFxn)},
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_bw, AFX_HANDLER(BOOL (AFX_MSG_CALL CCmdTarget::*)(UINT), memberFxn)},
// Shares message and id with the ON_COMMAND row of the same command; the code CN_UPDATE_COMMAND_UI
// alone keeps the two apart, so one id can have both rows in a map.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), AfxSig_cmdui, AFX_HANDLER(void (AFX_MSG_CALL CCmdTarget::*)(CCmdUI*), memberFxn)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), AfxSig_cmdui, AFX_HANDLER(void (AFX_MSG_CALL CCmdTarget::*)(CCmdUI*), memberFxn)},

// Control notifications (WM_COMMAND from a control)
#define ON_CONTROL(wNotifyCode, id, memberFxn) {WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_vv, AFX_CMD_HANDLER(memberFxn)},
// The UINT is the control's id. The range is inclusive and the row holds one notification code, so
// a second code for the same controls needs another row.
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
  {WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_vw, AFX_HANDLER(void (AFX_MSG_CALL CCmdTarget::*)(UINT), memberFxn)},

// WM_NOTIFY
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
  {WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_notify, AFX_HANDLER(void (AFX_MSG_CALL CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)},
// The cast to WORD keeps the low 16 bits of the code. WM_NOTIFY codes are usually negative:
// NM_CLICK, -2, is stored as 0xFFFE, not 0xFFFFFFFE, so the code searched for must be cut to 16
// bits in the same way. The handler gives its reply through the LRESULT pointer.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) \
  {WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_notifyw, AFX_HANDLER(void (AFX_MSG_CALL CCmdTarget::*)(UINT, NMHDR*, LRESULT*), memberFxn)},
// Unlike ON_NOTIFY, the handler takes the id first even for a single control, and its BOOL result
// is separate from the reply written through the LRESULT pointer.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) \
  {WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_bnotifyw, AFX_HANDLER(BOOL (AFX_MSG_CALL CCmdTarget::*)(UINT, NMHDR*, LRESULT*), memberFxn)},
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn) \
  {WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_bnotifyw, AFX_HANDLER(BOOL (AFX_MSG_CALL CCmdTarget::*)(UINT, NMHDR*, LRESULT*), memberFxn)},

// Reflected notifications, handled by the control that sent them
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
  {WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_notify, AFX_HANDLER(void (AFX_MSG_CALL CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)},
// Adding WM_REFLECT_BASE keeps a control's own notification apart from the same code sent to it by
// a child. The ids are 0 because the control is handling itself. For the same reason this handler
// takes no id, which is why it uses AfxSig_bnotify and not AfxSig_bnotifyw.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
  {WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_bnotify, AFX_HANDLER(BOOL (AFX_MSG_CALL CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)},
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
  {WM_COMMAND + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_vv, AFX_CMD_HANDLER(memberFxn)},
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
  {WM_COMMAND + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_bv, AFX_HANDLER(BOOL (AFX_MSG_CALL CCmdTarget::*)(void), memberFxn)},

// User-defined and registered messages
#define ON_MESSAGE(message, memberFxn) \
  {(UINT)(message), 0, 0, 0, AfxSig_lwl, AFX_HANDLER(LRESULT (AFX_MSG_CALL CWnd::*)(WPARAM, LPARAM), memberFxn)},
// A registered message gets its number at run time, so the row stores the address of the variable
// in the signature field, and 0xC000, where registered numbers begin, marks the row as this kind.
// The variable must be a UINT that lives as long as the map, and it must hold the registered
// number before the message can match.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
  {0xC000, 0, 0, 0, (UINT_PTR)(UINT*)(&nMessageVariable), AFX_HANDLER(LRESULT (AFX_MSG_CALL CWnd::*)(WPARAM, LPARAM), memberFxn)},
// For messages posted to a thread rather than a window: the class must derive from CWinThread, and
// the handler returns nothing because a posted message has no sender waiting for a reply.
#define ON_THREAD_MESSAGE(message, memberFxn) \
  {(UINT)(message), 0, 0, 0, AfxSig_vwl, AFX_HANDLER(void (AFX_MSG_CALL CWinThread::*)(WPARAM, LPARAM), memberFxn)},
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) \
  {0xC000, 0, 0, 0, (UINT_PTR)(UINT*)(&nMessageVariable), AFX_HANDLER(void (AFX_MSG_CALL CWinThread::*)(WPARAM, LPARAM), memberFxn)},

// Button, edit, list box and combo box notifications
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// Buttons send this, and the focus notifications below, when they have the BS_NOTIFY style; some
// kinds, such as radio buttons, send the double click without it.
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
// Sent after the edit control has redrawn the changed text, whereas EN_UPDATE comes before the new
// text is shown.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_ERRSPACE(id, memberFxn) ON_CONTROL(EN_ERRSPACE, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(EN_HSCROLL, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(EN_VSCROLL, id, memberFxn)
// LBN_ERRSPACE is -2 and is stored as 0xFFFE by the WORD cast in ON_CONTROL, which matches the
// 16-bit code in the high word of WM_COMMAND's wParam.
#define ON_LBN_ERRSPACE(id, memberFxn) ON_CONTROL(LBN_ERRSPACE, id, memberFxn)
// A list box sends this only with the LBS_NOTIFY style. LBN_SELCHANGE and CBN_SELCHANGE are both
// 1, so it is the control id that separates such rows.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_ERRSPACE(id, memberFxn) ON_CONTROL(CBN_ERRSPACE, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
// Tells that the user accepted the choice; CBN_SELENDCANCEL tells that it was dropped.
// CBN_SELCHANGE by itself does not say which of them happened.
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
// Static controls send clicks only with the SS_NOTIFY style.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// Window messages
#define _AFX_WM(msg, sig, type, fn) {msg, 0, 0, 0, sig, AFX_HANDLER(type, fn)},
// Returning -1 from OnCreate makes the creation fail; in OnNcCreate, which runs earlier, FALSE
// does so.
#define ON_WM_CREATE() _AFX_WM(WM_CREATE, AfxSig_is, int (AFX_MSG_CALL CWnd::*)(LPCREATESTRUCT), OnCreate)
#define ON_WM_NCCREATE() _AFX_WM(WM_NCCREATE, AfxSig_bs, BOOL (AFX_MSG_CALL CWnd::*)(LPCREATESTRUCT), OnNcCreate)
#define ON_WM_DESTROY() _AFX_WM(WM_DESTROY, AfxSig_vv, void (AFX_MSG_CALL CWnd::*)(), OnDestroy)
#define ON_WM_NCDESTROY() _AFX_WM(WM_NCDESTROY, AfxSig_vv, void (AFX_MSG_CALL CWnd::*)(), OnNcDestroy)
#define ON_WM_CLOSE() _AFX_WM(WM_CLOSE, AfxSig_vv, void (AFX_MSG_CALL CWnd::*)(), OnClose)
#define ON_WM_PAINT() _AFX_WM(WM_PAINT, AfxSig_vv, void (AFX_MSG_CALL CWnd::*)(), OnPaint)
#define ON_WM_NCPAINT() _AFX_WM(WM_NCPAINT, AfxSig_vv, void (AFX_MSG_CALL CWnd::*)(), OnNcPaint)
#define ON_WM_ERASEBKGND() _AFX_WM(WM_ERASEBKGND, AfxSig_bD, BOOL (AFX_MSG_CALL CWnd::*)(CDC*), OnEraseBkgnd)
// The two ints are the client width and height, packed in lParam: 0x01E00280 means 640 wide and
// 480 high.
#define ON_WM_SIZE() _AFX_WM(WM_SIZE, AfxSig_vwii, void (AFX_MSG_CALL CWnd::*)(UINT, int, int), OnSize)
#define ON_WM_MOVE() _AFX_WM(WM_MOVE, AfxSig_vii, void (AFX_MSG_CALL CWnd::*)(int, int), OnMove)
// The id is a UINT_PTR, pointer sized, so a handler declared with a plain UINT does not compile on
// 64-bit targets.
#define ON_WM_TIMER() _AFX_WM(WM_TIMER, AfxSig_vt, void (AFX_MSG_CALL CWnd::*)(UINT_PTR), OnTimer)
// The CWnd is the window that lost the focus; for WM_KILLFOCUS it is the one receiving it. Either
// can be NULL.
#define ON_WM_SETFOCUS() _AFX_WM(WM_SETFOCUS, AfxSig_vW, void (AFX_MSG_CALL CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() _AFX_WM(WM_KILLFOCUS, AfxSig_vW, void (AFX_MSG_CALL CWnd::*)(CWnd*), OnKillFocus)
#define ON_WM_CAPTURECHANGED() _AFX_WM(WM_CAPTURECHANGED, AfxSig_vW, void (AFX_MSG_CALL CWnd::*)(CWnd*), OnCaptureChanged)
#define ON_WM_PALETTECHANGED() _AFX_WM(WM_PALETTECHANGED, AfxSig_vW, void (AFX_MSG_CALL CWnd::*)(CWnd*), OnPaletteChanged)
#define ON_WM_SHOWWINDOW() _AFX_WM(WM_SHOWWINDOW, AfxSig_vbw, void (AFX_MSG_CALL CWnd::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_ACTIVATE() _AFX_WM(WM_ACTIVATE, AfxSig_vwWb, void (AFX_MSG_CALL CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
// The DWORD is the id of a thread in the other application, not a window.
#define ON_WM_ACTIVATEAPP() _AFX_WM(WM_ACTIVATEAPP, AfxSig_vbh, void (AFX_MSG_CALL CWnd::*)(BOOL, DWORD), OnActivateApp)
#define ON_WM_ENABLE() _AFX_WM(WM_ENABLE, AfxSig_vb, void (AFX_MSG_CALL CWnd::*)(BOOL), OnEnable)
#define ON_WM_ENDSESSION() _AFX_WM(WM_ENDSESSION, AfxSig_vb, void (AFX_MSG_CALL CWnd::*)(BOOL), OnEndSession)
#define ON_WM_QUERYENDSESSION() _AFX_WM(WM_QUERYENDSESSION, AfxSig_b, BOOL (AFX_MSG_CALL CWnd::*)(), OnQueryEndSession)
#define ON_WM_QUERYNEWPALETTE() _AFX_WM(WM_QUERYNEWPALETTE, AfxSig_b, BOOL (AFX_MSG_CALL CWnd::*)(), OnQueryNewPalette)
// Win32 sends WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC and so on instead of WM_CTLCOLOR, so this row
// relies on those being translated before the map is searched. The UINT carries the kind of
// control.
#define ON_WM_CTLCOLOR() _AFX_WM(WM_CTLCOLOR, AfxSig_hDWw, HBRUSH (AFX_MSG_CALL CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_DRAWITEM() _AFX_WM(WM_DRAWITEM, AfxSig_vOWNER, void (AFX_MSG_CALL CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM() _AFX_WM(WM_MEASUREITEM, AfxSig_vMEASURE, void (AFX_MSG_CALL CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
#define ON_WM_COMPAREITEM() _AFX_WM(WM_COMPAREITEM, AfxSig_iCOMPARE, int (AFX_MSG_CALL CWnd::*)(int, LPCOMPAREITEMSTRUCT), OnCompareItem)
#define ON_WM_DELETEITEM() _AFX_WM(WM_DELETEITEM, AfxSig_vDELETE, void (AFX_MSG_CALL CWnd::*)(int, LPDELETEITEMSTRUCT), OnDeleteItem)
// The result steers the list box: -2 means the key was fully handled, -1 asks for the default
// action, and 0 or more is the item to act on.
#define ON_WM_CHARTOITEM() _AFX_WM(WM_CHARTOITEM, AfxSig_iwWw, int (AFX_MSG_CALL CWnd::*)(UINT, CListBox*, UINT), OnCharToItem)
#define ON_WM_VKEYTOITEM() _AFX_WM(WM_VKEYTOITEM, AfxSig_iwWw, int (AFX_MSG_CALL CWnd::*)(UINT, CListBox*, UINT), OnVKeyToItem)
// The scroll bar pointer is NULL when the window's own scroll bar sent the message. The position
// fits 16 bits in the message, so longer ranges need GetScrollInfo.
#define ON_WM_HSCROLL() _AFX_WM(WM_HSCROLL, AfxSig_vwwW, void (AFX_MSG_CALL CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() _AFX_WM(WM_VSCROLL, AfxSig_vwwW, void (AFX_MSG_CALL CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
// The UINTs are the key, the repeat count and the flags. With lParam 0x001E0001 the count is 1 and
// the flags are 0x1E.
#define ON_WM_KEYDOWN() _AFX_WM(WM_KEYDOWN, AfxSig_vwww, void (AFX_MSG_CALL CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() _AFX_WM(WM_KEYUP, AfxSig_vwww, void (AFX_MSG_CALL CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() _AFX_WM(WM_CHAR, AfxSig_vwww, void (AFX_MSG_CALL CWnd::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN() _AFX_WM(WM_SYSKEYDOWN, AfxSig_vwww, void (AFX_MSG_CALL CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() _AFX_WM(WM_SYSKEYUP, AfxSig_vwww, void (AFX_MSG_CALL CWnd::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR() _AFX_WM(WM_SYSCHAR, AfxSig_vwww, void (AFX_MSG_CALL CWnd::*)(UINT, UINT, UINT), OnSysChar)
#define ON_WM_MOUSEMOVE() _AFX_WM(WM_MOUSEMOVE, AfxSig_vwp, void (AFX_MSG_CALL CWnd::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_LBUTTONDOWN() _AFX_WM(WM_LBUTTONDOWN, AfxSig_vwp, void (AFX_MSG_CALL CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() _AFX_WM(WM_LBUTTONUP, AfxSig_vwp, void (AFX_MSG_CALL CWnd::*)(UINT, CPoint), OnLButtonUp)
// Arrives only if the window class has the CS_DBLCLKS style, and after a first WM_LBUTTONDOWN and
// WM_LBUTTONUP.
#define ON_WM_LBUTTONDBLCLK() _AFX_WM(WM_LBUTTONDBLCLK, AfxSig_vwp, void (AFX_MSG_CALL CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() _AFX_WM(WM_RBUTTONDOWN, AfxSig_vwp, void (AFX_MSG_CALL CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() _AFX_WM(WM_RBUTTONUP, AfxSig_vwp, void (AFX_MSG_CALL CWnd::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() _AFX_WM(WM_RBUTTONDBLCLK, AfxSig_vwp, void (AFX_MSG_CALL CWnd::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() _AFX_WM(WM_MBUTTONDOWN, AfxSig_vwp, void (AFX_MSG_CALL CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() _AFX_WM(WM_MBUTTONUP, AfxSig_vwp, void (AFX_MSG_CALL CWnd::*)(UINT, CPoint), OnMButtonUp)
// Here the UINT is a hit-test code such as HTCAPTION and the point is in screen coordinates,
// unlike the client-area mouse messages above.
#define ON_WM_NCLBUTTONDOWN() _AFX_WM(WM_NCLBUTTONDOWN, AfxSig_vwp, void (AFX_MSG_CALL CWnd::*)(UINT, CPoint), OnNcLButtonDown)
#define ON_WM_NCLBUTTONDBLCLK() _AFX_WM(WM_NCLBUTTONDBLCLK, AfxSig_vwp, void (AFX_MSG_CALL CWnd::*)(UINT, CPoint), OnNcLButtonDblClk)
// The distance must be a signed short: a wParam of 0xFF880000 has the high word 0xFF88, which is
// -120, one notch towards the user. The point is in screen coordinates.
#define ON_WM_MOUSEWHEEL() _AFX_WM(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL (AFX_MSG_CALL CWnd::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_SETCURSOR() _AFX_WM(WM_SETCURSOR, AfxSig_bWww, BOOL (AFX_MSG_CALL CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_MOUSEACTIVATE() _AFX_WM(WM_MOUSEACTIVATE, AfxSig_iWww, int (AFX_MSG_CALL CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_GETMINMAXINFO() _AFX_WM(WM_GETMINMAXINFO, AfxSig_vMINMAX, void (AFX_MSG_CALL CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
// The system uses the low four bits of the command itself, so mask before comparing: 0xF012 &
// 0xFFF0 gives 0xF010, SC_MOVE.
#define ON_WM_SYSCOMMAND() _AFX_WM(WM_SYSCOMMAND, AfxSig_vwl2, void (AFX_MSG_CALL CWnd::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_PARENTNOTIFY() _AFX_WM(WM_PARENTNOTIFY, AfxSig_vwl2, void (AFX_MSG_CALL CWnd::*)(UINT, LPARAM), OnParentNotify)
#define ON_WM_INITMENU() _AFX_WM(WM_INITMENU, AfxSig_vM, void (AFX_MSG_CALL CWnd::*)(CMenu*), OnInitMenu)
#define ON_WM_INITMENUPOPUP() _AFX_WM(WM_INITMENUPOPUP, AfxSig_vMwb, void (AFX_MSG_CALL CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)
// Flags of 0xFFFF with a NULL menu mean that the menu has closed.
#define ON_WM_MENUSELECT() _AFX_WM(WM_MENUSELECT, AfxSig_vwwh, void (AFX_MSG_CALL CWnd::*)(UINT, UINT, HMENU), OnMenuSelect)
// The point is in screen coordinates, or (-1, -1) when the menu was asked for from the keyboard.
#define ON_WM_CONTEXTMENU() _AFX_WM(WM_CONTEXTMENU, AfxSig_vWp, void (AFX_MSG_CALL CWnd::*)(CWnd*, CPoint), OnContextMenu)
// The handler has to release the HDROP with DragFinish.
#define ON_WM_DROPFILES() _AFX_WM(WM_DROPFILES, AfxSig_vHDROP, void (AFX_MSG_CALL CWnd::*)(HDROP), OnDropFiles)
#define ON_WM_NCHITTEST() _AFX_WM(WM_NCHITTEST, AfxSig_lp, LRESULT (AFX_MSG_CALL CWnd::*)(CPoint), OnNcHitTest)
#define ON_WM_NCACTIVATE() _AFX_WM(WM_NCACTIVATE, AfxSig_bb, BOOL (AFX_MSG_CALL CWnd::*)(BOOL), OnNcActivate)
// When the BOOL is FALSE, lParam points to a single RECT, so only the first rectangle of the
// structure may be touched.
#define ON_WM_NCCALCSIZE() _AFX_WM(WM_NCCALCSIZE, AfxSig_vCALC, void (AFX_MSG_CALL CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), OnNcCalcSize)
// Changes written to the WINDOWPOS here take effect; in WM_WINDOWPOSCHANGED the move is already
// done.
#define ON_WM_WINDOWPOSCHANGING() _AFX_WM(WM_WINDOWPOSCHANGING, AfxSig_vPOS, void (AFX_MSG_CALL CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED() _AFX_WM(WM_WINDOWPOSCHANGED, AfxSig_vPOS, void (AFX_MSG_CALL CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
// Has the same number as WM_SETTINGCHANGE. The string can be NULL.
#define ON_WM_WININICHANGE() _AFX_WM(WM_WININICHANGE, AfxSig_vs, void (AFX_MSG_CALL CWnd::*)(LPCTSTR), OnWinIniChange)
#define ON_WM_SYSCOLORCHANGE() _AFX_WM(WM_SYSCOLORCHANGE, AfxSig_vv, void (AFX_MSG_CALL CWnd::*)(), OnSysColorChange)
#define ON_WM_TIMECHANGE() _AFX_WM(WM_TIMECHANGE, AfxSig_vv, void (AFX_MSG_CALL CWnd::*)(), OnTimeChange)
#define ON_WM_CANCELMODE() _AFX_WM(WM_CANCELMODE, AfxSig_vv, void (AFX_MSG_CALL CWnd::*)(), OnCancelMode)
#define ON_WM_GETDLGCODE() _AFX_WM(WM_GETDLGCODE, AfxSig_wv, UINT (AFX_MSG_CALL CWnd::*)(), OnGetDlgCode)
// The data belongs to the sender and is valid only during the call, so copy what must be kept.
#define ON_WM_COPYDATA() _AFX_WM(WM_COPYDATA, AfxSig_bWCDS, BOOL (AFX_MSG_CALL CWnd::*)(CWnd*, COPYDATASTRUCT*), OnCopyData)
// The message is WM_HELP; no WM_HELPINFO exists, and the name follows the handler.
#define ON_WM_HELPINFO() _AFX_WM(WM_HELP, AfxSig_bHELPINFO, BOOL (AFX_MSG_CALL CWnd::*)(HELPINFO*), OnHelpInfo)

// Reflected window messages, handled by the control itself
#define ON_WM_CTLCOLOR_REFLECT() _AFX_WM(WM_CTLCOLOR + WM_REFLECT_BASE, AfxSig_hDw, HBRUSH (AFX_MSG_CALL CWnd::*)(CDC*, UINT), CtlColor)
#define ON_WM_DRAWITEM_REFLECT() _AFX_WM(WM_DRAWITEM + WM_REFLECT_BASE, AfxSig_vDRAWr, void (AFX_MSG_CALL CWnd::*)(LPDRAWITEMSTRUCT), DrawItem)
#define ON_WM_MEASUREITEM_REFLECT() _AFX_WM(WM_MEASUREITEM + WM_REFLECT_BASE, AfxSig_vMEASUREr, void (AFX_MSG_CALL CWnd::*)(LPMEASUREITEMSTRUCT), MeasureItem)
#define ON_WM_COMPAREITEM_REFLECT() _AFX_WM(WM_COMPAREITEM + WM_REFLECT_BASE, AfxSig_iCOMPAREr, int (AFX_MSG_CALL CWnd::*)(LPCOMPAREITEMSTRUCT), CompareItem)
#define ON_WM_DELETEITEM_REFLECT() _AFX_WM(WM_DELETEITEM + WM_REFLECT_BASE, AfxSig_vDELETEr, void (AFX_MSG_CALL CWnd::*)(LPDELETEITEMSTRUCT), DeleteItem)
#define ON_WM_CHARTOITEM_REFLECT() _AFX_WM(WM_CHARTOITEM + WM_REFLECT_BASE, AfxSig_iww, int (AFX_MSG_CALL CWnd::*)(UINT, UINT), CharToItem)
#define ON_WM_VKEYTOITEM_REFLECT() _AFX_WM(WM_VKEYTOITEM + WM_REFLECT_BASE, AfxSig_iww, int (AFX_MSG_CALL CWnd::*)(UINT, UINT), VKeyToItem)
#define ON_WM_HSCROLL_REFLECT() _AFX_WM(WM_HSCROLL + WM_REFLECT_BASE, AfxSig_vww, void (AFX_MSG_CALL CWnd::*)(UINT, UINT), HScroll)
#define ON_WM_VSCROLL_REFLECT() _AFX_WM(WM_VSCROLL + WM_REFLECT_BASE, AfxSig_vww, void (AFX_MSG_CALL CWnd::*)(UINT, UINT), VScroll)
// Takes the same arguments as OnParentNotify but has its own signature code, AfxSig_vwlr instead
// of AfxSig_vwl2; do not merge the two without checking the dispatcher.
#define ON_WM_PARENTNOTIFY_REFLECT() _AFX_WM(WM_PARENTNOTIFY + WM_REFLECT_BASE, AfxSig_vwlr, void (AFX_MSG_CALL CWnd::*)(UINT, LPARAM), ParentNotify)
