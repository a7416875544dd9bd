// The stand-in engine for the class-extension tests: a spool folder of this test process
// alone, chosen before the engine's first call.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include "engineroot.h"
#include <vlfapi32.h>

inline const std::string& TestEngineRoot()
{
    static std::string root = vltest::UseOwnEngineRoot("vlcext-engine");
    return root;
}

// False while the engine build answers every call with a failure.
inline bool EngineServes()
{
    TestEngineRoot();
    FAPI_CONFIG c = {};
    return FapiGetConfig(&c, sizeof c) == 0;
}

#define REQUIRE_ENGINE()                                              \
    do {                                                              \
        if (!EngineServes())                                          \
            GTEST_SKIP() << "the engine stand-in serves no calls yet"; \
    } while (0)
