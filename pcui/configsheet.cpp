/*
 * Hosts the five configuration pages in a tabbed sheet or a wizard. The constructor creates the
 * pages and adds them in a fixed order; when the window is created it gets a marking property and
 * an icon, and OnInitDialog then sets the caption and the position. Destroying the window removes
 * the property and saves the position for the next sheet that is not a wizard. In a wizard, button
 * changes made by pages pass through WindowProc, which posts a later check so that the last page
 * ends up with Finish.
 */
#include "configsheet.h"

#include "cfgids.h"
#include "configpages.h"
#include "modempage.h"
#include "prodids.h"
#include "vlpcfg.h"
#include "widetext.h"

#include <string>

namespace {

// Private to this window; posted rather than sent, so that it is handled after the message that
// caused it.
const UINT kCheckButtons = WM_APP + 0x1C5;
// Read for a value that is not there.
const unsigned long kNoValue = 0x7FFFFFFF;

}  // namespace

const char CConfigSheet::kPositionKey[] = "ConfigUI\\MainWindow\\Position";

IMPLEMENT_DYNAMIC(CConfigSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CConfigSheet, CPropertySheet)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(kCheckButtons, OnCheckButtons)
END_MESSAGE_MAP()

CConfigSheet::CConfigSheet(const char* caption, CWnd* parent, BOOL wizard)
    : CPropertySheet(caption != NULL ? caption : "", parent), m_bWizard(wizard), m_hProperty(NULL), m_hIcon(NULL),
      m_bCheckPosted(FALSE)
{
    // The array order is the page order. OnCheckButtons takes the page at kPageCount - 1 for the
    // last one, so a page added here needs kPageCount raised too.
    m_pPages[0] = new CConfigPageAnswer;
    m_pPages[1] = new CConfigPageAnnounce;
    m_pPages[2] = new CConfigPageUser;
    m_pPages[3] = new CConfigPageFaxVoice;
    m_pPages[4] = CreateModemPage();
    for (CPropertyPage* page : m_pPages)
        AddPage(page);
    if (wizard)
        SetWizardMode();
}

CConfigSheet::~CConfigSheet()
{
    // The window has to go before the pages it uses. The object is still a CConfigSheet at this
    // point, so OnDestroy of this class runs and saves the place.
    if (m_hWnd != NULL)
        DestroyWindow();
    // AddPage only keeps pointers, so the sheet deletes the pages it allocated.
    for (CPropertyPage*& page : m_pPages) {
        delete page;
        page = NULL;
    }
}

CString CConfigSheet::PropertyName() { return "ConfigUIProperty" + GetProductString(PROD_IDENTITY_CODE); }

int CConfigSheet::OnCreate(LPCREATESTRUCT create)
{
    const int result = CPropertySheet::OnCreate(create);
    if (result == -1)
        return result;
    // The window property marks a configuration sheet that is open: its value is a copy of
    // its name.
    const CString name = PropertyName();
    if (::GetPropA(m_hWnd, name) == NULL) {
        // One byte more than the name for its terminator; the zeroed block reads as an empty
        // string if it cannot be locked.
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)name.GetLength() + 1);
        if (block != NULL) {
            if (char* text = (char*)::GlobalLock(block)) {
                lstrcpyA(text, name);
                ::GlobalUnlock(block);
            }
            // The property holds just the handle, so the block must live until OnDestroy has
            // removed the property. If the property cannot be set, the block is released at once.
            if (::SetPropA(m_hWnd, name, block))
                m_hProperty = block;
            else
                ::GlobalFree(block);
        }
    }
    // LoadIcon returns a shared icon, which is why nothing destroys it later.
    m_hIcon = AfxGetApp() != NULL ? AfxGetApp()->LoadIcon(IDI_CONFIG_SHEET) : NULL;
    if (m_hIcon != NULL)
        SendMessage(WM_SETICON, ICON_BIG, (LPARAM)m_hIcon);
    return result;
}

void CConfigSheet::OnDestroy()
{
    if (m_hProperty != NULL) {
        ::RemovePropA(m_hWnd, PropertyName());
        ::GlobalFree(m_hProperty);
        m_hProperty = NULL;
    }
    // The window still exists during WM_DESTROY, so its placement can be read here.
    SavePlace();
    CPropertySheet::OnDestroy();
}

BOOL CConfigSheet::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    // A wizard's caption follows its pages' titles, which are texts of the library's
    // language: the sheet keeps its caption in UTF-16.
    CString caption;
    GetWindowText(caption);
    std::wstring wide((size_t)caption.GetLength() + 1, L'\0');
    // With -1 as length the result counts the terminator: a caption of 5 characters gives 6, and
    // the string is cut to 5.
    wide.resize((size_t)::MultiByteToWideChar(CP_ACP, 0, caption, -1, &wide[0], (int)wide.size()) - 1);
    CPropertyPage* first = GetPage(0);
    pcui::SetWideCaption(m_hWnd, m_bWizard ? pcui::TemplateCaption(first->m_psp.hInstance,
                                                                   (UINT)(UINT_PTR)first->m_psp.pszTemplate)
                                           : wide);
    Place();
    return result;
}

void CConfigSheet::Place()
{
    const CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    CRect window;
    GetWindowRect(&window);
    CPoint origin = window.TopLeft();
    if (m_bWizard) {
        // A window 500 wide on a screen 1920 wide starts at (1920 - 500) / 2 = 710.
        origin.x = (screen.Width() - window.Width()) / 2;
        origin.y = (screen.Height() - window.Height()) / 2;
    } else {
        const unsigned long x = GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPositionKey, "XOrigin", kNoValue);
        const unsigned long y = GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPositionKey, "YOrigin", kNoValue);
        // Without a saved place the framework centres the sheet on its owner.
        if (x == kNoValue || y == kNoValue)
            return;
        // The cast through long brings back negative coordinates: -20 is stored as 0xFFFFFFEC and
        // read as -20 again.
        const CPoint saved((int)(long)x, (int)(long)y);
        // Tests the caption strip alone, since the user needs it to drag the sheet. On a screen
        // 1920 wide a saved x of 1900 still shows 20 pixels and is used, while 1920 is not.
        const CRect caption(saved.x, saved.y, saved.x + window.Width(), saved.y + ::GetSystemMetrics(SM_CYCAPTION));
        CRect common;
        if (!common.IntersectRect(&caption, &screen))
            return;
        origin = saved;
    }
    SetWindowPos(NULL, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CConfigSheet::SavePlace()
{
    // rcNormalPosition is the restored position, so a sheet closed while minimized does not save
    // its minimized place.
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(&placement))
        return;
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPositionKey, "XOrigin", (unsigned long)(long)placement.rcNormalPosition.left);
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kPositionKey, "YOrigin", (unsigned long)(long)placement.rcNormalPosition.top);
}

void CConfigSheet::SetPageButtons(int kind)
{
    if (!m_bWizard)
        return;
    // Indexed by page kind; a kind outside 0 to 2 gets the buttons of a middle page.
    static const DWORD kButtons[] = {PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_FINISH};
    SetWizardButtons(kind >= 0 && kind <= 2 ? kButtons[kind] : kButtons[1]);
}

LRESULT CConfigSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CPropertySheet::WindowProc(message, wParam, lParam);
    // A page set its buttons (the modem page asks for Back and Next on any page): once the
    // page change is over, the last page gets Finish.
    if (message == PSM_SETWIZBUTTONS && m_bWizard && !m_bCheckPosted && m_hWnd != NULL) {
        // Keeps one check pending at a time, however often the buttons are set before it is
        // handled.
        m_bCheckPosted = TRUE;
        PostMessage(kCheckButtons);
    }
    return result;
}

LRESULT CConfigSheet::OnCheckButtons(WPARAM, LPARAM)
{
    HWND page = (HWND)SendMessage(PSM_GETCURRENTPAGEHWND);
    // Without a current page the index is -1, which never matches the last page.
    const int index = page != NULL ? (int)SendMessage(PSM_HWNDTOINDEX, (WPARAM)page) : -1;
    if (index == kPageCount - 1)
        SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    // From here on the next button change posts a new check.
    m_bCheckPosted = FALSE;
    return 0;
}

void CConfigSheet::ApplyPages()
{
    // Calls OnOK directly, without OnApply, so whatever a page must store has to be reachable from
    // its OnOK.
    for (CPropertyPage* page : m_pPages)
        page->OnOK();
}
