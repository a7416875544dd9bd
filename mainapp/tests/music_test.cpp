// Music on hold: the block the voice engine keeps (checked field by field when read back,
// at most 100 items when stored), the CD track of a track file, and the play list's rows
// measured by the audio library (a wave's length checked against sox).
#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>

#include <string>

#include "faxpages.h"
#include "mainenv.h"
#include "music/music.h"
#include "music/musicblock.h"
#include "vlvox32.h"

namespace {

MusicOnHold Sample(int count) {
  MusicOnHold music;
  music.volume = 0x12345678;
  for (int i = 0; i < count; ++i) {
    VOX_MUSIC_ITEM item;
    EXPECT_TRUE(MakeMusicItem(kMusicWave, "C:\\MUSIC\\SONG" + std::to_string(i) + ".WAV", &item));
    item.Value = (uint16_t)i;
    music.items.push_back(item);
  }
  return music;
}

TEST(MusicBlock, StoresAtMostAHundredItemsWithOneVolumeInBothHalves) {
  const std::vector<uint8_t> block = BuildMusicBlock(Sample(120));
  ASSERT_EQ(block.size(), 18u + 262u * 100u);
  MusicOnHold back;
  ASSERT_TRUE(ParseMusicBlock(block.data(), block.size(), &back));
  ASSERT_EQ(back.items.size(), 100u);
  EXPECT_STREQ(back.items[99].Path, "C:\\MUSIC\\SONG99.WAV");
  EXPECT_EQ(back.items[42].Value, 42);
  EXPECT_EQ(back.volume, 0x56785678u);
}

TEST(MusicBlock, EachFieldIsCheckedWhenReadBack) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&);
  } cases[] = {
      {"total size", [](std::vector<uint8_t>& b) { b[0] ^= 1; }},
      {"header size", [](std::vector<uint8_t>& b) { b[4] = 20; }},
      {"identifier", [](std::vector<uint8_t>& b) { b[8] = 5; }},
      {"item count", [](std::vector<uint8_t>& b) { b[14] = 3; }},
      {"item size", [](std::vector<uint8_t>& b) { b[16] = 0; }},
      {"item type", [](std::vector<uint8_t>& b) { b[18] = 7; }},
      {"path without end", [](std::vector<uint8_t>& b) { memset(&b[18 + 2], 'A', 258); }},
      {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block = BuildMusicBlock(Sample(2));
    c.spoil(block);
    MusicOnHold back;
    EXPECT_FALSE(ParseMusicBlock(block.data(), block.size(), &back)) << c.what;
    EXPECT_TRUE(back.items.empty()) << c.what;
    EXPECT_EQ(back.volume, 0x80008000u) << c.what;
  }
  // A block of the right total size whose count and item size disagree with it.
  std::vector<uint8_t> block = BuildMusicBlock(Sample(1));
  block[14] = 2;
  block[16] = 131;
  MusicOnHold back;
  EXPECT_FALSE(ParseMusicBlock(block.data(), block.size(), &back));
}

TEST(MusicBlock, TheCdTrackComesFromTheTrackFilesName) {
  struct Case {
    const char* path;
    int track;
  } cases[] = {
      {"D:\\Track05.cda", 5},
      {"E:\\Disc2\\Track05.cda", 5},
      {"E:\\Disc2\\TRACK12.CDA", 12},
      {"E:\\9\\Track.cda", 0},
      {"Track7", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(CdTrackOfPath(c.path), c.track) << c.path;
}

TEST(MusicBlock, TheEngineKeepsWhatIsStored) {
  vltest::UseOwnEngineRoot("vlmain-music");
  ASSERT_TRUE(StoreMusicOnHold(Sample(3)));
  const MusicOnHold back = ReadMusicOnHold();
  ASSERT_EQ(back.items.size(), 3u);
  EXPECT_STREQ(back.items[2].Path, "C:\\MUSIC\\SONG2.WAV");
}

// The play list page measures what it adds: a wave of 75 seconds made by sox reads 01:15,
// as soxi gives it.
class PlayListProbe : public CPlayListPage {
 public:
  int Seconds(int i) const { return m_items[i].seconds; }
};

TEST(MusicPlayList, AWavesLengthIsSoxs) {
  maintest::ResetConfig();
  vltest::HostDir dir("music-wave");
  ASSERT_EQ(vltest::RunHost(dir, "sox -n -r 8000 -c 1 -b 16 " + dir.U("tone.wav") + " synth 75 sine 440"), 0);
  std::string soxi;
  ASSERT_EQ(vltest::RunHost(dir, "soxi -D " + dir.U("tone.wav"), &soxi), 0);
  PlayListProbe page;
  VOX_MUSIC_ITEM item;
  ASSERT_TRUE(MakeMusicItem(kMusicWave, dir.W("tone.wav"), &item));
  ASSERT_TRUE(page.AddItem(item));
  EXPECT_EQ(page.Seconds(0), (int)atof(soxi.c_str()));
  VOX_MUSIC_ITEM missing;
  ASSERT_TRUE(MakeMusicItem(kMusicWave, dir.W("none.wav"), &missing));
  EXPECT_FALSE(page.AddItem(missing));
  EXPECT_EQ(page.GetCount(), 1);
}

}  // namespace

#include <commctrl.h>

#include "music/musicres.h"
#include "uiscript.h"
#include "vlpcfg.h"

namespace {

TEST(MusicSheet, TheControlPageShowsTheStoredSourceAndOkStoresIt) {
  maintest::ResetConfig();
  vltest::UseOwnEngineRoot("vlmain-music");
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Source", 3);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Enabled", 1);
  ASSERT_TRUE(StoreMusicOnHold(Sample(0)));
  vltest::UiScript script({
      [&] {
        HWND sheet = vltest::FindTopWindow("Configure Music on Hold");
        if (!sheet) return false;
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        EXPECT_TRUE(vltest::IsChecked(page, IDC_MUSIC_LINE_IN));
        EXPECT_TRUE(vltest::IsChecked(page, IDC_MUSIC_ENABLED));
        EXPECT_TRUE(vltest::IsChecked(page, IDC_MUSIC_CONTINUE));
        maintest::Shot(sheet, "music_control");
        vltest::Click(page, IDC_MUSIC_RESTART);
        PropSheet_SetCurSel(sheet, NULL, 1);
        return true;
      },
      [&] {
        HWND sheet = vltest::FindTopWindow("Configure Music on Hold");
        if (PropSheet_GetCurrentPageHwnd(sheet) == NULL) return false;
        maintest::Shot(sheet, "music_playlist");
        PostMessageA(sheet, WM_COMMAND, IDOK, 0);
        return true;
      },
  });
  ConfigureMusicOnHold(NULL);
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Sequence", 0), 1u);
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Source", 0), 3u);
}

}  // namespace
