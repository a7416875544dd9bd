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

// What both kinds of volume share: the folder inside the test's scratch folder that the
// volume is mounted on, the scripts that run the host's commands, and why it could not be.
class ScratchMount
{
public:
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Reason() const { return m_reason; }
    // The Windows path of the volume's root folder, and of a file in it.
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "\\" + name; }

protected:
    ScratchMount(const char* hostName, const std::string& path) : m_host(hostName), m_path(path) {}

    // Makes the folder and gives its host path; empty, with the reason, when there is none or
    // the host's root that mounting needs cannot be had.
    std::string MountPoint(const std::string& folder)
    {
        CreateDirectoryA(folder.c_str(), NULL);
        const std::string unix = vlhost::HostPath(folder);
        if (unix.empty()) {
            m_reason = "no host path for " + folder + " (not under Wine)";
            return std::string();
        }
        if (RunHost(m_host, "test \"$(id -u)\" = 0") != 0) {
            m_reason = "mounting a small volume needs the host's root; this test runs without it";
            return std::string();
        }
        return unix;
    }
    // Unmounts what is mounted on the folder, lazily when a file on it is still open.
    void UnmountFolder(const std::string& unix)
    {
        RunHost(m_host, "umount " + vlhost::ShellWord(unix) + " 2>/dev/null || umount -l " + vlhost::ShellWord(unix));
    }

    HostDir m_host;   // the scripts that run the host's commands
    std::string m_path, m_unix, m_reason;
    bool m_mounted = false;
};

class SmallVolume : public ScratchMount
{
public:
    // Mounts a tmpfs of sizeKiB on the folder "volume" inside scratchFolder (a Windows path).
    explicit SmallVolume(const std::string& scratchFolder, unsigned sizeKiB = 256)
        : ScratchMount("vlsmallvol", scratchFolder + "\\volume")
    {
        m_unix = MountPoint(m_path);
        if (m_unix.empty())
            return;
        std::string output;
        const std::string mount = "mount -t tmpfs -o size=" + std::to_string(sizeKiB) + "k vltest-small " +
                                  vlhost::ShellWord(m_unix);
        if (RunHost(m_host, mount, &output) != 0) {
            m_reason = "the small volume could not be mounted: " + output;
            return;
        }
        m_mounted = true;
    }
    ~SmallVolume() { Unmount(); }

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
        UnmountFolder(m_unix);
    }

private:
    unsigned m_fillers = 0;
};

// A volume that takes writes it cannot put on its device later, as a thinly provisioned disk
// or a share whose store runs out does: a file system on an image file whose own store (a
// small tmpfs beside it in the scratch folder) Exhaust fills. After that, writes still
// succeed into the system's cache; only a flush to the device finds there is no room. Needs
// the host's root as SmallVolume does; unmounted when the object goes.
class OvercommittedVolume : public ScratchMount
{
public:
    explicit OvercommittedVolume(const std::string& scratchFolder)
        : ScratchMount("vlovervol", scratchFolder + "\\volume")
    {
        m_unix = MountPoint(m_path);
        m_store = m_unix.empty() ? std::string() : MountPoint(scratchFolder + "\\volume-store");
        if (m_store.empty())
            return;
        std::string output;
        if (RunHost(m_host, "mount -t tmpfs -o size=1024k vltest-store " + vlhost::ShellWord(m_store), &output) != 0) {
            m_reason = "the volume's store could not be mounted: " + output;
            return;
        }
        m_storeMounted = true;
        // Blocks of a whole page, so that every block a new file takes is a page the store
        // does not hold yet.
        const std::string image = vlhost::ShellWord(m_store + "/image");
        if (RunHost(m_host, "PATH=$PATH:/usr/sbin:/sbin; truncate -s 16M " + image + " && mkfs.ext2 -q -F -b 4096 " +
                                image + " && mount -o loop,errors=continue " + image + " " + vlhost::ShellWord(m_unix),
                    &output) != 0) {
            m_reason = "the volume could not be made: " + output;
            return;
        }
        m_mounted = true;
    }
    ~OvercommittedVolume() { Unmount(); }

    // Puts what is written so far on the device, then fills the store: the volume still shows
    // its room, but nothing written from now on can reach the device. True when the store is
    // full.
    bool Exhaust()
    {
        if (!m_mounted)
            return false;
        RunHost(m_host, "sync -f " + vlhost::ShellWord(m_unix) + "; dd if=/dev/zero of=" + vlhost::ShellWord(m_store + "/.filler") +
                            " bs=4096 2>/dev/null; true");
        return RunHost(m_host, "test \"$(stat -f -c %a " + vlhost::ShellWord(m_store) + ")\" = 0") == 0;
    }

    // Unmounts the volume and its store; the destructor does it.
    void Unmount()
    {
        if (m_mounted) {
            m_mounted = false;
            UnmountFolder(m_unix);
        }
        if (m_storeMounted) {
            m_storeMounted = false;
            UnmountFolder(m_store);
        }
    }

private:
    std::string m_store;
    bool m_storeMounted = false;
};

}  // namespace vltest

// Skips the running test, saying why, when the volume could not be mounted.
#define VL_SKIP_WITHOUT_SMALL_VOLUME(volume) \
    do { \
        if (!(volume).Mounted()) \
            GTEST_SKIP() << (volume).Reason(); \
    } while (0)
