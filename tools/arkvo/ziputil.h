#pragma once

#include <zip.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Arkvo {

struct ZipDiscard {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

// Paths travel through libzip and the archive as UTF-8.
std::string toUtf8(const std::filesystem::path &path);
std::string genericUtf8(const std::filesystem::path &path); // with '/' separators
std::filesystem::path fromUtf8(const std::string &text);

std::string zipErrorText(zip_t *archive);
std::string zipErrorText(int code);

// A random hex token that keeps temporary names of concurrent runs apart.
std::string randomToken();

std::time_t toTimeT(std::filesystem::file_time_type time);
std::filesystem::file_time_type fromTimeT(std::time_t time);

// Removes the listed files when it goes out of scope, unless they were released.
class TempFiles {
public:
    TempFiles() = default;
    TempFiles(const TempFiles &) = delete;
    TempFiles &operator=(const TempFiles &) = delete;
    ~TempFiles();

    void add(const std::filesystem::path &path);
    void release(const std::filesystem::path &path);

private:
    std::vector<std::filesystem::path> m_paths;
};

} // namespace Arkvo
