// Scratch files for the class-extension tests: one fresh folder per test and process (other
// builds of the same tests may run at the same time), removed after it.
#pragma once

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#if defined(_WIN32)
#include <process.h>
#define VLCEXT_GETPID _getpid
#else
#include <unistd.h>
#define VLCEXT_GETPID getpid
#endif

class ScratchDir
{
public:
    ScratchDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "vlcext_" + std::to_string(VLCEXT_GETPID()) + "_"
                           + (info ? info->test_suite_name() : "x") + "_" + (info ? info->name() : "y");
        // The names of parameterized tests contain slashes. Left in, they would make nested
        // folders, of which the destructor would remove the innermost one and leave its parents.
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_dir = std::filesystem::temp_directory_path() / name;
        std::error_code ec;
        // A folder left by an earlier process with the same id is cleared first. Its absence is no
        // error, whereas a failure to create the new folder throws.
        std::filesystem::remove_all(m_dir, ec);
        std::filesystem::create_directories(m_dir);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        // A test may have taken rights away from the folder, which would stop the removal. The
        // error codes keep the destructor from throwing.
        std::filesystem::permissions(m_dir, std::filesystem::perms::all, ec);
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }

private:
    std::filesystem::path m_dir;
};

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}
