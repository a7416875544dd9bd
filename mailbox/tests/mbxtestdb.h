// The mailbox database of the stand-in voice engine as the mailbox tests use it: raw records
// built and decoded at their byte offsets, independently of the library's record type; a
// second process (mbxpeer) that stores, reads, deletes and holds records; and a fixture that
// gives each test its own data folder in the configuration store.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <string>
#include <utility>
#include <vector>

#include "childprogram.h"
#include "guitest.h"
#include "testenv.h"
#include "vlpcfg.h"
#include "vlvox32.h"

namespace mbxtest {

const size_t kSize = 2457;
typedef std::vector<unsigned char> Bytes;

// ---- Raw records ------------------------------------------------------------------------

inline unsigned U16(const Bytes& b, size_t off) { return b[off] | (b[off + 1] << 8); }
inline int I16(const Bytes& b, size_t off) { return (int16_t)U16(b, off); }
inline uint32_t U32(const Bytes& b, size_t off)
{
    return b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | ((uint32_t)b[off + 3] << 24);
}
inline std::string Text(const Bytes& b, size_t off, size_t width)
{
    std::string s;
    for (size_t i = 0; i < width && b[off + i] != 0; ++i)
        s += (char)b[off + i];
    return s;
}
inline void Put16(Bytes& b, size_t off, unsigned v) { b[off] = v & 0xff; b[off + 1] = (v >> 8) & 0xff; }
inline void Put32(Bytes& b, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + i] = (v >> (8 * i)) & 0xff;
}
inline void PutText(Bytes& b, size_t off, size_t width, const std::string& s)
{
    for (size_t i = 0; i < width; ++i)
        b[off + i] = i < s.size() ? (unsigned char)s[i] : 0;
}

// A record whose every byte carries a pattern, with the common part filled in: any byte the
// library or the engine loses or moves shows against it.
inline Bytes PatternRecord(uint32_t number, int type, const std::string& name)
{
    Bytes b(kSize);
    for (size_t i = 0; i < kSize; ++i)
        b[i] = (unsigned char)(i * 7 + 3);
    Put32(b, 0, kSize);
    Put16(b, 8, (unsigned)type);
    Put32(b, 10, number);
    PutText(b, 14, 40, name);
    Put16(b, 54, 0);           // PasswordRequired
    PutText(b, 56, 16, "");    // Password
    Put16(b, 636, 1);          // AskPasswordLocally
    Put16(b, 638, 0);          // AskPasswordRemoteOnly
    if (type == 1) {
        Put16(b, 692, 0xFFFF);  // unsigned: read as 65535
        Put16(b, 694, 0x8001);  // signed: read as -32767
        PutText(b, 696, 40, "0049301234567");
        PutText(b, 1308, 40, "555-0100");
        PutText(b, 1385, 256, "C:\\logos\\empresa.bmp");
        PutText(b, 1641, 256, "Centralita");
        PutText(b, 1897, 256, "Mensajes nuevos");
    } else if (type == 2) {
        PutText(b, 642, 256, "C:\\fod\\lista.fod");
    }
    return b;
}

// A voice/fax mailbox whose numbers are within what the configuration pages accept.
inline Bytes VoiceRecord(uint32_t number, const std::string& name)
{
    Bytes b = PatternRecord(number, 1, name);
    Put16(b, 996, 3);    // NotifyFaxRetries
    Put16(b, 1302, 1);   // NotifyVoiceRetries
    Put16(b, 1353, 60);  // MaxMessageLength
    Put16(b, 1359, 2);   // MinMessageLength
    return b;
}

// Offsets at which two records differ.
inline std::vector<size_t> Differences(const Bytes& a, const Bytes& b)
{
    std::vector<size_t> out;
    for (size_t i = 0; i < kSize && i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            out.push_back(i);
    return out;
}

inline bool Within(const std::vector<size_t>& offsets, std::vector<std::pair<size_t, size_t>> ranges)
{
    for (size_t off : offsets) {
        bool inside = false;
        for (auto& r : ranges)
            inside = inside || (off >= r.first && off < r.first + r.second);
        if (!inside) {
            ADD_FAILURE() << "byte " << off << " changed";
            return false;
        }
    }
    return true;
}

// ---- The peer process -------------------------------------------------------------------

// The peer, built beside this program.
inline std::string PeerPath() { return vltest::ProgramFolder() + "mbxpeer.exe"; }

// Starts the peer; its process handle (null when it did not start).
inline HANDLE StartPeer(const std::vector<std::string>& args) { return vltest::StartProcess(PeerPath(), args); }

// Runs the peer to its end, however long a slow machine takes (the test runner bounds the
// whole run); its exit code, -1 when it did not start.
inline int Peer(const std::vector<std::string>& args) { return vltest::RunProcess(PeerPath(), args); }

// Waits until a held database is open (its event), or until the holder ended without
// opening it; true when it is open.
inline bool WaitUntilHeld(HANDLE opened, HANDLE holder)
{
    HANDLE both[2] = {opened, holder};
    return WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0;
}

// Makes sure the Wine session serves windows and starts programs before the first test:
// the desktop window is up (on a cold start its process comes up slowly, and a program
// started meanwhile may fail to start at all) and a peer runs to its end.
class PeerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        EXPECT_TRUE(vltest::WaitForDesktop()) << "the desktop window did not come up";
        ASSERT_EQ(Peer({"-", "ready"}), 0) << "the peer process does not run";
    }
};

inline ::testing::Environment* const kPeerEnvironment =
    ::testing::AddGlobalTestEnvironment(new PeerEnvironment);

// ---- Fixture ----------------------------------------------------------------------------

inline std::string TempFolder()
{
    char buf[MAX_PATH];
    GetTempPathA(MAX_PATH, buf);
    return std::string(buf) + "vlmbox32_tests\\";
}

inline void RemoveFolder(const std::string& folder)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveFolder(folder + name + "\\");
            else
                DeleteFileA((folder + name).c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

// Whether the stand-in engine serves the mailbox database yet.
inline bool EngineServesDatabase()
{
    std::string folder = TempFolder() + "probe\\";
    RemoveFolder(folder);
    CreateDirectoryA(TempFolder().c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    bool served = VoxOpenMailboxStore(0, 0, (folder + "DEFAULT.MBX").c_str()) == VOX_STORE_OPENED;
    if (served)
        VoxCloseMailboxStore();
    RemoveFolder(folder);
    return served;
}

// Each test in a folder of its own, which is the data folder of the configuration store; the
// database there starts empty.
class MailboxDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetConfig();
        if (!EngineServesDatabase())
            GTEST_SKIP() << "the stand-in voice engine does not serve the mailbox database";
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = TempFolder() + info->name();  // no trailing backslash: the store adds it
        RemoveFolder(folder + "\\");
        CreateDirectoryA(folder.c_str(), nullptr);
        db = folder + "\\DEFAULT.MBX";
        SetConfigString(CFGSTR_DATA_DIR, folder.c_str(), 0);
        UpdateConfig();
    }

    void TearDown() override
    {
        if (!folder.empty())
            RemoveFolder(folder + "\\");
    }

    // Makes another folder (a small volume) the data folder, with the database there.
    void MoveDataFolder(const std::string& to)
    {
        SetConfigString(CFGSTR_DATA_DIR, to.c_str(), 0);
        UpdateConfig();
        db = to + "\\DEFAULT.MBX";
    }
    void Put(const Bytes& record)
    {
        std::string file = folder + "\\put.bin";
        FILE* f = fopen(file.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(record.data(), 1, record.size(), f);
        fclose(f);
        ASSERT_EQ(Peer({db, "put", file}), 0);
    }

    // The record as another process reads it; empty when it cannot be read.
    Bytes Get(uint32_t number)
    {
        std::string file = folder + "\\get.bin";
        DeleteFileA(file.c_str());
        if (Peer({db, "get", std::to_string(number), file}) != 0)
            return Bytes();
        Bytes b(kSize + 1);
        FILE* f = fopen(file.c_str(), "rb");
        if (!f)
            return Bytes();
        b.resize(fread(b.data(), 1, b.size(), f));
        fclose(f);
        return b;
    }

    // The record as the engine's database file holds it, read straight from the file: a
    // 32-byte header ("VLMB", version, stamp, default, count, record size) and the records.
    Bytes StoredInFile(uint32_t number)
    {
        FILE* f = fopen(db.c_str(), "rb");
        if (!f)
            return Bytes();
        Bytes file;
        unsigned char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
            file.insert(file.end(), chunk, chunk + n);
        fclose(f);
        if (file.size() < 32 || memcmp(file.data(), "VLMB", 4) != 0 || U32(file, 20) != kSize)
            return Bytes();
        uint32_t count = U32(file, 16);
        for (uint32_t i = 0; i < count && 32 + (i + 1) * kSize <= file.size(); ++i) {
            size_t at = 32 + i * kSize;
            if (U32(file, at + 10) == number)
                return Bytes(file.begin() + at, file.begin() + at + kSize);
        }
        return Bytes();
    }

    void SeedThree()
    {
        Put(PatternRecord(100, 1, "Ventas"));
        Put(PatternRecord(200, 2, "Documentos"));
        Put(PatternRecord(300, 3, "Datos"));
        ASSERT_EQ(Peer({db, "default", "100"}), 0);
    }

    std::string folder, db;
};

}  // namespace mbxtest
