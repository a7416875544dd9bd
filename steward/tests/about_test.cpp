// The About box (built once, brought forward instead of opened twice) and the splash (shown
// only with both pictures of the product library, gone after its timer).
#include <gtest/gtest.h>

#include <guitest.h>
#include <vlpcfg.h>

#include "about.h"
#include "resource.h"
#include "stewtest.h"

namespace {

HWND FindAbout() { return ::FindWindowA("#32770", "About Vellora LineSteward"); }

int g_aboutBoxes = 0;
int g_aboutRequests = 0;

// Runs inside the About box's modal loop: asks for the box again, counts the boxes, closes it.
void CALLBACK WhileOpen(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND box = FindAbout();
    if (!box)
        return;
    ::KillTimer(nullptr, id);
    ++g_aboutRequests;
    CAboutDlg::Show();
    g_aboutBoxes = 0;
    for (HWND w = ::FindWindowA("#32770", nullptr); w; w = ::FindWindowExA(nullptr, w, "#32770", nullptr))
        if (::IsWindowVisible(w) && vltest::GetText(w) == "About Vellora LineSteward")
            ++g_aboutBoxes;
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
}

std::string g_version, g_title;

void CALLBACK ReadOpenBox(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND w = FindAbout();
    if (!w)
        return;
    ::KillTimer(nullptr, id);
    g_version = vltest::GetText(w, IDC_ABOUT_VERSION);
    g_title = vltest::GetText(w, IDC_ABOUT_TITLE);
    ::PostMessageA(w, WM_COMMAND, IDOK, 0);
}

TEST(AboutBox, BuiltOnceAndBroughtForward)
{
    ::SetTimer(nullptr, 0, 50, WhileOpen);
    CAboutDlg::Show();
    EXPECT_EQ(g_aboutRequests, 1);
    EXPECT_EQ(g_aboutBoxes, 1);
    CAboutDlg* box = CAboutDlg::Instance();
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->m_text[0], GetProductString(PROD_NAME));
    EXPECT_STREQ(box->m_text[2], GetProductString(PROD_VERSION));
    EXPECT_STREQ(box->m_text[5], GetProductString(PROD_IDENTITY_CODE));

    // The texts are read once: the same object serves the next request.
    box->m_text[2] = "Version X";
    ::SetTimer(nullptr, 0, 50, ReadOpenBox);
    CAboutDlg::Show();
    EXPECT_EQ(CAboutDlg::Instance(), box);
    EXPECT_EQ(g_version, "Version X");
    EXPECT_EQ(g_title, std::string((const char*)GetProductString(PROD_NAME_REGISTERED)) + " LineSteward");
}

TEST(Splash, ShownOnlyWithBothPictures)
{
    CSplashDlg::SetProductLibrary("vlstwd_splashhalf.dll");
    CSplashDlg::ShowSplash(TRUE);
    EXPECT_EQ(CSplashDlg::Current(), nullptr);
    CSplashDlg::SetProductLibrary("no-such-library.dll");
    CSplashDlg::ShowSplash(TRUE);
    EXPECT_EQ(CSplashDlg::Current(), nullptr);

    CSplashDlg::SetProductLibrary("vlstwd_splash.dll");
    CSplashDlg::ShowSplash(FALSE);
    EXPECT_EQ(CSplashDlg::Current(), nullptr) << "/nosplash";
    CSplashDlg::ShowSplash(TRUE);
    CSplashDlg* splash = CSplashDlg::Current();
    ASSERT_NE(splash, nullptr);
    HWND w = splash->m_hWnd;
    EXPECT_TRUE(::IsWindowVisible(w));
    EXPECT_NE(::SendDlgItemMessageA(w, IDC_SPLASH_TOP, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_NE(::SendDlgItemMessageA(w, IDC_SPLASH_BOTTOM, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    CSplashDlg::ShowSplash(TRUE);
    EXPECT_EQ(CSplashDlg::Current(), splash) << "at most one splash";
    // F1 does nothing; the timer ends it.
    EXPECT_EQ(::SendMessageA(w, WM_HELP, 0, 0), TRUE);
    ::SendMessageA(w, WM_TIMER, CSplashDlg::timerId, 0);
    EXPECT_FALSE(::IsWindow(w));
    EXPECT_EQ(CSplashDlg::Current(), nullptr);
    CSplashDlg::SetProductLibrary(nullptr);

    // The product library as shipped carries both pictures: the program shows its splash.
    CSplashDlg::ShowSplash(TRUE);
    ASSERT_NE(CSplashDlg::Current(), nullptr);
    w = CSplashDlg::Current()->m_hWnd;
    EXPECT_NE(::SendDlgItemMessageA(w, IDC_SPLASH_TOP, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    ::SendMessageA(w, WM_TIMER, CSplashDlg::timerId, 0);
    vltest::Pump();
    EXPECT_EQ(CSplashDlg::Current(), nullptr);
}

// The splash shows above the window the user works in without taking the activation from
// it, and that window still has it when the splash has gone.
TEST(Splash, LeavesTheActivationWithTheWindowInFront)
{
    HWND front = ::CreateWindowExA(0, "STATIC", "Window in front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 400, 300,
                                   nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(front, nullptr);
    ::SetForegroundWindow(front);
    ASSERT_TRUE(vltest::PumpUntil([&] { return ::GetForegroundWindow() == front; }, 30000));

    CSplashDlg::ShowSplash(TRUE);
    ASSERT_NE(CSplashDlg::Current(), nullptr);
    HWND w = CSplashDlg::Current()->m_hWnd;
    vltest::Pump();
    EXPECT_TRUE(::IsWindowVisible(w));
    EXPECT_EQ(::GetForegroundWindow(), front);
    EXPECT_EQ(::GetActiveWindow(), front);
    EXPECT_TRUE(vltest::CaptionDrawnActive(front));
    // Above the window in front, where it is seen.
    RECT r;
    ::GetWindowRect(w, &r);
    EXPECT_EQ(::WindowFromPoint(POINT{(r.left + r.right) / 2, r.top + 2}), w);

    ::SendMessageA(w, WM_TIMER, CSplashDlg::timerId, 0);
    vltest::Pump();
    EXPECT_EQ(CSplashDlg::Current(), nullptr);
    EXPECT_EQ(::GetForegroundWindow(), front);
    EXPECT_TRUE(vltest::CaptionDrawnActive(front));
    ::DestroyWindow(front);
}

}  // namespace
