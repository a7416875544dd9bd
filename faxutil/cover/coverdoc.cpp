// Header pages and cover pages, printed through the conversion document.
#include "coverdoc.h"

#include <string.h>

#include <string>
#include <vector>

#include "coverres.h"
#include "errexc.h"
#include "shellstate.h"
#include "utilshell.h"
#include "vlpcfg.h"

namespace {

// One pass of a resource text's format: each %s or %d takes the next argument, %% becomes %,
// and the text an argument brings in is never read as a format again (a "%" in a station
// identifier or in a locale's separator prints as itself). The texts are written for
// formatting in several passes ("%s %%d" takes a month, then a day), so the pieces that
// came from arguments are kept apart from the format that is still to be read.
class FormatText
{
public:
    // The whole text starts as one piece still to be read as a format.
    explicit FormatText(const CString& format) { m_pieces.push_back({std::string(format), false}); }

    // Reads the pieces that are still format and takes arguments from left to right across all of
    // them. For "%s %%d", Pass({"March"}) leaves the literal "March" and the format " %d";
    // Pass({"4"}) then fills the day. A placeholder without an argument becomes empty text, and
    // surplus arguments are dropped.
    FormatText& Pass(std::initializer_list<std::string> arguments)
    {
        std::vector<Piece> out;
        auto next = arguments.begin();
        for (const Piece& p : m_pieces) {
            if (p.literal) {
                out.push_back(p);
                continue;
            }
            std::string format;
            for (size_t i = 0; i < p.text.size(); ++i) {
                const char c = p.text[i];
                // A "%" at the very end has no letter after it and is kept as plain text.
                if (c != '%' || i + 1 >= p.text.size()) {
                    format += c;
                    continue;
                }
                const char kind = p.text[++i];
                if (kind == '%') {
                    // The single "%" goes back into the format, not into a literal, so the next
                    // pass can read it as the start of a placeholder.
                    format += '%';
                } else if (kind == 's' || kind == 'd') {
                    // The text before the placeholder is stored first to keep the pieces in
                    // reading order. It may be empty, which adds nothing to the result.
                    out.push_back({format, false});
                    format.clear();
                    out.push_back({next != arguments.end() ? *next++ : std::string(), true});
                } else {
                    format += '%';
                    format += kind;
                }
            }
            out.push_back({format, false});
        }
        m_pieces.swap(out);
        return *this;
    }

    CString Result() const
    {
        std::string s;
        for (const Piece& p : m_pieces)
            s += p.text;
        return CString(s.c_str());
    }

private:
    struct Piece
    {
        std::string text;
        // True for text that came from an argument; Pass copies such a piece unread.
        bool literal;
    };
    std::vector<Piece> m_pieces;
};

// Numbers are turned into text before Pass sees them, so %s and %d are handled alike there.
std::string Number(long n) { return std::to_string(n); }

// The error number of a failure record (0 for a cancel).
int ErrorNumber(const CGlbExc& error)
{
    // An error record carries its number itself. The other kinds, apart from none, are thrown
    // below so that the exception can be turned into a number.
    if (error.m_nKind == CGlbExc::error)
        return error.m_nValue;
    if (error.m_nKind == CGlbExc::none)
        return 0;
    try {
        error.Throw();
    } catch (CException* e) {
        const int n = CErrorException::ExceptionToError(e);
        // An MFC exception caught by pointer belongs to the catcher, so it is deleted once its
        // number has been taken.
        e->Delete();
        return n;
    }
    return 0;
}

// The widest gap between two header parts; GetHeaderLine cuts it down to the gap asked for.
const char kNineSpaces[] = "         ";

// Font faces by the library's language type.
struct FontFace
{
    int languageType;
    BYTE charSet;
    BYTE pitchAndFamily;
    const char* face;
};
// A language type without a row here gets the defaults that MakeFont sets first. The faces are
// byte strings for the ANSI font call and must be shorter than LF_FACESIZE.
const FontFace kFaces[] = {
    {8, 128, 0x32, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"},
    {9, 129, 0x32, "\xB1\xBC\xB8\xB2\xC3\xBC"},
    {13, 134, 0x32, "\xCB\xCE\xCC\xE5"},
    {14, 136, 0x32, "\xB2\xD3\xA9\xFA\xC5\xE9"},
    {15, 222, 0x32, "Angsala"},
};

// Measures in the logical units of dc. The previous font is selected again before returning,
// because a font still selected into a DC cannot be deleted. If the measuring fails, the size
// stays 0 by 0.
SIZE TextSize(HDC dc, HFONT font, const CString& text)
{
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
    SelectObject(dc, old);
    return size;
}

// Restores the font but leaves the text alignment as set, so code that needs top-left alignment
// afterwards has to set it itself.
void DrawAt(HDC dc, HFONT font, UINT align, int x, int y, const CString& text)
{
    HGDIOBJ old = SelectObject(dc, font);
    SetTextAlign(dc, align);
    TextOutA(dc, x, y, text, text.GetLength());
    SelectObject(dc, old);
}

}  // namespace

// ---- CFaxHeaderDoc ----

CFaxHeaderDoc::CFaxHeaderDoc()
    : m_bShowPageNumber(0), m_bShowDateTime(0), m_bShowStationId(0), m_bShowFaxNumber(0), m_nTotalPages(0),
      m_hHeaderFont(NULL)
{
    m_sizeInch.cx = m_sizeInch.cy = 0;
}

CFaxHeaderDoc::~CFaxHeaderDoc()
{
    DeleteHeaderFont();
}

void CFaxHeaderDoc::DeleteHeaderFont()
{
    if (m_hHeaderFont)
        DeleteObject(m_hHeaderFont);
    // Clearing the handle makes a second call harmless; SetupHeader, both End methods and both
    // destructors can each reach this.
    m_hHeaderFont = NULL;
}

// Converts one inch of device pixels to logical units. Taking the difference of two mapped points
// removes any shift of the origin. It needs m_hDC, so the Begin methods measure after Open.
SIZE CFaxHeaderDoc::MeasureInch() const
{
    POINT p[2] = {{0, 0}, {GetDeviceCaps(m_hDC, LOGPIXELSX), GetDeviceCaps(m_hDC, LOGPIXELSY)}};
    DPtoLP(m_hDC, p, 2);
    SIZE inch = {p[1].x - p[0].x, p[1].y - p[0].y};
    return inch;
}

HFONT CFaxHeaderDoc::MakeFont(int points, int weight) const
{
    LOGFONTA lf;
    memset(&lf, 0, sizeof lf);
    // Adding 36 before dividing by 72 rounds to the nearest unit: 10 points at 200 units an inch
    // give 2036 / 72, so -28. The negative sign asks for the character height without the internal
    // leading.
    lf.lfHeight = -(points * MeasureInch().cy + 36) / 72;
    lf.lfWeight = weight;
    lf.lfCharSet = 0;
    lf.lfPitchAndFamily = 0x22;
    const char* face = "Arial";
    const int language = UtilGetLanguageType();
    for (const FontFace& f : kFaces) {
        if (f.languageType == language) {
            lf.lfCharSet = f.charSet;
            lf.lfPitchAndFamily = f.pitchAndFamily;
            face = f.face;
        }
    }
    // The copy stops one byte short of the field, and the memset above has already put the closing
    // zero there.
    strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectA(&lf);
    if (!font)
        AfxThrowResourceException();
    // The caller owns the font and must delete it; a null handle is never returned, since a
    // failure throws.
    return font;
}

// Prepares all that stays the same for the whole document, so that for each page only the page
// part is formatted again. The total must be stored before FormatPagePart, and the locale
// initialized before FormatTime.
void CFaxHeaderDoc::SetupHeader(int totalPages, const CTime& time)
{
    m_bShowPageNumber = GetConfigOption(CFG_HEADER_PAGE_NUMBER, 0) != 0;
    m_bShowDateTime = GetConfigOption(CFG_HEADER_DATE_TIME, 0) != 0;
    m_bShowStationId = GetConfigOption(CFG_HEADER_STATION_ID, 0) != 0;
    m_bShowFaxNumber = GetConfigOption(CFG_HEADER_FAX_NUMBER, 0) != 0;
    m_nTotalPages = totalPages;
    m_locale.Initialize();

    // The month names are consecutive string resources. GetMonth counts from 1, so January takes
    // the first ID and March the one two further on.
    const CString month = UtilLoadString(IDS_COVER_MONTH_FIRST + time.GetMonth() - 1);
    const CString clock = (const char*)m_locale.FormatTime(time.GetHour(), time.GetMinute(), -1);
    // The three passes must match the resource text: month and clock are plain placeholders, the
    // day is written with two percent signs and the year with four, each pass halving them.
    m_strDateTime = FormatText(UtilLoadString(IDS_HEADER_DATE_TIME))
                        .Pass({std::string(month), std::string(clock)})
                        .Pass({Number(time.GetDay())})
                        .Pass({Number(time.GetYear())})
                        .Result();
    // Station and number are cut to 20 characters before formatting, which bounds the length of
    // the header line whatever the configuration holds.
    CString station = GetConfigString(CFGSTR_STATION_ID, 0).Left(20);
    CString number = GetConfigString(CFGSTR_FAX_NUMBER, 0).Left(20);
    m_strStation = FormatText(UtilLoadString(IDS_HEADER_STATION)).Pass({std::string(station)}).Result();
    m_strFaxNumber = FormatText(UtilLoadString(IDS_HEADER_FAX_NUMBER)).Pass({std::string(number)}).Result();
    FormatPagePart(1);

    m_sizeInch = MeasureInch();
    // The old font is deleted first, so a second setup does not leak it.
    DeleteHeaderFont();
    m_hHeaderFont = MakeFont(10, FW_BOLD);
}

void CFaxHeaderDoc::FormatPagePart(int page)
{
    m_strPage = FormatText(UtilLoadString(IDS_HEADER_PAGE)).Pass({Number(page), Number(m_nTotalPages)}).Result();
}

CString CFaxHeaderDoc::GetHeaderLine(int gap) const
{
    // Left gives at most the nine blanks there are, and a negative gap counts as none.
    const CString spaces = CString(kNineSpaces).Left(gap < 0 ? 0 : gap);
    CString line;
    if (m_bShowDateTime)
        line += m_strDateTime + spaces;
    if (m_bShowStationId)
        line += m_strStation + spaces;
    if (m_bShowFaxNumber)
        line += m_strFaxNumber + spaces;
    // The page number comes last and has no gap after it, so narrowing the gaps moves it left.
    if (m_bShowPageNumber)
        line += m_strPage;
    return line;
}

void CFaxHeaderDoc::DrawHeader(const RECT& page)
{
    // Without a font SetupHeader has not run, or the document has already ended, and nothing is
    // drawn.
    if (!m_hHeaderFont)
        return;
    HGDIOBJ old = SelectObject(m_hDC, m_hHeaderFont);
    TEXTMETRICA tm;
    memset(&tm, 0, sizeof tm);
    GetTextMetricsA(m_hDC, &tm);
    // Centres the line in the top quarter inch. With 200 units an inch and a text height of 30
    // this is (50 - 30 - 2) / 2 = 9. A font taller than the strip starts at the page's top edge.
    int top = (m_sizeInch.cy / 4 - tm.tmHeight - 2) / 2;
    if (top < 0)
        top = 0;
    // A line wider than the page loses its last part over the edge, and the page number is
    // the part a receiver needs most: the gaps between the parts narrow until it fits.
    const int left = page.left + m_sizeInch.cx / 4 + 1;
    CString line = GetHeaderLine();
    // Each turn measures the current line and, if it is too wide, builds the next with a smaller
    // gap. The line with gap 1 is drawn as it is, even if it still does not fit.
    for (int gap = 8; gap >= 1; --gap) {
        SIZE size = {0, 0};
        GetTextExtentPoint32A(m_hDC, line, line.GetLength(), &size);
        if (left + size.cx <= page.right)
            break;
        line = GetHeaderLine(gap);
    }
    SetTextAlign(m_hDC, TA_TOP | TA_LEFT);
    SetBkMode(m_hDC, TRANSPARENT);
    SetTextColor(m_hDC, RGB(0, 0, 0));
    TextOutA(m_hDC, left, page.top + top, line, line.GetLength());
    // The old font goes back in so that DeleteHeaderFont can later delete the header font.
    SelectObject(m_hDC, old);
}

// The base class works first, so the header is drawn over what it put on the page. Its result is
// handed on unchanged.
int CFaxHeaderDoc::GenerateRect(RECT* page)
{
    const int ok = CCvtDoc::GenerateRect(page);
    DrawHeader(*page);
    return ok;
}

void CFaxHeaderDoc::Begin(const char* target, int totalPages, const CTime& time)
{
    UTIL_MANAGE_STATE();
    m_wPaperSize = paperDriver;
    m_wOrientation = 0;
    if (!Open(target, NULL, m_error))
        m_error.Throw();
    try {
        // This comes after Open because the header's inch and font are measured on the document's
        // DC.
        SetupHeader(totalPages, time);
    } catch (...) {
        End();
        throw;
    }
}

void CFaxHeaderDoc::AddPage(int page)
{
    UTIL_MANAGE_STATE();
    // The page text is renewed before Convert, so the header drawn for this page carries its own
    // number.
    FormatPagePart(page);
    if (!Convert(NULL, m_error))
        m_error.Throw();
}

void CFaxHeaderDoc::End()
{
    UTIL_MANAGE_STATE();
    DeleteHeaderFont();
    // A document the disk did not take whole fails here, before anything is queued with it.
    if (!Finish(m_error))
        m_error.Throw();
}

// ---- CCoverPageDoc ----

CCoverPageDoc::CCoverPageDoc() : m_hNormalFont(NULL), m_hBoldFont(NULL), m_hTitleFont(NULL), m_bHeaderOn(0)
{
    m_sizeCoverInch.cx = m_sizeCoverInch.cy = 0;
}

// Covers a document given up between Begin and End. The base destructor then finds the header font
// already cleared.
CCoverPageDoc::~CCoverPageDoc()
{
    CloseAll();
}

void CCoverPageDoc::ReleaseAll()
{
    // The loop goes over the addresses of the handles, so each member itself is set to NULL and a
    // repeated call deletes nothing twice.
    for (HFONT* font : {&m_hNormalFont, &m_hBoldFont, &m_hTitleFont}) {
        if (*font)
            DeleteObject(*font);
        *font = NULL;
    }
    m_logo.Close();
    DeleteHeaderFont();
}

// The way out for a failed or abandoned document. End uses ReleaseAll and then Finish instead, so
// that the result is checked.
void CCoverPageDoc::CloseAll()
{
    ReleaseAll();
    Close();
}

void CCoverPageDoc::Begin(const char* target, const CCoverSheetData& data, int headerOn, const CTime& time)
{
    UTIL_MANAGE_STATE();
    m_wFlags = flagCenter;
    m_wPaperSize = paperLetter;
    m_wOrientation = 0;
    m_bHeaderOn = headerOn ? 1 : 0;
    if (!Open(target, NULL, m_error))
        m_error.Throw();
    try {
        // The cover itself counts as a page: a fax of 4 pages gives a total of 5, the same sum
        // that is printed on the cover.
        if (m_bHeaderOn)
            SetupHeader(data.GetPageCount() + 1, time);

        const char* logo = data.GetLogoPath();
        // An empty path or a file that is not there just means a cover without a logo. A file that
        // exists but cannot be opened ends the whole job.
        if (*logo && GetFileAttributesA(logo) != INVALID_FILE_ATTRIBUTES) {
            CGlbExc error;
            if (!m_logo.Open(logo, NULL, error)) {
                const int number = ErrorNumber(error);
                // A cancel gives the number 0 and ends the job without a message.
                if (number != 0) {
                    const CString text = FormatText(UtilLoadString(IDS_COVER_LOGO_FAILED))
                                             .Pass({std::string(logo), std::string(CErrorException::GetErrorString(number))})
                                             .Result();
                    // Everything is closed before the message box, so no document or font is held
                    // while the box waits. The exception thrown afterwards reaches the catch
                    // below, which calls CloseAll again, so CloseAll must stay repeatable.
                    CloseAll();
                    ::MessageBoxA(::GetActiveWindow(), text, UtilLoadString(IDS_COVER_ERROR_CAPTION),
                                  MB_OK | MB_ICONEXCLAMATION);
                }
                ThrowNullException();
            }
        }

        // These fields are the same on all covers of the job and are read once; the recipient's
        // fields are read anew in AddPage.
        m_strSender = data.GetSender();
        m_strCallback = data.GetCallbackNumber();
        m_strCC = data.GetCCText();
        m_strSubject = data.GetSubject();
        m_strMemo = data.GetMemo();
        m_strLabelTo = UtilLoadString(IDS_COVER_TO);
        m_strLabelFrom = UtilLoadString(IDS_COVER_FROM);
        m_strLabelDate = UtilLoadString(IDS_COVER_DATE);
        m_strLabelTime = UtilLoadString(IDS_COVER_TIME);
        m_strLabelCompany = UtilLoadString(IDS_COVER_COMPANY);
        m_strLabelFax = UtilLoadString(IDS_COVER_FAX_NUMBER);
        m_strLabelSubject = UtilLoadString(IDS_COVER_SUBJECT);
        m_strLabelPages = UtilLoadString(IDS_COVER_PAGES);
        m_strLabelMemo = UtilLoadString(IDS_COVER_MEMO);
        m_strLabelCallback = UtilLoadString(IDS_COVER_CALLBACK);
        m_strLabelCC = UtilLoadString(IDS_COVER_CC);

        m_sizeCoverInch = MeasureInch();
        m_hNormalFont = MakeFont(14, FW_NORMAL);
        m_hBoldFont = MakeFont(14, FW_BOLD);
        m_hTitleFont = MakeFont(28, FW_BOLD);

        int year = time.GetYear();
        if (UtilGetLanguageType() == 15)
            year += 543;   // the Buddhist era
        // Four passes fill month, day, year and weekday in turn. Each pass halves doubled percent
        // signs, so the weekday's placeholder needs eight of them in the resource text to be read
        // in the fourth. GetDayOfWeek gives 1 for Sunday, so the weekday names must start with
        // Sunday.
        m_strDate = FormatText(UtilLoadString(IDS_COVER_DATE_FORMAT))
                        .Pass({std::string(UtilLoadString(IDS_COVER_MONTH_FIRST + time.GetMonth() - 1))})
                        .Pass({Number(time.GetDay())})
                        .Pass({Number(year)})
                        .Pass({std::string(UtilLoadString(IDS_COVER_WEEKDAY_FIRST + time.GetDayOfWeek() - 1))})
                        .Result();
        m_locale.Initialize();
        m_strTime = (const char*)m_locale.FormatTime(time.GetHour(), time.GetMinute(), -1);
        m_strPageTotal = Number(data.GetPageCount() + 1).c_str();
    } catch (...) {
        CloseAll();
        throw;
    }
}

// Takes the recipient that data holds at the moment of the call, so the caller has to set the next
// recipient before adding a page.
void CCoverPageDoc::AddPage(int page, const CCoverSheetData& data)
{
    UTIL_MANAGE_STATE();
    m_strRecipientName = data.GetRecipientName();
    m_strRecipientCompany = data.GetRecipientCompany();
    const char* fax = data.GetRecipientFaxNumber();
    // One leading colon is a mark, not part of the number, and is left off: ":5550100" prints as
    // "5550100".
    m_strRecipientFax = *fax == ':' ? fax + 1 : fax;
    // With the header off SetupHeader has not run, so there is no total to format with.
    if (m_bHeaderOn)
        FormatPagePart(page);
    if (!Convert(m_logo.IsOpen() ? &m_logo : NULL, m_error))
        m_error.Throw();
}

void CCoverPageDoc::End()
{
    UTIL_MANAGE_STATE();
    ReleaseAll();
    // Cover pages the disk did not take whole fail the submission that made them.
    if (!Finish(m_error))
        m_error.Throw();
}

// Draws one cover. Positions are fractions of an inch in logical units, or multiples of the normal
// font's line height h, so the layout follows the resolution. The text runs from X / 3 to 49 * X /
// 6, which leaves a third of an inch on each side of letter paper, 8.5 inches wide.
int CCoverPageDoc::GenerateRect(RECT* page)
{
    const int ok = m_bHeaderOn ? CFaxHeaderDoc::GenerateRect(page) : CCvtDoc::GenerateRect(page);
    const HDC dc = m_hDC;
    const int X = m_sizeCoverInch.cx, Y = m_sizeCoverInch.cy;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));

    // The label column: its right edge follows the widest label.
    int widest = 0;
    for (const CString* label : {&m_strLabelTo, &m_strLabelFrom, &m_strLabelDate, &m_strLabelCompany, &m_strLabelFax,
                                 &m_strLabelSubject}) {
        const int w = TextSize(dc, m_hBoldFont, *label).cx;
        if (w > widest)
            widest = w;
    }
    // The memo label uses the title font, twice the size of the others, so it is measured apart
    // and can set the width of the column.
    const int memoWidth = TextSize(dc, m_hTitleFont, m_strLabelMemo).cx;
    if (memoWidth > widest)
        widest = memoWidth;
    // Labels end at C, so the widest one starts at X / 3. With X = 200 and a widest label of 300,
    // C is 366 and the values start at 432.
    const int C = widest + X / 3;
    const int values = C + X / 3;

    HGDIOBJ old = SelectObject(dc, m_hNormalFont);
    TEXTMETRICA normal;
    memset(&normal, 0, sizeof normal);
    GetTextMetricsA(dc, &normal);
    SelectObject(dc, old);
    const int h = normal.tmHeight;
    const int top = 7 * Y / 2;
    const UINT right = TA_BASELINE | TA_RIGHT, left = TA_BASELINE | TA_LEFT;

    const struct { const CString* label; const CString* value; } rows[] = {
        {&m_strLabelDate, &m_strDate},          {&m_strLabelTo, &m_strRecipientName},
        {&m_strLabelCompany, &m_strRecipientCompany}, {&m_strLabelFax, &m_strRecipientFax},
        {&m_strLabelFrom, &m_strSender},        {&m_strLabelSubject, &m_strSubject},
    };
    for (int i = 0; i < 6; ++i) {
        // Rows are one and a half lines apart. Multiplying before dividing keeps rounding from
        // adding up: with h = 33 the offsets are 49, 99 and 148.
        const int y = top + i * 3 * h / 2;
        DrawAt(dc, m_hBoldFont, right, C, y, *rows[i].label);
        DrawAt(dc, m_hNormalFont, left, values, y, *rows[i].value);
    }
    // The time column stays on the page: with a wide label column (the title font's memo
    // label sets it) the time would start past the paper's edge, so it then ends at the
    // right edge of the text instead.
    int timeColumn = C + 19 * X / 4;
    const int rightEdge = 49 * X / 6 < page->right ? 49 * X / 6 : int(page->right);
    const int timeWidth = TextSize(dc, m_hNormalFont, m_strTime).cx;
    // With C = 700, X = 200 and a time 150 wide, the column would be 1650 and the time would end
    // at 1866, past the right edge 1633. The column moves to 1417, and the time then runs from
    // 1483 to 1633.
    if (timeColumn + X / 3 + timeWidth > rightEdge)
        timeColumn = rightEdge - X / 3 - timeWidth;
    DrawAt(dc, m_hBoldFont, right, timeColumn, top, m_strLabelTime);
    DrawAt(dc, m_hNormalFont, left, timeColumn + X / 3, top, m_strTime);

    // Pages in all.
    const int pagesRow = top + 21 * h / 2;
    DrawAt(dc, m_hBoldFont, left, X / 3, pagesRow, m_strLabelPages);
    DrawAt(dc, m_hNormalFont, left, X / 3 + TextSize(dc, m_hBoldFont, m_strLabelPages).cx + X / 3, pagesRow,
           m_strPageTotal);

    // The memo, in a box whose first line shares the label's baseline and whose last line is
    // the last whose baseline lies at or above the bar.
    const int memoRow = top + 27 * h / 2;
    const int bar = 81 * Y / 8;
    DrawAt(dc, m_hTitleFont, right, C, memoRow, m_strLabelMemo);
    // Without this check a zero line height would divide by zero, and a memo row below the bar
    // would give a wrong line count.
    if (!m_strMemo.IsEmpty() && h > 0 && memoRow <= bar) {
        // With memoRow = 1240, bar = 2025 and h = 40 this gives 785 / 40 + 1 = 20 lines; the last
        // baseline is at 1240 + 19 * 40 = 2000, still above the bar.
        const int lines = (bar - memoRow) / h + 1;
        // DrawText places text by the top of the line, while the label is placed by its baseline,
        // so the box starts one ascent higher.
        RECT box = {values, memoRow - normal.tmAscent, 49 * X / 6, memoRow - normal.tmAscent + lines * h};
        old = SelectObject(dc, m_hNormalFont);
        SetTextAlign(dc, TA_TOP | TA_LEFT);
        // DrawText clips to the box, which cuts off lines that do not fit. DT_NOPREFIX prints an
        // "&" in the memo as itself.
        DrawTextA(dc, m_strMemo, m_strMemo.GetLength(), &box, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        SelectObject(dc, old);
    }

    // The bar, and the callback notice under it.
    RECT rule = {X / 3, bar, 49 * X / 6, bar + 4};
    FillRect(dc, &rule, (HBRUSH)GetStockObject(BLACK_BRUSH));
    const int notice = 21 * Y / 2;
    old = SelectObject(dc, m_hBoldFont);
    TEXTMETRICA bold;
    memset(&bold, 0, sizeof bold);
    GetTextMetricsA(dc, &bold);
    SelectObject(dc, old);
    const UINT centre = TA_BASELINE | TA_CENTER;
    // 17 * X / 4 is 4.25 inches, the middle of letter paper, which Begin selects.
    DrawAt(dc, m_hBoldFont, centre, 17 * X / 4, notice, m_strLabelCallback);
    DrawAt(dc, m_hBoldFont, centre, 17 * X / 4, notice + bold.tmHeight + bold.tmExternalLeading, m_strCallback);
    // DrawAt left baseline alignment behind; the DC goes back with top-left alignment for whatever
    // is drawn next.
    SetTextAlign(dc, TA_TOP | TA_LEFT);
    return ok;
}
