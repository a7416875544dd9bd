// Every text of the framework's dialog templates and of its sample program and library fits its control.
#include <gtest/gtest.h>

#include "textfit.h"

namespace {

TEST(DialogTexts, FitTheirControls)
{
    EXPECT_EQ(vltest::TextMisfitReport(nullptr), "");
    EXPECT_EQ(vltest::TextMisfitReport("VLFRAME.dll"), "");
    EXPECT_EQ(vltest::TextMisfitReport("VLSAMPLEDLG.dll"), "");
    EXPECT_EQ(vltest::TextMisfitReport("vlsampleapp.exe"), "");
}

}  // namespace
