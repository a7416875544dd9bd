// Length of a Standard MIDI File in milliseconds: the last event of any track, with the tempo
// changes of every track applied. Portable; used by the simulated sequencer.
#pragma once

#include <cstddef>
#include <cstdint>

enum class MidiFileError
{
    None,
    CannotOpen,
    NotMidi,     // no "MThd" header, or a header that is too short
    BadTrack,    // a track runs past its chunk or past the file, or holds a broken event
    BadDivision, // a time division of zero
    TooLarge     // larger than the reader accepts
};

const char* MidiFileErrorText(MidiFileError error);

bool MidiFileDuration(const unsigned char* data, size_t size, uint32_t* milliseconds,
                      MidiFileError* error = nullptr);
bool MidiFileDurationOfFile(const char* path, uint32_t* milliseconds,
                            MidiFileError* error = nullptr);
