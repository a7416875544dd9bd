#include <gtest/gtest.h>
TEST(DriverUi, Builds) {}
