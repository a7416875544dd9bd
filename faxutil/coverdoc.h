// What is printed around a fax's own pages, as fax documents of their own that print through
// the fax printer (CCvtDoc):
//
// CFaxHeaderDoc: one page per page of the document it belongs to, holding only the header
// line (date and time, station identifier, fax number, "page n of m"; each part switched by
// its configuration option).
// CCoverPageDoc: one cover page per recipient: the logo image as the page's picture, the
// cover texts laid out over it, and the header line when the header is on.
//
// Begin and AddPage throw the failure (the error record's exception; a plain cancel after
// the user was told); End closes the document.
#pragma once

#include <afxwin.h>

#include "cextlocale.h"
#include "coversheet.h"
#include "faxprint.h"
#include "filflt.h"

class UTIL_API CFaxHeaderDoc : public CCvtDoc
{
public:
    CFaxHeaderDoc();
    virtual ~CFaxHeaderDoc();

    // Opens the document (paper size code 3, portrait) and sets up the header for a
    // document of totalPages pages sent at time.
    void Begin(const char* target, int totalPages, const CTime& time);
    // Renders the header page of page number page.
    void AddPage(int page);
    void End();

    // The header line: the parts whose switches are on, in the order date and time, station,
    // fax number, page; every part but the page part followed by gap spaces (nine; fewer
    // when the line is drawn on a page too narrow for it).
    CString GetHeaderLine(int gap = 9) const;
    // The parts as set up (for the callers' previews and for tests).
    const CString& GetDateTimePart() const { return m_strDateTime; }
    const CString& GetStationPart() const { return m_strStation; }
    const CString& GetFaxNumberPart() const { return m_strFaxNumber; }
    const CString& GetPagePart() const { return m_strPage; }
    // The switches read at set-up (options 304, 302, 301, 303).
    int m_bShowPageNumber;
    int m_bShowDateTime;
    int m_bShowStationId;
    int m_bShowFaxNumber;

protected:
    // Reads the switches, formats the parts, measures one inch and makes the header font.
    void SetupHeader(int totalPages, const CTime& time);
    void FormatPagePart(int page);
    // Draws the header line on the page.
    void DrawHeader(const RECT& page);
    int GenerateRect(RECT* page) override;
    void DeleteHeaderFont();
    // One inch in logical units of the open document.
    SIZE MeasureInch() const;
    // A font of the library's language type: height -(points * Y + 36) / 72.
    HFONT MakeFont(int points, int weight) const;

    int m_nTotalPages;
    HFONT m_hHeaderFont;
    SIZE m_sizeInch;
    CString m_strStation;
    CString m_strFaxNumber;
    CString m_strPage;
    CString m_strDateTime;
    CLocale m_locale;
};

class UTIL_API CCoverPageDoc : public CFaxHeaderDoc
{
public:
    CCoverPageDoc();
    virtual ~CCoverPageDoc();

    // Opens the document (centred picture, Letter, portrait) and sets up the texts, the logo
    // and the fonts; with the header on, the header counts the cover page too.
    void Begin(const char* target, const CCoverSheetData& data, int headerOn, const CTime& time);
    // Renders the cover page of the recipient in data (name, company and fax number).
    void AddPage(int page, const CCoverSheetData& data);
    void End();

    // The texts of the page being rendered.
    const CString& GetDateText() const { return m_strDate; }
    const CString& GetTimeText() const { return m_strTime; }
    const CString& GetPageTotalText() const { return m_strPageTotal; }
    const CString& GetFaxNumberText() const { return m_strRecipientFax; }

protected:
    int GenerateRect(RECT* page) override;

private:
    void ReleaseAll();   // the fonts and the logo
    void CloseAll();     // those, and the document

    HFONT m_hNormalFont;
    HFONT m_hBoldFont;
    HFONT m_hTitleFont;
    CString m_strTime, m_strDate, m_strPageTotal;
    CString m_strRecipientName, m_strRecipientCompany, m_strRecipientFax;
    CString m_strSender, m_strCallback, m_strCC, m_strSubject, m_strMemo;
    CString m_strLabelTo, m_strLabelFrom, m_strLabelDate, m_strLabelTime, m_strLabelCompany,
        m_strLabelFax, m_strLabelSubject, m_strLabelPages, m_strLabelMemo, m_strLabelCallback, m_strLabelCC;
    SIZE m_sizeCoverInch;
    int m_bHeaderOn;
    CFilFlt m_logo;
};
