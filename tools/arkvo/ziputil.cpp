/*
 * Converts paths, libzip errors and file times into the plain strings and time_t values used
 * around an archive, and deletes temporary files that were never released.
 */
#include "ziputil.h"
#include "arkvo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

namespace fs = std::filesystem;

namespace Arkvo {

std::string toUtf8(const fs::path &path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char *>(text.data()), text.size());
}

std::string genericUtf8(const fs::path &path) {
    const std::u8string text = path.generic_u8string();
    return std::string(reinterpret_cast<const char *>(text.data()), text.size());
}

fs::path fromUtf8(const std::string &text) {
    // Going through char8_t makes the path decode the bytes as UTF-8 rather than the platform's
    // narrow encoding.
    return fs::path(std::u8string(reinterpret_cast<const char8_t *>(text.data()), text.size()));
}

std::string quoted(const fs::path &path) {
    return '"' + toUtf8(path) + '"';
}

std::string zipErrorText(zip_t *archive) {
    return zip_error_strerror(zip_get_error(archive));
}

std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied first, because zip_error_fini frees the storage the message may live in.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string randomToken() {
    std::random_device device;
    std::uniform_int_distribution<unsigned long> digit(0, 0xffffffffUL);
    // Eight zero-padded digits plus the terminator; 255 becomes "000000ff".
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08lx", digit(device));
    return buffer;
}

std::time_t toTimeT(fs::file_time_type time) {
    return std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(time));
}

fs::file_time_type fromTimeT(std::time_t time) {
    return std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(time));
}

TempFiles::~TempFiles() {
    for (const fs::path &path : m_paths) {
        // The error_code overload keeps a failed removal from throwing out of the destructor, so
        // the remaining paths are still tried.
        std::error_code ec;
        fs::remove(path, ec);
    }
}

void TempFiles::add(const fs::path &path) {
    m_paths.push_back(path);
}

void TempFiles::release(const fs::path &path) {
    // Drops every equal entry; paths compare by spelling, so pass the one given to add.
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
}

} // namespace Arkvo
