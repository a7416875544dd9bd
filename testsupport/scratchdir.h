// A scratch folder of the running test: one per process and test, made empty on creation
// and removed with the object. Test runs of several trees, and several clones of the
// project, may run on one machine at once, so a folder name is never shared between them.
#pragma once
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <system_error>
#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace vltest {

inline int ProcessId()
{
#if defined(_WIN32)
    return _getpid();
#else
    return int(getpid());
#endif
}

// The folder of the running test, made empty; prefix names the module whose tests use it,
// e.g. "vlimg". The caller removes it (or keeps a ScratchDir, which does).
inline std::filesystem::path MakeScratchDir(const std::string& prefix)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "-" + std::to_string(ProcessId());
    if (info)
        name += std::string("-") + info->test_suite_name() + "-" + info->name();
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    std::filesystem::create_directories(path);
    return path;
}

class ScratchDir
{
public:
    explicit ScratchDir(const std::string& prefix) : m_path(MakeScratchDir(prefix)) {}
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const char* name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace vltest
