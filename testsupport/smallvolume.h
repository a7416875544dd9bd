// A small volume for Windows tests that save onto a full disk: a tmpfs of the host mounted on
// a folder inside the test's own scratch folder (so the test's Wine prefix reaches it through
// the folder's own Windows path), filled to its last page on request, and unmounted when the
// object goes, on every path out of the test. Mounting needs the host's root (CI runs as
// root); where it cannot be had, Mounted() is false and Reason() says why, and the test skips
// itself with VL_SKIP_WITHOUT_SMALL_VOLUME.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "hostpath.h"
#include "hostrun.h"

namespace vltest {

class SmallVolume
{
public:
    // Mounts a tmpfs of sizeKiB on the folder "volume" inside scratchFolder (a Windows path).
    explicit SmallVolume(const std::string& scratchFolder, unsigned sizeKiB = 256)
        : m_host("vlsmallvol"), m_path(scratchFolder + "\\volume")
    {
        CreateDirectoryA(m_path.c_str(), NULL);
        m_unix = vlhost::HostPath(m_path);
        if (m_unix.empty()) {
            m_reason = "no host path for " + m_path + " (not under Wine)";
            return;
        }
        std::string output;
        if (RunHost(m_host, "test \"$(id -u)\" = 0", &output) != 0) {
            m_reason = "mounting a small volume needs the host's root; this test runs without it";
            return;
        }
        const std::string mount = "mount -t tmpfs -o size=" + std::to_string(sizeKiB) + "k vltest-small " +
                                  vlhost::ShellWord(m_unix);
        if (RunHost(m_host, mount, &output) != 0) {
            m_reason = "the small volume could not be mounted: " + output;
            return;
        }
        m_mounted = true;
    }
    ~SmallVolume() { Unmount(); }
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Reason() const { return m_reason; }
    // The Windows path of the volume's root folder, and of a file in it.
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "\\" + name; }

    // Takes every free page of the volume but leaveKiB (whole pages of 4 KiB) with a file of
    // its own; true when exactly that much room is left.
    bool Fill(unsigned leaveKiB = 0)
    {
        if (!m_mounted)
            return false;
        const std::string filler = vlhost::ShellWord(m_unix + "/.filler-" + std::to_string(++m_fillers));
        std::string command = "dd if=/dev/zero of=" + filler + " bs=4096 2>/dev/null; true";
        if (leaveKiB > 0)
            command += "; truncate -s -" + std::to_string(leaveKiB) + "K " + filler;
        RunHost(m_host, command);
        return FreeBytes() == (unsigned long long)leaveKiB * 1024;
    }
    // Gives back what Fill took.
    void Unfill()
    {
        if (m_mounted)
            RunHost(m_host, "rm -f " + vlhost::ShellWord(m_unix) + "/.filler-*");
    }
    unsigned long long FreeBytes() const
    {
        ULARGE_INTEGER available;
        if (!GetDiskFreeSpaceExA((m_path + "\\").c_str(), &available, NULL, NULL))
            return ~0ull;
        return available.QuadPart;
    }

    // Unmounts the volume (lazily when a file on it is still open); the destructor does it.
    void Unmount()
    {
        if (!m_mounted)
            return;
        m_mounted = false;
        RunHost(m_host, "umount " + vlhost::ShellWord(m_unix) + " 2>/dev/null || umount -l " + vlhost::ShellWord(m_unix));
    }

private:
    HostDir m_host;   // the scripts that run the host's commands
    std::string m_path, m_unix, m_reason;
    bool m_mounted = false;
    unsigned m_fillers = 0;
};

}  // namespace vltest

// Skips the running test, saying why, when the volume could not be mounted.
#define VL_SKIP_WITHOUT_SMALL_VOLUME(volume) \
    do { \
        if (!(volume).Mounted()) \
            GTEST_SKIP() << (volume).Reason(); \
    } while (0)
