// Placeholder until the window tests land.
#include <gtest/gtest.h>
