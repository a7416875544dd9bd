// Every text of the mailbox library's windows fits its control in the library's language.
#include <gtest/gtest.h>

#include "textfit.h"

namespace {

TEST(MailboxTexts, FitTheirControls)
{
    EXPECT_EQ(vltest::LibraryTextReport("VLMBOX32.dll"), "");
}

}  // namespace
