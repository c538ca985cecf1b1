#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Arkvo {

// Writes a zip archive entry by entry: the local header, the entry's data as it comes, the
// header's checksum and sizes put right when the entry ends, and at the end the central
// directory. ZIP64 fields appear only where a size, an offset or the number of entries needs them.
class ZipContainer {
public:
    enum class Method : std::uint16_t { Store = 0, Deflate = 8 };

    struct Entry {
        std::string name; // '/'-separated UTF-8; a folder's ends with '/'
        Method method = Method::Store;
        std::time_t mtime = 0;
        std::uint32_t unixMode = 0; // permission bits and file type (S_IFREG or S_IFDIR)
        std::uint64_t size = 0;     // uncompressed; known before the data
        // Known when the entry begins (then nothing is put right later).
        std::uint32_t crc = 0;
        std::uint64_t compressedSize = 0;
        bool complete = false;
    };

    // Creates or truncates `path`; `shown` names the archive in messages.
    ZipContainer(const std::filesystem::path &path, const std::filesystem::path &shown);

    void beginEntry(const Entry &entry);
    void write(const unsigned char *data, std::size_t length);
    // Ends the entry begun last: its checksum and compressed size.
    void endEntry(std::uint32_t crc, std::uint64_t compressedSize);
    // Writes the central directory and closes the file.
    void finish();

private:
    struct Written {
        Entry entry;
        std::uint64_t offset = 0;
        std::uint16_t flags = 0;
        std::uint16_t dosTime = 0;
        std::uint16_t dosDate = 0;
        bool zip64Local = false;
    };
    void check();
    void put(const std::vector<unsigned char> &bytes);

    std::filesystem::path m_shown;
    std::ofstream m_out;
    std::vector<char> m_buffer;
    std::uint64_t m_position = 0;
    std::vector<Written> m_entries;
};

} // namespace Arkvo
