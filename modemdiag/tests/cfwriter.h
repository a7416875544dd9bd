// Compound files written for the tests, byte by byte from the format: a root with streams
// and storages of streams, laid out as FAT, DIFAT, directory, mini FAT, mini stream and then
// the large streams, each chain in sector order. The layout is kept, so that a test can damage
// one structure of a good file: cut it, loop a chain, send a chain out of the file.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace cftest {

class CfWriter {
 public:
  explicit CfWriter(int major = 3) : m_major(major), m_ss(major == 4 ? 4096 : 512) {}

  // A stream at the root ("name") or in a storage below it ("storage/name").
  void Add(const std::string& path, const std::string& data) { m_streams.push_back({path, data}); }

  std::vector<uint8_t> Build() {
    // Directory entries: the root, each storage, each stream.
    std::vector<Entry> entries{{"Root Entry", 5, -1}};
    std::map<std::string, int> storages;
    for (const Stream& s : m_streams) {
      const size_t slash = s.path.find('/');
      int parent = 0;
      if (slash != std::string::npos) {
        const std::string st = s.path.substr(0, slash);
        if (!storages.count(st)) {
          storages[st] = int(entries.size());
          entries.push_back({st, 1, 0});
        }
        parent = storages[st];
      }
      entryOf[s.path] = uint32_t(entries.size());
      entries.push_back({slash == std::string::npos ? s.path : s.path.substr(slash + 1), 2, parent, &s});
    }
    // Small streams in the mini stream, large ones in sectors of their own.
    std::string mini;
    std::vector<uint32_t> miniFat;
    uint32_t dataSectors = 0;
    for (Entry& e : entries) {
      if (e.type != 2 || e.stream->data.empty()) continue;
      const std::string& d = e.stream->data;
      if (d.size() < 4096) {
        e.start = uint32_t(mini.size() / 64);
        const uint32_t n = uint32_t((d.size() + 63) / 64);
        for (uint32_t i = 0; i < n; ++i) miniFat.push_back(i + 1 < n ? e.start + i + 1 : kEnd);
        mini += d;
        mini.resize(mini.size() + (64 - mini.size() % 64) % 64, '\0');
      } else {
        dataSectors += Sectors(d.size());
      }
    }
    const uint32_t per = m_ss / 4;
    dirCount = Sectors(entries.size() * 128);
    miniFatCount = Sectors(miniFat.size() * 4);
    miniStreamCount = Sectors(mini.size());
    const uint32_t rest = dirCount + miniFatCount + miniStreamCount + dataSectors;
    fatCount = 1;
    for (;;) {
      difatCount = fatCount > 109 ? (fatCount - 109 + per - 2) / (per - 1) : 0;
      if (uint64_t(fatCount) * per >= fatCount + difatCount + rest) break;
      ++fatCount;
    }
    // Sector numbers, in order.
    uint32_t next = 0;
    firstFat = next;
    next += fatCount;
    firstDifat = difatCount ? next : kEnd;
    next += difatCount;
    firstDir = next;
    next += dirCount;
    firstMiniFat = miniFatCount ? next : kEnd;
    next += miniFatCount;
    firstMiniStream = miniStreamCount ? next : kEnd;
    next += miniStreamCount;
    std::vector<uint32_t> fat(size_t(fatCount) * per, kFree);
    for (uint32_t i = 0; i < fatCount; ++i) fat[firstFat + i] = kFatSect;
    for (uint32_t i = 0; i < difatCount; ++i) fat[firstDifat + i] = kDifSect;
    auto chain = [&](uint32_t first, uint32_t n) {
      for (uint32_t i = 0; i < n; ++i) fat[first + i] = i + 1 < n ? first + i + 1 : kEnd;
    };
    chain(firstDir, dirCount);
    chain(firstMiniFat, miniFatCount);
    chain(firstMiniStream, miniStreamCount);
    for (Entry& e : entries) {
      if (e.type != 2 || e.stream->data.size() < 4096) continue;
      e.start = next;
      chain(next, Sectors(e.stream->data.size()));
      next += Sectors(e.stream->data.size());
    }
    sectors = next;
    for (const Entry& e : entries)
      if (e.type == 2) startOf[e.stream->path] = e.start;

    std::vector<uint8_t> f(size_t(sectors + 1) * m_ss, 0);
    // Header.
    static const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(f.data(), sig, 8);
    Put16(f, 24, 0x3E);
    Put16(f, 26, uint16_t(m_major));
    Put16(f, 28, 0xFFFE);
    Put16(f, 30, m_major == 4 ? 12 : 9);
    Put16(f, 32, 6);
    Put32(f, 40, m_major == 4 ? dirCount : 0);
    Put32(f, 44, fatCount);
    Put32(f, 48, firstDir);
    Put32(f, 56, 4096);
    Put32(f, 60, firstMiniFat);
    Put32(f, 64, miniFatCount);
    Put32(f, 68, firstDifat);
    Put32(f, 72, difatCount);
    for (uint32_t i = 0; i < 109; ++i) Put32(f, 76 + 4 * i, i < fatCount ? firstFat + i : kFree);
    // DIFAT sectors: the FAT sectors after the header's 109, and the next DIFAT sector.
    for (uint32_t d = 0; d < difatCount; ++d) {
      const uint64_t at = Offset(firstDifat + d);
      for (uint32_t i = 0; i + 1 < per; ++i) {
        const uint32_t k = 109 + d * (per - 1) + i;
        Put32(f, at + 4 * i, k < fatCount ? firstFat + k : kFree);
      }
      Put32(f, at + 4 * (per - 1), d + 1 < difatCount ? firstDifat + d + 1 : kEnd);
    }
    for (size_t i = 0; i < fat.size(); ++i) Put32(f, FatEntryOffset(uint32_t(i)), fat[i]);
    for (size_t i = 0; i < miniFat.size(); ++i) Put32(f, Offset(firstMiniFat) + 4 * i, miniFat[i]);
    // Unused mini FAT entries are free.
    for (size_t i = miniFat.size(); i < size_t(miniFatCount) * per; ++i) Put32(f, Offset(firstMiniFat) + 4 * i, kFree);
    if (!mini.empty()) std::memcpy(&f[Offset(firstMiniStream)], mini.data(), mini.size());
    for (const Entry& e : entries)
      if (e.type == 2 && e.stream->data.size() >= 4096)
        std::memcpy(&f[Offset(e.start)], e.stream->data.data(), e.stream->data.size());
    // Directory: each storage's children as a chain of right siblings, in the format's order
    // of names (shorter first, then by upper case).
    entries[0].start = miniStreamCount ? firstMiniStream : kEnd;
    entries[0].size = mini.size();
    for (size_t i = 1; i < entries.size(); ++i)
      if (entries[i].type == 2) entries[i].size = entries[i].stream->data.size();
    std::map<int, std::vector<int>> children;
    for (size_t i = 1; i < entries.size(); ++i) children[entries[i].parent].push_back(int(i));
    for (auto& [parent, list] : children) {
      std::sort(list.begin(), list.end(), [&](int a, int b) {
        const std::string& x = entries[a].name;
        const std::string& y = entries[b].name;
        if (x.size() != y.size()) return x.size() < y.size();
        return Upper(x) < Upper(y);
      });
      entries[parent].child = uint32_t(list[0]);
      for (size_t i = 0; i + 1 < list.size(); ++i) entries[list[i]].right = uint32_t(list[i + 1]);
    }
    for (uint32_t i = 0; i < dirCount * m_ss / 128; ++i) {
      const uint64_t at = EntryOffset(i);
      Put32(f, at + 68, kFree);
      Put32(f, at + 72, kFree);
      Put32(f, at + 76, kFree);
      if (i >= entries.size()) continue;
      const Entry& e = entries[i];
      for (size_t c = 0; c < e.name.size(); ++c) Put16(f, at + 2 * c, uint8_t(e.name[c]));
      Put16(f, at + 64, uint16_t(2 * (e.name.size() + 1)));
      f[at + 66] = uint8_t(e.type);
      f[at + 67] = 1;  // black
      Put32(f, at + 72, e.right);
      Put32(f, at + 76, e.child);
      Put32(f, at + 116, e.type == 1 ? 0 : e.start);
      Put32(f, at + 120, uint32_t(e.size));
    }
    return f;
  }

  // Where things are in the file Build made.
  uint64_t Offset(uint32_t sector) const { return (uint64_t(sector) + 1) * m_ss; }
  uint64_t FatEntryOffset(uint32_t sector) const { return Offset(firstFat + sector / (m_ss / 4)) + 4 * (sector % (m_ss / 4)); }
  uint64_t MiniFatEntryOffset(uint32_t mini) const { return Offset(firstMiniFat) + 4 * mini; }
  uint64_t EntryOffset(uint32_t entry) const { return Offset(firstDir + entry * 128 / m_ss) + entry * 128 % m_ss; }
  uint32_t SectorSize() const { return m_ss; }

  static void Put16(std::vector<uint8_t>& f, uint64_t at, uint16_t v) {
    f[at] = uint8_t(v);
    f[at + 1] = uint8_t(v >> 8);
  }
  static void Put32(std::vector<uint8_t>& f, uint64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  }

  static constexpr uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;
  uint32_t sectors = 0, firstFat = 0, fatCount = 0, firstDifat = kEnd, difatCount = 0, firstDir = 0, dirCount = 0,
           firstMiniFat = kEnd, miniFatCount = 0, firstMiniStream = kEnd, miniStreamCount = 0;
  std::map<std::string, uint32_t> entryOf;  // path -> directory entry
  std::map<std::string, uint32_t> startOf;  // path -> first sector, or first mini sector

 private:
  struct Stream {
    std::string path, data;
  };
  struct Entry {
    std::string name;
    int type;
    int parent;
    const Stream* stream = nullptr;
    uint32_t start = kEnd, child = kFree, right = kFree;
    uint64_t size = 0;
  };
  uint32_t Sectors(uint64_t bytes) const { return uint32_t((bytes + m_ss - 1) / m_ss); }
  static std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
  }

  int m_major;
  uint32_t m_ss;
  std::vector<Stream> m_streams;
};

}  // namespace cftest
