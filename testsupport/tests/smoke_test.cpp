// Drives a dialog built from a resource template through the test-support helpers.
#include <windows.h>
#include <gtest/gtest.h>
#include "guitest.h"
#include "smoke_resource.h"

namespace {

// Writes what each action did into IDC_ECHO, so a test can read the outcome from the dialog
// itself.
INT_PTR CALLBACK SmokeProc(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        // The combo test expects index 0 to be "Standard", so the list has to keep this order.
        for (const char* s : {"Standard", "Fine"})
            SendDlgItemMessageA(dlg, IDC_CHOICE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDC_COPY: {
            char buf[128];
            GetDlgItemTextA(dlg, IDC_NAME, buf, sizeof buf);
            SetDlgItemTextA(dlg, IDC_ECHO, buf);
            return TRUE;
        }
        case IDC_CHOICE:
            // Other notifications of the combo box arrive here too; only a changed selection may
            // touch the echo.
            if (HIWORD(wp) == CBN_SELCHANGE) {
                char buf[64];
                GetDlgItemTextA(dlg, IDC_CHOICE, buf, sizeof buf);
                SetDlgItemTextA(dlg, IDC_ECHO, buf);
            }
            return TRUE;
        case IDC_WARN: {
            int r = MessageBoxA(dlg, "Replace the page?", "Smoke", MB_YESNO | MB_ICONQUESTION);
            // Any result but IDYES, a failed box included, reads as "no".
            SetDlgItemTextA(dlg, IDC_ECHO, r == IDYES ? "yes" : "no");
            return TRUE;
        }
        case IDOK:
        case IDCANCEL:
            // The dialog is modeless, so it is destroyed here; EndDialog would only hide it, and
            // the wait for IsWindow to turn false would run out.
            DestroyWindow(dlg);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// Closes its own modal dialog after about 50 ms, so DialogBoxParamA returns 42 without any input.
INT_PTR CALLBACK TimedProc(HWND dlg, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        SetTimer(dlg, 1, 50, nullptr);
        return TRUE;
    }
    if (msg == WM_TIMER) {
        EndDialog(dlg, 42);
        return TRUE;
    }
    return FALSE;
}

// Gives each test a new dialog, so texts and selections of one test do not reach the next.
struct SmokeDialog : ::testing::Test {
    HWND dlg = nullptr;
    void SetUp() override
    {
        dlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SMOKE), nullptr, SmokeProc, 0);
        ASSERT_NE(dlg, nullptr);
        vltest::Pump();
    }
    void TearDown() override
    {
        // A test may have closed the dialog already, and after a failed SetUp the handle is null.
        if (IsWindow(dlg))
            DestroyWindow(dlg);
        vltest::Pump();
    }
};

TEST_F(SmokeDialog, FoundByTitleTypedClickedAndReadBack)
{
    EXPECT_EQ(vltest::WaitForWindow("Smoke Dialog"), dlg);
    vltest::SetText(dlg, IDC_NAME, "Fax to Rome");
    vltest::Click(dlg, IDC_COPY);
    EXPECT_EQ(vltest::GetText(dlg, IDC_ECHO), "Fax to Rome");

    vltest::Click(dlg, IDC_OPTION);
    EXPECT_TRUE(vltest::IsChecked(dlg, IDC_OPTION));
}

TEST_F(SmokeDialog, ChoosesComboItemsByTextAndIndex)
{
    // The echo changes only on CBN_SELCHANGE, which CB_SETCURSEL alone does not send, so this also
    // checks that the helper notifies the dialog.
    ASSERT_TRUE(vltest::ChooseItem(dlg, IDC_CHOICE, "Fine"));
    EXPECT_EQ(vltest::GetText(dlg, IDC_ECHO), "Fine");
    ASSERT_TRUE(vltest::ChooseIndex(dlg, IDC_CHOICE, 0));
    EXPECT_EQ(vltest::GetText(dlg, IDC_ECHO), "Standard");
    EXPECT_FALSE(vltest::ChooseItem(dlg, IDC_CHOICE, "Superfine"));
}

TEST_F(SmokeDialog, KeysReachTheFocusedEdit)
{
    // Keys go to the edit itself: the focus follows activation, which another program on
    // the same desktop may hold while tests run side by side.
    HWND edit = vltest::Control(dlg, IDC_NAME);
    vltest::SendKeys(edit, "Hi 5");
    EXPECT_EQ(vltest::GetText(dlg, IDC_NAME), "Hi 5");
    vltest::SendKeys(edit, "{BACK}");
    EXPECT_EQ(vltest::GetText(dlg, IDC_NAME), "Hi ");
}

TEST_F(SmokeDialog, MessageBoxesAreRecordedAndAnswered)
{
    vltest::MessageBoxRecorder boxes;
    // The answer is queued before the click, because the click runs the message box to its end.
    boxes.Answer(IDNO);
    vltest::Click(dlg, IDC_WARN);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Smoke");
    EXPECT_EQ(boxes.Boxes()[0].text, "Replace the page?");
    EXPECT_EQ(vltest::GetText(dlg, IDC_ECHO), "no");

    vltest::Click(dlg, IDC_WARN);  // no queued answer: a Yes/No box gets Yes
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(vltest::GetText(dlg, IDC_ECHO), "yes");
}

TEST_F(SmokeDialog, PumpUntilGivesUpAfterItsTimeLimit)
{
    EXPECT_FALSE(vltest::PumpUntil([] { return false; }, 50));
    // IDOK makes SmokeProc destroy the window, which meets the condition of the second wait.
    vltest::Click(dlg, IDOK);
    EXPECT_TRUE(vltest::PumpUntil([&] { return !IsWindow(dlg); }, 1000));
}

TEST(ModalDialog, RunsItsOwnLoopAndEnds)
{
    INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TIMED), nullptr, TimedProc, 0);
    EXPECT_EQ(r, 42);
}

} // namespace
