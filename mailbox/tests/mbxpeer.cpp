// A second process on the voice engine's mailbox database, for the mailbox library's tests.
// It works on raw 2457-byte records (files of exactly that size), never through the
// library's record type, so that what it writes and reads is checked independently.
//
//   mbxpeer DB put FILE            store the record in FILE under its number (update)
//   mbxpeer DB get NUMBER FILE     write the stored record to FILE
//   mbxpeer DB delete NUMBER
//   mbxpeer DB default NUMBER      make it the default mailbox
//   mbxpeer DB hold NAME MS        open the database, signal event NAME.open, keep it open
//                                  until event NAME.release or MS milliseconds, then close
//   mbxpeer - ready                nothing: the program started (with the engine loaded)
//   mbxpeer - text HWND FILE       write the text a window of another process gives
//                                  WM_GETTEXT (HWND in hexadecimal) to FILE
// Exit code 0 when done, 1 when the engine refused, 2 for bad arguments or files.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "vlvox32.h"

namespace {

const size_t kSize = 2457;

// While another process holds the database the engine answers busy: wait for it to let go,
// sleeping between tries so that the holder gets the processor on a small machine.
bool OpenDb(const char* path)
{
    for (;;) {
        int32_t r = VoxOpenMailboxStore(0, 0, path);
        if (r == 0)
            return true;
        if (r != 3)
            return false;
        Sleep(1);
    }
}

void CloseDb()
{
    while (VoxCloseMailboxStore() == 0)
        Sleep(1);
}

bool ReadFileBytes(const char* path, std::vector<unsigned char>& out)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    out.assign(kSize + 1, 0);
    size_t n = fread(out.data(), 1, out.size(), f);
    fclose(f);
    out.resize(n);
    return n == kSize;
}

bool WriteFileBytes(const char* path, const unsigned char* data)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    bool ok = fwrite(data, 1, kSize, f) == kSize;
    return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const char* db = argv[1];
    std::string cmd = argv[2];

    if (cmd == "ready" && argc == 3)
        return 0;
    if (cmd == "text" && argc == 5) {
        HWND wnd = (HWND)(uintptr_t)strtoull(argv[3], nullptr, 16);
        char text[256] = {};
        DWORD_PTR got = 0;
        if (!SendMessageTimeoutA(wnd, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_NORMAL, 30000, &got))
            return 1;
        FILE* f = fopen(argv[4], "wb");
        if (!f)
            return 2;
        fputs(text, f);
        return fclose(f) == 0 ? 0 : 2;
    }
    if (cmd == "hold" && argc == 5) {
        std::string name = argv[3];
        HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, (name + ".open").c_str());
        HANDLE release = CreateEventA(nullptr, TRUE, FALSE, (name + ".release").c_str());
        if (!OpenDb(db))
            return 1;
        SetEvent(opened);
        WaitForSingleObject(release, (DWORD)atoi(argv[4]));
        CloseDb();
        return 0;
    }

    std::vector<unsigned char> record;
    if (cmd == "put" && argc == 4 && !ReadFileBytes(argv[3], record))
        return 2;
    if (!OpenDb(db))
        return 1;
    int rc = 2;
    if (cmd == "put" && argc == 4) {
        rc = VoxUpdateMailbox(reinterpret_cast<const MAILBOX_RECORD*>(record.data())) ? 0 : 1;
    } else if (cmd == "get" && argc == 5) {
        std::vector<unsigned char> buf(kSize, 0);
        buf[0] = kSize & 0xff;
        buf[1] = kSize >> 8;
        if (VoxReadMailbox((uint32_t)strtoul(argv[3], nullptr, 10),
                           reinterpret_cast<MAILBOX_RECORD*>(buf.data()), kSize))
            rc = WriteFileBytes(argv[4], buf.data()) ? 0 : 2;
        else
            rc = 1;
    } else if (cmd == "delete" && argc == 4) {
        rc = VoxDeleteMailbox((uint32_t)strtoul(argv[3], nullptr, 10)) ? 0 : 1;
    } else if (cmd == "default" && argc == 4) {
        rc = VoxSetDefaultMailbox((uint32_t)strtoul(argv[3], nullptr, 10)) ? 0 : 1;
    }
    CloseDb();
    return rc;
}
