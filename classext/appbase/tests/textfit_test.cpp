// Every text of the class-extension library's dialog templates and of the test dialogs fits its control.
#include <gtest/gtest.h>

#include "textfit.h"

namespace {

TEST(DialogTexts, FitTheirControls)
{
    EXPECT_EQ(vltest::TextMisfitReport(nullptr), "");
    EXPECT_EQ(vltest::TextMisfitReport("VLCEXT32.dll"), "");
}

}  // namespace
