// Every text of the fax utility library's windows fits its control in the library's language.
#include <gtest/gtest.h>

#include "textfit.h"

namespace {

TEST(FaxUtilityTexts, FitTheirControls)
{
    EXPECT_EQ(vltest::LibraryTextReport("VLUTIL32.dll"), "");
}

}  // namespace
