#include "hostrun.h"

#include <stdio.h>

#include "hostpath.h"

namespace limngr {

HostCommand::~HostCommand()
{
    Cleanup();
}

bool HostCommand::Start(const std::string& command)
{
    Cleanup();
    char temp[MAX_PATH], base[MAX_PATH];
    if (!GetTempPathA(sizeof temp, temp) || !GetTempFileNameA(temp, "vlh", 0, base))
        return false;
    m_base = base;
    m_script = m_base + ".sh";
    m_rcFile = m_base + ".rc";
    m_pidFile = m_base + ".pid";
    const std::string rcHost = vlhost::HostPath(m_rcFile), pidHost = vlhost::HostPath(m_pidFile),
                      script = vlhost::HostPath(m_script);
    if (rcHost.empty() || pidHost.empty() || script.empty())
        return false;
    const std::string rc = vlhost::ShellWord(rcHost), pid = vlhost::ShellWord(pidHost);
    FILE* f = fopen(m_script.c_str(), "wb");
    if (f == NULL)
        return false;
    // The command runs in the background so that its process number can be kept for a
    // kill; the exit code and the number are renamed into place once complete.
    fprintf(f,
            "PATH=/usr/local/bin:/usr/bin:/bin; export PATH\n"
            "( exec %s ) </dev/null >/dev/null 2>&1 &\n"
            "echo $! >%s.tmp; mv %s.tmp %s\n"
            "wait $! 2>/dev/null\n"
            "echo $? >%s.tmp; mv %s.tmp %s\n",
            command.c_str(), pid.c_str(), pid.c_str(), pid.c_str(), rc.c_str(), rc.c_str(), rc.c_str());
    // A script cut short by a full disk is not run (fclose alone may not tell).
    const bool written = fflush(f) == 0 && !ferror(f);
    if (fclose(f) != 0 || !written) {
        Cleanup();
        return false;
    }
    // The command line is split into words by the Windows rules: double quotes.
    if (!vlhost::StartHostShell("\"" + script + "\"")) {
        Cleanup();
        return false;
    }
    return true;
}

int HostCommand::Wait(const std::function<bool(DWORD)>& tick, DWORD limitMs)
{
    if (m_rcFile.empty())
        return -1;
    const DWORD start = GetTickCount();
    bool killed = false;
    for (;;) {
        if (GetFileAttributesA(m_rcFile.c_str()) != INVALID_FILE_ATTRIBUTES)
            break;
        const DWORD waited = GetTickCount() - start;
        if (!killed && (waited > limitMs || (tick && !tick(waited)))) {
            Kill();
            killed = true;
        }
        if (killed && waited > limitMs + 10000)
            return -1;  // the script itself is gone
        Sleep(50);
    }
    const std::string text = vlhost::ReadSmallFile(m_rcFile);
    if (killed || text.empty())
        return -1;
    return atoi(text.c_str());
}

void HostCommand::Kill()
{
    // The process number appears as soon as the command has started.
    for (int i = 0; i < 100 && GetFileAttributesA(m_pidFile.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(20);
    const int pid = atoi(vlhost::ReadSmallFile(m_pidFile).c_str());
    if (pid > 1) {
        char arguments[64];
        snprintf(arguments, sizeof arguments, "-c \"kill %d\"", pid);
        vlhost::StartHostShell(arguments);
    }
}

void HostCommand::Cleanup()
{
    if (m_base.empty())
        return;
    DeleteFileA(m_script.c_str());
    DeleteFileA(m_rcFile.c_str());
    DeleteFileA(m_pidFile.c_str());
    DeleteFileA(m_base.c_str());
    m_base.clear();
    m_rcFile.clear();
    m_pidFile.clear();
    m_script.clear();
}

}  // namespace limngr
