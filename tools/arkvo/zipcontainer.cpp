/*
 * Lays out zip records byte by byte and streams them to a file. For each entry the order is
 * beginEntry(), write() for its data, then endEntry(); finish() comes once, after the last entry.
 * m_position counts the bytes appended so far and supplies the offsets that the central directory
 * needs, while m_entries keeps what each local header said. Later corrections to a header bypass
 * that count and then return to the end of the file.
 */
#include "zipcontainer.h"
#include "arkvo.h"

#include <limits>

namespace Arkvo {

namespace {

constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t zip64EndSignature = 0x06064b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::uint16_t zip64ExtraId = 0x0001;
// The high byte names Unix as the host, which tells readers to take the upper half of the external
// attributes as a Unix mode.
constexpr std::uint16_t madeByUnix = (3 << 8) | 63;
constexpr std::uint16_t neededPlain = 20;
constexpr std::uint16_t neededZip64 = 45;
constexpr std::uint16_t utf8NameFlag = 1 << 11;
// Doubles as the marker for "see the ZIP64 field", so a value equal to it must go to ZIP64 too.
// The same holds for max16 and the entry count.
constexpr std::uint32_t max32 = 0xffffffff;
constexpr std::uint16_t max16 = 0xffff;
// Above this the local header carries ZIP64 sizes: deflate never grows data by 1/16, so the
// compressed size of a smaller entry stays below 4 GiB.
constexpr std::uint64_t zip64LocalFrom = 0xf0000000;
constexpr std::size_t outputBufferSize = 1 << 20;

// Appends integers in little-endian order, whatever the machine's own order. Values are cut to the
// field's width without a check, so callers clamp or test them first where they can be too large.
class Bytes {
public:
    explicit Bytes(std::vector<unsigned char> &out)
        : m_out(out) {}
    Bytes &u16(std::uint64_t value) { return put(value, 2); }
    Bytes &u32(std::uint64_t value) { return put(value, 4); }
    Bytes &u64(std::uint64_t value) { return put(value, 8); }
    Bytes &text(const std::string &value) {
        m_out.insert(m_out.end(), value.begin(), value.end());
        return *this;
    }

private:
    Bytes &put(std::uint64_t value, int count) {
        for (int i = 0; i < count; ++i)
            m_out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xff));
        return *this;
    }
    std::vector<unsigned char> &m_out;
};

// The flag that tells readers the name is UTF-8, set only where it matters (not plain ASCII)
// and is true (the bytes are well-formed UTF-8).
bool needsUtf8Flag(const std::string &name) {
    bool ascii = true;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        int follow = 0;
        if (c < 0x80)
            follow = 0;
        else if (c >= 0xc2 && c <= 0xdf)
            follow = 1;
        else if (c >= 0xe0 && c <= 0xef)
            follow = 2;
        else if (c >= 0xf0 && c <= 0xf4)
            follow = 3;
        else
            return false;
        if (follow > 0)
            ascii = false;
        // The name ends in the middle of a character.
        if (i + follow >= name.size())
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(name[i + k]) & 0xc0) != 0x80)
                return false;
        i += std::size_t(follow) + 1;
    }
    return !ascii;
}

// MS-DOS date and time in local time, as zip readers take them; 1980-01-01 for earlier times.
void dosDateTime(std::time_t time, std::uint16_t &dosTime, std::uint16_t &dosDate) {
    std::tm local{};
#ifdef _WIN32
    const bool ok = localtime_s(&local, &time) == 0;
#else
    const bool ok = localtime_r(&time, &local) != nullptr;
#endif
    if (!ok || local.tm_year < 80) {
        dosTime = 0;
        dosDate = (1 << 5) | 1;
        return;
    }
    // The year has seven bits, counted from 1980, so it stops at 2107. 13:45:30 on 2024-03-15 is
    // stored as 28079 for the time and 22639 for the date; seconds are kept in steps of two.
    const int year = std::min(local.tm_year - 80, 127);
    dosTime = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                         (local.tm_sec / 2));
    dosDate = static_cast<std::uint16_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

std::uint32_t clamp32(std::uint64_t value) {
    return value >= max32 ? max32 : static_cast<std::uint32_t>(value);
}

} // namespace

ZipContainer::ZipContainer(const std::filesystem::path &path, const std::filesystem::path &shown)
    : m_shown(shown)
    , m_buffer(outputBufferSize) {
    m_out.rdbuf()->pubsetbuf(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    m_out.open(path, std::ios::binary | std::ios::trunc);
    if (!m_out)
        throw Error("cannot create " + quoted(m_shown));
}

// A stream's error state stays set, so a failure is still seen by a later check. As output is
// buffered, it may show up well after the write that caused it.
void ZipContainer::check() {
    if (!m_out)
        throw Error("cannot write " + quoted(m_shown));
}

void ZipContainer::put(const std::vector<unsigned char> &bytes) {
    write(bytes.data(), bytes.size());
}

void ZipContainer::write(const unsigned char *data, std::size_t length) {
    m_out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(length));
    check();
    m_position += length;
}

// Nothing has been written yet when an overlong name is refused. The entry's uncompressed size
// must be right here, because endEntry() does not take a new one.
void ZipContainer::beginEntry(const Entry &entry) {
    Written w;
    w.entry = entry;
    w.offset = m_position;
    w.flags = needsUtf8Flag(entry.name) ? utf8NameFlag : 0;
    w.zip64Local = entry.size >= zip64LocalFrom;
    dosDateTime(entry.mtime, w.dosTime, w.dosDate);
    if (entry.name.size() > max16)
        throw Error("name too long for a zip archive: " + entry.name);

    std::vector<unsigned char> header;
    Bytes b(header);
    b.u32(localSignature)
        .u16(w.zip64Local ? neededZip64 : neededPlain)
        .u16(w.flags)
        .u16(static_cast<std::uint16_t>(entry.method))
        .u16(w.dosTime)
        .u16(w.dosDate)
        .u32(entry.crc);
    // The 32-bit fields hold the marker, and the extra field after the name holds the real sizes:
    // 4 bytes of id and length plus two 8-byte numbers make the 20.
    if (w.zip64Local)
        b.u32(max32).u32(max32);
    else
        b.u32(entry.compressedSize).u32(entry.size);
    b.u16(entry.name.size()).u16(w.zip64Local ? 20 : 0).text(entry.name);
    if (w.zip64Local)
        b.u16(zip64ExtraId).u16(16).u64(entry.size).u64(entry.compressedSize);
    put(header);
    m_entries.push_back(std::move(w));
}

// Needs an entry begun before it. The size given must equal the bytes passed to write(), since it
// is not compared with m_position.
void ZipContainer::endEntry(std::uint32_t crc, std::uint64_t compressedSize) {
    Written &w = m_entries.back();
    // Such an entry already has the right header, so the seeks are spared.
    if (w.entry.complete && w.entry.crc == crc && w.entry.compressedSize == compressedSize)
        return;
    w.entry.crc = crc;
    w.entry.compressedSize = compressedSize;
    if (!w.zip64Local && compressedSize >= max32)
        throw Error("cannot write " + quoted(m_shown) + ": an entry grew beyond 4 GiB");

    // The checksum and sizes follow the 14 fixed bytes of the local header.
    std::vector<unsigned char> fix;
    Bytes b(fix);
    b.u32(crc);
    // With ZIP64 the two 32-bit sizes stay at the marker and only the checksum is replaced here.
    if (!w.zip64Local)
        b.u32(compressedSize).u32(w.entry.size);
    m_out.seekp(static_cast<std::streamoff>(w.offset + 14));
    m_out.write(reinterpret_cast<const char *>(fix.data()), std::streamsize(fix.size()));
    if (w.zip64Local) {
        fix.clear();
        b.u64(compressedSize);
        // The name starts at byte 30; after it come 4 bytes of id and length and the 8-byte
        // uncompressed size. For "a.txt" the compressed size is thus 30 + 5 + 12 = 47 bytes into
        // the entry.
        m_out.seekp(static_cast<std::streamoff>(w.offset + 30 + w.entry.name.size() + 12));
        m_out.write(reinterpret_cast<const char *>(fix.data()), std::streamsize(fix.size()));
    }
    // Back to the end, or the next write would land on this entry's header or data.
    m_out.seekp(static_cast<std::streamoff>(m_position));
    check();
}

void ZipContainer::finish() {
    const std::uint64_t directoryAt = m_position;
    std::vector<unsigned char> directory;
    Bytes b(directory);
    for (const Written &w : m_entries) {
        const Entry &e = w.entry;
        std::vector<unsigned char> extra;
        Bytes x(extra);
        // Only values whose 32-bit field holds the marker go in, and in this fixed order, because
        // readers match them by position. An entry of 5 GiB deflated to 1 GiB at offset 0 stores
        // just its size: 8 bytes, and 12 with id and length.
        if (e.size >= max32)
            x.u64(e.size);
        if (e.compressedSize >= max32)
            x.u64(e.compressedSize);
        if (w.offset >= max32)
            x.u64(w.offset);
        // An entry with a ZIP64 local header asks for the higher version even if its own directory
        // record needs no extra field.
        const bool zip64 = !extra.empty() || w.zip64Local;
        const bool isFolder = !e.name.empty() && e.name.back() == '/';
        b.u32(centralSignature)
            .u16(madeByUnix)
            .u16(zip64 ? neededZip64 : neededPlain)
            .u16(w.flags)
            .u16(static_cast<std::uint16_t>(e.method))
            .u16(w.dosTime)
            .u16(w.dosDate)
            .u32(e.crc)
            .u32(clamp32(e.compressedSize))
            .u32(clamp32(e.size))
            .u16(e.name.size())
            .u16(extra.empty() ? 0 : extra.size() + 4)
            .u16(0) // comment
            .u16(0) // disk
            .u16(0) // internal attributes
            .u32((std::uint32_t(e.unixMode) << 16) | (isFolder ? 0x10 : 0))
            .u32(clamp32(w.offset))
            .text(e.name);
        if (!extra.empty()) {
            b.u16(zip64ExtraId).u16(extra.size());
            directory.insert(directory.end(), extra.begin(), extra.end());
        }
    }
    put(directory);

    const std::uint64_t count = m_entries.size();
    const std::uint64_t directorySize = directory.size();
    std::vector<unsigned char> end;
    Bytes e(end);
    // One value at its limit is enough for the ZIP64 end record, which then repeats all of them in
    // full width. The 44 is that record's length after its signature and this length field.
    if (count >= max16 || directorySize >= max32 || directoryAt >= max32) {
        const std::uint64_t zip64EndAt = m_position;
        e.u32(zip64EndSignature)
            .u64(44)
            .u16(madeByUnix)
            .u16(neededZip64)
            .u32(0)
            .u32(0)
            .u64(count)
            .u64(count)
            .u64(directorySize)
            .u64(directoryAt);
        // Readers find the locator right before the ordinary end record, and from it the ZIP64
        // record, so these must stay adjacent and in this order.
        e.u32(zip64LocatorSignature).u32(0).u64(zip64EndAt).u32(1);
    }
    e.u32(endSignature)
        .u16(0)
        .u16(0)
        .u16(count >= max16 ? max16 : count)
        .u16(count >= max16 ? max16 : count)
        .u32(clamp32(directorySize))
        .u32(clamp32(directoryAt))
        .u16(0);
    put(end);
    // Closing flushes the buffer, so the check has to come after it to catch a disc that fills up
    // at the very end.
    m_out.close();
    check();
}

} // namespace Arkvo
