/*
 * Converts between the engine's flat block of bytes and MusicOnHold, and makes and reads single
 * items. Parsing takes a block whole or not at all; building writes the same sizes that parsing
 * checks, so the two must change together.
 */
#include "musicblock.h"

#include <string.h>

namespace {

const uint32_t kHeaderSize = sizeof(VOX_MUSIC_ON_HOLD);
const uint32_t kItemSize = sizeof(VOX_MUSIC_ITEM);
const uint16_t kIdentifier = 4;

}  // namespace

bool ParseMusicBlock(const uint8_t* data, size_t size, MusicOnHold* out) {
  *out = MusicOnHold();
  if (data == nullptr || size < kHeaderSize) return false;
  VOX_MUSIC_ON_HOLD header;
  // Copied rather than cast, because the bytes need not be aligned for the record.
  memcpy(&header, data, kHeaderSize);
  // With 3 items the total must be 18 + 3 x 262 = 804, both as passed in and as the header states
  // it. This also keeps the item copies below inside the data.
  if (header.TotalSize != size || header.HeaderSize != kHeaderSize || header.Identifier != kIdentifier ||
      header.ItemSize != kItemSize || header.ItemCount > VOX_MUSIC_MAX_ITEMS ||
      header.TotalSize != kHeaderSize + kItemSize * header.ItemCount)
    return false;
  // Filled apart from out, so that out keeps the default when a later item is refused.
  MusicOnHold music;
  music.volume = header.Volume;
  for (unsigned i = 0; i < header.ItemCount; ++i) {
    VOX_MUSIC_ITEM item;
    memcpy(&item, data + kHeaderSize + kItemSize * i, kItemSize);
    if (item.Type > kMusicCdTrack || memchr(item.Path, 0, sizeof item.Path) == nullptr || item.Path[0] == 0)
      return false;
    music.items.push_back(item);
  }
  *out = music;
  return true;
}

std::vector<uint8_t> BuildMusicBlock(const MusicOnHold& music) {
  const size_t count = music.items.size() < VOX_MUSIC_MAX_ITEMS ? music.items.size() : VOX_MUSIC_MAX_ITEMS;
  VOX_MUSIC_ON_HOLD header = {};
  header.TotalSize = (uint32_t)(kHeaderSize + kItemSize * count);
  header.HeaderSize = kHeaderSize;
  header.Identifier = kIdentifier;
  // The high half is dropped: 0x12345678 becomes 0x56785678.
  const uint32_t half = music.volume & 0xFFFFu;
  header.Volume = half | (half << 16);
  header.ItemCount = (uint16_t)count;
  header.ItemSize = kItemSize;
  std::vector<uint8_t> block(header.TotalSize);
  memcpy(block.data(), &header, kHeaderSize);
  for (size_t i = 0; i < count; ++i) memcpy(block.data() + kHeaderSize + kItemSize * i, &music.items[i], kItemSize);
  return block;
}

bool MakeMusicItem(uint16_t type, const std::string& path, VOX_MUSIC_ITEM* out) {
  // The copy below brings no terminator; the zero byte after the path comes from this fill.
  memset(out, 0, sizeof *out);
  if (type > kMusicCdTrack || path.empty() || path.size() > 257) return false;
  out->Type = type;
  memcpy(out->Path, path.data(), path.size());
  return true;
}

int CdTrackOfPath(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t at = name.find_first_of("0123456789");
  if (at == std::string::npos) return 0;
  int track = 0;
  // Stops once the number reaches 10000, so a long run of digits cannot overflow: "123456" gives
  // 12345.
  for (; at < name.size() && name[at] >= '0' && name[at] <= '9' && track < 10000; ++at) track = track * 10 + (name[at] - '0');
  return track;
}
