// A check of a compound file's structure before the system's compound-file reader opens it.
// That reader trusts the file: a report cut short, or one whose sector chains loop, can keep
// it walking the chains for ever. The check reads the header, the FAT with its DIFAT, the
// directory, the mini FAT and the mini stream, and follows every chain a reader would follow
// from the root storage: each must stay inside the file, end where the format says, hold the
// bytes its entry claims and share no sector with another chain. It reads the file's
// structures only, never the streams' data, and each sector at most once.
//
// Portable: it reads through the framework's CFile.
#pragma once

#include <afx.h>

#include <stdint.h>

#include <vector>

class CCompoundFileCheck {
 public:
  enum Result {
    ok = 0,
    notCompound,  // no compound file signature: some other kind of file
    badHeader,    // a version, byte order or sector size the format does not have
    cutShort,     // the file ends before sectors its header or its chains name
    badChain,     // a chain that loops, crosses another or names no sector
    badDirectory, // directory entries that name no entry, loop, or have no type
    readError,    // the file could not be read
  };

  // Checks the file from its start; the file's position is left anywhere.
  Result Check(CFile& file);

 private:
  struct Chain {
    std::vector<uint32_t> sectors;
  };

  bool ReadAt(uint64_t offset, void* buffer, uint32_t n);
  bool ReadSector(uint32_t sector, void* buffer);
  Result CheckHeader();
  Result ReadFat();
  // Follows a chain from `start` through `table` (the FAT or the mini FAT) over `count`
  // sectors (whole sectors of the file, or mini sectors of the mini stream), taking each
  // in `owned`. An empty chain starts at the end mark.
  Result Follow(uint32_t start, const std::vector<uint32_t>& table, uint32_t count, std::vector<uint8_t>& owned,
                Chain& chain) const;
  Result ReadDirectory();
  Result ReadMiniFat();
  Result CheckEntries();
  Result CheckStream(const uint8_t* entry);
  uint64_t EntrySize(const uint8_t* entry) const;

  CFile* m_file = nullptr;
  uint64_t m_size = 0;
  uint8_t m_header[512] = {};
  uint32_t m_shift = 9;
  uint32_t m_sectorSize = 512;
  uint32_t m_sectors = 0;  // whole sectors after the header
  bool m_v3 = true;
  std::vector<uint32_t> m_fat;
  std::vector<uint8_t> m_owned;      // per sector: taken by a chain
  std::vector<uint8_t> m_directory;  // the directory's entries, back to back
  std::vector<uint32_t> m_miniFat;
  std::vector<uint8_t> m_miniOwned;  // per mini sector
  uint32_t m_miniSectors = 0;        // mini sectors the mini stream holds
};
