#include "compoundcheck.h"

#include <string.h>

namespace {

const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Sector numbers with a meaning of their own; every number up to kMaxSector names a sector.
const uint32_t kMaxSector = 0xFFFFFFFA;
const uint32_t kEndOfChain = 0xFFFFFFFE;
const uint32_t kFreeSector = 0xFFFFFFFF;
const uint32_t kNoEntry = 0xFFFFFFFF;

const uint32_t kEntrySize = 128;
const uint32_t kMiniSectorSize = 64;
const uint32_t kMiniStreamCutoff = 4096;
const uint32_t kHeaderFatEntries = 109;

// Header fields (the minor version is not checked: writers differ in it).
const int kMajorVersion = 26, kByteOrder = 28, kSectorShift = 30, kMiniSectorShift = 32,
          kFatSectors = 44, kFirstDirectory = 48, kCutoff = 56, kFirstMiniFat = 60, kMiniFatSectors = 64,
          kFirstDifat = 68, kDifatSectors = 72, kHeaderDifat = 76;
// Directory entry fields.
const int kNameLength = 64, kType = 66, kLeft = 68, kRight = 72, kChild = 76, kStart = 116, kSize = 120;
enum { kTypeEmpty = 0, kTypeStorage = 1, kTypeStream = 2, kTypeRoot = 5 };

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

bool CCompoundFileCheck::ReadAt(uint64_t offset, void* buffer, uint32_t n) {
  if (offset + n > m_size || offset > 0x7FFFFFFF) return false;
  try {
    m_file->Seek(LONG(offset), CFile::begin);
    return m_file->Read(buffer, n) == n;
  } catch (CException* e) {
    e->Delete();
    return false;
  }
}

bool CCompoundFileCheck::ReadSector(uint32_t sector, void* buffer) {
  return ReadAt((uint64_t(sector) + 1) << m_shift, buffer, m_sectorSize);
}

CCompoundFileCheck::Result CCompoundFileCheck::Check(CFile& file) {
  m_file = &file;
  try {
    m_size = file.GetLength();
  } catch (CException* e) {
    e->Delete();
    return readError;
  }
  Result r = CheckHeader();
  if (r == ok) r = ReadFat();
  if (r == ok) r = ReadDirectory();
  if (r == ok) r = ReadMiniFat();
  if (r == ok) r = CheckEntries();
  m_file = nullptr;
  return r;
}

CCompoundFileCheck::Result CCompoundFileCheck::CheckHeader() {
  if (m_size < sizeof kSignature) return notCompound;
  if (!ReadAt(0, m_header, sizeof kSignature)) return readError;
  if (memcmp(m_header, kSignature, sizeof kSignature) != 0) return notCompound;
  if (m_size < sizeof m_header) return cutShort;
  if (!ReadAt(0, m_header, sizeof m_header)) return readError;
  const uint16_t major = U16(m_header + kMajorVersion);
  m_shift = U16(m_header + kSectorShift);
  if (U16(m_header + kByteOrder) != 0xFFFE || !((major == 3 && m_shift == 9) || (major == 4 && m_shift == 12)) ||
      U16(m_header + kMiniSectorShift) != 6 || U32(m_header + kCutoff) != kMiniStreamCutoff)
    return badHeader;
  m_v3 = major == 3;
  m_sectorSize = 1u << m_shift;
  // The header takes the first sector; a sector the end of the file cuts is not in it.
  if (m_size < m_sectorSize) return cutShort;
  m_sectors = uint32_t((m_size - m_sectorSize) >> m_shift);
  return ok;
}

// The FAT: its sectors as the header's DIFAT and the DIFAT sectors after it list them.
CCompoundFileCheck::Result CCompoundFileCheck::ReadFat() {
  const uint32_t fatSectors = U32(m_header + kFatSectors);
  const uint32_t difatSectors = U32(m_header + kDifatSectors);
  if (fatSectors == 0) return badChain;  // no chain could be followed
  if (fatSectors > m_sectors || difatSectors > m_sectors) return cutShort;
  m_owned.assign(m_sectors, 0);
  std::vector<uint32_t> fatList;
  auto take = [&](uint32_t sector) -> Result {
    if (sector > kMaxSector) return badChain;
    if (sector >= m_sectors) return cutShort;
    if (m_owned[sector]) return badChain;
    m_owned[sector] = 1;
    return ok;
  };
  for (uint32_t i = 0; i < kHeaderFatEntries && fatList.size() < fatSectors; ++i)
    fatList.push_back(U32(m_header + kHeaderDifat + 4 * i));
  const uint32_t perSector = m_sectorSize / 4;
  std::vector<uint8_t> buffer(m_sectorSize);
  uint32_t next = U32(m_header + kFirstDifat);
  for (uint32_t n = 0; n < difatSectors; ++n) {
    if (const Result r = take(next)) return r;
    if (!ReadSector(next, buffer.data())) return readError;
    for (uint32_t i = 0; i + 1 < perSector && fatList.size() < fatSectors; ++i) fatList.push_back(U32(&buffer[4 * i]));
    next = U32(&buffer[4 * (perSector - 1)]);
  }
  if (fatList.size() < fatSectors) return badChain;  // the DIFAT ends before it names them all
  m_fat.assign(size_t(fatSectors) * perSector, kFreeSector);
  for (uint32_t k = 0; k < fatSectors; ++k) {
    if (const Result r = take(fatList[k])) return r;
    if (!ReadSector(fatList[k], buffer.data())) return readError;
    for (uint32_t i = 0; i < perSector; ++i) m_fat[size_t(k) * perSector + i] = U32(&buffer[4 * i]);
  }
  return ok;
}

CCompoundFileCheck::Result CCompoundFileCheck::Follow(uint32_t start, const std::vector<uint32_t>& table,
                                                      uint32_t count, std::vector<uint8_t>& owned, Chain& chain) const {
  chain.sectors.clear();
  for (uint32_t s = start; s != kEndOfChain; s = table[s]) {
    if (s > kMaxSector) return badChain;  // free, or a FAT or DIFAT mark inside a chain
    if (s >= count) return cutShort;
    if (s >= table.size()) return badChain;  // past what the table describes
    if (owned[s]) return badChain;           // a loop, or a sector of another chain
    owned[s] = 1;
    chain.sectors.push_back(s);
  }
  return ok;
}

CCompoundFileCheck::Result CCompoundFileCheck::ReadDirectory() {
  Chain chain;
  if (const Result r = Follow(U32(m_header + kFirstDirectory), m_fat, m_sectors, m_owned, chain)) return r;
  if (chain.sectors.empty()) return badDirectory;
  m_directory.resize(chain.sectors.size() * m_sectorSize);
  for (size_t i = 0; i < chain.sectors.size(); ++i)
    if (!ReadSector(chain.sectors[i], &m_directory[i * m_sectorSize])) return readError;
  const uint8_t* root = m_directory.data();
  if (root[kType] != kTypeRoot) return badDirectory;
  return ok;
}

// The mini FAT and the mini stream (the root entry's data) that the small streams live in.
CCompoundFileCheck::Result CCompoundFileCheck::ReadMiniFat() {
  const uint8_t* root = m_directory.data();
  const uint64_t miniBytes = EntrySize(root);
  Chain stream;
  if (miniBytes > 0) {
    if (const Result r = Follow(U32(root + kStart), m_fat, m_sectors, m_owned, stream)) return r;
    if (uint64_t(stream.sectors.size()) << m_shift < miniBytes) return cutShort;
  }
  m_miniSectors = uint32_t((miniBytes + kMiniSectorSize - 1) / kMiniSectorSize);
  const uint32_t miniFatSectors = U32(m_header + kMiniFatSectors);
  if (miniFatSectors > m_sectors) return cutShort;
  Chain chain;
  const uint32_t first = U32(m_header + kFirstMiniFat);
  // Without a mini FAT some writers leave its start free rather than at the end mark.
  if (!(miniFatSectors == 0 && first == kFreeSector))
    if (const Result r = Follow(first, m_fat, m_sectors, m_owned, chain)) return r;
  if (chain.sectors.size() < miniFatSectors) return badChain;
  const uint32_t perSector = m_sectorSize / 4;
  m_miniFat.assign(chain.sectors.size() * perSector, kFreeSector);
  std::vector<uint8_t> buffer(m_sectorSize);
  for (size_t k = 0; k < chain.sectors.size(); ++k) {
    if (!ReadSector(chain.sectors[k], buffer.data())) return readError;
    for (uint32_t i = 0; i < perSector; ++i) m_miniFat[k * perSector + i] = U32(&buffer[4 * i]);
  }
  m_miniOwned.assign(m_miniSectors, 0);
  return ok;
}

// A version 3 file holds 32-bit sizes (writers leave anything in the high half).
uint64_t CCompoundFileCheck::EntrySize(const uint8_t* entry) const {
  return m_v3 ? U32(entry + kSize) : U32(entry + kSize) | uint64_t(U32(entry + kSize + 4)) << 32;
}

CCompoundFileCheck::Result CCompoundFileCheck::CheckStream(const uint8_t* entry) {
  const uint64_t size = EntrySize(entry);
  if (size == 0) return ok;
  Chain chain;
  if (size < kMiniStreamCutoff) {
    if (const Result r = Follow(U32(entry + kStart), m_miniFat, m_miniSectors, m_miniOwned, chain)) return r;
    if (uint64_t(chain.sectors.size()) * kMiniSectorSize < size) return cutShort;
  } else {
    if (const Result r = Follow(U32(entry + kStart), m_fat, m_sectors, m_owned, chain)) return r;
    if (uint64_t(chain.sectors.size()) << m_shift < size) return cutShort;
  }
  return ok;
}

// Every entry a reader reaches from the root: the siblings of each storage's tree and the
// storages' children, each entry once.
CCompoundFileCheck::Result CCompoundFileCheck::CheckEntries() {
  const uint32_t entries = uint32_t(m_directory.size() / kEntrySize);
  std::vector<uint8_t> seen(entries, 0);
  seen[0] = 1;
  std::vector<uint32_t> pending;
  pending.push_back(U32(m_directory.data() + kChild));
  while (!pending.empty()) {
    const uint32_t id = pending.back();
    pending.pop_back();
    if (id == kNoEntry) continue;
    if (id >= entries || seen[id]) return badDirectory;
    seen[id] = 1;
    const uint8_t* entry = &m_directory[size_t(id) * kEntrySize];
    const uint16_t nameLength = U16(entry + kNameLength);
    if (nameLength > 64 || (nameLength & 1)) return badDirectory;
    if (entry[kType] == kTypeStream) {
      if (const Result r = CheckStream(entry)) return r;
    } else if (entry[kType] == kTypeStorage) {
      pending.push_back(U32(entry + kChild));
    } else {
      return badDirectory;
    }
    pending.push_back(U32(entry + kLeft));
    pending.push_back(U32(entry + kRight));
  }
  return ok;
}
