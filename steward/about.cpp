/*
 * Fills and shows two dialogs: a modal box of product and owner texts, and a modeless splash that
 * removes itself after a timer. The box gathers its texts in its constructor, from the product
 * strings and the registry, and copies them into its controls when the window is created; one
 * object serves repeated showings until Discard. The splash loads its two pictures before any
 * window exists, hands them to its controls, and deletes itself once its window is gone. Both
 * classes keep their current object in a static pointer, which Show and ShowSplash test before
 * they build another.
 */
#include "about.h"

#include <cextstr.h>
#include <vlpcfg.h>

#include "resource.h"

// ---------------------------------------------------------------- CAboutDlg

CAboutDlg* CAboutDlg::s_pAbout = nullptr;

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUT, nullptr)
{
    // Both loaders fill m_text before a window exists; OnInitDialog reads it at each showing, so
    // later changes to the registry or product strings do not appear until Discard lets a new
    // object be built.
    LoadTexts();
    LoadOwner();
}

void CAboutDlg::LoadTexts()
{
    // The order here fixes the meaning of m_text[0] to m_text[5]; OnInitDialog relies on the same
    // positions.
    const int ids[] = {PROD_NAME, PROD_NAME_REGISTERED, PROD_VERSION, PROD_RELEASE_DATE, PROD_RELEASE_LABEL,
                       PROD_IDENTITY_CODE};
    for (int i = 0; i < 6; ++i)
        m_text[i] = GetProductString(ids[i]);
}

// Asks for the size first and then for the data. A missing value, a type other than REG_SZ or a
// size of 0 gives an empty string, so the caller needs no error path.
static CString ReadValue(HKEY key, const char* name)
{
    DWORD type = 0, size = 0;
    if (::RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ || size == 0)
        return CString();
    CString text;
    char* p = text.GetBuffer(int(size));
    DWORD got = size;
    LONG rc = ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(p), &got);
    // Puts the terminator where the registry's own one stands: 5 bytes for "John" plus its null
    // give p[4] = 0. If the second read fails, p[0] = 0 makes the text empty, because
    // ReleaseBuffer measures the string up to the first null.
    p[rc == ERROR_SUCCESS && got <= size ? (got ? got - 1 : 0) : 0] = '\0';
    text.ReleaseBuffer();
    return text;
}

void CAboutDlg::LoadOwner()
{
    // The high bit of GetVersion is set on the Windows 95 family, which keeps the owner's name
    // under a different key than Windows NT does.
    const char* path = (::GetVersion() & 0x80000000u) ? "Software\\Microsoft\\Windows\\CurrentVersion"
                                                       : "Software\\Microsoft\\Windows NT\\CurrentVersion";
    HKEY key = nullptr;
    // Without the key, m_text[6] and m_text[7] stay empty and the box shows blank owner lines.
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    m_text[6] = ReadValue(key, "RegisteredOwner");
    m_text[7] = ReadValue(key, "RegisteredOrganization");
    ::RegCloseKey(key);
}

// Runs at each DoModal, since the controls are new each time while m_text is kept.
BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CResString title(IDS_APP_TITLE);
    CAnsiString caption, marked;
    caption.Format(IDS_ABOUT_CAPTION, (const char*)m_text[0], (const char*)title);
    marked.Format(IDS_ABOUT_TITLE_FORMAT, (const char*)m_text[1], (const char*)title);
    SetWindowText(caption);
    SetDlgItemText(IDC_ABOUT_TITLE, marked);
    // Entry i takes m_text[i + 2], as the first two texts went into the caption and title: i = 0
    // is the version in m_text[2], i = 5 the organisation in m_text[7].
    const int ids[] = {IDC_ABOUT_VERSION, IDC_ABOUT_DATE, IDC_ABOUT_LABEL, IDC_ABOUT_IDENTITY, IDC_ABOUT_OWNER,
                       IDC_ABOUT_ORGANIZATION};
    for (int i = 0; i < 6; ++i)
        SetDlgItemText(ids[i], m_text[i + 2]);
    return TRUE;
}

void CAboutDlg::OnDestroy()
{
    ::WinHelpA(m_hWnd, nullptr, HELP_QUIT, 0);
    CDialog::OnDestroy();
}

// DoModal does not return until the box closes, so a request made meanwhile arrives through its
// message loop and takes the IsOpen branch. After closing, m_hWnd is null again and the same
// object can be shown once more.
void CAboutDlg::Show()
{
    if (!s_pAbout)
        s_pAbout = new CAboutDlg;
    if (s_pAbout->IsOpen()) {
        ::SetForegroundWindow(s_pAbout->m_hWnd);
        return;
    }
    s_pAbout->DoModal();
}

// The box must be closed by then, because DoModal runs on this very object. Calling it with no box
// is harmless, and the next Show builds a new one.
void CAboutDlg::Discard()
{
    delete s_pAbout;
    s_pAbout = nullptr;
}

// ---------------------------------------------------------------- CSplashDlg

CSplashDlg* CSplashDlg::s_pSplash = nullptr;
static CString g_productLibrary = "VLPROD32.DLL";

BEGIN_MESSAGE_MAP(CSplashDlg, CDialog)
    ON_WM_CTLCOLOR()
    ON_WM_HELPINFO()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashDlg::CSplashDlg() : m_hTop(nullptr), m_hBottom(nullptr), m_hWhite(nullptr) {}

// Also serves a splash that was never shown, so each handle is tested: LoadBitmaps may have
// obtained one picture or none.
CSplashDlg::~CSplashDlg()
{
    if (m_hTop)
        ::DeleteObject(m_hTop);
    if (m_hBottom)
        ::DeleteObject(m_hBottom);
    if (m_hWhite)
        ::DeleteObject(m_hWhite);
    // A splash that failed before it became the current one must not clear the pointer to another.
    if (s_pSplash == this)
        s_pSplash = nullptr;
}

// Takes effect at the next LoadBitmaps; a splash already showing keeps its pictures.
void CSplashDlg::SetProductLibrary(const char* name) { g_productLibrary = name ? name : "VLPROD32.DLL"; }

BOOL CSplashDlg::LoadBitmaps()
{
    HINSTANCE library = ::LoadLibraryA(g_productLibrary);
    if (!library)
        return FALSE;
    // The module's resource handle is shared state, so it is put back before returning, whether or
    // not the pictures were found.
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(library);
    // Sizes of 0 without LR_DEFAULTSIZE keep the bitmap's own dimensions. Without LR_SHARED the
    // handle is a copy owned by this object, so it outlives FreeLibrary and is deleted in the
    // destructor.
    m_hTop = (HBITMAP)::LoadImageA(library, MAKEINTRESOURCEA(pictureTop), IMAGE_BITMAP, 0, 0, 0);
    m_hBottom = (HBITMAP)::LoadImageA(library, MAKEINTRESOURCEA(pictureBottom), IMAGE_BITMAP, 0, 0, 0);
    AfxSetResourceHandle(previous);
    ::FreeLibrary(library);
    return m_hTop && m_hBottom;
}

void CSplashDlg::ShowSplash(BOOL allowed)
{
    if (!allowed || s_pSplash)
        return;
    CSplashDlg* splash = new CSplashDlg;
    if (!splash->LoadBitmaps()) {
        delete splash;
        return;
    }
    // Set before Create, so that Current() already finds the splash while its window is being
    // built.
    s_pSplash = splash;
    if (!splash->Create(IDD_SPLASH, nullptr)) {
        delete splash;
        return;
    }
    // Shown above the other windows without taking the activation: the window the user works
    // in keeps the keyboard, and no window has to take the activation over when the splash
    // goes (the next window in line could be one the user does not work in, such as the
    // taskbar).
    ::SetWindowPos(splash->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Paints at once instead of waiting for the message loop, which start-up work may keep from
    // running for a while.
    splash->UpdateWindow();
}

BOOL CSplashDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_hWhite = ::CreateSolidBrush(RGB(255, 255, 255));
    ::SendDlgItemMessageA(m_hWnd, IDC_SPLASH_TOP, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)m_hTop);
    ::SendDlgItemMessageA(m_hWnd, IDC_SPLASH_BOTTOM, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)m_hBottom);
    // Needs both bitmaps loaded, since the layout is computed from their sizes.
    ArrangePictures();
    SetTimer(timerId, timerPeriod);
    return FALSE;  // no control takes the focus: that would activate the splash
}

// The pictures one below the other from the top left corner, the text below them, and the
// window as wide as the wider picture, centred on the screen.
void CSplashDlg::ArrangePictures()
{
    // With pictures of 400x100 and 300x50 and a text 16 high, width is 400 and height 150; the
    // text goes to (16, 158), 368 wide, and the client height becomes 150 + 16 + 16 = 182.
    BITMAP top = {}, bottom = {};
    ::GetObjectA(m_hTop, sizeof top, &top);
    ::GetObjectA(m_hBottom, sizeof bottom, &bottom);
    const int width = top.bmWidth > bottom.bmWidth ? top.bmWidth : bottom.bmWidth;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (CWnd* w = GetDlgItem(IDC_SPLASH_TOP))
        w->SetWindowPos(nullptr, 0, 0, top.bmWidth, top.bmHeight, flags);
    if (CWnd* w = GetDlgItem(IDC_SPLASH_BOTTOM))
        w->SetWindowPos(nullptr, 0, top.bmHeight, bottom.bmWidth, bottom.bmHeight, flags);
    int height = top.bmHeight + bottom.bmHeight;
    if (CWnd* text = GetDlgItem(IDC_SPLASH_TEXT)) {
        CRect r;
        text->GetWindowRect(&r);
        const int margin = r.Height();
        text->SetWindowPos(nullptr, margin, height + margin / 2, width - 2 * margin, r.Height(), flags);
        height += r.Height() + margin;
    }
    // The computed size is that of the client area; the frame for the window's styles is added
    // before resizing, otherwise the borders would cut into the pictures.
    CRect client(0, 0, width, height);
    ::AdjustWindowRectEx(&client, DWORD(GetStyle()), FALSE, DWORD(GetExStyle()));
    SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), flags | SWP_NOMOVE);
    CenterWindow();
}

HBRUSH CSplashDlg::OnCtlColor(CDC* pDC, CWnd*, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_STATIC)
        ::SetBkMode(pDC->m_hDC, TRANSPARENT);
    // The same brush serves the dialog and its controls; with the transparent text mode the text
    // has no box of another colour behind it.
    return m_hWhite;
}

// Reports the help request as handled, so F1 on the splash opens nothing.
BOOL CSplashDlg::OnHelpInfo(HELPINFO*) { return TRUE; }

void CSplashDlg::OnTimer(UINT_PTR id)
{
    if (id != timerId) {
        CDialog::OnTimer(id);
        return;
    }
    KillTimer(timerId);
    // Destroying the window leads to PostNcDestroy, which deletes this object. No member may be
    // used after this line, which is why the redraw goes through AfxGetMainWnd.
    DestroyWindow();
    if (CWnd* main = AfxGetMainWnd())
        main->RedrawWindow();
}

// The last message of the window has been handled here, so the object, made with new in
// ShowSplash, can free itself.
void CSplashDlg::PostNcDestroy() { delete this; }
