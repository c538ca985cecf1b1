/*
 * Decides whether a file is a complete zip archive that holds a given name, without unpacking it.
 * The end record is searched from the back of the file and gives the place, size and entry count
 * of the central directory. The directory is then read in one piece and walked entry by entry,
 * with a look into the file for the local header's signature. The first thing that does not fit
 * ends the check with false.
 */
#include "core/backup/archivecheck.h"

#include "base/pathprocs.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace ArchiveCheck {

namespace {

constexpr quint32 endSignature = 0x06054b50;
constexpr quint32 end64Signature = 0x06064b50;
constexpr quint32 locator64Signature = 0x07064b50;
constexpr quint32 centralSignature = 0x02014b50;
constexpr quint32 localSignature = 0x04034b50;
constexpr qint64 endSize = 22;
constexpr qint64 locator64Size = 20;
constexpr qint64 maxComment = 0xffff;
// A central directory larger than this is not one the archiver writes for a data folder.
constexpr qint64 maxDirectory = qint64(1) << 30;

// Reads an unsigned number stored lowest byte first, taking the bytes from the highest down: 50 4b
// 05 06 gives 0x06054b50. The caller must have made sure that at + width lies within the bytes.
quint64 little(const QByteArray &bytes, qint64 at, int width) {
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

struct Directory {
    qint64 offset = 0;
    qint64 size = 0;
    quint64 entries = 0;
    qint64 end = 0; // where the directory must end: the first end record
};

// Gives the full size asked for or nothing, so callers test for an empty result instead of a short
// one.
QByteArray readAt(QFile &file, qint64 at, qint64 size) {
    if (at < 0 || size < 0 || !file.seek(at))
        return {};
    QByteArray bytes = file.read(size);
    return bytes.size() == size ? bytes : QByteArray();
}

std::optional<Directory> findDirectory(QFile &file) {
    const qint64 length = file.size();
    if (length < endSize)
        return std::nullopt;
    // The comment length is a 16-bit field, so the end record begins at most 22 + 65535 = 65557
    // bytes before the end; a shorter file is read whole.
    const qint64 tailStart = std::max<qint64>(0, length - endSize - maxComment);
    const QByteArray tail = readAt(file, tailStart, length - tailStart);
    if (tail.isEmpty())
        return std::nullopt;
    // The end record is the last one whose comment reaches exactly to the end of the file.
    for (qint64 at = tail.size() - endSize; at >= 0; --at) {
        if (little(tail, at, 4) != endSignature)
            continue;
        if (at + endSize + qint64(little(tail, at + 20, 2)) != tail.size())
            continue;
        Directory d;
        d.end = tailStart + at;
        d.entries = little(tail, at + 10, 2);
        d.size = qint64(little(tail, at + 12, 4));
        d.offset = qint64(little(tail, at + 16, 4));
        // A field filled with ones means the real value stands in the zip64 record; one such field
        // is enough to take all three values from there.
        if (d.entries != 0xffff && d.size != 0xffffffff && d.offset != 0xffffffff)
            return d;
        // Zip64: the locator just before the end record points at the larger end record.
        const QByteArray locator = readAt(file, d.end - locator64Size, locator64Size);
        if (locator.isEmpty() || little(locator, 0, 4) != locator64Signature)
            return std::nullopt;
        const qint64 end64 = qint64(little(locator, 8, 8));
        const QByteArray record = readAt(file, end64, 56);
        if (record.isEmpty() || little(record, 0, 4) != end64Signature)
            return std::nullopt;
        // In a zip64 archive the directory is followed by the zip64 end record, so it must end
        // there and not at the ordinary one.
        d.end = end64;
        d.entries = little(record, 32, 8);
        d.size = qint64(little(record, 40, 8));
        d.offset = qint64(little(record, 48, 8));
        return d;
    }
    return std::nullopt;
}

bool hasLocalHeader(QFile &file, qint64 offset) {
    const QByteArray header = readAt(file, offset, 4);
    return !header.isEmpty() && little(header, 0, 4) == localSignature;
}

} // namespace

bool listsFile(const QString &archive, const QString &fileName) {
    QFile file(fileSystemPath(archive));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::optional<Directory> d = findDirectory(file);
    // The size is limited before the read because the whole directory goes into memory. Offset
    // plus size must hit the end record exactly: 200 bytes at offset 1000 need it at 1200.
    if (!d || d->size < 0 || d->size > maxDirectory || d->offset < 0 ||
        d->offset + d->size != d->end)
        return false;
    const QByteArray directory = readAt(file, d->offset, d->size);
    if (directory.size() != d->size)
        return false;

    bool found = false;
    qint64 at = 0;
    // The walk goes on after the name is found, since a later broken entry must still fail the
    // archive.
    for (quint64 n = 0; n < d->entries; ++n) {
        if (at + 46 > directory.size() || little(directory, at, 4) != centralSignature)
            return false;
        const qint64 nameLength = qint64(little(directory, at + 28, 2));
        const qint64 extraLength = qint64(little(directory, at + 30, 2));
        const qint64 commentLength = qint64(little(directory, at + 32, 2));
        qint64 local = qint64(little(directory, at + 42, 4));
        if (at + 46 + nameLength + extraLength + commentLength > directory.size())
            return false;
        const QByteArray name = directory.mid(at + 46, nameLength);
        if (local == 0xffffffff) {
            // The zip64 extra field holds the offset after the sizes that overflowed.
            const qint64 compressed = qint64(little(directory, at + 20, 4));
            const qint64 size = qint64(little(directory, at + 24, 4));
            qint64 x = at + 46 + nameLength;
            const qint64 extraEnd = x + extraLength;
            // Stays negative when no usable zip64 field turns up, which fails the archive at the
            // test below.
            local = -1;
            while (x + 4 <= extraEnd) {
                const quint64 id = little(directory, x, 2);
                const qint64 length = qint64(little(directory, x + 2, 2));
                if (id == 0x0001) {
                    // With both sizes overflowed the offset lies 16 bytes into the field, which
                    // must then hold at least 24 bytes; with neither, 8 are enough.
                    qint64 field = x + 4;
                    if (size == 0xffffffff)
                        field += 8;
                    if (compressed == 0xffffffff)
                        field += 8;
                    if (field + 8 <= x + 4 + length)
                        local = qint64(little(directory, field, 8));
                    break;
                }
                x += 4 + length;
            }
        }
        if (local < 0 || local >= d->offset || !hasLocalHeader(file, local))
            return false;
        // The stored name is compared whole, so an entry in a subfolder does not count.
        if (QString::fromUtf8(name).compare(fileName, Qt::CaseInsensitive) == 0)
            found = true;
        at += 46 + nameLength + extraLength + commentLength;
    }
    // Bytes left over after the last counted entry mean that count and directory disagree.
    return found && at == directory.size();
}

} // namespace ArchiveCheck
