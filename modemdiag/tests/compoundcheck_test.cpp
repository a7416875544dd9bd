// The structure check of report files: good compound files of every shape pass it (Python's
// olefile reads them with the same streams), and files cut short, with chains that loop,
// cross or leave the file, or with a directory that loops, are refused, each for its fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cfwriter.h"
#include "compoundcheck.h"
#include "scratchdir.h"

using cftest::CfWriter;

namespace {

// The bytes depend on n and seed alone, so a test can ask again for the content it wrote, and two
// streams with different seeds do not look alike. The top byte is taken because the low bits of
// such a generator repeat after a few steps.
std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  uint32_t x = uint32_t(seed) * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 24);
  }
  return s;
}

// The bitwise form of the CRC-32 that Python's zlib.crc32 computes, so that the sums here and
// those printed by the olefile script can be compared as text.
uint32_t Crc32(const std::string& s) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : s) {
    crc ^= c;
    // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only when a one is shifted out.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // CheckFile opens it. An existing file is replaced, which the DIFAT test needs as it reuses one
  // path.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

CCompoundFileCheck::Result CheckFile(const std::string& path) {
  CFile file;
  // No case expects readError, so a file that cannot be opened fails its test instead of passing
  // for a damaged one.
  if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite)) return CCompoundFileCheck::readError;
  return CCompoundFileCheck().Check(file);
}

int Run(const std::string& command, std::string* output) {
  // The parentheses make 2>&1 cover the whole command, so that a Python traceback lands in the
  // output too.
  FILE* f = popen(("(" + command + ") 2>&1").c_str(), "r");
  if (!f) return -1;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) output->append(buf, n);
  // This is the wait status, not the exit code: a command that exits with 1 gives 256 on Linux.
  // Callers may only compare it with 0.
  return pclose(f);
}

// What olefile reads of a file: "path size crc32" for every stream, sorted, or its error.
std::string OlefileListing(const vltest::ScratchDir& dir, const std::string& path) {
  const std::string script = dir.File("list.py");
  // With DEFECT_INCORRECT olefile also raises on faults it would otherwise tolerate, so a good
  // file has to be well formed and not merely readable.
  std::ofstream(script) << "import olefile, sys, zlib\n"
                           "o = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)\n"
                           "for e in sorted(o.listdir(streams=True, storages=False)):\n"
                           "    d = o.openstream(e).read()\n"
                           "    print('/'.join(e), len(d), zlib.crc32(d) & 0xffffffff)\n";
  std::string out;
  const int rc = Run("/usr/bin/python3 '" + script + "' '" + path + "'", &out);
  // A failed run gives text that cannot equal an expected listing, so the comparison fails and
  // shows Python's message.
  return rc == 0 ? out : "error " + std::to_string(rc) + ": " + out;
}

struct Shape {
  const char* what;
  int major;
  std::vector<std::pair<std::string, std::string>> streams;
};

// The sizes lie on both sides of the format's 4096-byte limit: 4095 bytes go to the mini stream,
// 4096 to sectors of their own, and an empty stream has no sectors. In the last shape 7500000
// bytes take 14649 sectors of 512 bytes; at 128 entries per FAT sector that needs at least 115 FAT
// sectors, while the header lists 109.
std::vector<Shape> GoodShapes() {
  return {
      {"small streams only", 3, {{"FAPI_DATA", Pattern(300, 1)}, {"FAPI_INDEX", Pattern(16, 2)}}},
      {"large and small streams, a storage", 3,
       {{"FAPI_DATA", Pattern(20000, 3)},
        {"FAPI_INDEX", Pattern(4096, 4)},
        {"Bug Report", Pattern(4095, 5)},
        {"User Info/Name", Pattern(9, 6)},
        {"User Info/Email", Pattern(0, 7)}}},
      {"4096-byte sectors", 4, {{"FAPI_DATA", Pattern(9000, 8)}, {"FAPI_INDEX", Pattern(64, 9)}}},
      // More FAT sectors than the header lists: the rest in DIFAT sectors.
      {"a DIFAT", 3, {{"FAPI_DATA", Pattern(7500000, 10)}, {"FAPI_INDEX", Pattern(8, 11)}}},
  };
}

TEST(CompoundFileCheck, PassesGoodFilesThatOlefileReadsAlike) {
  vltest::ScratchDir dir("cfcheck-good");
  int n = 0;
  for (const Shape& shape : GoodShapes()) {
    CfWriter w(shape.major);
    for (const auto& [path, data] : shape.streams) w.Add(path, data);
    const std::string path = dir.File(("good" + std::to_string(++n) + ".lmr").c_str());
    WriteFile(path, w.Build());
    EXPECT_EQ(CheckFile(path), CCompoundFileCheck::ok) << shape.what;
    std::vector<std::string> lines;
    for (const auto& [name, data] : shape.streams) lines.push_back(name + " " + std::to_string(data.size()) + " " + std::to_string(Crc32(data)));
    // The script prints its names sorted, so the order of the streams in the shape must not matter
    // here.
    std::sort(lines.begin(), lines.end());
    std::string expected;
    for (const std::string& l : lines) expected += l + "\n";
    EXPECT_EQ(OlefileListing(dir, path), expected) << shape.what;
    if (std::string(shape.what) == "a DIFAT") {
      // Without this the shape could stop reaching the DIFAT, should its size change, and the test
      // would still pass.
      EXPECT_GT(w.difatCount, 0u);
    }
  }
}

// A file of a large stream, small streams and a storage, damaged one structure at a time.
TEST(CompoundFileCheck, RefusesFilesCutShortOrWithBrokenChains) {
  using R = CCompoundFileCheck;
  // apply gets the writer along with the built bytes, because its tables tell where a given
  // stream, directory entry or FAT entry ended up.
  struct Damage {
    const char* what;
    std::function<void(CfWriter&, std::vector<uint8_t>&)> apply;
    R::Result result;
  };
  auto put = [](std::vector<uint8_t>& f, uint64_t at, uint32_t v) { CfWriter::Put32(f, at, v); };
  auto cut = [](std::vector<uint8_t>& f, size_t n) { f.resize(n); };
  // Plain offsets below 80 are header fields: 30 the sector shift, 44 the number of FAT sectors,
  // 48 the first directory sector, 76 the first FAT sector listed. Those added to EntryOffset are
  // fields of a directory entry: 66 the type, 68 the left sibling, 76 the child, 116 the start
  // sector, 120 the size.
  const Damage damages[] = {
      {"cut inside the signature", [&](CfWriter&, std::vector<uint8_t>& f) { cut(f, 5); }, R::notCompound},
      {"not a compound file", [&](CfWriter&, std::vector<uint8_t>& f) { f[0] = 'M'; }, R::notCompound},
      {"cut inside the header", [&](CfWriter&, std::vector<uint8_t>& f) { cut(f, 300); }, R::cutShort},
      {"an unknown sector size", [&](CfWriter&, std::vector<uint8_t>& f) { f[30] = 10; }, R::badHeader},
      {"cut after the header", [&](CfWriter&, std::vector<uint8_t>& f) { cut(f, 512); }, R::cutShort},
      {"cut inside the directory",
       [&](CfWriter& w, std::vector<uint8_t>& f) { cut(f, size_t(w.Offset(w.firstDir)) + 100); }, R::cutShort},
      {"cut inside the large stream",
       [&](CfWriter& w, std::vector<uint8_t>& f) { cut(f, size_t(w.Offset(w.startOf["FAPI_DATA"])) + 4000); },
       R::cutShort},
      {"cut by one byte", [&](CfWriter&, std::vector<uint8_t>& f) { cut(f, f.size() - 1); }, R::cutShort},
      {"more FAT sectors than the file holds", [&](CfWriter&, std::vector<uint8_t>& f) { put(f, 44, 1000); },
       R::cutShort},
      {"a FAT sector past the end",
       [&](CfWriter& w, std::vector<uint8_t>& f) { put(f, 76, w.sectors + 7); }, R::cutShort},
      {"the directory chain loops",
       [&](CfWriter& w, std::vector<uint8_t>& f) { put(f, w.FatEntryOffset(w.firstDir), w.firstDir); }, R::badChain},
      {"the directory chain leaves the file",
       [&](CfWriter& w, std::vector<uint8_t>& f) { put(f, w.FatEntryOffset(w.firstDir), w.sectors + 40); },
       R::cutShort},
      {"the directory starts on a free sector", [&](CfWriter&, std::vector<uint8_t>& f) { put(f, 48, 0xFFFFFFFF); },
       R::badChain},
      {"a large stream's chain loops back",
       [&](CfWriter& w, std::vector<uint8_t>& f) {
         // The stream's 20000 bytes take 40 sectors. Sector s + 10 now leads back to s + 3, so a
         // reader would go round those eight sectors without reaching the end.
         const uint32_t s = w.startOf["FAPI_DATA"];
         put(f, w.FatEntryOffset(s + 10), s + 3);
       },
       R::badChain},
      {"a large stream's chain runs into free sectors",
       [&](CfWriter& w, std::vector<uint8_t>& f) { put(f, w.FatEntryOffset(w.startOf["FAPI_DATA"] + 2), 0xFFFFFFFF); },
       R::badChain},
      {"a large stream's chain ends before its size",
       [&](CfWriter& w, std::vector<uint8_t>& f) { put(f, w.FatEntryOffset(w.startOf["FAPI_DATA"] + 2), w.kEnd); },
       R::cutShort},
      {"a stream larger than its chain",
       [&](CfWriter& w, std::vector<uint8_t>& f) { put(f, w.EntryOffset(w.entryOf["FAPI_DATA"]) + 120, 900000); },
       R::cutShort},
      {"two streams on one chain",
       [&](CfWriter& w, std::vector<uint8_t>& f) {
         // A size of 5000 lifts the stream over the 4096-byte limit, so its start counts as a
         // normal sector and no longer as a mini sector. It needs 10 sectors and the borrowed
         // chain has 40, which leaves the sharing as the only fault.
         put(f, w.EntryOffset(w.entryOf["Bug Report"]) + 120, 5000);
         put(f, w.EntryOffset(w.entryOf["Bug Report"]) + 116, w.startOf["FAPI_DATA"]);
       },
       R::badChain},
      {"a mini chain loops",
       [&](CfWriter& w, std::vector<uint8_t>& f) {
         // 1000 bytes take 16 mini sectors of 64 bytes; the sixth now leads back to the first.
         const uint32_t m = w.startOf["Bug Report"];
         put(f, w.MiniFatEntryOffset(m + 5), m);
       },
       R::badChain},
      {"a mini sector past the mini stream",
       [&](CfWriter& w, std::vector<uint8_t>& f) { put(f, w.EntryOffset(w.entryOf["User Info/Name"]) + 116, 5000); },
       R::cutShort},
      {"the mini stream shorter than it says",
       [&](CfWriter& w, std::vector<uint8_t>& f) { put(f, w.EntryOffset(0) + 120, w.miniStreamCount * 512 + 64); },
       R::cutShort},
      {"a sibling loop",
       [&](CfWriter& w, std::vector<uint8_t>& f) {
         // The entry becomes its own left sibling, so a walk of the tree that keeps no note of
         // visited entries would not end.
         const uint32_t e = w.entryOf["User Info/Name"];
         put(f, w.EntryOffset(e) + 68, e);
       },
       R::badDirectory},
      {"a child that names no entry",
       [&](CfWriter& w, std::vector<uint8_t>& f) { put(f, w.EntryOffset(0) + 76, 4000); }, R::badDirectory},
      {"an entry without a type",
       [&](CfWriter& w, std::vector<uint8_t>& f) { f[w.EntryOffset(w.entryOf["FAPI_INDEX"]) + 66] = 0; },
       R::badDirectory},
      {"a root that is no root", [&](CfWriter& w, std::vector<uint8_t>& f) { f[w.EntryOffset(0) + 66] = 1; },
       R::badDirectory},
  };
  vltest::ScratchDir dir("cfcheck-damaged");
  int n = 0;
  for (const Damage& d : damages) {
    // Each case builds its file anew, so damages do not add up and a result belongs to one fault.
    CfWriter w;
    w.Add("FAPI_DATA", Pattern(20000, 1));
    w.Add("FAPI_INDEX", Pattern(24, 2));
    w.Add("Bug Report", Pattern(1000, 3));
    w.Add("User Info/Name", Pattern(10, 4));
    w.Add("User Info/Voice", Pattern(10, 5));
    std::vector<uint8_t> f = w.Build();
    // The damage goes in after Build, straight into the finished bytes, so the writer cannot make
    // the file consistent again.
    d.apply(w, f);
    const std::string path = dir.File(("damaged" + std::to_string(++n) + ".lmr").c_str());
    WriteFile(path, f);
    EXPECT_EQ(CheckFile(path), d.result) << d.what;
  }
}

// A DIFAT chain that loops or leaves the file, and one that ends before it lists every FAT
// sector.
TEST(CompoundFileCheck, RefusesABrokenDifat) {
  using R = CCompoundFileCheck;
  CfWriter w;
  w.Add("FAPI_DATA", Pattern(7500000, 1));
  w.Add("FAPI_INDEX", Pattern(8, 2));
  const std::vector<uint8_t> good = w.Build();
  // With no DIFAT sector the offsets below would patch something else, so the test stops here.
  ASSERT_GE(w.difatCount, 1u);
  // 68 and 72 are the header's first DIFAT sector and its count of them. 76 + 4 is the second FAT
  // sector listed, which the last case makes equal to the first.
  const struct {
    const char* what;
    uint64_t at;
    uint32_t value;
    R::Result result;
  } cases[] = {
      {"the first DIFAT sector past the end", 68, w.sectors + 3, R::cutShort},
      {"the DIFAT names itself as a FAT sector", w.Offset(w.firstDifat), w.firstDifat, R::badChain},
      {"more DIFAT sectors than it has", 72, w.difatCount + 1, R::badChain},
      {"a FAT sector counted twice", 76 + 4, w.firstFat, R::badChain},
  };
  vltest::ScratchDir dir("cfcheck-difat");
  const std::string path = dir.File("difat.lmr");
  WriteFile(path, good);
  // The untouched file must pass first; only then can a refusal below be put down to the one value
  // changed.
  ASSERT_EQ(CheckFile(path), R::ok);
  for (const auto& c : cases) {
    std::vector<uint8_t> f = good;
    CfWriter::Put32(f, c.at, c.value);
    WriteFile(path, f);
    EXPECT_EQ(CheckFile(path), c.result) << c.what;
  }
}

}  // namespace
