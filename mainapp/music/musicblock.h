// The music-on-hold block the voice engine keeps under identifier 4: an 18-byte header (total
// size, header size, identifier, volume, item count, item size) and up to 100 items of 262
// bytes (type, path, a value carried through). A block read back from the engine is taken
// only when every field agrees with the others; anything else reads as the empty default.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "voxrec.h"

struct MusicOnHold {
  uint32_t volume = 0x80008000u;  // low 16 bits left, high 16 bits right
  std::vector<VOX_MUSIC_ITEM> items;
};

enum : uint16_t { kMusicWave = 0, kMusicMidi = 1, kMusicCdTrack = 2 };

// FALSE (and the default in out) unless the bytes are a whole, consistent block: the total
// size is the size read and 18 + 262 x count, the header size 18, the identifier 4, the item
// size 262, at most 100 items, each of a known type with a terminated path.
bool ParseMusicBlock(const uint8_t* data, size_t size, MusicOnHold* out);
// The block of the first 100 items, with the low half of the volume in both halves.
std::vector<uint8_t> BuildMusicBlock(const MusicOnHold& music);
// An item of a path (at most 257 characters; a longer path gives false).
bool MakeMusicItem(uint16_t type, const std::string& path, VOX_MUSIC_ITEM* out);
// The track of a CD-audio track file: the first number in the file's name ("Track05.cda"
// gives 5), never a digit of the folders; 0 when the name holds none.
int CdTrackOfPath(const std::string& path);
