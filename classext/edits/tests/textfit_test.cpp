// Every text of the edit tests' dialog templates fits its control.
#include <gtest/gtest.h>

#include "textfit.h"

namespace {

TEST(DialogTexts, FitTheirControls)
{
    EXPECT_EQ(vltest::TextMisfitReport(nullptr), "");
}

}  // namespace
