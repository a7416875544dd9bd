// The schedule and cover-option dialogs.
#include "scheddlg.h"

#include "coversheet.h"
#include "ctlres.h"
#include "shellstate.h"
#include "transact.h"

namespace {

// Indexed by mode, so the order must follow modeNow to modeHold (0 to 3). The message map and
// CheckRadioButton also rely on the four IDs being consecutive, 5420 to 5423.
const UINT kModeButtons[4] = {IDC_SCHED_NOW, IDC_SCHED_AT, IDC_SCHED_MANUAL, IDC_SCHED_HOLD};

} // namespace

/////////////////////////////////////////////////////////////////////////////
// CScheduleDialog

BEGIN_MESSAGE_MAP(CScheduleDialog, CDialog)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SCHED_NOW, IDC_SCHED_HOLD, OnModeClicked)
    ON_EN_SETFOCUS(IDC_SCHED_DATE, OnEditSetFocus)
    ON_EN_SETFOCUS(IDC_SCHED_TIME, OnEditSetFocus)
    ON_EN_KILLFOCUS(IDC_SCHED_DATE, OnEditKillFocus)
    ON_EN_KILLFOCUS(IDC_SCHED_TIME, OnEditKillFocus)
    ON_BN_CLICKED(IDC_SCHED_LONG_DISTANCE, OnLongDistance)
    ON_BN_CLICKED(IDC_SCHED_DIAL_AS_TYPED, OnDialAsTyped)
END_MESSAGE_MAP()

CScheduleDialog::CScheduleDialog(CWnd* parent)
    : CDialog(IDD_SCHEDULE, parent), m_bLongDistance(0), m_bDialAsTyped(0), m_bPoll(0),
      m_SendTime(CSpinEdit::Now()), m_nMode(modeNow), m_nRefreshInterval(refreshInterval),
      m_bPollLoaded(0)
{
}

CScheduleDialog::~CScheduleDialog()
{
}

// Must run before DoModal, because OnInitDialog shows these members. m_bPollLoaded keeps the
// loaded state of the poll box, so that ApplyTo can tell a change by the user from a box left
// alone.
void CScheduleDialog::LoadFrom(const CFaxTransaction& transaction, int mode)
{
    m_nMode = mode;
    m_SendTime = transaction.m_SendTime;
    m_bLongDistance = transaction.m_bLongDistance ? 1 : 0;
    m_bDialAsTyped = transaction.m_bDialAsTyped ? 1 : 0;
    int polling = transaction.GetPollingMode();
    m_bPoll = (polling == CFaxTransaction::pollOnly || polling == CFaxTransaction::pollAndSend);
    m_bPollLoaded = m_bPoll;
}

void CScheduleDialog::ApplyTo(CFaxTransaction& transaction, int& mode) const
{
    mode = m_nMode;
    transaction.m_bManualDial = (m_nMode == modeManual);
    transaction.m_bHold = (m_nMode == modeHold);
    // With modeNow the time is taken here, when the values are applied, not when the dialog was
    // confirmed. The other modes pass on m_SendTime, which OnOK has set from the edits.
    transaction.m_SendTime = m_nMode == modeNow ? CSpinEdit::Now() : m_SendTime;
    // Only the user's change of the poll box changes the polling mode: confirming the dialog
    // keeps a mode that the dialog does not show (each entry's own setting) as it is.
    if (m_bPoll != m_bPollLoaded) {
        // A ticked box gives pollAndSend when there is an attachment or a cover to send, and
        // pollOnly when there is neither.
        if (!m_bPoll)
            transaction.SetPollingMode(CFaxTransaction::pollNone);
        else if (!transaction.m_Attachments.IsEmpty() || transaction.m_bCover)
            transaction.SetPollingMode(CFaxTransaction::pollAndSend);
        else
            transaction.SetPollingMode(CFaxTransaction::pollOnly);
    }
    transaction.m_bLongDistance = m_bLongDistance;
    transaction.m_bDialAsTyped = m_bDialAsTyped;
}

void CScheduleDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SCHED_LONG_DISTANCE, m_bLongDistance);
    DDX_Check(pDX, IDC_SCHED_DIAL_AS_TYPED, m_bDialAsTyped);
    DDX_Check(pDX, IDC_SCHED_POLL, m_bPoll);
}

BOOL CScheduleDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    m_TimeEdit.AttachEdit(IDC_SCHED_TIME, this);
    m_DateEdit.AttachEdit(IDC_SCHED_DATE, this);
    m_DateEdit.Link(&m_TimeEdit);
    m_DateEdit.ShowDate(m_SendTime);
    CTime now = CSpinEdit::Now();
    // A send time that has passed is shown with the current time of day. Its date is shown as
    // stored, and KeepCurrent moves it to today, since that moment is not after now.
    m_TimeEdit.ShowTime(m_SendTime > now ? m_SendTime : now);
    if (m_nRefreshInterval)
        SetTimer(timerRefresh, m_nRefreshInterval);
    // A mode outside 0 to 3 would index past kModeButtons. No button is checked then, and TRUE
    // leaves the focus to the dialog manager.
    if (m_nMode < modeNow || m_nMode > modeHold)
        return TRUE;
    // The keyboard starts on the chosen way of sending.
    CheckRadioButton(IDC_SCHED_NOW, IDC_SCHED_HOLD, kModeButtons[m_nMode]);
    // The focus is set here, so FALSE must be returned; TRUE would let the dialog manager move it
    // to the first control.
    GotoDlgCtrl(GetDlgItem(kModeButtons[m_nMode]));
    return FALSE;
}

void CScheduleDialog::KeepCurrent()
{
    // While the user is in either edit nothing is rewritten, or the timer would replace a
    // half-typed text.
    HWND focus = ::GetFocus();
    if (focus == m_TimeEdit.m_hWnd || focus == m_DateEdit.m_hWnd)
        return;
    // An empty edit reads as now; a text that cannot be read is left for OK to report.
    CTime shown = CSpinEdit::Now();
    if (!m_TimeEdit.ReadTime(shown, 1) || !m_DateEdit.ReadDate(shown, 1))
        return;
    CTime now = CSpinEdit::Now();
    // A time still to come is the user's choice and stays. An edit reading 10:05:00 counts as
    // passed at 10:05:30, so it follows the clock from then on.
    if (shown > now)
        return;
    m_TimeEdit.ShowTime(now);
    m_DateEdit.ShowDate(now);
}

void CScheduleDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == timerRefresh)
        KeepCurrent();
    else
        CDialog::OnTimer(nIDEvent);
}

void CScheduleDialog::OnDestroy()
{
    KillTimer(timerRefresh);
    CDialog::OnDestroy();
}

// The mode buttons are not part of DoDataExchange; m_nMode follows the clicks here and is what
// OnOK and ApplyTo use.
void CScheduleDialog::OnModeClicked(UINT id)
{
    for (int mode = modeNow; mode <= modeHold; ++mode)
        if (kModeButtons[mode] == id)
            m_nMode = mode;
}

void CScheduleDialog::OnEditSetFocus()
{
    if (m_nMode != modeAt) {
        // Entering the date or time edit chooses sending at that time. CheckRadioButton sends no
        // click notification, so m_nMode has to be set as well.
        CheckRadioButton(IDC_SCHED_NOW, IDC_SCHED_HOLD, IDC_SCHED_AT);
        m_nMode = modeAt;
    }
}

void CScheduleDialog::OnEditKillFocus()
{
    // Brings the edits up to date at once, without waiting for the next tick, and also when no
    // refresh timer runs.
    KeepCurrent();
}

// This box and the dial-as-typed box exclude each other, though both may be clear. CheckDlgButton
// sends no click, so the two handlers do not call each other.
void CScheduleDialog::OnLongDistance()
{
    if (IsDlgButtonChecked(IDC_SCHED_LONG_DISTANCE))
        CheckDlgButton(IDC_SCHED_DIAL_AS_TYPED, BST_UNCHECKED);
}

void CScheduleDialog::OnDialAsTyped()
{
    if (IsDlgButtonChecked(IDC_SCHED_DIAL_AS_TYPED))
        CheckDlgButton(IDC_SCHED_LONG_DISTANCE, BST_UNCHECKED);
}

void CScheduleDialog::RefuseEdit(CEdit& edit, UINT messageID)
{
    CString caption;
    GetWindowText(caption);
    MessageBox(UtilLoadString(messageID), caption, MB_OK | MB_ICONEXCLAMATION);
    edit.SetFocus();
    edit.SetSel(0, -1);
}

void CScheduleDialog::OnOK()
{
    // Each read replaces only its own half of the value and leaves it untouched on failure. In the
    // modes other than modeAt an unreadable edit therefore keeps that half of the earlier send
    // time.
    CTime value = m_SendTime;
    int timeRead = m_TimeEdit.ReadTime(value, 1);
    int dateRead = m_DateEdit.ReadDate(value, 1);
    if (m_nMode == modeAt) {
        // The time the fax is to go at must be one the user meant: a text that cannot be
        // read is shown as an error, never replaced by another time.
        if (!dateRead) {
            RefuseEdit(m_DateEdit, IDS_BAD_DATE);
            return;
        }
        if (!timeRead) {
            RefuseEdit(m_TimeEdit, IDS_BAD_TIME);
            return;
        }
    }
    // Stored only after both checks, so a refused edit leaves m_SendTime as it was. CDialog::OnOK
    // then fetches the check boxes and closes the dialog.
    m_SendTime = value;
    CDialog::OnOK();
}

/////////////////////////////////////////////////////////////////////////////
// CCoverOptionsDialog

CCoverOptionsDialog::CCoverOptionsDialog(CWnd* parent) : CDialog(IDD_COVER_OPTIONS, parent)
{
}

CCoverOptionsDialog::~CCoverOptionsDialog()
{
}

void CCoverOptionsDialog::LoadFrom(const CCoverSheetData& cover)
{
    m_strSender = cover.GetSender();
    m_strCallback = cover.GetCallbackNumber();
}

void CCoverOptionsDialog::ApplyTo(CCoverSheetData& cover) const
{
    cover.SetSender(m_strSender);
    cover.SetCallbackNumber(m_strCallback);
}

void CCoverOptionsDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // DDV_MaxChars checks the control of the DDX_Text just before it, so each pair must stay
    // together.
    DDX_Text(pDX, IDC_COVER_CALLBACK, m_strCallback);
    DDV_MaxChars(pDX, m_strCallback, callbackChars);
    DDX_Text(pDX, IDC_COVER_SENDER, m_strSender);
    DDV_MaxChars(pDX, m_strSender, senderChars);
}

BOOL CCoverOptionsDialog::OnInitDialog()
{
    // Longer texts cannot be typed; a longer text handed in is shown whole and refused on OK
    // with the framework's message, so that nothing is cut unseen.
    SendDlgItemMessage(IDC_COVER_CALLBACK, EM_LIMITTEXT, callbackChars);
    SendDlgItemMessage(IDC_COVER_SENDER, EM_LIMITTEXT, senderChars);
    // Fills the edits from the members. EM_LIMITTEXT bounds typing but not text set by the
    // program, so a sender of 70 characters still appears whole.
    CDialog::OnInitDialog();
    CenterWindow();
    return TRUE;
}
