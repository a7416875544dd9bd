// The text-fit check against templates built to fit and not to fit, and the test support's
// own sample dialogs, which must fit.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
