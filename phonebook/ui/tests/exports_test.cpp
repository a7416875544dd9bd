// The exports: the change counter shared by every process that loads the library, and the
// selection record's layout.
#include <gtest/gtest.h>

#include <string>

#include "pbtest.h"
#include "vlpbui.h"

#if defined(_M_IX86) || defined(__i386__)
static_assert(sizeof(PHONE_BOOK_SELECTION_DATA) == 12, "the selection record is 12 bytes");
#endif

TEST(ChangeCounter, AnotherProcessSeesABumpOnceAndThisOneSeesTheOthers)
{
    long seen = 0;
    PhoneBookHasChanged(&seen);  // catch up with whatever earlier tests did
    long before = seen;
    EXPECT_EQ(0, PhoneBookHasChanged(&seen));
    EXPECT_EQ(before, seen);

    // A bump made here is seen by a second process whose variable holds the old value...
    PhoneBookHasChanged();
    EXPECT_EQ(1, pbtest::Peer({"changed", std::to_string(before)}));
    EXPECT_EQ(0, pbtest::Peer({"changed", std::to_string(before + 1)}));
    // ...and a bump there is seen here once.
    EXPECT_EQ(0, pbtest::Peer({"bump"}));
    EXPECT_EQ(1, PhoneBookHasChanged(&seen));
    EXPECT_EQ(before + 2, seen);
    EXPECT_EQ(0, PhoneBookHasChanged(&seen));
    EXPECT_EQ(before + 2, pbtest::Peer({"count"}));
}
