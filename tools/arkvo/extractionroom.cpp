/*
 * Checks before an extraction whether the declared files fit in the free space. The constructor
 * asks the file system once for the free bytes and, outside Windows, for the block size; the later
 * checks use those stored figures. Each size is rounded up to whole blocks and added up. Sums and
 * products stop at the largest 64-bit value instead of wrapping, because a huge declared size
 * could otherwise come out small and pass.
 */
#include "extractionroom.h"
#include "arkvo.h"

#include <cerrno>
#include <cstring>
#include <limits>

#ifndef _WIN32
#include <sys/statvfs.h>
#endif

namespace fs = std::filesystem;

namespace Arkvo {

namespace {

constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();

std::uint64_t sum(std::uint64_t a, std::uint64_t b) {
    return a > most - b ? most : a + b;
}

std::string bytes(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

fs::path existingFolder(const fs::path &folder) {
    fs::path path = folder;
    std::error_code ec;
    // The parent of a root is the root itself, so without the last test the climb would never end.
    while (!fs::exists(path, ec) && path.has_parent_path() && path.parent_path() != path)
        path = path.parent_path();
    return path;
}

} // namespace

ExtractionRoom::ExtractionRoom(const fs::path &folder)
    : m_folder(folder) {
    const fs::path existing = existingFolder(folder);
#ifndef _WIN32
    struct statvfs info {};
    if (::statvfs(existing.c_str(), &info) != 0)
        throw Error("cannot tell the free space of " + quoted(existing) + ": " +
                    std::strerror(errno) + "; nothing extracted");
    // f_bavail counts units of f_frsize, not f_bsize; the latter is used only when the former is
    // zero.
    const std::uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    m_available = std::uint64_t(info.f_bavail) > most / (unit ? unit : 1)
                      ? most
                      : std::uint64_t(info.f_bavail) * unit;
    if (info.f_bsize > 0)
        m_block = info.f_bsize;
#else
    std::error_code ec;
    const fs::space_info info = fs::space(existing, ec);
    if (ec)
        throw Error("cannot tell the free space of " + quoted(existing) + ": " + ec.message() +
                    "; nothing extracted");
    m_available = info.available;
#endif
}

// With blocks of 4096, a size of 4097 takes 8192 and a size of 0 takes nothing.
std::uint64_t ExtractionRoom::onDisc(std::uint64_t size) const {
    const std::uint64_t blocks = size / m_block + (size % m_block ? 1 : 0);
    return blocks > most / m_block ? most : blocks * m_block;
}

void ExtractionRoom::requireRoomFor(
    const std::vector<std::pair<std::string, std::uint64_t>> &files) const {
    std::uint64_t total = 0;
    for (const auto &[name, size] : files) {
        // Tested per file first, so that the message can name an entry that is too large by
        // itself.
        if (onDisc(size) > m_available)
            throw Error("entry \"" + name + "\" holds " + bytes(size) + ", more than the " +
                        bytes(m_available) + " free in " + quoted(m_folder) +
                        "; nothing extracted");
        total = sum(total, onDisc(size));
    }
    // With 8192 bytes free, three files of 1 byte pass one by one but need 12288 together and are
    // refused. An exact fit is accepted.
    if (total > m_available)
        throw Error("the archive holds " + bytes(total) + " and " + quoted(m_folder) +
                    " has only " + bytes(m_available) + " free; nothing extracted");
}

} // namespace Arkvo
