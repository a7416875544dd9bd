// The phone book's print dialog and line printer.
#include "pbprint.h"

#include <errexc.h>

#include "pbiores.h"

// Lets the user choose what to print and lays lines of text out on printer pages. The dialog turns
// its checked button into a record kind that outlives the window. The job fixes its geometry when
// constructed. PrintLine does nothing until StartDocument has succeeded, opens each page only when
// a line needs it, and leaves the last one for EndDocument to close. Spooler errors are thrown,
// and m_bStarted tells whether a document remains to be ended or aborted.
CPhoneBookPrintDialog::CPhoneBookPrintDialog(unsigned long flags)
    : CStdPrintDialog(FALSE, flags | PD_ENABLEPRINTTEMPLATE, NULL), m_nRecordKind(kindAll)
{
    m_pd.hInstance = AfxGetResourceHandle();
    m_pd.lpPrintTemplateName = MAKEINTRESOURCE(IDD_PBK_PRINT);
}

BOOL CPhoneBookPrintDialog::OnInitDialog()
{
    BOOL result = CStdPrintDialog::OnInitDialog();
    // The three button ids must stay consecutive: this checks one and clears the rest of the
    // range.
    CheckRadioButton(IDC_PBK_PRINT_BOTH, IDC_PBK_PRINT_GROUPS, IDC_PBK_PRINT_BOTH);
    return result;
}

void CPhoneBookPrintDialog::OnOK()
{
    switch (GetCheckedRadioButton(IDC_PBK_PRINT_BOTH, IDC_PBK_PRINT_GROUPS)) {
    case IDC_PBK_PRINT_ENTRIES: m_nRecordKind = kindEntries; break;
    case IDC_PBK_PRINT_GROUPS: m_nRecordKind = kindGroups; break;
    default: m_nRecordKind = kindAll; break;
    }
    CStdPrintDialog::OnOK();
}

CPhoneBookPrintJob::CPhoneBookPrintJob(HDC dc, HWND jobWnd)
    : m_bStarted(false), m_nLeftMargin(0), m_nTopMargin(0), m_nPages(0), m_nLine(0),
      m_nLinesPerPage(1), m_nLineHeight(1), m_hDC(dc)
{
    SetJobWnd(jobWnd);
    SetJobDC(dc);
    TEXTMETRIC metrics;
    if (dc != NULL && ::GetTextMetrics(dc, &metrics))
        m_nLineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    if (m_nLineHeight <= 0)
        m_nLineHeight = 1;
    if (dc != NULL) {
        m_nLeftMargin = ::GetDeviceCaps(dc, LOGPIXELSX) / 2;
        m_nTopMargin = ::GetDeviceCaps(dc, LOGPIXELSY) / 2;
        // With 600 dots per inch, 6400 printable rows and a line height of 100, both margins are
        // 300 and (6400 - 600) / 100 gives 58 lines.
        m_nLinesPerPage = (::GetDeviceCaps(dc, VERTRES) - 2 * m_nTopMargin) / m_nLineHeight;
    }
    // A page too small for one line still takes one line per page.
    if (m_nLinesPerPage <= 0)
        m_nLinesPerPage = 1;
}

CPhoneBookPrintJob::~CPhoneBookPrintJob()
{
    // A document still open is finished, not dropped. No exception may leave a destructor, so a
    // failed page end turns into an abort here.
    try {
        EndDocument();
    } catch (CException* e) {
        e->Delete();
        AbortDocument();
    }
    SetJobDC(NULL);
    if (m_hDC != NULL)
        ::DeleteDC(m_hDC);
}

void CPhoneBookPrintJob::StartDocument(const char* name)
{
    if (m_hDC == NULL)
        ThrowErrorException(VLERR_DRIVER);
    DOCINFO doc;
    memset(&doc, 0, sizeof doc);
    doc.cbSize = sizeof doc;
    doc.lpszDocName = name;
    const int result = ::StartDoc(m_hDC, &doc);
    if (result <= 0)
        ThrowPrintException(result);
    m_bStarted = true;
    m_nPages = 0;
    m_nLine = 0;
}

void CPhoneBookPrintJob::PrintLine(const char* text)
{
    if (!m_bStarted)
        return;
    if (m_nLine == 0) {
        if (m_nPages > 0) {
            const int ended = ::EndPage(m_hDC);
            if (ended < 0)
                ThrowPrintException(ended);
        }
        const int started = ::StartPage(m_hDC);
        if (started < 0)
            ThrowPrintException(started);
        ++m_nPages;
    }
    if (text != NULL && *text != '\0')
        ::TextOut(m_hDC, m_nLeftMargin, m_nTopMargin + m_nLine * m_nLineHeight, text, (int)strlen(text));
    // A full page stays open until another line comes or the document ends, so a text that exactly
    // fills it is not followed by a blank page.
    if (++m_nLine >= m_nLinesPerPage)
        m_nLine = 0;
}

void CPhoneBookPrintJob::EndDocument()
{
    if (!m_bStarted)
        return;
    if (m_nPages > 0) {
        const int ended = ::EndPage(m_hDC);
        if (ended < 0)
            ThrowPrintException(ended);   // still started: the caller aborts it
    }
    // Cleared before EndDoc, so that after a failure the destructor neither ends nor aborts the
    // document again.
    m_bStarted = false;
    const int result = ::EndDoc(m_hDC);
    if (result < 0)
        ThrowPrintException(result);
}

void CPhoneBookPrintJob::AbortDocument()
{
    if (!m_bStarted)
        return;
    m_bStarted = false;
    ::AbortDoc(m_hDC);
}

void CPhoneBookPrintJob::CheckCancelled()
{
    if (IsCancelled(1))
        ThrowNullException();
}
