#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Arkvo {

// The limit of an extraction: the room the file system of the target folder has free. Every
// entry is written beside its file before any file is replaced, so the entries together must
// fit; each file counts with the whole blocks it takes.
class ExtractionRoom {
public:
    // The room of `folder`, or of the nearest folder above it that exists. Throws Error when the
    // file system cannot tell.
    explicit ExtractionRoom(const std::filesystem::path &folder);

    std::uint64_t available() const { return m_available; }
    // What a file of `size` bytes takes on disc.
    std::uint64_t onDisc(std::uint64_t size) const;

    // Throws Error, naming the entry or the total, when the files (entry name, declared size)
    // do not fit.
    void requireRoomFor(const std::vector<std::pair<std::string, std::uint64_t>> &files) const;

private:
    std::filesystem::path m_folder;
    std::uint64_t m_available = 0;
    std::uint64_t m_block = 4096;
};

} // namespace Arkvo
