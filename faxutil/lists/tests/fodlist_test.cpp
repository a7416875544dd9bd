// List-file records: the byte layout, reads that stop at the first short record, and writes
// that leave the old file whole when they fail.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fodlist.h"
#include "listfiles.h"
#include "scratchdir.h"
#if defined(_WIN32)
#include "smallvolume.h"
#endif

namespace {

using listtest::ReadAll;
using listtest::Record;
using listtest::WriteAll;

// FodWriteList's output is compared as raw bytes with records laid by hand, so a change to the
// number's byte order, the path's offset or the zero fill shows here even if reading and writing
// still agree with each other.
TEST(FodList, RecordsAreLaidOutByteForByteAndLongPathsAreCut)
{
    std::filesystem::path dir = vltest::MakeScratchDir("fodlist");
    std::string file = (dir / "00000064.TTL").string();
    // 3 + 297 = 300 characters, more than the 256 path bytes of a record.
    std::string longPath = "C:\\" + std::string(297, 'd');
    // The third number has four different bytes, so their order shows: the file must hold 04 03 02
    // 01.
    std::vector<FOD_LIST_ENTRY> records = {FodMakeRecord(1, "C:\\FAX\\A.FAX"), FodMakeRecord(9998, longPath.c_str()),
                                           FodMakeRecord(0x01020304, "")};
    ASSERT_TRUE(FodWriteList(file.c_str(), records));
    // A cut path keeps 254 characters, so the last two of its 256 bytes must be zero. The three
    // records make 780 bytes.
    std::string expected = Record(1, "C:\\FAX\\A.FAX") + Record(9998, longPath.substr(0, 254)) + Record(0x01020304, "");
    EXPECT_EQ(ReadAll(file), expected);
    EXPECT_FALSE(std::filesystem::exists(file + ".new"));

    std::vector<FOD_LIST_ENTRY> back = FodReadList(file.c_str());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].DocumentNumber, 9998u);
    EXPECT_EQ(std::string((const char*)FodRecordPath(back[1])), longPath.substr(0, 254));
    FOD_LIST_ENTRY one;
    // Records are counted from 0: index 2 is the third and last, index 3 is past the end and must
    // fail.
    ASSERT_TRUE(FodReadRecord(file.c_str(), 2, one));
    EXPECT_EQ(one.DocumentNumber, 0x01020304u);
    EXPECT_FALSE(FodReadRecord(file.c_str(), 3, one));
}

TEST(FodList, ReadingStopsAtTheFirstRecordNotThereWhole)
{
    std::filesystem::path dir = vltest::MakeScratchDir("fodlist");
    std::string file = (dir / "short.TTL").string();
    // 260 + 260 + 100 = 620 bytes: the third record starts at 520 and lacks its last 160 bytes.
    WriteAll(file, Record(5, "a.fax") + Record(6, "b.fax") + Record(7, "c.fax").substr(0, 100));
    EXPECT_EQ(FodReadList(file.c_str()).size(), 2u);
    EXPECT_EQ(FodReadList(file.c_str(), 1).size(), 1u);
    FOD_LIST_ENTRY r;
    EXPECT_FALSE(FodReadRecord(file.c_str(), 2, r));
    // A missing file gives the same empty result as a list without records, so a caller can't tell
    // them apart by the size.
    EXPECT_TRUE(FodReadList((dir / "missing.TTL").string().c_str()).empty());
    // A path that fills all 256 bytes without a terminator reads as those bytes.
    std::string full = Record(8, std::string(256, 'p'));
    // Laid by hand because FodMakeRecord cuts paths to 254 characters and so could not fill the
    // field.
    WriteAll(file, full);
    ASSERT_TRUE(FodReadRecord(file.c_str(), 0, r));
    EXPECT_EQ(FodRecordPath(r).GetLength(), 256);
}

TEST(FodList, AFailedWriteLeavesTheOldListWhole)
{
    std::filesystem::path dir = vltest::MakeScratchDir("fodlist");
    std::string file = (dir / "keep.TTL").string();
    std::string old = Record(1, "old.fax") + Record(2, "older.fax");
    WriteAll(file, old);
    // The new file cannot be made beside the old one.
    std::filesystem::create_directory(file + ".new");
    EXPECT_FALSE(FodWriteList(file.c_str(), {FodMakeRecord(3, "new.fax")}));
    EXPECT_EQ(ReadAll(file), old);
    // The directory has to go before the last write below, which needs that name free to succeed.
    std::filesystem::remove(file + ".new");
    // Nor in a folder that is not there.
    EXPECT_FALSE(FodWriteList((dir / "nowhere" / "x.TTL").string().c_str(), {FodMakeRecord(3, "new.fax")}));
    // An empty list is an empty file.
    ASSERT_TRUE(FodWriteList(file.c_str(), {}));
    EXPECT_EQ(ReadAll(file), "");
}

#if defined(_WIN32)
TEST(FodList, AListSavedOntoAFullVolumeFailsAndTheOldListStaysByteForByte)
{
    // Declared before the volume so that it is destroyed after it: the volume lives inside this
    // folder.
    vltest::ScratchDir scratch("fodlist");
    vltest::SmallVolume volume(scratch.Path().string());
    VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
    const std::string file = volume.File("keep.TTL");
    const std::string old = Record(1, "old.fax") + Record(2, "older.fax");
    // The old list has to be written before the volume is filled, while there is still room for
    // it.
    WriteAll(file, old);
    ASSERT_TRUE(volume.Fill()) << volume.FreeBytes();
    EXPECT_FALSE(FodWriteList(file.c_str(), {FodMakeRecord(3, "new.fax"), FodMakeRecord(4, "newer.fax")}));
    EXPECT_EQ(ReadAll(file), old);
    // A failed save must not leave its partial new file behind either.
    EXPECT_FALSE(std::filesystem::exists(file + ".new"));
}
#endif

} // namespace
