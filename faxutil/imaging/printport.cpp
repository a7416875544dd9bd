#include <afx.h>
#include <afxstrm.h>

#include "printport.h"

#include <winspool.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "hostpath.h"

namespace {

bool HoldsPostScript(const char* path)
{
    char head[4] = {};
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD got = 0;
    ReadFile(file, head, sizeof head, &got, NULL);
    CloseHandle(file);
    return got == 4 && memcmp(head, "%!PS", 4) == 0;
}

std::string PrinterPort(const char* printer)
{
    HANDLE h = NULL;
    if (!OpenPrinterA((LPSTR)printer, &h, NULL))
        return std::string();
    DWORD needed = 0;
    GetPrinterA(h, 5, NULL, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    std::string port;
    if (needed && GetPrinterA(h, 5, buffer.data(), needed, &needed)) {
        const PRINTER_INFO_5A* info = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data());
        if (info->pPortName)
            port = info->pPortName;
    }
    ClosePrinter(h);
    return port;
}

// The command Wine's spooler pipes the port's jobs into (the value begins with '|').
std::string PortCommand(const std::string& port)
{
    HKEY key;
    if (port.empty() || RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Printing\\Spooler", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::string();
    char value[2048] = {};
    DWORD size = sizeof value - 1, type = 0;
    LONG r = RegQueryValueExA(key, port.c_str(), NULL, &type, (BYTE*)value, &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || type != REG_SZ || value[0] != '|')
        return std::string();
    return value + 1;
}

}  // namespace

PortDelivery DeliverOutputToPort(const char* printer, const char* output, WORD formats, WORD resolution)
{
    if (printer == NULL || output == NULL)
        return portNothingToDo;
    const std::string command = PortCommand(PrinterPort(printer));
    const std::string input = vlhost::HostPath(output);
    if (command.empty() || input.empty())
        return portNothingToDo;
    if (!HoldsPostScript(output))
        return portNotPostScript;   // written by the printer's own driver, or not at all

    // The command runs on the host, where this process cannot wait for it: a script runs it
    // and leaves its exit code in a file of its own, renamed into place at the end. The job's
    // PostScript is first moved to the host's temporary folder, so that the fax document the
    // command writes in its place has the room the PostScript took (a nearly full folder that
    // holds the one holds the other).
    char temp[MAX_PATH], base[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    if (!GetTempFileNameA(temp, "vlp", 0, base))
        return portFailed;
    const std::string script = std::string(base) + ".sh", done = std::string(base) + ".rc";
    const std::string doneUnix = vlhost::HostPath(done), scriptUnix = vlhost::HostPath(script);
    bool ok = false;
    FILE* f = fopen(script.c_str(), "wb");
    if (f && !doneUnix.empty() && !scriptUnix.empty()) {
        char numbers[64];
        snprintf(numbers, sizeof numbers, "VL_FAX_FORMATS=%u VL_FAX_RESOLUTION=%u", formats, resolution);
        const std::string inputWord = vlhost::ShellWord(input), doneWord = vlhost::ShellWord(doneUnix);
        fprintf(f, "VL_FAX_OUTPUT=%s %s; export VL_FAX_OUTPUT VL_FAX_FORMATS VL_FAX_RESOLUTION\n"
                   "ps=$(mktemp \"${TMPDIR:-/tmp}/vlfaxout.XXXXXX\") && cat <%s >\"$ps\" && rm -f %s &&\n"
                   "  ( %s ) <\"$ps\"\necho $? >%s.tmp\n[ -n \"$ps\" ] && rm -f \"$ps\"\nmv %s.tmp %s\n",
                vlhost::ShellWord(output).c_str(), numbers, inputWord.c_str(), inputWord.c_str(), command.c_str(),
                doneWord.c_str(), doneWord.c_str(), doneWord.c_str());
        const bool written = AfxCloseWrittenStream(f) == 0;   // a script cut short is not run
        f = NULL;
        if (written && vlhost::StartHostShell(scriptUnix)) {
            // Rendering a long job takes a while; a port that never ends is given up on.
            for (int i = 0; i < 6000 && GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
                Sleep(20);
            ok = vlhost::ReadSmallFile(done).compare(0, 1, "0") == 0 &&
                 vlhost::ReadSmallFile(done).size() <= 2;
        }
    }
    if (f)
        fclose(f);
    DeleteFileA(script.c_str());
    DeleteFileA(done.c_str());
    DeleteFileA(base);
    if (!ok) {
        DeleteFileA(output);
        return portFailed;
    }
    return portDelivered;
}
