// Whole files and hand-laid records of the fax-on-demand list file, for the list tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace listtest {

inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// The bytes of one record: the document's number, then its path in the rest of 260 bytes.
inline std::string Record(uint32_t number, const std::string& path)
{
    std::string r(260, '\0');
    for (int i = 0; i < 4; ++i)
        r[i] = char(number >> (8 * i) & 0xFF);
    r.replace(4, path.size(), path);
    return r;
}

}  // namespace listtest
