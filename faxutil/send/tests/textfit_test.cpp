// Every text of the fax utility library's windows fits its control in the library's language.
#include <windows.h>
#include <gtest/gtest.h>

#include "textfit.h"

namespace {

TEST(FaxUtilityTexts, FitTheirControls)
{
    HMODULE library = LoadLibraryExA("VLUTIL32.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(library, nullptr);
    EXPECT_GT(vltest::CountDialogTemplates(library), 0);
    std::vector<vltest::TextMisfit> misfits = vltest::FindTextMisfits(library);
    EXPECT_TRUE(misfits.empty()) << vltest::DescribeMisfits(misfits);
    FreeLibrary(library);
}

}  // namespace
