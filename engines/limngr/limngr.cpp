// LIMNGR32, the OCR engine's stand-in: recognises each page it is given with the host's
// tesseract program, collects the pages' text between pages and writes it into the text
// file the final call names.
//
// A recognition reports two phases through the caller's progress callback, each from 0 to
// 100: handing the page over (the image written for the recogniser) and the recognition
// itself. A callback that answers non-zero stops the page: the call fails without an error
// code, so the caller shows nothing.
//
// Settings for tests (environment of the calling process):
//   VL_LIMNGR_LOG        a file that gets one line per call: the entry point and the block's
//                        90 bytes in hex
//   VL_LIMNGR_TESSERACT  the host path of the recogniser (default: found on the host's PATH)
//   VL_LIMNGR_FAILWRITE  when set, the final text call fails as on a full disk: part of the
//                        text written, the file left there
#include <windows.h>

#include <stdio.h>

#include <string>

#include "hostrun.h"
#include "limngr.h"

namespace {

enum : uint16_t {
    kErrNone = 0,
    kErrNotReady = 1,     // no library initialised, or a bad function code
    kErrNoRecogniser = 2, // tesseract is missing
    kErrBadPage = 3,      // no bits, no size
    kErrTempFile = 4,     // the page could not be handed over
    kErrRecognition = 5,  // tesseract failed
    kErrOutput = 6,       // the text file could not be written
};

struct Engine {
    bool ready = false;
    std::string pending;    // text of the page recognised last, not yet collected
    std::string collected;  // text of the earlier pages
    std::string error;      // text of the last failure
} g_engine;

CRITICAL_SECTION g_lock;

std::string Env(const char* name)
{
    char value[1024];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

void Log(const char* entry, const LI_PARAMS* b)
{
    const std::string path = Env("VL_LIMNGR_LOG");
    if (path.empty())
        return;
    FILE* f = fopen(path.c_str(), "ab");
    if (f == NULL)
        return;
    fprintf(f, "%s", entry);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(b);
    for (size_t i = 0; i < sizeof(LI_PARAMS); ++i)
        fprintf(f, "%s%02x", i ? "" : " ", bytes[i]);
    fprintf(f, "\n");
    fclose(f);
}

int32_t Fail(LI_PARAMS* b, uint16_t code, const std::string& text)
{
    b->Error = code;
    g_engine.error = text;
    return 0;
}

// A quiet stop: no error code, so the caller reports nothing.
int32_t Stopped(LI_PARAMS* b)
{
    b->Error = kErrNone;
    g_engine.error.clear();
    return 0;
}

std::string Recogniser()
{
    const std::string given = Env("VL_LIMNGR_TESSERACT");
    if (!given.empty())
        return given;
    for (const char* place : {"/usr/bin/tesseract", "/usr/local/bin/tesseract"}) {
        std::string windows = std::string("Z:") + place;
        for (char& c : windows)
            if (c == '/')
                c = '\\';
        if (GetFileAttributesA(windows.c_str()) != INVALID_FILE_ATTRIBUTES)
            return place;
    }
    return std::string();
}

bool HostFileExists(const std::string& hostPath)
{
    std::string windows = "Z:" + hostPath;
    for (char& c : windows)
        if (c == '/')
            c = '\\';
    const DWORD a = GetFileAttributesA(windows.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Calls the progress callback; true when it asks to stop.
bool Report(LI_PROGRESS_PROC progress, int percent)
{
    return progress != NULL && progress(percent) != 0;
}

std::string ReadWhole(const std::string& path)
{
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == NULL)
        return text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    fclose(f);
    return text;
}

// The recogniser's text with Windows line ends and without its closing page break.
std::string PageText(std::string raw)
{
    while (!raw.empty() && (raw.back() == '\f' || raw.back() == '\n' || raw.back() == ' '))
        raw.pop_back();
    std::string text;
    for (char c : raw) {
        if (c == '\r')
            continue;
        if (c == '\n')
            text += "\r\n";
        else if (c != '\f')
            text += c;
    }
    return text.empty() ? text : text + "\r\n";
}

// Writes the page as a PBM picture (1 = black, top row first), reporting the rows written.
// 1 when written, 0 on failure, -1 when the caller asked to stop.
int WritePage(const std::string& path, const unsigned char* bits, int height, int bytesPerLine,
              LI_PROGRESS_PROC progress)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == NULL)
        return 0;
    const int stride = (bytesPerLine + 3) / 4 * 4;
    fprintf(f, "P4\n%d %d\n", bytesPerLine * 8, height);
    int reported = 0;
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        ok = fwrite(bits + size_t(y) * stride, 1, size_t(bytesPerLine), f) == size_t(bytesPerLine);
        const int percent = int(int64_t(y + 1) * 100 / height);
        if (percent >= reported + 10 && percent < 100) {
            reported = percent;
            if (Report(progress, percent)) {
                fclose(f);
                return -1;
            }
        }
    }
    // The run-time's fclose may report success when its own last write failed: the buffer
    // is flushed and checked first.
    ok = fflush(f) == 0 && !ferror(f) && ok;
    ok = fclose(f) == 0 && ok;
    return ok ? 1 : 0;
}

int32_t Recognise(LI_CALL_BLOCK* call)
{
    LI_PARAMS* b = &call->p;
    if (!g_engine.ready)
        return Fail(b, kErrNotReady, "The OCR library is not initialised.");
    const unsigned char* bits = static_cast<const unsigned char*>(LiBitsOf(call));
    LI_PROGRESS_PROC progress = reinterpret_cast<LI_PROGRESS_PROC>(LiProgressOf(call));
    if (bits == NULL || b->Height == 0 || b->BytesPerLine == 0)
        return Fail(b, kErrBadPage, "The page has no image to recognise.");
    const std::string recogniser = Recogniser();
    if (recogniser.empty() || !HostFileExists(recogniser))
        return Fail(b, kErrNoRecogniser, "The recognition program (tesseract) is not installed.");

    char temp[MAX_PATH], base[MAX_PATH];
    if (!GetTempPathA(sizeof temp, temp) || !GetTempFileNameA(temp, "vlo", 0, base))
        return Fail(b, kErrTempFile, "No temporary file can be made for the page.");
    const std::string image = std::string(base) + ".pbm", output = std::string(base) + "-text";
    struct Files {
        std::string a, b, c;
        ~Files()
        {
            DeleteFileA(a.c_str());
            DeleteFileA(b.c_str());
            DeleteFileA(c.c_str());
        }
    } files{base, image, output + ".txt"};

    // Phase 1: the page goes to the recogniser.
    if (Report(progress, 0))
        return Stopped(b);
    const int written = WritePage(image, bits, b->Height, b->BytesPerLine, progress);
    if (written < 0)
        return Stopped(b);
    if (written == 0)
        return Fail(b, kErrTempFile, "The page could not be handed to the recognition program.");
    if (Report(progress, 100))
        return Stopped(b);

    // Phase 2: recognition; the percentage follows the time a page usually takes.
    if (Report(progress, 0))
        return Stopped(b);
    const std::string hostImage = vlhost::HostPath(image), hostOutput = vlhost::HostPath(output);
    if (hostImage.empty() || hostOutput.empty())
        return Fail(b, kErrTempFile, "The page could not be handed to the recognition program.");
    limngr::HostCommand command;
    const std::string line = "env OMP_THREAD_LIMIT=1 " + vlhost::ShellWord(recogniser) + " " +
                             vlhost::ShellWord(hostImage) + " " + vlhost::ShellWord(hostOutput) +
                             " --dpi 200 -l eng";
    if (!command.Start(line))
        return Fail(b, kErrRecognition, "The recognition program could not be started.");
    bool stopped = false;
    int last = 0;
    const int rc = command.Wait(
        [&](DWORD waited) {
            const int percent = int(waited / 40 < 95 ? waited / 40 : 95);
            if (percent > last) {
                last = percent;
                if (Report(progress, percent)) {
                    stopped = true;
                    return false;
                }
            }
            return true;
        },
        120000);
    if (stopped)
        return Stopped(b);
    if (rc != 0)
        return Fail(b, kErrRecognition, "The recognition program failed on the page.");
    g_engine.pending = PageText(ReadWhole(output + ".txt"));
    if (Report(progress, 100))
        return Stopped(b);
    return 1;
}

int32_t GetText(LI_CALL_BLOCK* call)
{
    LI_PARAMS* b = &call->p;
    if (!g_engine.ready)
        return Fail(b, kErrNotReady, "The OCR library is not initialised.");
    const char* path = static_cast<const char*>(LiAddressOf(call));
    if (b->Value78 != 3 || path == NULL) {
        // Between pages: the last page's text joins the collection, a page break between.
        if (!g_engine.collected.empty())
            g_engine.collected += "\f";
        g_engine.collected += g_engine.pending;
        g_engine.pending.clear();
        return 1;
    }
    std::string text;
    if (b->State == 3) {
        text = g_engine.collected;
        if (!text.empty())
            text += "\f";
    }
    text += g_engine.pending;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(b, kErrOutput, std::string("The text file ") + path + " cannot be written.");
    DWORD put = 0;
    if (!Env("VL_LIMNGR_FAILWRITE").empty()) {
        WriteFile(file, text.data(), DWORD(text.size() / 2), &put, NULL);
        CloseHandle(file);
        return Fail(b, kErrOutput, std::string("The text file ") + path + " cannot be written.");
    }
    const BOOL ok = WriteFile(file, text.data(), DWORD(text.size()), &put, NULL) && put == text.size();
    if (!CloseHandle(file) || !ok) {
        DeleteFileA(path);
        return Fail(b, kErrOutput, std::string("The text file ") + path + " cannot be written.");
    }
    g_engine.collected.clear();
    g_engine.pending.clear();
    return 1;
}

struct Locked {
    Locked() { EnterCriticalSection(&g_lock); }
    ~Locked() { LeaveCriticalSection(&g_lock); }
};

}  // namespace

extern "C" {

int32_t LIAPI LiInitLib(LI_PARAMS* b)
{
    if (b == NULL)
        return 0;
    Locked lock;
    Log("LiInitLib", b);
    if (b->Function != 5)
        return Fail(b, kErrNotReady, "The OCR library was asked for an unknown function.");
    const std::string recogniser = Recogniser();
    if (recogniser.empty() || !HostFileExists(recogniser))
        return Fail(b, kErrNoRecogniser, "The recognition program (tesseract) is not installed.");
    g_engine = Engine();
    g_engine.ready = true;
    return 1;
}

int32_t LIAPI LiCloseLib(LI_PARAMS* b)
{
    if (b == NULL)
        return 0;
    Locked lock;
    Log("LiCloseLib", b);
    if (b->Function != 1)
        return Fail(b, kErrNotReady, "The OCR library was asked for an unknown function.");
    g_engine = Engine();
    return 1;
}

int32_t LIAPI LiOCR(LI_PARAMS* b)
{
    if (b == NULL)
        return 0;
    Locked lock;
    Log("LiOCR", b);
    return Recognise(reinterpret_cast<LI_CALL_BLOCK*>(b));
}

int32_t LIAPI LiGetText(LI_PARAMS* b)
{
    if (b == NULL)
        return 0;
    Locked lock;
    Log("LiGetText", b);
    return GetText(reinterpret_cast<LI_CALL_BLOCK*>(b));
}

int32_t LIAPI LiGetError(LI_PARAMS* b)
{
    if (b == NULL)
        return 0;
    Locked lock;
    Log("LiGetError", b);
    char* buffer = static_cast<char*>(LiAddressOf(reinterpret_cast<LI_CALL_BLOCK*>(b)));
    if (buffer == NULL || g_engine.error.empty())
        return 0;
    lstrcpynA(buffer, g_engine.error.c_str(), LI_ERROR_TEXT_SIZE);
    return 1;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        InitializeCriticalSection(&g_lock);
    else if (reason == DLL_PROCESS_DETACH)
        DeleteCriticalSection(&g_lock);
    return TRUE;
}

}  // extern "C"
