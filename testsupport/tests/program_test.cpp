// The program guard of the tests (vltest::Program): what it started ends when it goes, with
// every program that one started in turn, and also when the test program itself ends without
// running its destructors.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "childprogram.h"

namespace {

const char kHelper[] = "vlholdtree.exe";

// The processes of the helper's file that run now, opened to wait on.
std::vector<HANDLE> RunningHelpers()
{
    std::vector<HANDLE> found;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return found;
    PROCESSENTRY32 pe = {};
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
        if (lstrcmpiA(pe.szExeFile, kHelper) == 0)
            if (HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pe.th32ProcessID))
                found.push_back(h);
    CloseHandle(snap);
    return found;
}

// How many of them still run a minute later (far longer than an ended program takes to go,
// even on a loaded machine); those are ended, so that the next case starts clean.
int StillRunningAfterAMinute(const std::vector<HANDLE>& processes)
{
    int running = 0;
    const DWORD start = GetTickCount();
    for (HANDLE h : processes) {
        const DWORD spent = GetTickCount() - start;
        if (WaitForSingleObject(h, spent < 60000 ? 60000 - spent : 0) != WAIT_OBJECT_0) {
            ++running;
            TerminateProcess(h, 1);
            WaitForSingleObject(h, INFINITE);
        }
        CloseHandle(h);
    }
    return running;
}

class ProgramGuard : public ::testing::Test {
 protected:
    void SetUp() override
    {
        ASSERT_EQ(StillRunningAfterAMinute(RunningHelpers()), 0) << "a helper of an earlier run";
        event_ = "vlholdtree-" + std::to_string(GetCurrentProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ready_ = CreateEventA(nullptr, TRUE, FALSE, event_.c_str());
        ASSERT_NE(ready_, (HANDLE)NULL);
    }
    void TearDown() override
    {
        if (ready_)
            CloseHandle(ready_);
    }
    // Waits until the helper's last program has started: the whole tree runs.
    bool TreeRuns() const { return WaitForSingleObject(ready_, 120000) == WAIT_OBJECT_0; }

    std::string event_;
    HANDLE ready_ = nullptr;
};

TEST_F(ProgramGuard, EndsTheProgramWithWhatItStarted)
{
    {
        vltest::Program parent;
        ASSERT_TRUE(parent.Start(vltest::ProgramFolder() + kHelper, "parent " + event_));
        ASSERT_TRUE(TreeRuns());
        std::vector<HANDLE> tree = RunningHelpers();
        for (HANDLE h : tree)
            CloseHandle(h);
        ASSERT_EQ(tree.size(), 2u);
    }
    EXPECT_EQ(StillRunningAfterAMinute(RunningHelpers()), 0) << "the program the guarded one started";
}

TEST_F(ProgramGuard, EndsItsProgramsWhenTheTestProgramEndsWithoutTeardown)
{
    EXPECT_EQ(vltest::RunProcess(vltest::ProgramFolder() + kHelper, {"guard", event_}), 3);
    ASSERT_EQ(WaitForSingleObject(ready_, 0), WAIT_OBJECT_0) << "the tree did not start";
    EXPECT_EQ(StillRunningAfterAMinute(RunningHelpers()), 0);
}

}  // namespace
