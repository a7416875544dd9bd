// Fails the running test with every message box its thread opened, while the watcher lived,
// that no recorder of the test's own took: such a box is a failure the code told the user,
// and one that nobody answers would hold the test for ever. Each box is answered as the
// recorder answers it (guitest.h), so the code goes on and the test ends naming the box's
// caption and text. A fixture keeps one as a member; a test that expects a box records it
// with a MessageBoxRecorder of its own, which takes the boxes while it lives.
#pragma once

#include <gtest/gtest.h>

#include "guitest.h"

namespace vltest {

class UnexpectedBoxes {
public:
    UnexpectedBoxes() = default;
    ~UnexpectedBoxes()
    {
        for (const MessageBoxRecorder::Box& box : recorder_.Boxes())
            ADD_FAILURE() << "a message box came up that the test did not expect: \"" << box.caption
                          << "\": " << box.text;
    }
    // A box with this caption is the test's own to answer.
    void Leave(const std::string& caption) { recorder_.Leave(caption); }
    UnexpectedBoxes(const UnexpectedBoxes&) = delete;
    UnexpectedBoxes& operator=(const UnexpectedBoxes&) = delete;

private:
    MessageBoxRecorder recorder_;
};

}  // namespace vltest
