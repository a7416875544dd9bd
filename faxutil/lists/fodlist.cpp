// Fax-on-demand list files and touch-tone maps.
#include "fodlist.h"

#include <afxstrm.h>

#include <cstdio>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

FOD_LIST_ENTRY FodMakeRecord(uint32_t number, const char* path)
{
    FOD_LIST_ENTRY r;
    memset(&r, 0, sizeof r);
    r.DocumentNumber = number;
    // At most 254 characters are copied into a zeroed field of 256 bytes, so the path is
    // terminated even when it was cut.
    if (path != nullptr)
        strncpy(r.Path, path, FOD_PATH_MAX);
    return r;
}

CString FodRecordPath(const FOD_LIST_ENTRY& record)
{
    // The bytes come from a file and may fill the field without a NUL, so the search is bounded by
    // the field.
    size_t n = strnlen(record.Path, sizeof record.Path);
    return CString(record.Path, (int)n);
}

bool FodReadRecord(const char* file, int index, FOD_LIST_ENTRY& record)
{
    if (file == nullptr || index < 0)
        return false;
    FILE* f = fopen(file, "rb");
    if (f == nullptr)
        return false;
    // Record 3 starts at byte 780. Seeking past the end succeeds, so it is the short read that
    // reveals a missing record.
    bool ok = fseek(f, (long)index * FOD_RECORD_SIZE, SEEK_SET) == 0 &&
              fread(&record, 1, sizeof record, f) == sizeof record;
    fclose(f);
    return ok;
}

std::vector<FOD_LIST_ENTRY> FodReadList(const char* file, size_t limit)
{
    std::vector<FOD_LIST_ENTRY> records;
    if (file == nullptr)
        return records;
    FILE* f = fopen(file, "rb");
    if (f == nullptr)
        return records;
    FOD_LIST_ENTRY r;
    while (records.size() < limit && fread(&r, 1, sizeof r, f) == sizeof r)
        records.push_back(r);
    fclose(f);
    return records;
}

// Puts the written file in place of the old one in one step.
static bool ReplaceFile(const std::string& from, const char* to)
{
#if defined(_WIN32)
    // Without the replace flag the move would fail whenever the list already exists.
    return MoveFileExA(from.c_str(), to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return rename(from.c_str(), to) == 0;
#endif
}

bool FodWriteList(const char* file, const std::vector<FOD_LIST_ENTRY>& records)
{
    if (file == nullptr || *file == 0)
        return false;
    // The new file lies in the folder of the old one, so the replacement is a rename within one
    // volume.
    std::string temp = std::string(file) + ".new";
    FILE* f = fopen(temp.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = true;
    for (const FOD_LIST_ENTRY& r : records)
        if (fwrite(&r, 1, sizeof r, f) != sizeof r) {
            ok = false;
            break;
        }
    // A full disk may show only when buffered data goes out, so this result counts as much as
    // those of fwrite. It must come before the rename.
    if (AfxCloseWrittenStream(f) != 0)
        ok = false;
    if (ok)
        ok = ReplaceFile(temp, file);
    if (!ok)
        remove(temp.c_str());
    return ok;
}
