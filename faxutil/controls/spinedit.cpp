// The spin, time and date edits.
#include "spinedit.h"

#include "utilshell.h"

namespace {

// One clock for all edits and, through CSpinEdit::Now, for the schedule dialog as well. Null means
// the system clock.
SPIN_CLOCK g_clock = nullptr;

CString WindowText(const CWnd& wnd)
{
    CString text;
    wnd.GetWindowText(text);
    return text;
}

CString TrimmedText(CString text)
{
    text.TrimLeft();
    text.TrimRight();
    return text;
}

// The fields must be in calendar range: the read methods check them first and the step methods
// wrap them. The read methods also test the result for -1.
CTime Compose(int year, int month, int day, int hour, int minute, int second)
{
    return CTime(year, month, day, hour, minute, second);
}

} // namespace

/////////////////////////////////////////////////////////////////////////////
// CRepeatSpinButton

BEGIN_MESSAGE_MAP(CRepeatSpinButton, CSpinButtonCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CRepeatSpinButton::CRepeatSpinButton()
    : m_nHalfHeight(0), m_nPressed(partNone), m_nUnderMouse(partNone), m_pEdit(nullptr),
      m_pTimers(nullptr), m_bReleasing(0)
{
}

CRepeatSpinButton::~CRepeatSpinButton()
{
}

// The area counts one pixel beyond the control on each side, so a pointer just off the edge still
// hits. With a height of 20, y = 10 is the upper part and y = 11 the lower.
int CRepeatSpinButton::HitTest(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    client.InflateRect(1, 1);
    if (!client.PtInRect(point))
        return partNone;
    return point.y > m_nHalfHeight ? partDown : partUp;
}

// The arrows act by sending the edit the same key messages as the keyboard, so
// CSpinEdit::OnKeyDown does the stepping for both. m_nPressed must be set before the call, since
// partNone would be sent as VK_DOWN.
void CRepeatSpinButton::SendKey(UINT message, LPARAM lParam)
{
    if (m_pEdit && m_pEdit->GetSafeHwnd())
        m_pEdit->SendMessage(message, m_nPressed == partUp ? VK_UP : VK_DOWN, lParam);
}

// StopTimer makes the same choice between m_pTimers and the window's own timer, so a timer is
// stopped where it was started as long as m_pTimers does not change during a press.
void CRepeatSpinButton::StartTimer(UINT_PTR id, UINT milliseconds)
{
    if (m_pTimers)
        m_pTimers->Start(m_hWnd, id, milliseconds);
    else
        SetTimer(id, milliseconds);
}

void CRepeatSpinButton::StopTimer(UINT_PTR id)
{
    if (m_pTimers)
        m_pTimers->Stop(m_hWnd, id);
    else
        KillTimer(id);
}

void CRepeatSpinButton::OnLButtonDown(UINT, CPoint point)
{
    if (m_nPressed != partNone)
        return;
    int part = HitTest(point);
    if (part == partNone)
        return;
    // Both are set before SendKey, which reads m_nPressed. The capture brings in moves and the
    // release even when the pointer has left the control.
    m_nPressed = m_nUnderMouse = part;
    SetCapture();
    SendKey(WM_KEYDOWN, 0);
    StartTimer(timerFirst, firstDelay);
}

// A quick second click is a click as well, not a double-click.
void CRepeatSpinButton::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    OnLButtonDown(nFlags, point);
}

void CRepeatSpinButton::OnMouseMove(UINT, CPoint point)
{
    if (m_nPressed != partNone)
        m_nUnderMouse = HitTest(point);
}

void CRepeatSpinButton::OnTimer(UINT_PTR nIDEvent)
{
    // Other timer IDs belong to the up-down control itself and go on to its own window procedure.
    if (nIDEvent != timerFirst && nIDEvent != timerRepeat) {
        Default();
        return;
    }
    // The first timer fires once and hands over to the repeat timer. That tick already steps once,
    // through the code below.
    if (nIDEvent == timerFirst) {
        StopTimer(timerFirst);
        StartTimer(timerRepeat, repeatDelay);
    }
    // Off the pressed part the ticks go on without a step, and stepping resumes when the pointer
    // returns. Bit 30 of lParam arrives in the edit as KF_REPEAT, marking the key as held.
    if (m_nPressed != partNone && m_nUnderMouse == m_nPressed)
        SendKey(WM_KEYDOWN, 0x40000000);
}

void CRepeatSpinButton::OnLButtonUp(UINT, CPoint)
{
    if (m_nPressed != partNone)
        Release();
}

// Losing the capture (another window took it) ends the press as a release does, so that no
// repeat runs on without the button.
void CRepeatSpinButton::OnCaptureChanged(CWnd*)
{
    if (m_nPressed != partNone && !m_bReleasing)
        Release();
}

void CRepeatSpinButton::Release()
{
    // ReleaseCapture sends WM_CAPTURECHANGED before it returns; the flag keeps OnCaptureChanged
    // from entering Release a second time.
    m_bReleasing = 1;
    ReleaseCapture();
    m_bReleasing = 0;
    // Sent while m_nPressed still holds the part, so that the key-up matches the key-down. It also
    // lets the edit show its caret again.
    SendKey(WM_KEYUP, 0);
    m_nPressed = m_nUnderMouse = partNone;
    StopTimer(timerFirst);
    StopTimer(timerRepeat);
}

void CRepeatSpinButton::OnSize(UINT nType, int cx, int cy)
{
    m_nHalfHeight = cy / 2;
    CSpinButtonCtrl::OnSize(nType, cx, cy);
}

/////////////////////////////////////////////////////////////////////////////
// CSpinEdit

BEGIN_MESSAGE_MAP(CSpinEdit, CEdit)
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_KILLFOCUS()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_ENABLE()
END_MESSAGE_MAP()

CSpinEdit::CSpinEdit() : m_bStepped(0)
{
    m_Locale.Initialize();
    m_Spin.SetEdit(this);
}

CSpinEdit::~CSpinEdit()
{
}

CTime CSpinEdit::Now()
{
    return g_clock ? g_clock() : CTime::GetCurrentTime();
}

void CSpinEdit::SetClock(SPIN_CLOCK clock)
{
    g_clock = clock;
}

// Needs an existing control in the parent; returns 0 without a parent or when subclassing or
// creating the spin button fails. The edit gives up spinWidth at its right edge and the button
// takes that room, so the pair covers the old rectangle.
int CSpinEdit::AttachEdit(UINT id, CWnd* parent)
{
    if (!parent || !SubclassDlgItem(id, parent))
        return 0;
    CRect rect;
    GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    // An edit no wider than spinWidth shrinks to 0, never to a negative width.
    int width = rect.Width() > spinWidth ? rect.Width() - spinWidth : 0;
    SetWindowPos(nullptr, 0, 0, width, rect.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate();
    CRect spin(rect.left + width, rect.top, rect.right, rect.bottom);
    if (!m_Spin.Create(WS_CHILD | WS_VISIBLE | UDS_WRAP | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                       spin, parent, 0))
        return 0;
    // The up-down class may widen itself when created; it gets the freed room exactly.
    m_Spin.SetWindowPos(this, spin.left, spin.top, spin.Width(), spin.Height(), SWP_NOACTIVATE);
    m_Spin.SetBase(10);
    m_Spin.EnableWindow(IsWindowEnabled());
    return 1;
}

// Setting even the same text would reset the selection and repaint, which the schedule dialog's
// one-second refresh would otherwise do on every tick.
void CSpinEdit::SetTextIfDifferent(const char* text)
{
    if (WindowText(*this) != text)
        SetWindowText(text);
}

void CSpinEdit::SelectPart(const Part& part)
{
    // Kind 0 stands for a separator, which is no part; the selection stays as it is.
    if (part.kind == 0)
        return;
    SetSel(part.start, part.end, TRUE);
    SendMessage(EM_SCROLLCARET);
}

void CSpinEdit::Step(int up, int repeat)
{
    int start = 0, end = 0;
    GetSel(start, end);
    CString before = WindowText(*this);
    // Both parts are worked out from the old text and selection, because ShowValue replaces the
    // text and with it the selection.
    int kind = StepPartFor(before, start, end);
    int reselect = ReselectPartFor(before, start, end);

    // A text that cannot be read is the user's to correct: it is neither stepped nor
    // replaced by another time.
    CTime value;
    if (!ReadForStep(value)) {
        ::MessageBeep(MB_OK);
        return;
    }
    ShowValue(StepValue(value, kind, up));

    SetFocus();
    // HideCaret calls add up, so the caret is hidden once for a whole press and not on each
    // repeat. OnKeyUp or OnKillFocus shows it again.
    if (!repeat && !m_bStepped)
        ::HideCaret(m_hWnd);
    m_bStepped = 1;
    // The range is found anew in the new text, whose parts may have moved: 9:59 can become 10:59.
    SelectPart(PartRange(WindowText(*this), reselect));
}

void CSpinEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The arrow keys stop here; passed on to the edit they would also move the caret and lose the
    // selected part.
    if (nChar == VK_UP || nChar == VK_DOWN) {
        Step(nChar == VK_UP, (nFlags & KF_REPEAT) != 0);
        return;
    }
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CSpinEdit::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CEdit::OnKeyUp(nChar, nRepCnt, nFlags);
    if (m_bStepped) {
        ::ShowCaret(m_hWnd);
        m_bStepped = 0;
    }
}

void CSpinEdit::OnKillFocus(CWnd* pNewWnd)
{
    // The base call sends EN_KILLFOCUS to the parent, whose handler therefore sees the text before
    // it is reformatted below.
    CEdit::OnKillFocus(pNewWnd);
    if (m_bStepped) {
        // The key-up goes to the window that has the focus now.
        ::ShowCaret(m_hWnd);
        m_bStepped = 0;
    }
    // Typing sets the modify flag. An edit the user only passed through is not reformatted.
    if (!GetModify())
        return;
    Reformat();
    SetModify(FALSE);
}

void CSpinEdit::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // The base handler makes its own selection first; the part under the pointer then replaces it.
    // On a separator the base selection stays.
    CEdit::OnLButtonDblClk(nFlags, point);
    LRESULT hit = SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(point.x, point.y));
    CString text = WindowText(*this);
    int kind = PartAtPosition(text, LOWORD(hit));
    if (kind)
        SelectPart(PartRange(text, kind));
}

void CSpinEdit::OnEnable(BOOL bEnable)
{
    CEdit::OnEnable(bEnable);
    if (m_Spin.GetSafeHwnd())
        m_Spin.EnableWindow(bEnable);
}

/////////////////////////////////////////////////////////////////////////////
// CTimeEdit

namespace {
// Linking either edit links both: CTimeEdit::Link calls CDateEdit::Link, which calls back. These
// counts end the round, as the second call into the same class returns at once.
int g_timeLinking = 0;
int g_dateLinking = 0;
} // namespace

CTimeEdit::CTimeEdit() : m_pPartner(nullptr)
{
}

CTimeEdit::~CTimeEdit()
{
    // Clears the partner's pointer back to this edit, so that whichever of the two goes first
    // leaves no dangling pointer.
    if (m_pPartner && m_pPartner->m_pPartner == this)
        m_pPartner->m_pPartner = nullptr;
}

void CTimeEdit::Link(CDateEdit* partner)
{
    if (g_timeLinking)
        return;
    ++g_timeLinking;
    m_pPartner = partner;
    if (partner)
        partner->Link(this);
    --g_timeLinking;
}

int CTimeEdit::MarkerBefore() const
{
    return m_Locale.GetTimeAMPMOrder() == CLocale::ampmBefore;
}

void CTimeEdit::ShowTime(CTime value)
{
    SetTextIfDifferent(m_Locale.FormatTime(value.GetHour(), value.GetMinute(), -1));
}

// Replaces the time of day in value and keeps its date. On failure it returns 0 with value
// unchanged. An empty edit gives the current time or, without emptyMeansNow, a failure.
int CTimeEdit::ReadTime(CTime& value, int emptyMeansNow)
{
    CString text = TrimmedText(WindowText(*this));
    int hour = -1, minute = -1, second = -1, pm = -1;
    if (text.IsEmpty()) {
        if (!emptyMeansNow)
            return 0;
        CTime now = Now();
        hour = now.GetHour();
        minute = now.GetMinute();
        second = now.GetSecond();
    } else {
        int taken = m_Locale.ParseTime(text, &hour, &minute, &second, &pm);
        // The whole text must be used up; anything left over after a valid time makes it
        // unreadable.
        if (taken != text.GetLength())
            return 0;
        // Minute and second may still be -1 here, meaning not given; they become 0 below, so an
        // hour of 10 alone reads as 10:00:00.
        if (hour < 0 || hour > 23 || minute >= 60 || second >= 60)
            return 0;
        // The hour is expected in 24-hour count even with a mark: 15 with PM passes, while 3 with
        // PM or 15 with AM is refused.
        if ((pm == 1 && hour <= 11) || (pm == 0 && hour >= 12))
            return 0;
        if (!m_Locale.Is24HourTime() && pm < 0) {
            // Without a mark the hour is the one nearest in the current half of the day.
            int current = Now().GetHour();
            // At 14:00 a typed 3 becomes 15, at 09:00 it stays 3. A typed 12 is midnight from
            // 13:00 to 00:59 and noon from 01:00 to 12:59.
            if (hour >= 1 && hour <= 11 && current >= 12)
                hour += 12;
            else if (hour == 12 && (current == 0 || current > 12))
                hour = 0;
        }
        if (minute < 0)
            minute = 0;
        if (second < 0)
            second = 0;
    }
    CTime result = Compose(value.GetYear(), value.GetMonth(), value.GetDay(), hour, minute, second);
    if (result.GetTime() == -1)
        return 0;
    value = result;
    return 1;
}

// Chooses the part from the selection. In "10:45 PM" an end up to 2 is the hour, a selection
// across the colon or ending by 5 the minute, and beyond that the marker. In "PM 10:45" the marker
// comes first.
int CTimeEdit::StepPartFor(const CString& text, int start, int end) const
{
    int colon = text.Find(':');
    if (m_Locale.Is24HourTime())
        return end <= colon ? partHour : partMinute;
    if (!MarkerBefore()) {
        if (end <= colon)
            return partHour;
        if (start < colon)
            return partMinute;
        return end <= text.ReverseFind(' ') ? partMinute : partMarker;
    }
    if (end <= text.Find(' '))
        return partMarker;
    return start > colon ? partMinute : partHour;
}

// Treats the start of the selection as a caret, so the part that begins there is selected again
// after the step.
int CTimeEdit::ReselectPartFor(const CString& text, int start, int) const
{
    return StepPartFor(text, start, start);
}

// Returns 0 where a double-click should select no part. In "10:45 PM" these are the colon at 2 and
// the blank at 5; in 24-hour form the end of the text counts like the blank.
int CTimeEdit::PartAtPosition(const CString& text, int position) const
{
    int colon = text.Find(':');
    if (!MarkerBefore()) {
        int blank = m_Locale.Is24HourTime() ? text.GetLength() : text.ReverseFind(' ');
        if (position < colon)
            return partHour;
        if (position == colon || position == blank)
            return 0;
        return position < blank ? partMinute : partMarker;
    }
    if (m_Locale.Is24HourTime())
        return position <= colon ? partHour : partMinute;
    int blank = text.Find(' ');
    if (position <= blank)
        return partMarker;
    return position <= colon ? partHour : partMinute;
}

// Ranges leave out the separators: "10:45 PM" gives 0 to 2, 3 to 5 and 6 to 8. Where a separator
// is missing the range runs to the start or end of the text.
CSpinEdit::Part CTimeEdit::PartRange(const CString& text, int kind) const
{
    int length = text.GetLength();
    int colon = text.Find(':');
    Part part = {kind, 0, length};
    if (m_Locale.Is24HourTime()) {
        if (kind == partHour)
            part.end = colon < 0 ? length : colon;
        else
            part.start = colon + 1;
    } else if (!MarkerBefore()) {
        int blank = text.ReverseFind(' ');
        if (kind == partHour)
            part.end = colon < 0 ? length : colon;
        else if (kind == partMinute)
            part.start = colon + 1, part.end = blank > colon ? blank : length;
        else
            part.start = blank + 1;
    } else {
        int blank = text.Find(' ');
        if (kind == partMarker)
            part.end = blank < 0 ? length : blank;
        else if (kind == partHour)
            part.start = blank + 1, part.end = colon < 0 ? length : colon;
        else
            part.start = colon + 1;
    }
    // Keeps the range from running backwards when separators are missing or out of order.
    if (part.start > part.end)
        part.start = part.end;
    return part;
}

int CTimeEdit::ReadForStep(CTime& value)
{
    value = Now();
    // The date goes in first, because ReadTime keeps the date it finds in value. An empty date
    // edit counts as today, but an empty time edit fails and is not stepped.
    if (m_pPartner)
        m_pPartner->ReadDate(value, 1);
    return ReadTime(value, 0);
}

// Each part wraps by itself without a carry: minute 59 goes up to 0 with the hour unchanged, and
// 23 to 0 keeps the date. Adding 23 or 59 steps down by one without going negative. The marker
// moves 12 hours in either direction.
CTime CTimeEdit::StepValue(CTime value, int kind, int up) const
{
    int hour = value.GetHour(), minute = value.GetMinute();
    if (kind == partHour)
        hour = (hour + (up ? 1 : 23)) % 24;
    else if (kind == partMinute)
        minute = (minute + (up ? 1 : 59)) % 60;
    else
        hour = (hour + 12) % 24;
    return Compose(value.GetYear(), value.GetMonth(), value.GetDay(), hour, minute,
                   value.GetSecond());
}

void CTimeEdit::ShowValue(CTime value)
{
    ShowTime(value);
    if (m_pPartner)
        m_pPartner->ShowDate(value);
}

void CTimeEdit::Reformat()
{
    CTime value = Now();
    // An empty edit is filled with the current time; an unreadable text stays for the user to
    // correct.
    if (ReadTime(value, 1))
        ShowTime(value);
}

/////////////////////////////////////////////////////////////////////////////
// CDateEdit

CDateEdit::CDateEdit() : m_pPartner(nullptr), m_bBuddhistEra(UtilGetLanguageType() == 15)
{
}

CDateEdit::~CDateEdit()
{
    if (m_pPartner && m_pPartner->m_pPartner == this)
        m_pPartner->m_pPartner = nullptr;
}

void CDateEdit::Link(CTimeEdit* partner)
{
    if (g_dateLinking)
        return;
    ++g_dateLinking;
    m_pPartner = partner;
    if (partner)
        partner->Link(this);
    --g_dateLinking;
}

// Returns 0 for a month outside 1 to 12. The leap rule gives February 29 days in 2000 and 2024,
// but 28 in 1900.
int CDateEdit::DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return kDays[month - 1];
}

// Years below 60 become 20xx and those from 60 to 199 count from 1900, so 24 and 124 both give
// 2024. In the Buddhist era only the last two digits of the converted year count: 2567 and 67 both
// give 24, hence 2024.
int CDateEdit::WindowYear(int year, int buddhist)
{
    if (buddhist)
        year = (year + 1957) % 100;
    if (year < 60)
        return 2000 + year;
    if (year < 200)
        return 1900 + year;
    return year;
}

int CDateEdit::IsRepresentable(int year, int month, int day)
{
    if (year < firstYear)
        return 0;
    if (year != 2038)
        return year < 2038;
    // A signed 32-bit count of seconds since 1970 ends on 19 January 2038 (UTC), so the 18th is
    // the last whole day.
    return month == 1 && day <= 18;
}

void CDateEdit::ShowDate(CTime value)
{
    // The Buddhist year is 543 ahead, so 2024 is shown as 2567; WindowYear turns it back when the
    // text is read.
    int year = value.GetYear() + (m_bBuddhistEra ? 543 : 0);
    SetTextIfDifferent(m_Locale.FormatDate(year, value.GetMonth(), value.GetDay()));
}

// Replaces the date in value and keeps its time of day, the counterpart of ReadTime. On failure
// value is unchanged.
int CDateEdit::ReadDate(CTime& value, int emptyMeansToday)
{
    CString text = TrimmedText(WindowText(*this));
    CTime now = Now();
    int year = -1, month = -1, day = -1;
    if (text.IsEmpty()) {
        if (!emptyMeansToday)
            return 0;
    } else {
        int taken = m_Locale.ParseDate(text, &year, &month, &day);
        if (taken != text.GetLength() || (year < 0 && month < 0 && day < 0))
            return 0;
        if (year >= 0)
            year = WindowYear(year, m_bBuddhistEra);
    }
    // Parts not given come from today, so an empty edit gives today's date. The range checks
    // follow because the filled-in date may not exist in its month.
    if (year < 0)
        year = now.GetYear();
    if (month < 0)
        month = now.GetMonth();
    if (day < 0)
        day = now.GetDay();
    if (year < firstYear || year > lastYear || month < 1 || month > 12 || day < 1 || day > 31)
        return 0;
    if (day > DaysInMonth(year, month) || !IsRepresentable(year, month, day))
        return 0;
    CTime result = Compose(year, month, day, value.GetHour(), value.GetMinute(), value.GetSecond());
    if (result.GetTime() == -1)
        return 0;
    value = result;
    return 1;
}

// Both positions are -1 when there is no separator; with a single one they are equal.
void CDateEdit::Separators(const CString& text, int& first, int& last) const
{
    CString separator = m_Locale.GetDateSeparator();
    first = last = -1;
    if (separator.IsEmpty())
        return;
    first = text.Find(separator);
    last = text.ReverseFind(separator[0]);
}

// Translates a place in the text into day, month or year by the locale's date order; an order
// above 2 is taken as month, day, year. The position must be one of partFirst to partLast.
int CDateEdit::Meaning(int position) const
{
    static const int kOrders[3][3] = {
        {partMonth, partDay, partYear},
        {partDay, partMonth, partYear},
        {partYear, partMonth, partDay},
    };
    unsigned order = m_Locale.GetDateOrder();
    if (order > 2)
        order = 0;
    return kOrders[order][position - partFirst];
}

// In "12/03/2024" the separators are at 2 and 5: a selection ending by 2 steps the first part, one
// within 2 to 5 the middle part. Others, the whole text among them, step the last.
int CDateEdit::StepPartFor(const CString& text, int start, int end) const
{
    int first, last;
    Separators(text, first, last);
    if (end <= first)
        return partFirst;
    if (start >= first && end <= last)
        return partMiddle;
    return partLast;
}

int CDateEdit::ReselectPartFor(const CString& text, int start, int end) const
{
    if (start == 0)
        return partFirst;
    return end < text.GetLength() ? partMiddle : partLast;
}

int CDateEdit::PartAtPosition(const CString& text, int position) const
{
    int first, last;
    Separators(text, first, last);
    if (position < first)
        return partFirst;
    if (position == first || position == last)
        return 0;
    return position < last ? partMiddle : partLast;
}

// For "12/03/2024" the ranges are 0 to 2, 3 to 5 and 6 to 10. Without separators each part is the
// whole text.
CSpinEdit::Part CDateEdit::PartRange(const CString& text, int kind) const
{
    int first, last;
    Separators(text, first, last);
    int length = text.GetLength();
    int separatorLength = m_Locale.GetDateSeparator().GetLength();
    Part part = {kind, 0, length};
    if (kind == partFirst)
        part.end = first < 0 ? length : first;
    else if (kind == partMiddle)
        part.start = first < 0 ? 0 : first + separatorLength, part.end = last < 0 ? length : last;
    else
        part.start = last + 1;
    if (part.start > part.end)
        part.start = part.end;
    return part;
}

int CDateEdit::ReadForStep(CTime& value)
{
    // The time of day comes from the clock and not from the time edit; ShowValue shows the date
    // alone, so the time edit is left untouched.
    value = Now();
    return ReadDate(value, 0);
}

CTime CDateEdit::StepValue(CTime value, int kind, int up) const
{
    int year = value.GetYear(), month = value.GetMonth(), day = value.GetDay();
    switch (Meaning(kind)) {
    case partDay: {
        int days = DaysInMonth(year, month);
        // The day wraps within its month: 31 January goes up to 1 January, and the 1st goes down
        // to the month's last day.
        day = up ? (day >= days ? 1 : day + 1) : (day <= 1 ? days : day - 1);
        break;
    }
    case partMonth:
        month = up ? (month == 12 ? 1 : month + 1) : (month == 1 ? 12 : month - 1);
        // Cuts the day to the new month's length: 31 March goes up to 30 April, and a step back
        // then gives 30 March. December goes up to January of the same year.
        if (day > DaysInMonth(year, month))
            day = DaysInMonth(year, month);
        break;
    default:
        // The years a scheduled time can hold: past the last the year goes back to 1996,
        // below the first on to 1997.
        year = up ? (year >= 2037 ? 1996 : year + 1) : (year <= firstYear ? 1997 : year - 1);
        // From 29 February a step into a common year goes on to 1 March, so 29 February 2024
        // becomes 1 March 2025.
        if (month == 2 && day == 29 && DaysInMonth(year, 2) == 28)
            month = 3, day = 1;
        break;
    }
    return Compose(year, month, day, value.GetHour(), value.GetMinute(), value.GetSecond());
}

void CDateEdit::ShowValue(CTime value)
{
    ShowDate(value);
}

void CDateEdit::Reformat()
{
    CTime value = Now();
    // An empty edit is filled with today's date, and a readable one is rewritten in the locale's
    // form; an unreadable text stays.
    if (ReadDate(value, 1))
        ShowDate(value);
}
