/*
 * Works out the engine's spool folder and builds on it the kernel objects, file helpers and call
 * log that the engines share. SpoolRoot settles the folder once per process and ObjectName hashes
 * it, so processes with the same root open the same mutexes and sections. The log's path lies in
 * such a section, which lets one process switch logging on for the others. A CallTrace gathers a
 * call's arguments as text and hands the finished line to CallLog::Write, which appends it to the
 * file under a named mutex.
 */
#include "enginecore.h"

#include <shlobj.h>
#include <stdio.h>
#include <string.h>

namespace eng {

namespace {

std::string ComputeRoot()
{
    char buf[MAX_PATH + 1] = {};
    DWORD n = GetEnvironmentVariableA("VL_ENGINE_ROOT", buf, sizeof(buf));
    std::string root;
    // The call returns the length when the value fits, the size needed when it does not, and 0
    // when it is unset, so a value too long is ignored, never cut.
    if (n > 0 && n < sizeof(buf)) {
        root = buf;
    } else {
        char appdata[MAX_PATH] = {};
        if (SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appdata) == S_OK)
            root = std::string(appdata) + "\\Vellora\\Engine";
        else {
            GetWindowsDirectoryA(appdata, sizeof(appdata));
            root = std::string(appdata) + "\\VLENGINE";
        }
    }
    root = WithSlash(root);
    MakeFolders(root);
    return root;
}

// FNV-1a over the path with ASCII case folded and / read as \, so "C:/Spool\" and "c:\spool\" name
// the same objects.
uint32_t Fnv(const std::string& s)
{
    uint32_t h = 2166136261u;
    for (char c : s) {
        char l = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : (c == '/' ? '\\' : c);
        // The cast keeps characters above 127 from being sign-extended into the upper bits of the
        // hash.
        h = (h ^ uint8_t(l)) * 16777619u;
    }
    return h;
}

char* LogPath()
{
    static SharedSection* section = new SharedSection(ObjectName("CallLog"), MAX_PATH);
    static char fallback[MAX_PATH];
    char* p = section->Data() ? static_cast<char*>(section->Data()) : fallback;
    // Runs once per process, and takes the variable only if this process made the section, so a
    // latecomer does not overwrite a path already set through SetPath.
    static bool seeded = [&] {
        if (section->Created() || !section->Data()) {
            char buf[MAX_PATH] = {};
            DWORD n = GetEnvironmentVariableA("VL_ENGINE_LOG", buf, sizeof(buf));
            if (n > 0 && n < sizeof(buf)) lstrcpynA(p, buf, MAX_PATH);
        }
        return true;
    }();
    (void)seeded;
    return p;
}

}  // namespace

// An empty folder stays empty, so it never turns into the root of the current drive.
std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

const std::string& SpoolRoot()
{
    static const std::string root = ComputeRoot();
    return root;
}

std::string ObjectName(const char* what)
{
    char buf[64];
    snprintf(buf, sizeof(buf), "VlEngine.%08x.", Fnv(SpoolRoot()));
    return std::string(buf) + what;
}

bool MakeFolders(const std::string& path)
{
    std::string p = path;
    while (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.pop_back();
    if (p.empty()) return false;
    DWORD a = GetFileAttributesA(p.c_str());
    if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t cut = p.find_last_of("\\/");
    // Stops at the drive: for "C:\A\B" the cut is 4 and "C:\A" is made first, whose own cut of 2
    // ends the recursion before "C:".
    if (cut != std::string::npos && cut > 2) MakeFolders(p.substr(0, cut));
    // Another process may make the folder after the check above, which counts as success.
    return CreateDirectoryA(p.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// ---------------------------------------------------------------------------------------------

NamedMutex::NamedMutex(const std::string& name) : h_(CreateMutexA(nullptr, FALSE, name.c_str())) {}

NamedMutex::~NamedMutex()
{
    if (h_) CloseHandle(h_);
}

bool NamedMutex::Acquire(DWORD timeoutMs)
{
    if (!h_) return false;
    DWORD r = WaitForSingleObject(h_, timeoutMs);
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

// False when the calling thread does not own the mutex.
bool NamedMutex::Release()
{
    return h_ && ReleaseMutex(h_);
}

SharedSection::SharedSection(const std::string& name, size_t size)
{
    h_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DWORD(size), name.c_str());
    if (!h_) return;
    // Must be read before the next system call, which could replace the error code.
    created_ = GetLastError() != ERROR_ALREADY_EXISTS;
    view_ = MapViewOfFile(h_, FILE_MAP_ALL_ACCESS, 0, 0, size);
}

SharedSection::~SharedSection()
{
    if (view_) UnmapViewOfFile(view_);
    if (h_) CloseHandle(h_);
}

// ---------------------------------------------------------------------------------------------

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    // Sharing write and delete lets another process replace or remove the file while it is being
    // read.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    // Files of 64 MB (67,108,864 bytes) or more are refused, which also keeps the size within the
    // DWORD that ReadFile takes.
    bool ok = GetFileSizeEx(f, &size) && size.QuadPart < (64LL << 20);
    if (ok) {
        out.resize(size_t(size.QuadPart));
        DWORD got = 0;
        ok = out.empty() || (ReadFile(f, out.data(), DWORD(out.size()), &got, nullptr) && got == out.size());
    }
    CloseHandle(f);
    if (!ok) out.clear();
    return ok;
}

bool WriteFileAtomic(const std::string& path, const void* data, size_t size)
{
    std::string tmp = path + ".new";
    // Opened without sharing, so a second writer to the same target fails here and cannot mix its
    // bytes in.
    HANDLE f = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = size == 0 || (WriteFile(f, data, DWORD(size), &put, nullptr) && put == size);
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // missing content. The flush stands first so that it runs even after a failed write.
    ok = FlushFileBuffers(f) && ok;
    CloseHandle(f);
    if (ok) ok = MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) DeleteFileA(tmp.c_str());
    return ok;
}

bool FileExists(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CopyOneFile(const std::string& from, const std::string& to)
{
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

// ---------------------------------------------------------------------------------------------

void CallLog::SetPath(const char* path)
{
    // Null or an empty path turns logging off, for On looks only at the first character.
    lstrcpynA(LogPath(), path ? path : "", MAX_PATH);
}

bool CallLog::On()
{
    return LogPath()[0] != 0;
}

void CallLog::Write(const std::string& line)
{
    if (!On()) return;
    static NamedMutex guard(ObjectName("CallLog"));
    MutexHold hold(guard, 2000);
    HANDLE f = CreateFileA(LogPath(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    std::string text = line + "\r\n";
    DWORD put = 0;
    WriteFile(f, text.data(), DWORD(text.size()), &put, nullptr);
    CloseHandle(f);
}

// Two lower-case digits a byte: 0A FF gives "0aff".
std::string Hex(const void* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(size * 2);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::string Str(const char* text)
{
    if (!text) return "null";
    return std::string("\"") + text + "\"";
}

CallTrace& CallTrace::Arg(const char* name, long long v)
{
    // With logging off no text is built, so a trace costs little more than this test.
    if (CallLog::On()) args_ += (args_.empty() ? "" : ", ") + std::string(name) + "=" + std::to_string(v);
    return *this;
}

CallTrace& CallTrace::ArgU(const char* name, unsigned long long v)
{
    if (CallLog::On()) args_ += (args_.empty() ? "" : ", ") + std::string(name) + "=" + std::to_string(v);
    return *this;
}

CallTrace& CallTrace::ArgS(const char* name, const char* text)
{
    if (CallLog::On()) args_ += (args_.empty() ? "" : ", ") + std::string(name) + "=" + Str(text);
    return *this;
}

CallTrace& CallTrace::ArgB(const char* name, const void* data, size_t size)
{
    if (CallLog::On())
        args_ += (args_.empty() ? "" : ", ") + std::string(name) + "=" + (data ? "[" + Hex(data, size) + "]" : "null");
    return *this;
}

// Logs only whether the pointer is null, since an address would differ from run to run.
CallTrace& CallTrace::ArgP(const char* name, const void* p)
{
    if (CallLog::On()) args_ += (args_.empty() ? "" : ", ") + std::string(name) + (p ? "=ptr" : "=null");
    return *this;
}

// Gives a line such as "1234 FapiDeleteTask(handle=7) -> 0".
void CallTrace::Emit(long long result)
{
    CallLog::Write(std::to_string(GetCurrentProcessId()) + " " + fn_ + "(" + args_ + ") -> " + std::to_string(result));
}

// In a field of 8, "abc" is followed by five zeros and a text of ten characters is cut to seven.
// The size must be at least 1.
void SetField(char* field, size_t size, const std::string& text)
{
    memset(field, 0, size);
    memcpy(field, text.data(), text.size() < size ? text.size() : size - 1);
}

// Stops at size, so a field filled to the brim without a NUL is still read within its bounds.
std::string GetField(const char* field, size_t size)
{
    size_t n = 0;
    while (n < size && field[n]) ++n;
    return std::string(field, n);
}

}  // namespace eng
