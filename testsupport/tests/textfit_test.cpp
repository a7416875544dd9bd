// The text-fit check against templates built to fit and not to fit, and the test support's
// own sample dialogs, which must fit.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "textfit.h"
#include "textfit_fixture.h"

namespace {

TEST(TextFit, ReportsEveryClippedOrWrappedTextAndOnlyThose)
{
    std::vector<vltest::TextMisfit> misfits = vltest::FindTextMisfits(GetModuleHandleA(nullptr));
    std::vector<int> cut;
    for (const vltest::TextMisfit& m : misfits) {
        if (m.dialog == std::to_string(IDD_FIT_CASES)) {
            cut.push_back(m.control);
            EXPECT_EQ(m.language, MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN));
            EXPECT_TRUE(m.needed.cx > m.room.cx || m.needed.cy > m.room.cy) << m.control;
        } else {
            ADD_FAILURE() << "the sample dialogs fit: " << vltest::DescribeMisfits({m});
        }
    }
    std::sort(cut.begin(), cut.end());
    // The text that wraps into more lines than shown, the one cut at the control's end, the
    // check box and radio button whose box leaves too little room, the push button and the
    // group box caption: the rest fit, are drawn by their owner, are cut on purpose with an
    // ellipsis, or hold no caption.
    EXPECT_EQ(cut, (std::vector<int>{IDC_FIT_WRAPPED_CUT, IDC_FIT_NOWRAP_CUT, IDC_FIT_CHECK_CUT,
                                     IDC_FIT_RADIO_CUT, IDC_FIT_BUTTON_CUT, IDC_FIT_GROUP_CUT}))
        << vltest::DescribeMisfits(misfits);
}

TEST(TextFit, DescribesAMisfitByDialogControlAndText)
{
    std::vector<vltest::TextMisfit> misfits = vltest::FindTextMisfits(GetModuleHandleA(nullptr));
    std::string text = vltest::DescribeMisfits(misfits);
    EXPECT_NE(text.find("dialog 300 (language 0c0a) static 304: needs "), std::string::npos) << text;
    EXPECT_NE(text.find("\"Número de b&uscapersona:\""), std::string::npos) << text;
}

TEST(TextFit, AModuleWithoutTemplatesHasNothingToReport)
{
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(vltest::CountDialogTemplates(kernel), 0);
    EXPECT_TRUE(vltest::FindTextMisfits(kernel).empty());
}

// A window whose list-view column and combo boxes are filled at run time: each text is
// checked in the control's own font against the room it is shown in.
TEST(TextFit, TextsFilledAtRunTimeAreCheckedInListViewsAndComboBoxes)
{
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    struct Case {
        int column, field;        // widths in pixels
        std::vector<std::string> kinds;
    } cases[] = {
        {200, 200, {}},
        {60, 200, {"list-view cell"}},
        {200, 60, {"combo box field", "combo box field", "combo box list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        HWND top = CreateWindowExA(0, "STATIC", "shown texts", WS_POPUP | WS_VISIBLE, 0, 0, 600, 300, nullptr, nullptr,
                                   nullptr, nullptr);
        HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
        HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 400, 120, top,
                                    (HMENU)10, nullptr, nullptr);
        SendMessageA(list, WM_SETFONT, (WPARAM)font, 0);
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = c.column;
        column.pszText = (char*)"Nome";
        SendMessageA(list, LVM_INSERTCOLUMNA, 0, (LPARAM)&column);
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.pszText = (char*)"Carl Receiver";
        SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
        HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 150, c.field, 200,
                                     top, (HMENU)11, nullptr, nullptr);
        SendMessageA(combo, WM_SETFONT, (WPARAM)font, 0);
        SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)"50%");
        SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)"194.1%");
        SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)"Page width");
        SendMessageA(combo, CB_SETDROPPEDWIDTH, c.field, 0);
        std::vector<vltest::TextMisfit> misfits = vltest::FindShownTextMisfits(top);
        std::vector<std::string> kinds;
        for (const vltest::TextMisfit& m : misfits)
            kinds.push_back(m.kind);
        EXPECT_EQ(kinds, c.kinds) << vltest::DescribeMisfits(misfits);
        for (const vltest::TextMisfit& m : misfits)
            EXPECT_EQ(m.dialog, "shown texts");
        DestroyWindow(top);
    }
}

}  // namespace
