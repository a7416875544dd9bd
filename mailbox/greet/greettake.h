// A take recorded from a position of a greeting recording: the voice engine records a whole
// file and knows no start position, so a take made from a position goes to a file of its own
// and is joined onto the recording afterwards.
#pragma once

#include <stdint.h>

// The recording keeps its sound up to the position (whole sample frames; all of it when it is
// shorter) and the take's sound follows; the joined file takes the recording's place in one
// step. When the two are not wave files of the same format, the take replaces the recording.
// The take file is gone afterwards. false when nothing could be joined: the recording stays
// as it was, the take is deleted.
bool GreetJoinTake(const char* recording, const char* take, uint32_t position);
