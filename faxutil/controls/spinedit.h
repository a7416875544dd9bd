// Time and date edits with a small spin button on their right edge. The text is a time of day
// or a date in the Windows locale's formats; Up and Down (typed, or from the spin, which
// repeats while it is held) step the part of the text that holds the selection. A time edit
// and a date edit are linked in pairs, so that stepping the time keeps the date of its partner.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "cextlocale.h"
#include "utilver.h"

// Where the spin's repeat timers come from: the window's own timers unless replaced (tests
// replace them to drive the repeat tick by tick).
class UTIL_API CSpinTimerSource
{
public:
    virtual ~CSpinTimerSource() {}
    virtual void Start(HWND window, UINT_PTR id, UINT milliseconds) = 0;
    virtual void Stop(HWND window, UINT_PTR id) = 0;
};

class UTIL_API CRepeatSpinButton : public CSpinButtonCtrl
{
public:
    enum { partNone = 0, partDown = 1, partUp = 2 };
    enum { timerFirst = 1, timerRepeat = 2 };
    enum { firstDelay = 400, repeatDelay = 50 };

    CRepeatSpinButton();
    ~CRepeatSpinButton() override;

    void SetEdit(CWnd* edit) { m_pEdit = edit; }
    CWnd* GetEdit() const { return m_pEdit; }
    // The half of the spin a point (client coordinates) lies in; partNone outside the client
    // rectangle enlarged by one pixel.
    int HitTest(CPoint point) const;
    int GetPressedPart() const { return m_nPressed; }
    // Null: the window's own timers.
    void SetTimerSource(CSpinTimerSource* source) { m_pTimers = source; }

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()

    void SendKey(UINT message, LPARAM lParam);
    void StartTimer(UINT_PTR id, UINT milliseconds);
    void StopTimer(UINT_PTR id);
    void Release();

    int m_nHalfHeight;
    int m_nPressed;
    int m_nUnderMouse;
    CWnd* m_pEdit;
    CSpinTimerSource* m_pTimers;
    int m_bReleasing;
};

// The clock of the controls and of the dialogs that use them: the current local time.
typedef CTime (*SPIN_CLOCK)();

class UTIL_API CSpinEdit : public CEdit
{
public:
    CSpinEdit();
    ~CSpinEdit() override;

    // Takes over the parent's edit control with this id: the edit is narrowed by the spin's
    // width and the spin is put in the room freed on its right. 0 when there is no such edit.
    int AttachEdit(UINT id, CWnd* parent);

    CRepeatSpinButton& GetSpin() { return m_Spin; }
    const CLocale& GetLocale() const { return m_Locale; }
    // Other settings than the user's (another profile or language, for instance).
    void SetLocale(const CLocale& locale) { m_Locale = locale; }

    // The current local time as the controls see it; SetClock(null) restores the real clock.
    static CTime Now();
    static void SetClock(SPIN_CLOCK clock);

    enum { spinWidth = 8 };

    // A part of the shown text: its kind (partNone when none) and its characters [start, end).
    struct Part {
        int kind;
        int start;
        int end;
    };

protected:
    // The part the arrow keys step for a selection, and the part a double-click at a character
    // position selects (kind partNone: nothing).
    virtual int StepPartFor(const CString& text, int start, int end) const = 0;
    virtual int PartAtPosition(const CString& text, int position) const = 0;
    // The part to select again after a step, by where the previous selection began.
    virtual int ReselectPartFor(const CString& text, int start, int end) const = 0;
    virtual Part PartRange(const CString& text, int kind) const = 0;
    // Reads the value to step; 0 when the text cannot be read.
    virtual int ReadForStep(CTime& value) = 0;
    virtual CTime StepValue(CTime value, int kind, int up) const = 0;
    virtual void ShowValue(CTime value) = 0;
    // On leaving the edit: a changed text that can be read (empty: now) takes the locale's
    // form; one that cannot stays as typed.
    virtual void Reformat() = 0;

    void Step(int up, int repeat);
    void SetTextIfDifferent(const char* text);
    void SelectPart(const Part& part);

    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnEnable(BOOL bEnable);
    DECLARE_MESSAGE_MAP()

    CRepeatSpinButton m_Spin;
    CLocale m_Locale;
    int m_bStepped;
};

class CDateEdit;

class UTIL_API CTimeEdit : public CSpinEdit
{
public:
    enum { partHour = 1, partMinute = 2, partMarker = 3 };

    CTimeEdit();
    ~CTimeEdit() override;

    // Links both sides; null unlinks this side only.
    void Link(CDateEdit* partner);
    CDateEdit* GetPartner() const { return m_pPartner; }

    // Shows the time of day of the value (no seconds).
    void ShowTime(CTime value);
    // Replaces the hour, minute and second of value with the text's; 0 (value unchanged) when
    // the text cannot be read. An empty text is the current time with emptyMeansNow.
    int ReadTime(CTime& value, int emptyMeansNow);

protected:
    int StepPartFor(const CString& text, int start, int end) const override;
    int PartAtPosition(const CString& text, int position) const override;
    int ReselectPartFor(const CString& text, int start, int end) const override;
    Part PartRange(const CString& text, int kind) const override;
    int ReadForStep(CTime& value) override;
    CTime StepValue(CTime value, int kind, int up) const override;
    void ShowValue(CTime value) override;
    void Reformat() override;

    int MarkerBefore() const;

    CDateEdit* m_pPartner;
    friend class CDateEdit;
};

class UTIL_API CDateEdit : public CSpinEdit
{
public:
    enum { partFirst = 1, partMiddle = 2, partLast = 3 };
    enum { partDay = 4, partMonth = 5, partYear = 6 };
    enum { firstYear = 1980, lastYear = 2099 };

    CDateEdit();
    ~CDateEdit() override;

    void Link(CTimeEdit* partner);
    CTimeEdit* GetPartner() const { return m_pPartner; }

    void ShowDate(CTime value);
    // Years of the Buddhist era (shown as the Christian year + 543): the library's Thai
    // language type sets it.
    void SetBuddhistEra(int on) { m_bBuddhistEra = on ? 1 : 0; }
    // Replaces the year, month and day of value with the text's; 0 (value unchanged) when the
    // text cannot be read, names a day the month does not have, or a date the value cannot
    // hold (before 1980 or after 18 January 2038). An empty text is today with emptyMeansToday.
    int ReadDate(CTime& value, int emptyMeansToday);

    // A typed year as the edit takes it: two-digit years below 60 are 20xx, up to 199 19xx
    // (or 1900 + year); with the Buddhist calendar the year is first turned into the
    // Christian era's two digits.
    static int WindowYear(int year, int buddhist);
    static int DaysInMonth(int year, int month);
    // Whether a scheduled time can lie on the day: from 1980 to 18 January 2038, since the
    // fax engine keeps a point in time in 32 bits.
    static int IsRepresentable(int year, int month, int day);

protected:
    int StepPartFor(const CString& text, int start, int end) const override;
    int PartAtPosition(const CString& text, int position) const override;
    int ReselectPartFor(const CString& text, int start, int end) const override;
    Part PartRange(const CString& text, int kind) const override;
    int ReadForStep(CTime& value) override;
    CTime StepValue(CTime value, int kind, int up) const override;
    void ShowValue(CTime value) override;
    void Reformat() override;

    // Date part (partDay, partMonth, partYear) of a position part (first, middle, last).
    int Meaning(int position) const;
    void Separators(const CString& text, int& first, int& last) const;

    CTimeEdit* m_pPartner;
    int m_bBuddhistEra;
    friend class CTimeEdit;
};
