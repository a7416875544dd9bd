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

// The two halves of the volume differ on purpose, so a test can see which half survives storing.
// Each item carries its own index in both its path and its Value, which shows after reading back
// whether order and contents held. The check is an EXPECT because gtest's ASSERT macros only work
// in functions that return void.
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
  // The header takes 18 bytes and each item 262, so the full block is 18 + 26200 = 26218 bytes. Of
  // the 120 items given, the last 20 are dropped without an error.
  ASSERT_EQ(block.size(), 18u + 262u * 100u);
  MusicOnHold back;
  ASSERT_TRUE(ParseMusicBlock(block.data(), block.size(), &back));
  ASSERT_EQ(back.items.size(), 100u);
  // Item 99 is the last one that fits; its own index in the path shows that the first hundred were
  // kept, not the last.
  EXPECT_STREQ(back.items[99].Path, "C:\\MUSIC\\SONG99.WAV");
  EXPECT_EQ(back.items[42].Value, 42);
  // The low half of 0x12345678 is 0x5678, and it replaces the high half as well, so a stored
  // volume always reads back with equal halves.
  EXPECT_EQ(back.volume, 0x56785678u);
}

TEST(MusicBlock, EachFieldIsCheckedWhenReadBack) {
  // Every entry damages one field of a valid two-item block, which is 18 + 2 * 262 = 542 bytes
  // long. Offsets below 18 lie in the header and 18 is the start of the first item. An item count
  // of 3, for example, would need 804 bytes. The path case fills all 258 bytes after the two-byte
  // type, so no terminating zero is left. The lambdas capture nothing, which lets them convert to
  // the plain function pointer.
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
    // A fresh block is built for each case, so a refusal can only come from the one field spoiled
    // here and not from earlier damage.
    std::vector<uint8_t> block = BuildMusicBlock(Sample(2));
    c.spoil(block);
    MusicOnHold back;
    EXPECT_FALSE(ParseMusicBlock(block.data(), block.size(), &back)) << c.what;
    // A refused block must leave no partly read result: the caller sees an empty list and the
    // volume 0x80008000, even when only the second item or the length is at fault.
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

// Only digits in the last path component count: "E:\\Disc2\\Track05.cda" gives 5 although the
// folder holds a 2, and "E:\\9\\Track.cda" gives 0, the answer for a name without a number.
// Neither a folder nor an extension is required, and leading zeros are dropped.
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
  // The engine root is chosen before the first store, so that the store and the read that follows
  // work on the same root.
  vltest::UseOwnEngineRoot("vlmain-music");
  ASSERT_TRUE(StoreMusicOnHold(Sample(3)));
  // Reading takes no argument and the sample was a temporary, so these items can only come from
  // what the engine kept.
  const MusicOnHold back = ReadMusicOnHold();
  ASSERT_EQ(back.items.size(), 3u);
  EXPECT_STREQ(back.items[2].Path, "C:\\MUSIC\\SONG2.WAV");
}

// The play list page measures what it adds: a wave of 75 seconds made by sox reads 01:15,
// as soxi gives it.
class PlayListProbe : public CPlayListPage {
 public:
  // The derived class reaches the page's item list and exposes the measured seconds, so the test
  // can check them without creating a window or reading a formatted cell.
  int Seconds(int i) const { return m_items[i].seconds; }
};

TEST(MusicPlayList, AWavesLengthIsSoxs) {
  maintest::ResetConfig();
  vltest::HostDir dir("music-wave");
  // The same file has two names here: U gives the path used in host commands such as sox, W the
  // path handed to the Windows side. Mixing them up would make one side miss the file.
  ASSERT_EQ(vltest::RunHost(dir, "sox -n -r 8000 -c 1 -b 16 " + dir.U("tone.wav") + " synth 75 sine 440"), 0);
  std::string soxi;
  ASSERT_EQ(vltest::RunHost(dir, "soxi -D " + dir.U("tone.wav"), &soxi), 0);
  PlayListProbe page;
  VOX_MUSIC_ITEM item;
  ASSERT_TRUE(MakeMusicItem(kMusicWave, dir.W("tone.wav"), &item));
  ASSERT_TRUE(page.AddItem(item));
  // soxi -D prints the duration as a decimal number of seconds, so it is converted and cut to
  // whole seconds before it is compared with the page's integer.
  EXPECT_EQ(page.Seconds(0), (int)atof(soxi.c_str()));
  VOX_MUSIC_ITEM missing;
  // Making an item does not need the file to exist; adding it does. The page refuses a wave it
  // cannot measure and its count stays at 1, so no row without a length appears.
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
  // The configuration must be written before the sheet opens, since the page takes its initial
  // state from it. Source 3 is the line-in choice. Sequence is left unset, which is why the first
  // step expects "continue" to be checked.
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Source", 3);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Enabled", 1);
  ASSERT_TRUE(StoreMusicOnHold(Sample(0)));
  // ConfigureMusicOnHold blocks while the sheet is open, so the script has to exist beforehand and
  // act from within the sheet's message loop. A step that returns false is tried again later; one
  // that returns true hands over to the next.
  vltest::UiScript script({
      [&] {
        HWND sheet = vltest::FindTopWindow("Configure Music on Hold");
        if (!sheet) return false;
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        EXPECT_TRUE(vltest::IsChecked(page, IDC_MUSIC_LINE_IN));
        EXPECT_TRUE(vltest::IsChecked(page, IDC_MUSIC_ENABLED));
        EXPECT_TRUE(vltest::IsChecked(page, IDC_MUSIC_CONTINUE));
        maintest::Shot(sheet, "music_control");
        // This changes the sequence from the default to restart, which OK must store as 1. The
        // page is then left before OK is pressed, so the choice also has to survive a change of
        // page.
        vltest::Click(page, IDC_MUSIC_RESTART);
        PropSheet_SetCurSel(sheet, NULL, 1);
        return true;
      },
      [&] {
        HWND sheet = vltest::FindTopWindow("Configure Music on Hold");
        if (PropSheet_GetCurrentPageHwnd(sheet) == NULL) return false;
        maintest::Shot(sheet, "music_playlist");
        // The command is posted, not sent, so the step returns before the sheet starts to close.
        PostMessageA(sheet, WM_COMMAND, IDOK, 0);
        return true;
      },
  });
  ConfigureMusicOnHold(NULL);
  // The fallback of 0 differs from the expected 1, so a value that was never written fails the
  // check instead of passing by default.
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Sequence", 0), 1u);
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Source", 0), 3u);
}

}  // namespace

#include "audiomgr.h"
#include "vlmaud.h"
#include "wndtexts.h"

namespace {

std::vector<std::string> Names(HWND list) {
  std::vector<std::string> names;
  const int count = ListView_GetItemCount(list);
  for (int i = 0; i < count; ++i) {
    char text[MAX_PATH] = "";
    ListView_GetItemText(list, i, 0, text, sizeof text);
    names.push_back(text);
  }
  return names;
}

std::string Cell(HWND list, int row, int column) {
  char text[64] = "";
  ListView_GetItemText(list, row, column, text, sizeof text);
  return text;
}

// Row -1 addresses all rows, so the old selection is cleared first and the result does not depend
// on earlier steps. An empty list of rows therefore means nothing selected.
void SelectOnly(HWND list, std::initializer_list<int> rows) {
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  for (int row : rows) ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The play-list player of the program configuration library (its window holds the progress
// bar 1077), on this thread.
BOOL CALLBACK FindPlayer(HWND wnd, LPARAM out) {
  // Returning TRUE keeps the enumeration going and FALSE ends it at the first match. Hidden
  // windows are passed over, so a player counts only while it is on screen.
  if (!IsWindowVisible(wnd) || GetDlgItem(wnd, 1077) == NULL) return TRUE;
  *(HWND*)out = wnd;
  return FALSE;
}

// NULL means that this thread shows no player, which lets the scripts use one call both to wait
// for it to open and to wait for it to go.
HWND PlayerWindow() {
  HWND found = NULL;
  EnumThreadWindows(GetCurrentThreadId(), &FindPlayer, (LPARAM)&found);
  return found;
}

// For a command that is not in the menu, GetMenuState returns 0xFFFFFFFF, in which every flag
// looks set. A "grayed" check alone would then pass, so the checks for flags that must be clear
// also prove that the command exists.
UINT MenuState(HMENU menu, UINT command) { return GetMenuState(menu, command, MF_BYCOMMAND); }

// The play list page as a user works it: the stored list with its lengths and types, the view
// bar and its tips, the pop-up menu's rules, the Delete key, moving, Test through the player
// with the page's volume, and OK storing the list in its new order with the view and the
// sheet's place, which the next opening restores.
TEST(MusicSheet, ThePlayListPageEditsViewsTestsAndStoresTheList) {
  maintest::ResetConfig();
  vltest::UseOwnEngineRoot("vlmain-music");
  vltest::HostDir dir("music-page");
  // The lengths are chosen to show both parts of the time format: 4 seconds reads 00:04, and 65
  // seconds is one minute and five, 01:05.
  ASSERT_EQ(vltest::RunHost(dir, "sox -n -r 8000 -c 1 -b 16 " + dir.U("one.wav") + " synth 4 sine 440 && sox -n -r 8000 -c 1 -b 16 " +
                                     dir.U("two.wav") + " synth 65 sine 330"),
            0);
  MusicOnHold music;
  music.volume = 0x40004000;
  VOX_MUSIC_ITEM item;
  // One item variable serves all three entries, because push_back copies it into the list before
  // it is filled again.
  ASSERT_TRUE(MakeMusicItem(kMusicWave, dir.W("one.wav"), &item));
  music.items.push_back(item);
  ASSERT_TRUE(MakeMusicItem(kMusicCdTrack, "D:\\Track05.cda", &item));
  music.items.push_back(item);
  ASSERT_TRUE(MakeMusicItem(kMusicWave, dir.W("two.wav"), &item));
  music.items.push_back(item);
  ASSERT_TRUE(StoreMusicOnHold(music));

  RECT placed = {};
  {
    // The inner block destroys the first sheet before the stored list is read and the sheet is
    // opened a second time.
    CMusicOnHoldSheet sheet(NULL);
    ASSERT_NE(sheet.GetPlayListPage(), nullptr) << "the simulated sound card plays";
    // These handles are captured by reference: early steps fill them and later steps rely on them,
    // so the steps cannot be reordered freely.
    HWND wnd = NULL, page = NULL, list = NULL, bar = NULL;
    vltest::UiScript script({
        [&] {
          if ((wnd = vltest::FindTopWindow("Configure Music on Hold")) == NULL) return false;
          // No place stored: the sheet opens in the middle of the desktop.
          RECT r, work;
          GetWindowRect(wnd, &r);
          GetWindowRect(GetDesktopWindow(), &work);
          // Each midpoint is halved in integers, so a small tolerance absorbs the rounding.
          EXPECT_NEAR((r.left + r.right) / 2, (work.left + work.right) / 2, 2);
          EXPECT_NEAR((r.top + r.bottom) / 2, (work.top + work.bottom) / 2, 2);
          PropSheet_SetCurSel(wnd, NULL, 1);
          return true;
        },
        [&] {
          page = PropSheet_GetCurrentPageHwnd(wnd);
          if (page == NULL || (list = GetDlgItem(page, IDC_MUSIC_LIST)) == NULL) return false;
          EXPECT_EQ(Names(list), (std::vector<std::string>{"one.wav", "Track05.cda", "two.wav"}));
          EXPECT_EQ(Cell(list, 0, 1), "00:04");
          EXPECT_EQ(Cell(list, 1, 1), "03:38");  // track 5 of the simulated disc
          EXPECT_EQ(Cell(list, 1, 2), "CD");
          EXPECT_EQ(Cell(list, 2, 1), "01:05");
          EXPECT_EQ(Cell(list, 2, 2), "Wave");
          // The view bar: four buttons, the report view's checked, each with its tip.
          bar = GetDlgItem(page, IDC_MUSIC_VIEWBAR);
          EXPECT_TRUE(bar != NULL && IsWindowVisible(bar));
          EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_MUSIC_TOOLBAR_SITE)));
          // Tab reaches the bar, then the list (which the label's mnemonic also reaches).
          std::vector<int> stops;
          for (HWND s : vltest::TabStops(page))
            if (IsWindowVisible(s) && IsWindowEnabled(s)) stops.push_back(GetDlgCtrlID(s));
          // Only the first two stops matter here. If fewer were found, resize would pad with zeros
          // and the comparison would still fail.
          stops.resize(2);
          EXPECT_EQ(stops, (std::vector<int>{IDC_MUSIC_VIEWBAR, IDC_MUSIC_LIST}));
          // A label's mnemonic moves the focus to the next control in window order, so the list
          // has to follow its label directly.
          EXPECT_EQ(GetWindow(FindWindowExA(page, NULL, "Static", "Play &list:"), GW_HWNDNEXT), list);
          EXPECT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 4);
          EXPECT_TRUE(SendMessageA(bar, TB_ISBUTTONCHECKED, ID_MUSIC_TB_REPORT, 0));
          const struct { UINT id; const char* tip; } tips[] = {
              {ID_MUSIC_TB_LARGEICONS, "Large Icons"}, {ID_MUSIC_TB_SMALLICONS, "Small Icons"},
              {ID_MUSIC_TB_LIST, "List"}, {ID_MUSIC_TB_REPORT, "Report"}};
          for (const auto& t : tips) EXPECT_EQ(maintest::ToolTipText(page, bar, t.id), t.tip);
          maintest::Shot(wnd, "music_playlist_report");
          // The first row selected: Up is not offered, Down is.
          SelectOnly(list, {0});
          CPlayListPage* probe = sheet.GetPlayListPage();
          // The test loads its own copy of the menu and lets the page update it, because a pop-up
          // really shown would run its own modal loop and hold up the script. The CMenu from
          // FromHandle does not own the handle; DestroyMenu at the end frees the menu together
          // with its submenu.
          HMENU menu = LoadMenuA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDR_MUSIC_POPUP));
          CMenu* popup = CMenu::FromHandle(GetSubMenu(menu, 0));
          probe->UpdateMenu(popup);
          EXPECT_TRUE(MenuState(popup->m_hMenu, ID_MUSIC_MOVEUP) & MF_GRAYED);
          EXPECT_FALSE(MenuState(popup->m_hMenu, ID_MUSIC_MOVEDOWN) & MF_GRAYED);
          EXPECT_FALSE(MenuState(popup->m_hMenu, ID_MUSIC_DELETE) & MF_GRAYED);
          EXPECT_FALSE(MenuState(popup->m_hMenu, ID_MUSIC_TESTITEMS) & MF_GRAYED);
          // The view in use is both checked and grayed, as choosing it again would change nothing,
          // while another view is neither.
          EXPECT_EQ(MenuState(popup->m_hMenu, ID_MUSIC_REPORT) & (MF_CHECKED | MF_GRAYED), (UINT)(MF_CHECKED | MF_GRAYED));
          EXPECT_EQ(MenuState(popup->m_hMenu, ID_MUSIC_LISTVIEW) & (MF_CHECKED | MF_GRAYED), 0u);
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_MUSIC_UP)));
          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_MUSIC_DOWN)));
          // Every row selected: neither move is offered.
          SelectOnly(list, {0, 1, 2});
          // The menu does not follow the list by itself; its states hold for the selection at the
          // last UpdateMenu, so it is refreshed after every change.
          probe->UpdateMenu(popup);
          EXPECT_TRUE(MenuState(popup->m_hMenu, ID_MUSIC_MOVEUP) & MF_GRAYED);
          EXPECT_TRUE(MenuState(popup->m_hMenu, ID_MUSIC_MOVEDOWN) & MF_GRAYED);
          // Nothing selected: nothing to delete or test.
          SelectOnly(list, {});
          probe->UpdateMenu(popup);
          EXPECT_TRUE(MenuState(popup->m_hMenu, ID_MUSIC_DELETE) & MF_GRAYED);
          EXPECT_TRUE(MenuState(popup->m_hMenu, ID_MUSIC_TESTITEMS) & MF_GRAYED);
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_MUSIC_TEST)));
          DestroyMenu(menu);
          // The small-icon button switches the view.
          PostMessageA(page, WM_COMMAND, ID_MUSIC_TB_SMALLICONS, (LPARAM)bar);
          return true;
        },
        [&] {
          if ((GetWindowLongA(list, GWL_STYLE) & LVS_TYPEMASK) != LVS_SMALLICON) return false;
          EXPECT_TRUE(SendMessageA(bar, TB_ISBUTTONCHECKED, ID_MUSIC_TB_SMALLICONS, 0));
          EXPECT_FALSE(SendMessageA(bar, TB_ISBUTTONCHECKED, ID_MUSIC_TB_REPORT, 0));
          // The Delete key removes the selected CD track.
          SelectOnly(list, {1});
          SetFocus(list);
          vltest::PostKey(list, VK_DELETE);
          return true;
        },
        [&] {
          if (ListView_GetItemCount(list) != 2) return false;
          EXPECT_EQ(Names(list), (std::vector<std::string>{"one.wav", "two.wav"}));
          // The first wave moves down.
          SelectOnly(list, {0});
          vltest::PostClick(page, IDC_MUSIC_DOWN);
          return true;
        },
        [&] {
          if (Names(list).front() != "two.wav") return false;
          // The selection travels with the row, from 0 to 1, so the Test click that follows plays
          // "one.wav", the name expected in the player.
          EXPECT_TRUE(ListView_GetItemState(list, 1, LVIS_SELECTED)) << "the moved row stays selected";
          // Test plays the selection through the player at the page's volume.
          vltest::PostClick(page, IDC_MUSIC_TEST);
          return true;
        },
        [&] {
          HWND player = PlayerWindow();
          if (player == NULL) return false;
          EXPECT_EQ(vltest::GetText(player, 1082), "one.wav");
          AUDIO_REQUEST request = {};
          request.nKind = 0;
          request.nOperation = AUDIO_STATUS_VOLUME;
          request.arg[0] = (AUDIO_ARG)-1;
          // The volume starts at 0, so a call that reports success without filling it in still
          // fails the comparison. It is asked for before the player is told to close.
          uint32_t volume = 0;
          EXPECT_TRUE(GetAudioStatus(&request, &volume));
          EXPECT_EQ(volume, 0x40004000u) << "the block's volume in both halves";
          maintest::Shot(player, "music_player");
          vltest::PostClick(player, IDCANCEL);
          return true;
        },
        [&] {
          if (PlayerWindow() != NULL) return false;
          // The slider at half way: half the volume in both halves.
          HWND slider = GetDlgItem(page, IDC_MUSIC_VOLUME);
          // Setting the position by message does not notify the parent, so the scroll message is
          // sent by hand to make the page take the new value. Half of 65535 cut to an integer is
          // 32767, hence 0x7FFF in both halves after OK.
          SendMessageA(slider, TBM_SETPOS, TRUE, 128);
          SendMessageA(page, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), (LPARAM)slider);
          SetWindowPos(wnd, NULL, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
          // The rectangle is read back from the window instead of being assumed, so the second
          // opening is compared with where the sheet really stood.
          GetWindowRect(wnd, &placed);
          PostMessageA(wnd, WM_COMMAND, IDOK, 0);
          return true;
        },
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
  }
  const MusicOnHold back = ReadMusicOnHold();
  ASSERT_EQ(back.items.size(), 2u);
  // Paths are stored in full, so the check looks for the file name inside them. Two entries with
  // the second wave first reflect both the deletion and the move.
  EXPECT_NE(std::string(back.items[0].Path).find("two.wav"), std::string::npos);
  EXPECT_NE(std::string(back.items[1].Path).find("one.wav"), std::string::npos);
  EXPECT_EQ(back.volume, 0x7FFF7FFFu);
  // The fallback of 9 is not the expected value, so a view that was not stored shows up as a
  // failure.
  EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "View", 9), 2u);

  // The next opening: the sheet where it was left, the list in the small-icon view.
  vltest::UiScript again({
      [&] {
        HWND wnd = vltest::FindTopWindow("Configure Music on Hold");
        if (wnd == NULL) return false;
        RECT r;
        GetWindowRect(wnd, &r);
        EXPECT_EQ(r.left, placed.left);
        EXPECT_EQ(r.top, placed.top);
        PostMessageA(wnd, WM_COMMAND, IDCANCEL, 0);
        return true;
      },
  });
  ConfigureMusicOnHold(NULL);
}

// A device that already plays blocks the test with its message, and no player opens.
TEST(MusicSheet, TestWhileTheSoundCardPlaysShowsItIsBusy) {
  maintest::ResetConfig();
  vltest::UseOwnEngineRoot("vlmain-music");
  vltest::HostDir dir("music-busy");
  // Two minutes of sound keep the card busy for the whole script, so the result does not depend on
  // how quickly the steps run.
  ASSERT_EQ(vltest::RunHost(dir, "sox -n -r 8000 -c 1 -b 16 " + dir.U("long.wav") + " synth 120 sine 440"), 0);
  MusicOnHold music;
  VOX_MUSIC_ITEM item;
  ASSERT_TRUE(MakeMusicItem(kMusicWave, dir.W("long.wav"), &item));
  music.items.push_back(item);
  ASSERT_TRUE(StoreMusicOnHold(music));
  // Another player holds the sound card.
  CAudioAPIManager other;
  AUDIO_ITEM_DATA playing = {item.Path, 0, 0, 0};
  unsigned short size = 0;
  // The format is fetched in two calls, first its size and then its bytes into a buffer of that
  // size, and the buffer is what Open receives. Open has to succeed before Play.
  ASSERT_TRUE(other.GetFileFormatSize(0, &playing, &size));
  std::string format(size, '\0');
  ASSERT_TRUE(other.GetFileFormat(0, &playing, &format[0], size));
  ASSERT_EQ(other.Open(0, 1, (unsigned)-1, &format[0]), 1);
  ASSERT_EQ(other.Play(&playing), 1);
  bool busy = false;
  HWND wnd = NULL, page = NULL;
  vltest::UiScript script({
      [&] {
        if ((wnd = vltest::FindTopWindow("Configure Music on Hold")) == NULL) return false;
        PropSheet_SetCurSel(wnd, NULL, 1);
        return true;
      },
      [&] {
        if ((page = PropSheet_GetCurrentPageHwnd(wnd)) == NULL || GetDlgItem(page, IDC_MUSIC_LIST) == NULL) return false;
        SelectOnly(GetDlgItem(page, IDC_MUSIC_LIST), {0});
        vltest::PostClick(page, IDC_MUSIC_TEST);
        return true;
      },
      [&] {
        // The error box runs its own modal loop inside the click's handler, and the script carries
        // on within it. 0xFFFF is the control id of a message box's text.
        HWND box = vltest::FindTopWindow("Error");
        if (box == NULL) return false;
        EXPECT_EQ(PlayerWindow(), (HWND)NULL);
        busy = vltest::GetText(box, 0xFFFF).find("in use by another application") != std::string::npos;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return true;
      },
      [&] {
        // The sheet is closed only after the box is gone, since the click's handler is still
        // waiting for the box until then.
        if (vltest::FindTopWindow("Error") != NULL) return false;
        PostMessageA(wnd, WM_COMMAND, IDCANCEL, 0);
        return true;
      },
  });
  ConfigureMusicOnHold(NULL);
  // The other player lets go of the card only after the sheet has closed, so the card is in use
  // throughout the test.
  other.Stop();
  other.Close();
  EXPECT_TRUE(busy);
}

}  // namespace

namespace {

// Without a sound card the multimedia source cannot be chosen: a stored line-in source stays
// chosen with music on hold as stored; a stored multimedia source leaves no source chosen and
// music on hold off and unavailable until a source is chosen.
TEST(MusicSheet, WithoutASoundCardOnlyTheLineInSourceRemains) {
  const struct {
    unsigned long source;
    bool lineIn, enabledChecked, enabledAvailable;
  } cases[] = {{3, true, true, true}, {4, false, false, false}};
  for (const auto& c : cases) {
    // Each case starts from a reset configuration, so the source of the first cannot leak into the
    // second. Source 3 is line in and 4 is multimedia.
    maintest::ResetConfig();
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Source", c.source);
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Enabled", 1);
    // FALSE tells the page that there is no sound card, whatever the machine has. An ordinary
    // property sheet with its own title hosts the page alone, and the page is declared first so
    // that it outlives the sheet.
    CMusicControlPage page(FALSE);
    CPropertySheet sheet("No Sound Card");
    sheet.AddPage(&page);
    vltest::UiScript script({
        [&] {
          HWND wnd = vltest::FindTopWindow("No Sound Card");
          HWND p = wnd ? PropSheet_GetCurrentPageHwnd(wnd) : NULL;
          if (p == NULL) return false;
          EXPECT_EQ(vltest::IsChecked(p, IDC_MUSIC_LINE_IN), c.lineIn) << c.source;
          EXPECT_FALSE(vltest::IsChecked(p, IDC_MUSIC_MULTIMEDIA)) << c.source;
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p, IDC_MUSIC_MULTIMEDIA))) << c.source;
          EXPECT_EQ(vltest::IsChecked(p, IDC_MUSIC_ENABLED), c.enabledChecked) << c.source;
          EXPECT_EQ(IsWindowEnabled(GetDlgItem(p, IDC_MUSIC_ENABLED)) != 0, c.enabledAvailable) << c.source;
          // Choosing line in offers music on hold.
          vltest::Click(p, IDC_MUSIC_LINE_IN);
          // For source 4 this is the actual change, from unavailable to available; for source 3 it
          // was available already and must stay so.
          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(p, IDC_MUSIC_ENABLED))) << c.source;
          PostMessageA(wnd, WM_COMMAND, IDCANCEL, 0);
          return true;
        },
    });
    sheet.DoModal();
  }
}

}  // namespace

namespace {

// A change on either page offers Apply, and Apply stores as OK does with the sheet left open:
// checking "Play Music on Hold" on the first page, adding a file on the play list.
TEST(MusicSheet, ChangesOfferApplyWhichStoresThem) {
  maintest::ResetConfig();
  vltest::UseOwnEngineRoot("vlmain-music");
  vltest::HostDir dir("music-apply");
  ASSERT_EQ(vltest::RunHost(dir, "sox -n -r 8000 -c 1 -b 16 " + dir.U("added.wav") + " synth 3 sine 440"), 0);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Source", 4);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Enabled", 0);
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "InitialType", 1);
  SetPrivateConfigString(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "InitialPath", dir.win.c_str());
  // An empty list is stored first, so a count of 1 later can only come from the file added here.
  ASSERT_TRUE(StoreMusicOnHold(MusicOnHold()));
  const int kApply = 0x3021;
  HWND wnd = NULL, page = NULL;
  // Each flag starts at the opposite of what is expected, so a step that never ran makes the
  // checks at the end fail.
  bool applyAtStart = true, applyAfterCheck = false, applyAfterAdd = false;
  unsigned long enabledAfterApply = 0;
  size_t itemsAfterApply = 0;
  vltest::UiScript script({
      [&] {
        if ((wnd = vltest::FindTopWindow("Configure Music on Hold")) == NULL ||
            (page = PropSheet_GetCurrentPageHwnd(wnd)) == NULL)
          return false;
        applyAtStart = IsWindowEnabled(GetDlgItem(wnd, kApply)) != FALSE;
        // Click has taken effect when it returns, as the next line reads the button's new state.
        // The Add button below gets a posted click instead, because it opens a modal dialog that
        // would hold this step.
        vltest::Click(page, IDC_MUSIC_ENABLED);
        applyAfterCheck = IsWindowEnabled(GetDlgItem(wnd, kApply)) != FALSE;
        vltest::Click(wnd, kApply);
        // The value is read while the sheet is still open, which shows that Apply itself stored it
        // and not the closing of the sheet.
        enabledAfterApply = GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "Phone\\MusicOnHold", "Enabled", 0);
        PropSheet_SetCurSel(wnd, NULL, 1);
        return true;
      },
      [&] {
        if ((page = PropSheet_GetCurrentPageHwnd(wnd)) == NULL || GetDlgItem(page, IDC_MUSIC_LIST) == NULL) return false;
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(wnd, kApply))) << "Apply is off again once applied";
        vltest::PostClick(page, IDC_MUSIC_ADD);
        return true;
      },
      [&] {
        HWND files = vltest::FindTopWindow("Attach Files");
        if (files == NULL || !IsWindowEnabled(files)) return false;
        HWND name = vltest::Control(files, 0x47c);
        // The file name field may carry either of two control ids, so the second is tried when the
        // first is not found. The full path is entered, so the folder the dialog shows does not
        // matter.
        if (name == NULL) name = vltest::Control(files, 0x480);
        if (name == NULL) return false;
        SetWindowTextA(name, dir.W("added.wav").c_str());
        PostMessageA(files, WM_COMMAND, IDOK, 0);
        return true;
      },
      [&] {
        if (vltest::FindTopWindow("Attach Files") != NULL || ListView_GetItemCount(GetDlgItem(page, IDC_MUSIC_LIST)) != 1)
          return false;
        applyAfterAdd = IsWindowEnabled(GetDlgItem(wnd, kApply)) != FALSE;
        vltest::Click(wnd, kApply);
        // The count is taken before Cancel is posted and again after the sheet has closed, so
        // storing by Apply and keeping it through Cancel are checked separately.
        itemsAfterApply = ReadMusicOnHold().items.size();
        PostMessageA(wnd, WM_COMMAND, IDCANCEL, 0);
        return true;
      },
  });
  ConfigureMusicOnHold(NULL);
  EXPECT_FALSE(applyAtStart) << "nothing changed yet";
  EXPECT_TRUE(applyAfterCheck) << "checking Play Music on Hold offers Apply";
  EXPECT_EQ(enabledAfterApply, 1u) << "Apply stores the check";
  EXPECT_TRUE(applyAfterAdd) << "adding a file offers Apply";
  EXPECT_EQ(itemsAfterApply, 1u) << "Apply stores the play list";
  EXPECT_EQ(ReadMusicOnHold().items.size(), 1u) << "Cancel after Apply keeps what was applied";
}

}  // namespace
