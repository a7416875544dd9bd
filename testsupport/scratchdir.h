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

class ScratchDir
{
public:
    // prefix names the module whose tests use the folder, e.g. "vlimg".
    explicit ScratchDir(const std::string& prefix)
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = prefix + "-" + std::to_string(ProcessId());
        if (info)
            name += std::string("-") + info->test_suite_name() + "-" + info->name();
        for (char& c : name)
            if (c == '/' || c == '\\')
                c = '_';
        m_path = std::filesystem::temp_directory_path() / name;
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
        std::filesystem::create_directories(m_path);
    }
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
