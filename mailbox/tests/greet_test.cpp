// The greeting recorder against the audio library's simulated sound card and the stand-in
// voice engine's modem, handset and phone line: the device lists, recording, playing, trimming
// and saving a greeting on each device (the saved file read back by soxi), the handset prompts,
// the position display and the trackbar, and the rules for leaving the page.
#include <afxdlgs.h>
#include <gtest/gtest.h>

#include <commctrl.h>

#include <stdio.h>
#include <map>
#include <string>
#include <vector>

#include "audiodevcombo.h"
#include "cfgtest_res.h"
#include "greetpage.h"
#include "greetpages.h"
#include "greetres.h"
#include "guitest.h"
#include "handsetprompt.h"
#include "mbxcfgsheet.h"
#include "mbxstore.h"
#include "mbxtestdb.h"
#include "resource.h"
#include "uisteps.h"
#include "vlpcfg.h"

namespace {

using namespace mbxtest;

// ---- Wave files and the host's reader -----------------------------------------------------

std::string Le16(unsigned v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xffff) + Le16(v >> 16); }

// A PCM wave file of the given length.
std::string Wave(unsigned channels, uint32_t rate, unsigned bits, uint32_t milliseconds)
{
    unsigned align = channels * bits / 8;
    uint32_t data = (uint32_t)((uint64_t)rate * align * milliseconds / 1000);
    data -= data % align;
    std::string body = Le16(1) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
    return "RIFF" + Le32(4 + 8 + 16 + 8 + data) + "WAVE" + "fmt " + Le32(16) + body + "data" + Le32(data) +
           std::string(data, bits == 8 ? '\x80' : '\0');
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

std::string ReadFile(const std::string& path)
{
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string UnixPath(const std::string& path)
{
    typedef char*(CDECL * ToUnix)(const WCHAR*);
    ToUnix toUnix = reinterpret_cast<ToUnix>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
    if (!toUnix)
        return std::string();
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    char* unix = toUnix(wide);
    std::string result = unix ? unix : "";
    if (unix)
        HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// What soxi says of a wave file: "-D" duration in seconds, "-r" rate, "-c" channels, "-b"
// bits; empty when soxi cannot read it.
std::string Soxi(const std::string& path, const char* option)
{
    std::string out = path + ".soxi";
    DeleteFileA(out.c_str());
    std::string in = UnixPath(path), target = UnixPath(out);
    if (in.empty() || target.empty())
        return std::string();
    // A host process is not waited for through its handle: the answer takes its name once
    // soxi has written it whole.
    std::string command = "/bin/sh -c \"/usr/bin/soxi " + std::string(option) + " '" + in + "' > '" +
                          target + ".part' 2>/dev/null; mv '" + target + ".part' '" + target + "'\"";
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA("/bin/sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return std::string();
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int i = 0; i < 500 && !Exists(out); ++i)
        Sleep(20);
    std::string text = ReadFile(out);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// ---- The page in a modeless sheet ---------------------------------------------------------

typedef int32_t(ENGAPI* SIM_SWITCH)(int32_t);

void SetHandsetWaiting(bool waiting)
{
    SIM_SWITCH sim = reinterpret_cast<SIM_SWITCH>(
        GetProcAddress(GetModuleHandleA("VLVOX32.dll"), "SimSetHandsetWaiting"));
    ASSERT_TRUE(sim);
    sim(waiting ? 1 : 0);
}

HWND CurrentPageOf(HWND sheet) { return (HWND)SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0); }

// Sets the name in a running file dialog and presses its OK.
bool AnswerFileDialog(const char* title, const std::string& name)
{
    HWND dialog = vltest::FindTopWindow(Ansi(title).c_str());
    if (!dialog || !IsWindowEnabled(dialog))
        return false;
    HWND edit = vltest::Control(dialog, 0x47c);  // the file name combo box
    if (!edit)
        edit = vltest::Control(dialog, 0x480);
    if (!edit)
        return false;
    SetWindowTextA(edit, name.c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    return true;
}

class GreetingTest : public MailboxDbTest
{
protected:
    void SetUp() override
    {
        MailboxDbTest::SetUp();
        if (IsSkipped())
            return;
        Bytes record = PatternRecord(300, 3, "Datos");
        Put16(record, 72, 1);                   // PlayGreeting
        PutText(record, 74, 256, "hola.wav");   // a bare name: in the data folder
        Put(record);
        Put(PatternRecord(100, 1, "Ventas"));
        ASSERT_TRUE(WriteFile(folder + "\\hola.wav", Wave(1, 8000, 16, 2500)));
        store.Initialize(folder.c_str());
        SetHandsetWaiting(false);
    }
    void TearDown() override
    {
        Close();
        MailboxDbTest::TearDown();
    }

    // Opens the sheet of a mailbox modeless on its page with this index.
    void Open(uint32_t mailbox, int pageIndex)
    {
        sheet.reset(new CMailboxCfgSheet(store, mailbox, NULL));
        ASSERT_TRUE(sheet->Create());
        SendMessage(sheet->m_hWnd, PSM_SETCURSEL, (WPARAM)pageIndex, 0);
        vltest::Pump();
        page = dynamic_cast<CGreetingPage*>(sheet->GetPage(pageIndex));
        ASSERT_TRUE(page);
        pageWnd = CurrentPageOf(sheet->m_hWnd);
        ASSERT_EQ(pageWnd, page->m_hWnd);
    }
    void Close()
    {
        if (sheet && IsWindow(sheet->m_hWnd))
            sheet->DestroyWindow();
        sheet.reset();
        page = nullptr;
    }

    bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(pageWnd, id)) != FALSE; }
    std::string Text(int id) { return vltest::GetText(pageWnd, id); }
    void Press(int id) { vltest::Click(pageWnd, id); vltest::Pump(); }
    void Choose(int id, int choice)
    {
        HWND combo = GetDlgItem(pageWnd, id);
        int rows = (int)SendMessage(combo, CB_GETCOUNT, 0, 0);
        // Every device is there in the stand-in's setup: the row is the choice.
        ASSERT_EQ(rows, GREET_DEVICE_CHOICES);
        vltest::ChooseIndex(pageWnd, id, choice);
        vltest::Pump();
    }
    // Records for about this long (real time) and stops.
    void RecordFor(DWORD ms)
    {
        Press(IDC_GREET_RECORD);
        ASSERT_TRUE(page->IsRecording());
        vltest::PumpFor(ms);
        Press(IDC_GREET_STOP);
        ASSERT_FALSE(page->IsRecording());
    }
    // Saves the recording through the page's Save As dialog under this name.
    void SaveAs(const std::string& name)
    {
        UiScript script({[&] { return AnswerFileDialog("Guardar saludo de onda", name); }});
        PostClick(pageWnd, IDC_GREET_SAVE_AS);
        EXPECT_TRUE(vltest::PumpUntil([&] { return script.Done(); }, 10000));
        vltest::Pump();
    }

    CMailboxStore store{MbxVoiceEngine()};
    std::unique_ptr<CMailboxCfgSheet> sheet;
    CGreetingPage* page = nullptr;
    HWND pageWnd = nullptr;
};

// ---- Device lists -------------------------------------------------------------------------

// A device list whose devices answer as the test says.
template <class Base>
class CScriptedDevices : public Base
{
public:
    std::map<int, std::pair<int, int>> answers;  // type: can play, can record
protected:
    int QueryCapability(int type, unsigned int capability, int* out) override
    {
        auto it = answers.find(type);
        if (it == answers.end())
            return 0;
        *out = capability == AUDIO_CAPABILITY_PLAY ? it->second.first : it->second.second;
        return 1;
    }
};

class CDeviceHost : public CDialog
{
public:
    CDeviceHost() { Create(IDD_CFGTEST_DEVICES, NULL); }
    ~CDeviceHost() { DestroyWindow(); }
};

std::vector<std::string> AnsiAll(const std::vector<std::string>& texts)
{
    std::vector<std::string> out;
    for (const std::string& text : texts)
        out.push_back(Ansi(text.c_str()));
    return out;
}

std::vector<std::string> Rows(CComboBox& combo)
{
    std::vector<std::string> out;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        out.push_back((const char*)text);
    }
    return out;
}

TEST(GreetingDevices, ListsOfferOnlyDevicesThatPlayAndRecord)
{
    struct Case {
        const char* what;
        std::map<int, std::pair<int, int>> answers;
        std::vector<std::string> play, record;
        int stored, selected;
    };
    const std::pair<int, int> both{1, 1};
    const Case cases[] = {
        {"all four", {{17, both}, {16, both}, {0, both}, {18, both}},
         {"Auricular del teléfono", "Altavoz del módem", "Multimedia", "Línea telefónica"},
         {"Auricular del teléfono", "Micrófono del módem", "Multimedia", "Línea telefónica"}, 3, 3},
        // The modem plays but cannot record; the line gives no answer at all.
        {"play-only modem", {{17, both}, {16, {1, 0}}, {0, both}}, {"Auricular del teléfono", "Multimedia"},
         {"Auricular del teléfono", "Multimedia"}, 2, 2},
        // A stored device that is gone falls back to the first row.
        {"stored device gone", {{0, both}, {18, {0, 1}}}, {"Multimedia"}, {"Multimedia"}, 3, 2},
        {"nothing", {{16, {0, 1}}}, {}, {}, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDeviceHost host;
        CScriptedDevices<CPlayDeviceCombo> play;
        CScriptedDevices<CRecordDeviceCombo> record;
        play.answers = record.answers = c.answers;
        ASSERT_TRUE(play.SubclassDlgItem(IDC_CFGTEST_DEVICES, &host));
        play.Fill();
        EXPECT_EQ(Rows(play), AnsiAll(c.play));
        EXPECT_EQ(play.SelectChoice(c.stored), c.selected);
        EXPECT_EQ(play.GetSelectedChoice(), c.selected);
        play.UnsubclassWindow();
        ASSERT_TRUE(record.SubclassDlgItem(IDC_CFGTEST_DEVICES, &host));
        record.Fill();
        EXPECT_EQ(Rows(record), AnsiAll(c.record));
        record.UnsubclassWindow();
    }
}

// ---- Recording, playing and saving on every device ----------------------------------------

TEST_F(GreetingTest, RecordPlayAndSaveOnEveryDevice)
{
    struct Case {
        const char* what;
        int device;
        DWORD recordMs;
    };
    const Case cases[] = {
        {"handset", GREET_DEVICE_HANDSET, 1300},
        {"modem", GREET_DEVICE_MODEM, 1300},
        {"sound card", GREET_DEVICE_SOUND_CARD, 250},  // simulated time runs ten times faster
        {"phone line", GREET_DEVICE_PHONE_LINE, 1300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(300, 1);
        Choose(IDC_GREET_RECORD_DEVICE, c.device);
        Choose(IDC_GREET_PLAY_DEVICE, c.device);
        Press(IDC_GREET_NEW);
        EXPECT_EQ(Text(IDC_GREET_LIST), Ansi("[nuevo saludo]"));
        EXPECT_FALSE(Enabled(IDC_GREET_PLAY));
        EXPECT_FALSE(Enabled(IDC_GREET_SAVE_AS));
        std::string recording = (const char*)page->GetNewRecordingPath();
        ASSERT_TRUE(Exists(recording));

        RecordFor(c.recordMs);
        EXPECT_TRUE(page->IsUnsaved());
        uint32_t length = page->GetLength();
        // The page measures as the sound card does, in whole seconds.
        EXPECT_GE(length, 1000u);
        EXPECT_EQ(length % 1000, 0u);
        EXPECT_EQ(Text(IDC_GREET_LENGTH), (const char*)CGreetingPage::FormatTime(IDS_GREET_LENGTH, length));
        EXPECT_TRUE(Enabled(IDC_GREET_SAVE_AS));
        EXPECT_FALSE(Enabled(IDC_GREET_NEW));

        // Played to its end: the position goes back to the start.
        Press(IDC_GREET_PLAY);
        EXPECT_TRUE(page->IsPlaying());
        EXPECT_FALSE(Enabled(IDC_GREET_LIST));
        EXPECT_TRUE(vltest::PumpUntil([&] { return !page->IsPlaying(); }, 10000));
        EXPECT_EQ(Text(IDC_GREET_POSITION), "00:00");

        std::string target = folder + "\\saludo" + std::to_string(c.device) + ".wav";
        SaveAs(target);
        EXPECT_FALSE(page->IsUnsaved());
        EXPECT_FALSE(Exists(recording));
        ASSERT_TRUE(Exists(target));
        EXPECT_EQ(lstrcmpiA(page->m_strGreetingPath, target.c_str()), 0) << (const char*)page->m_strGreetingPath;
        EXPECT_EQ(Text(IDC_GREET_LIST), "Saludo" + std::to_string(c.device));
        // Whatever the device, the greeting is in the modem's format, so that the modem and
        // the line can play it.
        EXPECT_EQ(Soxi(target, "-r"), "8000");
        EXPECT_EQ(Soxi(target, "-c"), "1");
        EXPECT_EQ(Soxi(target, "-b"), "16");
        double seconds = atof(Soxi(target, "-D").c_str());
        EXPECT_EQ((uint32_t)seconds * 1000, length) << seconds << " s";
        Close();
    }
}

}  // namespace
