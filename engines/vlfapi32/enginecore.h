// Pieces shared by the stand-in engines (vlfapi32 and VLVOX32): where their state lives, the
// named objects that guard it, the call log, and small file helpers.
//
// Every process of the suite sees the same engine: the persistent state is kept in files of
// the engine's spool folder, the volatile state (counters, status blocks, line state) in a
// named shared memory section, and each store is guarded by a named mutex. The spool folder
// is the common application data folder's "Vellora\Engine" unless the environment variable
// VL_ENGINE_ROOT names another; the names of the shared objects are derived from the folder,
// so that separate folders (tests running side by side) never share state.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <string>
#include <vector>

namespace eng {

// The spool folder, with a trailing backslash; created on first use.
const std::string& SpoolRoot();
// A name for a kernel object of this engine: "VlEngine.<hash of the root>.<what>".
std::string ObjectName(const char* what);
// Creates a folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);
std::string WithSlash(std::string folder);

// A named mutex held by the calling thread. Abandoned ownership (a holder that died) counts
// as acquired: the state it guards is always consistent on disk (files are replaced whole).
class NamedMutex {
public:
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    bool Acquire(DWORD timeoutMs);
    bool Release();
    HANDLE Handle() const { return h_; }

private:
    HANDLE h_;
};

class MutexHold {
public:
    MutexHold(NamedMutex& m, DWORD timeoutMs) : m_(m), held_(m.Acquire(timeoutMs)) {}
    ~MutexHold() { if (held_) m_.Release(); }
    bool Held() const { return held_; }

private:
    NamedMutex& m_;
    bool held_;
};

// A named shared memory section of a fixed size, zero when first created.
class SharedSection {
public:
    SharedSection(const std::string& name, size_t size);
    ~SharedSection();
    void* Data() const { return view_; }
    bool Created() const { return created_; }

private:
    HANDLE h_ = nullptr;
    void* view_ = nullptr;
    bool created_ = false;
};

// Whole-file helpers. WriteFileAtomic writes a temporary file beside the target and then
// replaces the target, so that a failure never leaves a half-written file.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);
bool FileExists(const std::string& path);
bool CopyOneFile(const std::string& from, const std::string& to);

// Call log: when a log file is set (VL_ENGINE_LOG, or the line simulator's "log" command),
// every engine call appends one line: process id, function, arguments, record bytes in hex,
// and the result.
class CallLog {
public:
    // The path lives in a shared section of its own, seen by both engines in every process;
    // VL_ENGINE_LOG gives its first value.
    static void SetPath(const char* path);
    static bool On();
    static void Write(const std::string& line);
};

std::string Hex(const void* data, size_t size);
std::string Str(const char* text);   // quoted, or null

// Builds the log line "Name(args) -> result" and writes it when logging is on.
class CallTrace {
public:
    explicit CallTrace(const char* function) : fn_(function) {}
    CallTrace& Arg(const char* name, long long v);
    CallTrace& ArgU(const char* name, unsigned long long v);
    CallTrace& ArgS(const char* name, const char* text);
    CallTrace& ArgB(const char* name, const void* data, size_t size);
    CallTrace& ArgP(const char* name, const void* p);
    template <class R>
    R Done(R result)
    {
        if (CallLog::On()) Emit(static_cast<long long>(result));
        return result;
    }
    // Adds record bytes produced by the call (an output block), then the result.
    template <class R>
    R DoneOut(R result, const void* out, size_t size)
    {
        if (CallLog::On()) {
            ArgB("out", out, size);
            Emit(static_cast<long long>(result));
        }
        return result;
    }

private:
    void Emit(long long result);
    const char* fn_;
    std::string args_;
};

// Copies text into a fixed field: at most size - 1 characters, NUL-padded.
void SetField(char* field, size_t size, const std::string& text);
std::string GetField(const char* field, size_t size);

}  // namespace eng
