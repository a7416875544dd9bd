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
#include "greetaction.h"
#include "mbxcfgpages.h"
#include "mbxcfgres.h"
#include "greetpage.h"
#include "greetpages.h"
#include "greetres.h"
#include "guitest.h"
#include "handsetprompt.h"
#include "hostpath.h"
#include "mbxcfgsheet.h"
#include "mbxstore.h"
#include "mbxtestdb.h"
#include "resource.h"
#include "smallvolume.h"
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

// What soxi says of a wave file: "-D" duration in seconds, "-r" rate, "-c" channels, "-b"
// bits; empty when soxi cannot read it.
std::string Soxi(const std::string& path, const char* option)
{
    std::string out = path + ".soxi";
    DeleteFileA(out.c_str());
    std::string in = vlhost::HostPath(path), target = vlhost::HostPath(out);
    if (in.empty() || target.empty())
        return std::string();
    // A host process is not waited for through its handle: the answer takes its name once
    // soxi has written it whole.
    const std::string arguments = "-c \"/usr/bin/soxi " + std::string(option) + " '" + in + "' > '" +
                            target + ".part' 2>/dev/null; mv '" + target + ".part' '" + target + "'\"";
    if (!vlhost::StartHostShell(arguments))
        return std::string();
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

// A voice/fax mailbox with its greeting, which takes a message after it.
Bytes GreetingRecord(uint32_t number, const std::string& name)
{
    Bytes b = mbxtest::VoiceRecord(number, name);
    PutText(b, 74, 256, "hola.wav");
    Put16(b, 642, 0);    // AfterGreetingAction: take a message
    Put32(b, 644, 0);    // TransferMailbox
    return b;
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
        Put(GreetingRecord(100, "Ventas"));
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
    std::string Shown(int id) { return vltest::GetText(pageWnd, id); }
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
        EXPECT_EQ(Shown(IDC_GREET_LIST), Ansi("[nuevo saludo]"));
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
        EXPECT_EQ(Shown(IDC_GREET_LENGTH), (const char*)CGreetingPage::FormatTime(IDS_GREET_LENGTH, length));
        EXPECT_TRUE(Enabled(IDC_GREET_SAVE_AS));
        EXPECT_FALSE(Enabled(IDC_GREET_NEW));

        // Played to its end: the position goes back to the start.
        Press(IDC_GREET_PLAY);
        EXPECT_TRUE(page->IsPlaying());
        EXPECT_FALSE(Enabled(IDC_GREET_LIST));
        EXPECT_TRUE(vltest::PumpUntil([&] { return !page->IsPlaying(); }, 10000));
        EXPECT_EQ(Shown(IDC_GREET_POSITION), "00:00");

        std::string target = folder + "\\saludo" + std::to_string(c.device) + ".wav";
        SaveAs(target);
        EXPECT_FALSE(page->IsUnsaved());
        EXPECT_FALSE(Exists(recording));
        ASSERT_TRUE(Exists(target));
        EXPECT_EQ(lstrcmpiA(page->m_strGreetingPath, target.c_str()), 0) << (const char*)page->m_strGreetingPath;
        EXPECT_EQ(Shown(IDC_GREET_LIST), "Saludo" + std::to_string(c.device));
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

// A 16-bit mono wave at 8 kHz (the modem's format) whose samples count up, unlike anything
// the devices record.
std::string RampWave(uint32_t milliseconds)
{
    std::string wave = Wave(1, 8000, 16, milliseconds);
    for (size_t at = 44, i = 0; at + 1 < wave.size(); at += 2, ++i) {
        uint16_t sample = (uint16_t)(i * 7 + 1);
        wave[at] = char(sample & 0xff);
        wave[at + 1] = char(sample >> 8);
    }
    return wave;
}

// Recording again from a position keeps the recording up to there and puts the new sound after
// it, on the sound card and on every device of the voice engine alike: from the middle (the
// trackbar moved there) and from the end (where a stopped recording leaves the position).
TEST_F(GreetingTest, RecordingAgainFromAPositionKeepsThePartBeforeIt)
{
    struct Case {
        const char* what;
        int device;
        DWORD recordMs;
        int percent;  // trackbar position to go on from; -1: from where the recording stopped
    };
    const Case cases[] = {
        {"sound card, middle", GREET_DEVICE_SOUND_CARD, 250, 50},
        {"sound card, end", GREET_DEVICE_SOUND_CARD, 250, -1},
        {"modem, middle", GREET_DEVICE_MODEM, 1300, 50},
        {"handset, end", GREET_DEVICE_HANDSET, 1300, -1},
        {"phone line, middle", GREET_DEVICE_PHONE_LINE, 1300, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(300, 1);
        Choose(IDC_GREET_RECORD_DEVICE, c.device);
        // Played on the sound card, whose trackbar moves the position.
        Choose(IDC_GREET_PLAY_DEVICE, GREET_DEVICE_SOUND_CARD);
        Press(IDC_GREET_NEW);
        std::string recording = (const char*)page->GetNewRecordingPath();
        RecordFor(c.recordMs);
        // The first take, made recognisable: a ramp as long as the page measured it.
        uint32_t first = page->GetLength();
        ASSERT_GE(first, 1000u);
        const std::string ramp = RampWave(first);
        ASSERT_TRUE(WriteFile(recording, ramp));
        if (c.percent >= 0) {
            HWND trackbar = GetDlgItem(pageWnd, IDC_GREET_TRACKBAR);
            ASSERT_TRUE(IsWindowEnabled(trackbar));
            SendMessage(trackbar, TBM_SETPOS, TRUE, c.percent);
            SendMessage(pageWnd, WM_HSCROLL, TB_ENDTRACK, (LPARAM)trackbar);
        }
        uint32_t from = page->GetPosition();
        EXPECT_EQ(from, c.percent >= 0 ? first * c.percent / 100 : first);

        RecordFor(c.recordMs);
        EXPECT_TRUE(page->IsUnsaved());
        std::string file = ReadFile(recording);
        ASSERT_NE(file.find("data"), std::string::npos);
        const std::string joined = file.substr(file.find("data") + 8);
        const std::string before = ramp.substr(44);
        const size_t kept = (size_t)from * 16;  // 16 bytes a millisecond
        ASSERT_GT(joined.size(), kept);
        EXPECT_TRUE(joined.compare(0, kept, before, 0, kept) == 0) << "the part before the position is kept";
        EXPECT_NE(joined.substr(kept, 64), before.substr(kept, 64)) << "the new sound follows it";
        // The host's reader agrees on the format and on the length.
        EXPECT_EQ(Soxi(recording, "-r"), "8000");
        EXPECT_EQ(Soxi(recording, "-b"), "16");
        double seconds = atof(Soxi(recording, "-D").c_str());
        EXPECT_NEAR(seconds * 1000, (double)joined.size() / 16, 1.0);
        EXPECT_GT(seconds * 1000, from + 900.0) << "at least the second take's sound after the position";
        EXPECT_EQ((uint32_t)seconds * 1000, page->GetLength()) << seconds << " s";
        Close();
    }
}

// ---- The handset prompt -------------------------------------------------------------------

TEST_F(GreetingTest, HandsetPromptWhileTheEngineWaitsForTheHandset)
{
    Open(300, 1);
    Choose(IDC_GREET_RECORD_DEVICE, GREET_DEVICE_HANDSET);
    Choose(IDC_GREET_PLAY_DEVICE, GREET_DEVICE_HANDSET);
    SetHandsetWaiting(true);

    // Playing the greeting waits for it: the play prompt, gone once the engine no longer waits.
    Press(IDC_GREET_PLAY);
    ASSERT_TRUE(vltest::PumpUntil([&] { return page->GetPrompt() != nullptr; }));
    EXPECT_EQ(page->GetPrompt()->GetTemplateID(), (UINT)IDD_HANDSET_PLAY_PROMPT);
    EXPECT_TRUE(vltest::FindTopWindow(Ansi("Reproducir mensaje").c_str()));
    SetHandsetWaiting(false);
    EXPECT_TRUE(vltest::PumpUntil([&] { return page->GetPrompt() == nullptr; }));
    EXPECT_TRUE(page->IsPlaying());
    Press(IDC_GREET_STOP);
    SetHandsetWaiting(true);

    // Recording waits for the handset: the record prompt, whose Cancel ends the recording.
    Press(IDC_GREET_RECORD);
    ASSERT_TRUE(vltest::PumpUntil([&] { return page->GetPrompt() != nullptr; }));
    EXPECT_EQ(page->GetPrompt()->GetTemplateID(), (UINT)IDD_HANDSET_RECORD_PROMPT);
    HWND prompt = vltest::FindTopWindow(Ansi("Grabar mensaje").c_str());
    ASSERT_TRUE(prompt);
    EXPECT_EQ(GetWindow(prompt, GW_OWNER), (HWND)NULL);
    EXPECT_TRUE(page->IsRecording());
    vltest::SendKeys(prompt, "{ESC}");  // its Cancel only marks it
    EXPECT_TRUE(vltest::PumpUntil([&] { return !page->IsRecording(); }));
    EXPECT_EQ(page->GetPrompt(), nullptr);
    EXPECT_FALSE(IsWindow(prompt));

    // Another device never prompts, whatever the engine says (the short recording is
    // discarded on the way).
    vltest::MessageBoxRecorder boxes;
    Choose(IDC_GREET_PLAY_DEVICE, GREET_DEVICE_MODEM);
    Choose(IDC_GREET_RECORD_DEVICE, GREET_DEVICE_MODEM);
    SetHandsetWaiting(true);
    Press(IDC_GREET_PLAY);
    vltest::PumpFor(400);
    EXPECT_EQ(page->GetPrompt(), nullptr);
    Press(IDC_GREET_STOP);
    SetHandsetWaiting(false);
}

// ---- Save As ------------------------------------------------------------------------------

TEST_F(GreetingTest, SaveAsReplacesTheTargetOnlyOnceTheRecordingStandsInItsPlace)
{
    std::string old = ReadFile(folder + "\\hola.wav");
    vltest::MessageBoxRecorder boxes;
    Open(300, 1);
    Press(IDC_GREET_NEW);
    // Nothing recorded yet: nothing to save.
    EnableWindow(GetDlgItem(pageWnd, IDC_GREET_SAVE_AS), TRUE);
    Press(IDC_GREET_SAVE_AS);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, Ansi("No se puede guardar el saludo porque no se ha grabado nada."));
    EXPECT_EQ(boxes.Boxes()[0].caption, Ansi("Error de saludo"));
    boxes.Clear();
    RecordFor(250);
    std::string recording = (const char*)page->GetNewRecordingPath();

    // Another extension: nothing happens.
    SaveAs(folder + "\\notas.txt");
    EXPECT_TRUE(page->IsUnsaved());
    EXPECT_FALSE(Exists(folder + "\\notas.txt"));

    // The recording cannot be moved (another program holds it): the old greeting stays whole.
    HANDLE held = CreateFileA(recording.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    UiScript overwrite({[&] { return AnswerFileDialog("Guardar saludo de onda", folder + "\\hola.wav"); }});
    PostClick(pageWnd, IDC_GREET_SAVE_AS);
    // The save dialog's overwrite question (answered Yes), then the page's message.
    EXPECT_TRUE(vltest::PumpUntil([&] { return overwrite.Done() && boxes.Boxes().size() >= 2; }, 10000));
    CloseHandle(held);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, Ansi(("No se puede guardar el saludo " + folder + "\\hola.wav.").c_str()));
    EXPECT_EQ(ReadFile(folder + "\\hola.wav"), old);
    EXPECT_TRUE(page->IsUnsaved());
    EXPECT_TRUE(Exists(recording));

    // A new name (no such file yet), its extension in lower case.
    SaveAs(folder + "\\Bienvenida.wav");
    EXPECT_FALSE(page->IsUnsaved());
    EXPECT_TRUE(Exists(folder + "\\Bienvenida.wav"));
    EXPECT_FALSE(Exists(recording));
    EXPECT_EQ(Shown(IDC_GREET_LIST), "Bienvenida");
    EXPECT_TRUE(Enabled(IDC_GREET_NEW));
    EXPECT_TRUE(Enabled(IDC_GREET_DELETE));
    EXPECT_FALSE(Enabled(IDC_GREET_SAVE_AS));
}

TEST_F(GreetingTest, TemporaryRecordingIsNamedAsTheSystemGivesIt)
{
    // A temporary folder whose name differs between the ANSI and the OEM code page.
    std::string temp = folder + "\\" + Ansi("grabación");
    ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
    char saved[MAX_PATH] = "";
    DWORD had = GetEnvironmentVariableA("TMP", saved, sizeof saved);
    SetEnvironmentVariableA("TMP", temp.c_str());
    Open(300, 1);
    Press(IDC_GREET_NEW);
    std::string recording = (const char*)page->GetNewRecordingPath();
    SetEnvironmentVariableA("TMP", had ? saved : nullptr);
    EXPECT_EQ(recording.compare(0, temp.size(), temp), 0) << recording;
    EXPECT_TRUE(Exists(recording));
    RecordFor(250);
    EXPECT_GE(page->GetLength(), 1000u);
    Close();
    EXPECT_FALSE(Exists(recording));  // an unsaved recording goes with the page
}

// ---- Display and trackbar -----------------------------------------------------------------

TEST_F(GreetingTest, LengthAndPositionShowAsMinutesAndSeconds)
{
    ASSERT_TRUE(WriteFile(folder + "\\corto.wav", Wave(1, 8000, 8, 999)));
    ASSERT_TRUE(WriteFile(folder + "\\largo.wav", Wave(1, 8000, 8, 61500)));
    Open(300, 1);
    // The stored bare name is the data folder's file.
    EXPECT_EQ(lstrcmpiA(page->m_strGreetingPath, (folder + "\\hola.wav").c_str()), 0);
    EXPECT_EQ(Shown(IDC_GREET_LIST), "Hola");
    struct Case {
        const char* entry;
        const char* length;
    } cases[] = {{"Hola", "00:02"}, {"Corto", "00:00"}, {"Largo", "01:01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ASSERT_TRUE(vltest::ChooseItem(pageWnd, IDC_GREET_LIST, c.entry));
        vltest::Pump();
        EXPECT_EQ(Shown(IDC_GREET_LENGTH), c.length);
        EXPECT_EQ(Shown(IDC_GREET_POSITION), "00:00");
    }
    // The position moves while playing.
    Press(IDC_GREET_PLAY);
    EXPECT_TRUE(vltest::PumpUntil([&] { return Shown(IDC_GREET_POSITION) >= "00:02"; }));
    EXPECT_GT(SendMessage(GetDlgItem(pageWnd, IDC_GREET_TRACKBAR), TBM_GETPOS, 0, 0), 0);
    Press(IDC_GREET_STOP);
}

TEST_F(GreetingTest, TrackbarKeysDuringPlaybackResumeFromTheNewPosition)
{
    // Long enough that it is still playing whenever the page next reads its position.
    const uint32_t length = 600000;
    ASSERT_TRUE(WriteFile(folder + "\\largo.wav", Wave(1, 8000, 8, length)));
    Open(300, 1);
    ASSERT_TRUE(vltest::ChooseItem(pageWnd, IDC_GREET_LIST, "Largo"));
    vltest::Pump();
    HWND trackbar = GetDlgItem(pageWnd, IDC_GREET_TRACKBAR);
    ASSERT_TRUE(IsWindowEnabled(trackbar));  // the sound card plays
    Press(IDC_GREET_PLAY);
    ASSERT_TRUE(page->IsPlaying());
    SetFocus(trackbar);
    vltest::SendKeys(trackbar, "{END}");
    vltest::Pump();
    // The end: stopped there, and played again from the start (once the page has read the
    // device's position, it is far before the end).
    EXPECT_TRUE(vltest::PumpUntil([&] { return page->IsPlaying() && page->GetPosition() < length; }));
    EXPECT_LT(page->GetPosition(), length / 2);
    for (int i = 0; i < 50; ++i)
        SendMessage(trackbar, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_FALSE(page->IsPlaying());  // the key stopped it
    int percent = (int)SendMessage(trackbar, TBM_GETPOS, 0, 0);
    EXPECT_GE(percent, 50);
    const uint32_t from = (uint32_t)((uint64_t)percent * length / 100);
    EXPECT_EQ(page->GetPosition(), from);
    SendMessage(trackbar, WM_KEYUP, VK_RIGHT, 0);
    vltest::Pump();
    EXPECT_TRUE(page->IsPlaying());
    // Played on from there, not from the start.
    EXPECT_TRUE(vltest::PumpUntil([&] { return page->GetPosition() != from; }));
    EXPECT_TRUE(page->IsPlaying());
    EXPECT_GT(page->GetPosition(), from);
    Press(IDC_GREET_STOP);
}

// ---- Devices ------------------------------------------------------------------------------

TEST_F(GreetingTest, DevicesAreStoredOnOkAndCancel)
{
    const char* key = "MailboxCfg";
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, key, "PlayDevice", 9);  // no such device
    Open(300, 1);
    EXPECT_EQ(page->GetPlayDevice(), GREET_DEVICE_HANDSET);  // the first listed
    EXPECT_EQ(page->GetRecordDevice(), GREET_DEVICE_SOUND_CARD);  // the default
    EXPECT_FALSE(Enabled(IDC_GREET_TRACKBAR));  // only the sound card plays from a position
    Choose(IDC_GREET_RECORD_DEVICE, GREET_DEVICE_PHONE_LINE);
    PropSheet_PressButton(sheet->m_hWnd, PSBTN_CANCEL);
    vltest::Pump();
    EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, key, "PlayDevice", 7), 0u);
    EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, key, "RecordDevice", 7), 3u);

    // With a recording not saved, another device asks first; No keeps the recording and the
    // device.
    Close();
    Open(300, 1);
    EXPECT_EQ(page->GetRecordDevice(), GREET_DEVICE_PHONE_LINE);
    Choose(IDC_GREET_RECORD_DEVICE, GREET_DEVICE_SOUND_CARD);
    Press(IDC_GREET_NEW);
    RecordFor(250);
    vltest::MessageBoxRecorder boxes;
    boxes.Answer(IDNO);
    Choose(IDC_GREET_PLAY_DEVICE, GREET_DEVICE_MODEM);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, Ansi("Descartar saludo nuevo"));
    EXPECT_EQ(page->GetPlayDevice(), GREET_DEVICE_HANDSET);
    EXPECT_EQ(SendMessage(GetDlgItem(pageWnd, IDC_GREET_PLAY_DEVICE), CB_GETCURSEL, 0, 0), GREET_DEVICE_HANDSET);
    EXPECT_TRUE(page->IsUnsaved());
    // Yes discards it.
    Choose(IDC_GREET_PLAY_DEVICE, GREET_DEVICE_MODEM);
    EXPECT_EQ(page->GetPlayDevice(), GREET_DEVICE_MODEM);
    EXPECT_FALSE(page->IsUnsaved());
    EXPECT_TRUE(page->GetNewRecordingPath().IsEmpty());
}

// On a machine without a wave output device the sound card cannot play a greeting: the page
// opens on the first listed device that can, and playing a greeting works at once. A device
// stored by the user is kept when it can play.
UINT WINAPI NoWaveOutputs() { return 0; }

TEST_F(GreetingTest, WithoutAWaveOutputThePlayDeviceIsTheFirstThatCanPlay)
{
    struct Restore {
        CAudioAPIManager::WaveOutputCounter old = CAudioAPIManager::SetWaveOutputCounter(NoWaveOutputs);
        ~Restore() { CAudioAPIManager::SetWaveOutputCounter(old); }
    } restore;
    Open(300, 1);
    EXPECT_EQ(page->GetPlayDevice(), GREET_DEVICE_HANDSET) << "nothing stored: the sound card is the default";
    EXPECT_EQ(page->GetRecordDevice(), GREET_DEVICE_SOUND_CARD);
    {
        vltest::MessageBoxRecorder boxes;
        Press(IDC_GREET_PLAY);
        for (const auto& b : boxes.Boxes())
            ADD_FAILURE() << b.text;
        EXPECT_TRUE(page->IsPlaying());
        Press(IDC_GREET_STOP);
    }
    Close();
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, "MailboxCfg", "PlayDevice", GREET_DEVICE_MODEM);
    Open(300, 1);
    EXPECT_EQ(page->GetPlayDevice(), GREET_DEVICE_MODEM);
}

// ---- Leaving the page ---------------------------------------------------------------------

// The greeting page of a host without any phone line.
class CNoLinePage : public CMailboxCfgGreetingPage
{
public:
    using CMailboxCfgGreetingPage::CMailboxCfgGreetingPage;

protected:
    BOOL IsPhoneLineAvailable() override { return FALSE; }
};

TEST_F(GreetingTest, LeavingNeedsAGreetingThePhoneLineCanPlay)
{
    ASSERT_TRUE(WriteFile(folder + "\\musica.wav", Wave(2, 44100, 16, 1000)));
    const std::string kRefused =
        Ansi("El módem seleccionado no puede reproducir el saludo seleccionado, quizás porque no se haya "
             "seleccionado un módem con capacidad de voz o porque el módem no acepte el formato de onda "
             "utilizado en el saludo seleccionado.");
    struct Case {
        const char* what;
        const char* entry;  // nullptr: a new greeting, none selected
        bool leaves;
    } cases[] = {{"no greeting", nullptr, false}, {"not for the line", "Musica", false}, {"playable", "Hola", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(300, 1);
        if (c.entry)
            ASSERT_TRUE(vltest::ChooseItem(pageWnd, IDC_GREET_LIST, c.entry));
        else
            Press(IDC_GREET_NEW);
        vltest::Pump();
        vltest::MessageBoxRecorder boxes;
        SendMessage(sheet->m_hWnd, PSM_SETCURSEL, 0, 0);  // the General tab
        vltest::Pump();
        EXPECT_EQ(CurrentPageOf(sheet->m_hWnd) != pageWnd, c.leaves);
        ASSERT_EQ(boxes.Boxes().size(), c.leaves ? 0u : 1u);
        if (!c.leaves)
            EXPECT_EQ(boxes.Boxes()[0].text, kRefused);
        Close();
    }

    // Without a phone line nothing could pass: the page warns and lets go.
    ASSERT_TRUE(store.LoadForEdit(300, MBX_EDIT_EXISTING));
    CPropertySheet host("Sin línea");
    CMailboxCfgDataGeneralPage general(store);
    CNoLinePage greeting(store);
    host.AddPage(&general);
    host.AddPage(&greeting);
    ASSERT_TRUE(host.Create());
    SendMessage(host.m_hWnd, PSM_SETCURSEL, 1, 0);
    vltest::Pump();
    HWND greetingWnd = CurrentPageOf(host.m_hWnd);
    ASSERT_TRUE(vltest::ChooseItem(greetingWnd, IDC_GREET_LIST, "Musica"));
    vltest::MessageBoxRecorder boxes;
    SendMessage(host.m_hWnd, PSM_SETCURSEL, 0, 0);
    vltest::Pump();
    EXPECT_NE(CurrentPageOf(host.m_hWnd), greetingWnd);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, kRefused);
    host.DestroyWindow();
}

TEST_F(GreetingTest, UnsavedRecordingIsDiscardedOnlyWhenTheUserAgrees)
{
    Open(300, 1);
    Press(IDC_GREET_NEW);
    RecordFor(250);
    std::string recording = (const char*)page->GetNewRecordingPath();
    vltest::MessageBoxRecorder boxes;
    // Another greeting chosen: No keeps the recording and the list as it was.
    boxes.Answer(IDNO);
    ASSERT_TRUE(vltest::ChooseItem(pageWnd, IDC_GREET_LIST, "Hola"));
    vltest::Pump();
    EXPECT_TRUE(page->IsUnsaved());
    EXPECT_EQ(Shown(IDC_GREET_LIST), Ansi("[nuevo saludo]"));
    // Cancel of the sheet: No keeps the sheet open.
    boxes.Answer(IDNO);
    PropSheet_PressButton(sheet->m_hWnd, PSBTN_CANCEL);
    vltest::Pump();
    EXPECT_TRUE(IsWindow(sheet->m_hWnd));
    EXPECT_TRUE(Exists(recording));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, Ansi("No se ha guardado el saludo actual. ¿Está seguro que desea descartarlo?"));
    // Yes lets it go.
    PropSheet_PressButton(sheet->m_hWnd, PSBTN_CANCEL);
    vltest::Pump();
    EXPECT_FALSE(IsWindow(sheet->m_hWnd));
    EXPECT_FALSE(Exists(recording));
}

TEST_F(GreetingTest, DeleteRemovesTheFileAndSelectsTheNextGreeting)
{
    ASSERT_TRUE(WriteFile(folder + "\\otro.wav", Wave(1, 8000, 16, 3000)));
    Open(300, 1);
    vltest::MessageBoxRecorder boxes;
    boxes.Answer(IDNO);
    Press(IDC_GREET_DELETE);
    EXPECT_TRUE(Exists(folder + "\\hola.wav"));
    Press(IDC_GREET_DELETE);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].caption, Ansi("Eliminar saludo"));
    EXPECT_FALSE(Exists(folder + "\\hola.wav"));
    EXPECT_EQ(Shown(IDC_GREET_LIST), "Otro");
    EXPECT_EQ(Shown(IDC_GREET_LENGTH), "00:03");
    Press(IDC_GREET_DELETE);
    EXPECT_EQ(SendMessage(GetDlgItem(pageWnd, IDC_GREET_LIST), CB_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(Enabled(IDC_GREET_DELETE));
    EXPECT_FALSE(Enabled(IDC_GREET_PLAY));
    EXPECT_TRUE(Enabled(IDC_GREET_NEW));
}

// ---- The greeting fields of the record ----------------------------------------------------

TEST_F(GreetingTest, GreetingPagesWriteTheirFieldsIntoTheRecord)
{
    ASSERT_TRUE(WriteFile(folder + "\\otro.wav", Wave(1, 8000, 16, 3000)));
    Bytes voice = GreetingRecord(100, "Ventas");
    Put16(voice, 72, 0);
    Put(voice);
    Bytes data = Get(300);
    Bytes before = Get(100);

    vltest::MessageBoxRecorder boxes;
    // Voice/fax: the greeting, then a transfer to the data mailbox.
    Open(100, 1);
    vltest::Click(pageWnd, IDC_GREET_PLAY_GREETING);
    ASSERT_TRUE(vltest::ChooseItem(pageWnd, IDC_GREET_LIST, "Otro"));
    ASSERT_TRUE(vltest::ChooseIndex(pageWnd, IDC_CFG_AFTER_GREETING, MBX_ACTION_TRANSFER));
    vltest::Pump();
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet->m_hWnd, 0x3021)));  // Apply
    PropSheet_PressButton(sheet->m_hWnd, PSBTN_OK);
    vltest::Pump();
    EXPECT_FALSE(IsWindow(sheet->m_hWnd));
    Bytes after = Get(100);
    ASSERT_EQ(after.size(), kSize);
    EXPECT_EQ(U16(after, 72), 1u);
    EXPECT_EQ(lstrcmpiA(Text(after, 74, 256).c_str(), (folder + "\\otro.wav").c_str()), 0) << Text(after, 74, 256);
    EXPECT_EQ(I16(after, 642), MBX_ACTION_TRANSFER);
    EXPECT_EQ(U32(after, 644), 300u);  // "Datos  (300)" sorts first
    // The general page, shown first, writes its own fields with the same record.
    Within(Differences(before, after),
           {{72, 2}, {74, 256}, {642, 2}, {644, 4}, {14, 40}, {56, 16}, {636, 4}, {640, 2}, {1353, 2}, {1357, 4},
            {2153, 6}});

    // Data: the greeting's own two fields.
    Close();
    Open(300, 1);
    vltest::Click(pageWnd, IDC_GREET_PLAY_GREETING);
    ASSERT_TRUE(vltest::ChooseItem(pageWnd, IDC_GREET_LIST, "Otro"));
    PropSheet_PressButton(sheet->m_hWnd, PSBTN_OK);
    vltest::Pump();
    after = Get(300);
    ASSERT_EQ(after.size(), kSize);
    EXPECT_EQ(U16(after, 72), 0u);  // it was on
    EXPECT_EQ(lstrcmpiA(Text(after, 74, 256).c_str(), (folder + "\\otro.wav").c_str()), 0);
    Within(Differences(data, after), {{72, 2}, {74, 256}});
    for (const auto& box : boxes.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

// OK with the data folder's disk full: the record cannot be written, the user is told why,
// the sheet stays open with the greeting chosen, and the database is as it was; with room
// again the same OK saves the greeting.
TEST_F(GreetingTest, OkOnAFullDataFolderIsToldAndKeepsTheSheetWithTheChoice)
{
    vltest::SmallVolume volume(folder);
    VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
    MoveDataFolder(volume.Path());
    ASSERT_TRUE(WriteFile(volume.File("hola.wav"), Wave(1, 8000, 16, 2500)));
    ASSERT_TRUE(WriteFile(volume.File("otro.wav"), Wave(1, 8000, 16, 3000)));
    Put(GreetingRecord(100, "Ventas"));
    store.Initialize(volume.Path().c_str());
    const Bytes before = Get(100);
    ASSERT_EQ(before.size(), kSize);

    Open(100, 1);
    ASSERT_TRUE(vltest::ChooseItem(pageWnd, IDC_GREET_LIST, "Otro"));
    ASSERT_TRUE(volume.Fill()) << volume.FreeBytes();
    std::vector<vltest::MessageBoxRecorder::Box> shown;
    {
        vltest::MessageBoxRecorder boxes;
        PropSheet_PressButton(sheet->m_hWnd, PSBTN_OK);
        vltest::Pump();
        shown = boxes.Boxes();
    }
    ASSERT_EQ(shown.size(), 1u) << "the user is told";
    EXPECT_EQ(shown[0].caption, Ansi("Error de configuración de buzón"));
    EXPECT_EQ(shown[0].text, Ansi("No se pueden guardar los datos del buzón 100: el disco de la carpeta de datos está "
                                  "lleno. Libere espacio en el disco y vuelva a intentarlo."));
    ASSERT_TRUE(IsWindow(sheet->m_hWnd) && IsWindowVisible(sheet->m_hWnd)) << "the sheet stays";
    EXPECT_EQ(Differences(before, Get(100)).size(), 0u) << "the database is as it was";
    EXPECT_EQ(vltest::GetText(pageWnd, IDC_GREET_LIST), "Otro") << "the choice stays for another try";

    volume.Unfill();
    vltest::MessageBoxRecorder boxes;
    PropSheet_PressButton(sheet->m_hWnd, PSBTN_OK);
    vltest::Pump();
    EXPECT_FALSE(IsWindow(sheet->m_hWnd));
    EXPECT_TRUE(boxes.Boxes().empty());
    const Bytes after = Get(100);
    ASSERT_EQ(after.size(), kSize);
    EXPECT_EQ(lstrcmpiA(Text(after, 74, 256).c_str(), volume.File("otro.wav").c_str()), 0) << Text(after, 74, 256);
    // The greeting list made the volume the current folder; the volume goes with the test.
    SetCurrentDirectoryA(folder.c_str());
}

TEST_F(GreetingTest, VoiceNotificationOptionsAreWrittenAtOnce)
{
    Bytes voice = GreetingRecord(100, "Ventas");
    Put16(voice, 1044, 0);
    PutText(voice, 1046, 256, "hola.wav");
    Put(voice);
    Bytes before = Get(100);
    Open(100, 1);
    SendMessage(sheet->m_hWnd, PSM_SETCURSEL, 2, 0);  // Notificación
    vltest::Pump();
    HWND notify = CurrentPageOf(sheet->m_hWnd);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(notify, IDC_CFG_VOICE_OPTIONS)));
    std::string shownGreeting;
    vltest::MessageBoxRecorder boxes;
    UiScript script({[&] {
        HWND options = vltest::FindTopWindow(Ansi("Opciones de notificación por voz").c_str());
        if (!options)
            return false;
        HWND greeting = CurrentPageOf(options);
        shownGreeting = vltest::GetText(greeting, IDC_GREET_LIST);
        vltest::Click(greeting, IDC_GREET_PLAY_GREETING);
        vltest::SetText(greeting, IDC_VOICEOPT_RETRIES, "9");  // refused: 0 to 8
        PropSheet_PressButton(options, PSBTN_OK);
        return true;
    },
                     [&] {
                         HWND options = vltest::FindTopWindow(Ansi("Opciones de notificación por voz").c_str());
                         if (!options || boxes.Boxes().empty())
                             return false;
                         vltest::SetText(CurrentPageOf(options), IDC_VOICEOPT_RETRIES, "5");
                         PropSheet_PressButton(options, PSBTN_OK);
                         return true;
                     }});
    PostClick(notify, IDC_CFG_VOICE_OPTIONS);
    EXPECT_TRUE(vltest::PumpUntil(
        [&] { return script.Done() && !vltest::FindTopWindow(Ansi("Opciones de notificación por voz").c_str()); },
        15000));
    EXPECT_EQ(shownGreeting, "Hola");  // the bare name is the data folder's file
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // Written at once: a cancelled sheet keeps them.
    PropSheet_PressButton(sheet->m_hWnd, PSBTN_CANCEL);
    vltest::Pump();
    Bytes after = Get(100);
    ASSERT_EQ(after.size(), kSize);
    EXPECT_EQ(U16(after, 1044), 1u);
    EXPECT_EQ(lstrcmpiA(Text(after, 1046, 256).c_str(), (folder + "\\hola.wav").c_str()), 0) << Text(after, 1046, 256);
    EXPECT_EQ(I16(after, 1302), 5);
    Within(Differences(before, after), {{1044, 2}, {1046, 256}, {1302, 2}});
}

}  // namespace
