/*
 * Builds the joined sound in a third file and moves it over the recording only once both parts are
 * written. FormatBlock fetches the format bytes that decide whether the two files can be joined,
 * and Copy carries the sound across in chunks. The recording is opened for reading alone, so a
 * copy that fails leaves it untouched.
 */
#include "greettake.h"

#include <windows.h>

#include <string>
#include <vector>

#include "riffwave.h"

namespace {

// The format block of an open wave file.
bool FormatBlock(CWaveFile& file, std::vector<unsigned char>& block)
{
    uint16_t size = 0;
    if (!file.GetFormatSize(&size))
        return false;
    block.assign(size, 0);
    return file.ReadFormat(block.data(), size);
}

// Appends up to limit bytes of the file's data from its read offset.
bool Copy(CWaveFile& from, CWaveFile& to, uint64_t limit)
{
    std::vector<unsigned char> buffer(32768);
    while (limit > 0) {
        uint32_t want = limit < buffer.size() ? (uint32_t)limit : (uint32_t)buffer.size();
        uint32_t n = from.Read(buffer.data(), want);
        // Reading nothing without an error means the data has ended, so a limit of UINT64_MAX
        // copies the whole take.
        if (n == 0)
            return from.GetLastError() == WaveFileError::None;
        if (!to.Append(buffer.data(), n))
            return false;
        limit -= n;
    }
    return true;
}

} // namespace

bool GreetJoinTake(const char* recording, const char* take, uint32_t position)
{
    CWaveFile kept, added;
    std::vector<unsigned char> format, takeFormat;
    if (!added.OpenRead(take) || !FormatBlock(added, takeFormat) || !added.Seek(0)) {
        added.Close();
        ::DeleteFileA(take);
        return false;
    }
    if (!kept.OpenRead(recording) || !FormatBlock(kept, format) || format != takeFormat || !kept.Seek(position)) {
        kept.Close();
        added.Close();
        return ::MoveFileExA(take, recording, MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    // The part before the position: from the data's start up to where a play from there
    // would begin.
    uint64_t keep = kept.GetReadOffset() - kept.GetDataStart();
    if (keep > kept.GetDataLength())
        keep = kept.GetDataLength();

    std::string folder(recording);
    // Keeps the trailing separator; a path without one becomes empty, as npos + 1 is 0. Using the
    // recording's own folder keeps the final move on one volume.
    folder.erase(folder.find_last_of("\\/") + 1);
    char joined[MAX_PATH + 1] = "";
    if (folder.empty() || ::GetTempFileNameA(folder.c_str(), "WAV", 0, joined) == 0) {
        added.Close();
        ::DeleteFileA(take);
        return false;
    }
    CWaveFile out;
    bool ok = out.OpenWrite(joined) && out.WriteHeader(format.data(), (uint32_t)format.size()) && kept.Seek(0) &&
              Copy(kept, out, keep) && Copy(added, out, UINT64_MAX);
    // Closed before the move, because an open file can block its own renaming or replacement.
    out.Close();
    kept.Close();
    added.Close();
    ok = ok && ::MoveFileExA(joined, recording, MOVEFILE_REPLACE_EXISTING);
    if (!ok)
        ::DeleteFileA(joined);
    ::DeleteFileA(take);
    return ok;
}
