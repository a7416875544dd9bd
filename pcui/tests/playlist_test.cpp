// The play-list player as its callers run it: items play one after another on the simulated
// sound card and CD drive, each with its name, times and volume, the volume found before an
// item comes back after it, Cancel stops the item, and a failure ends the list after its
// message. The window's texts are the library's own language, kept in UTF-16.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "guitest.h"
#include "pcuitest.h"
#include "playlistdlg.h"
#include "resource.h"
#include "testfiles.h"
#include "textfit.h"
#include "uiscript.h"
#include "vlmaud.h"
#include "vlpcui.h"

namespace {

std::string TempFile(const char* name)
{
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    return std::string(tmp) + "vlpcui-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

PLAY_LIST_ITEM FileItem(int kind, const std::string& path, int32_t volume)
{
    PLAY_LIST_ITEM item = {};
    item.DeviceKind = kind;
    item.Volume = volume;
    lstrcpynA(item.Path, path.c_str(), sizeof item.Path);
    item.EndTrack = 1;
    return item;
}

using pcuitest::Shot;
using pcuitest::WideText;

struct WindowSearch {
    bool (*accept)(HWND);
    HWND found;
};

BOOL CALLBACK AcceptWindow(HWND wnd, LPARAM param)
{
    WindowSearch* search = (WindowSearch*)param;
    if (!IsWindowVisible(wnd) || !search->accept(wnd))
        return TRUE;
    search->found = wnd;
    return FALSE;
}

// The first visible window of this thread that the test accepts.
HWND ThreadWindow(bool (*accept)(HWND))
{
    WindowSearch search = {accept, NULL};
    EnumThreadWindows(GetCurrentThreadId(), &AcceptWindow, (LPARAM)&search);
    return search.found;
}

// The player's window: the dialog holding the progress bar.
HWND Player()
{
    return ThreadWindow([](HWND wnd) { return GetDlgItem(wnd, IDC_PLAY_PROGRESS) != NULL; });
}

// A message box: a dialog without the progress bar.
HWND MessageBoxWindow()
{
    return ThreadWindow([](HWND wnd) {
        char cls[16] = "";
        GetClassNameA(wnd, cls, sizeof cls);
        return strcmp(cls, "#32770") == 0 && GetDlgItem(wnd, IDC_PLAY_PROGRESS) == NULL;
    });
}

// The message box's text: its static with the longest text.
std::wstring MessageText(HWND box)
{
    std::wstring longest;
    for (HWND c = GetWindow(box, GW_CHILD); c != NULL; c = GetWindow(c, GW_HWNDNEXT)) {
        const std::wstring t = WideText(c);
        if (t.size() > longest.size())
            longest = t;
    }
    return longest;
}

uint32_t DeviceQuery(int kind, int operation)
{
    AUDIO_REQUEST request = {};
    request.nKind = kind;
    request.nOperation = operation;
    request.arg[0] = (AUDIO_ARG)-1;
    uint32_t value = 0;
    return GetAudioStatus(&request, &value) ? value : 0xFFFFFFFFu;
}

// Ends the wave item that plays now, as the end of its data would: the device goes idle.
void StopWave()
{
    AUDIO_REQUEST request = {};
    request.nKind = 0;
    request.nOperation = AUDIO_CTL_STOP;
    EXPECT_EQ(ControlAudio(&request), AUDIO_OK);
}

// Opens the sound card for the wave file and sets its volume.
void SetWaveVolume(const std::string& wave, uint32_t volume)
{
    CAudioAPIManager audio;
    AUDIO_ITEM_DATA item = {wave.c_str(), 0, 0, 0};
    unsigned short size = 0;
    ASSERT_EQ(audio.GetFileFormatSize(0, &item, &size), 1);
    std::string format(size, '\0');
    ASSERT_EQ(audio.GetFileFormat(0, &item, &format[0], size), 1);
    ASSERT_EQ(audio.Open(0, 1, (unsigned)-1, &format[0]), 1);
    EXPECT_EQ(audio.SetVolume((unsigned)-1, volume), 1);
    audio.Close();
}

std::string Text(HWND dialog, int id) { return vltest::GetText(dialog, id); }

TEST(PlayListTimes, EachDeviceKindShowsItsOwnUnit)
{
    const struct {
        int kind;
        unsigned long time;
        const char* text;
        int progress;
    } cases[] = {
        {0, 0, "0.0 s", 0},
        {0, 2549, "2.5 s", 25},
        {0, 61000, "61.0 s", 610},
        {1, 61999, "01:01", 619},
        {1, 3599000, "59:59", 35990},
        {2, 50338, "03:38", 338},  // track 5 at 3:38, packed
        {2, 12, "00:12", 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CPlayListDialog::TimeText(c.kind, c.time), c.text) << c.kind << " " << c.time;
        EXPECT_EQ(CPlayListDialog::ProgressValue(c.kind, c.time), c.progress) << c.kind << " " << c.time;
    }
}

TEST(PlayAudioList, NoItemsAnswerCancelWithoutAWindow)
{
    EXPECT_EQ(PlayAudioList(NULL, NULL), IDCANCEL);
    PLAY_LIST_ITEM item = FileItem(0, TempFile("none.wav"), 0);
    PLAY_LIST_DATA empty = {0, &item};
    EXPECT_EQ(PlayAudioList(&empty, NULL), IDCANCEL);
    PLAY_LIST_DATA negative = {-3, &item};
    EXPECT_EQ(PlayAudioList(&negative, NULL), IDCANCEL);
    EXPECT_EQ(Player(), (HWND)NULL);
}

TEST(PlayAudioList, WavesPlayInOrderEachAtItsVolumeAndTheVolumeComesBack)
{
    // The first item lasts longer than a script step may wait, so that however slowly the
    // script runs it sees the position move; once it has, it ends the item itself. The second
    // plays to its end.
    const std::string first = TempFile("first.wav"), second = TempFile("second.wav");
    vltest::WriteText(first, vltest::PcmWave(300000));
    vltest::WriteText(second, vltest::PcmWave(2000));
    SetWaveVolume(first, 0x40004000);
    std::vector<PLAY_LIST_ITEM> items = {FileItem(0, first, 0x20002000), FileItem(0, second, 0)};
    PLAY_LIST_DATA list = {2, items.data()};
    HWND dialog = NULL;
    std::vector<std::string> positions;
    int maxBar = 0;
    vltest::UiScript script({
        [&] {
            if ((dialog = Player()) == NULL)
                return false;
            EXPECT_EQ(WideText(dialog), L"测试播放");
            EXPECT_EQ(WideText(GetDlgItem(dialog, IDCANCEL)), L"取消");
            EXPECT_EQ(WideText(GetDlgItem(dialog, IDC_PLAY_LABEL)), L"正在播放文件：");
            EXPECT_EQ(Text(dialog, IDC_PLAY_NAME), "vlpcui-" + std::to_string(GetCurrentProcessId()) + "-first.wav");
            EXPECT_EQ(Text(dialog, IDC_PLAY_DURATION), "300.0 s");
            EXPECT_EQ(DeviceQuery(0, AUDIO_STATUS_VOLUME), 0x20002000u);
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
            // OK (the Enter key of a dialog) does nothing.
            vltest::PostCommand(dialog, IDOK);
            return true;
        },
        [&] {
            // The first item's positions as the window shows them, until two differ.
            const std::string position = Text(dialog, IDC_PLAY_POSITION);
            if (!position.empty() && (positions.empty() || positions.back() != position))
                positions.push_back(position);
            maxBar = std::max(maxBar, (int)SendMessageA(GetDlgItem(dialog, IDC_PLAY_PROGRESS), PBM_GETPOS, 0, 0));
            if (positions.size() < 2 || maxBar == 0)
                return false;
            EXPECT_EQ(Text(dialog, IDC_PLAY_DURATION), "300.0 s") << "the first item still plays";
            StopWave();
            return true;
        },
        [&] {
            if (Text(dialog, IDC_PLAY_DURATION) != "2.0 s")
                return false;
            EXPECT_NE(Text(dialog, IDC_PLAY_NAME).find("second.wav"), std::string::npos);
            // The second item keeps the volume found before it: the first item's was put back.
            EXPECT_EQ(DeviceQuery(0, AUDIO_STATUS_VOLUME), 0x40004000u);
            // The bar runs from 0 to the tenths of the duration and follows the position.
            HWND bar = GetDlgItem(dialog, IDC_PLAY_PROGRESS);
            EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 20);
            EXPECT_LE(SendMessageA(bar, PBM_GETPOS, 0, 0), 20);
            // The caption as the window answers for it (and draws it), not only as it is kept.
            wchar_t caption[32] = L"";
            GetWindowTextW(dialog, caption, 32);
            EXPECT_STREQ(caption, L"测试播放");
            Shot(dialog, "playlist");
            return true;
        },
    });
    EXPECT_EQ(PlayAudioList(&list, NULL), IDCANCEL);
    EXPECT_TRUE(script.Done());
    EXPECT_GE(positions.size(), 2u) << "the position moved while the first item played";
    EXPECT_GT(maxBar, 0) << "the progress bar moved";
    DeleteFileA(first.c_str());
    DeleteFileA(second.c_str());
}

TEST(PlayAudioList, ACdTrackShowsItsNumberAndPackedTimesAndCancelStopsIt)
{
    PLAY_LIST_ITEM item = {};
    item.DeviceKind = 2;
    item.FirstTrack = 5;
    item.EndTrack = 6;
    PLAY_LIST_DATA list = {1, &item};
    HWND dialog = NULL;
    vltest::UiScript script({
        [&] {
            if ((dialog = Player()) == NULL)
                return false;
            EXPECT_EQ(WideText(GetDlgItem(dialog, IDC_PLAY_LABEL)), L"正在播放曲目：");
            EXPECT_EQ(Text(dialog, IDC_PLAY_NAME), "5");
            EXPECT_EQ(Text(dialog, IDC_PLAY_DURATION), "03:38");  // 150 + 17 x 4 seconds
            return true;
        },
        [&] {
            const std::string position = Text(dialog, IDC_PLAY_POSITION);
            if (position.size() != 5 || position == "00:00")
                return false;
            EXPECT_EQ(position.substr(0, 3), "00:");
            EXPECT_EQ(DeviceQuery(2, AUDIO_STATUS_ACTIVITY), 1u);
            vltest::PostClick(dialog, IDCANCEL);
            return true;
        },
    });
    EXPECT_EQ(PlayAudioList(&list, NULL), IDCANCEL);
    EXPECT_NE(DeviceQuery(2, AUDIO_STATUS_ACTIVITY), 1u);
}

TEST(PlayAudioList, AnItemThatCannotPlayEndsTheListAfterItsMessage)
{
    const std::string good = TempFile("good.wav");
    vltest::WriteText(good, vltest::PcmWave(2000));
    std::vector<PLAY_LIST_ITEM> items = {FileItem(0, TempFile("missing.wav"), 0), FileItem(0, good, 0)};
    PLAY_LIST_DATA list = {2, items.data()};
    bool sawMessage = false;
    vltest::UiScript script({
        [&] {
            HWND box = MessageBoxWindow();
            if (box == NULL)
                return false;
            EXPECT_EQ(WideText(box), L"播放错误");
            EXPECT_EQ(MessageText(box), L"播放所选声音文件时出现故障。");
            sawMessage = true;
            vltest::PostClick(box, IDOK);
            return true;
        },
    });
    EXPECT_EQ(PlayAudioList(&list, NULL), IDCANCEL);
    EXPECT_TRUE(sawMessage);
    EXPECT_NE(DeviceQuery(0, AUDIO_STATUS_ACTIVITY), 1u) << "the next item never started";
    DeleteFileA(good.c_str());
}

TEST(PlayAudioList, TheWindowsTextsFit)
{
    EXPECT_EQ(vltest::LibraryTextReport("VLPCUI32.dll"), "");
}

}  // namespace
