#include "arkvo.h"
#include "blockdeflater.h"
#include "blockpipeline.h"
#include "entryname.h"
#include "runlock.h"
#include "zipcontainer.h"
#include "ziputil.h"

#include <algorithm>
#include <iostream>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace Arkvo {

namespace {

constexpr std::uint32_t unixFile = 0100000;
constexpr std::uint32_t unixFolder = 0040000;

struct Item {
    fs::path source;
    std::string name; // relative to the folder, '/'-separated
    bool directory = false;
    std::time_t mtime = 0;
    std::uint64_t size = 0;
    std::uint32_t mode = 0; // file type and permission bits, as a Unix stat gives them
};

bool isSameFile(const fs::path &path, const fs::path &other, bool otherExists) {
    if (path == other)
        return true;
    std::error_code ec;
    return otherExists && fs::equivalent(path, other, ec);
}

// A symbolic link is left out, whatever it points to: its target may lie outside the folder
// (a link to /etc/passwd must not bring that file into a backup), and a restore must not make
// links that files could then be written through.
bool isLink(const fs::directory_entry &entry) {
    std::error_code ec;
    if (!entry.is_symlink(ec) || ec)
        return false;
    std::cerr << "arkvo: " << quoted(entry.path()) << " is left out (a symbolic link)\n";
    return true;
}

std::vector<Item> collect(const fs::path &root, const fs::path &archive) {
    std::error_code ec;
    const bool archiveExists = fs::exists(archive, ec);
    std::vector<Item> items;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry &entry = *it;
        const fs::path &path = entry.path();
        if (isLink(entry))
            continue;
        // The entry's own type: a link has been left out above and is never followed.
        std::error_code typeError;
        const fs::file_status status = entry.symlink_status(typeError);
        const bool file = !typeError && fs::is_regular_file(status);
        const bool folder = !typeError && fs::is_directory(status);
        if (!file && !folder) {
            std::cerr << "arkvo: " << quoted(path) << " is left out (not a file or folder)\n";
            continue;
        }
        if (file &&
            (isLeftOut(toUtf8(path.filename())) || isSameFile(path, archive, archiveExists)))
            continue;
        std::error_code timeError;
        const auto time = entry.last_write_time(timeError);
        std::error_code sizeError;
        const std::uint64_t size = file ? entry.file_size(sizeError) : 0;
        if (sizeError)
            throw Error("cannot read " + quoted(path) + ": " + sizeError.message());
        const auto permissions = static_cast<std::uint32_t>(status.permissions()) & 07777;
        items.push_back({path, genericUtf8(path.lexically_relative(root)), folder,
                         timeError ? 0 : toTimeT(time), size,
                         (folder ? unixFolder : unixFile) | permissions});
    }
    if (ec)
        throw Error("cannot read folder " + quoted(root) + ": " + ec.message());
    std::sort(items.begin(), items.end(),
              [](const Item &a, const Item &b) { return a.name < b.name; });
    return items;
}

// The blocks of every file, in the order the entries are written.
std::vector<BlockJob> planBlocks(const std::vector<Item> &items) {
    std::vector<BlockJob> jobs;
    for (const Item &item : items) {
        if (item.directory)
            continue;
        for (std::uint64_t at = 0; at < item.size; at += deflateBlockSize) {
            const auto length =
                static_cast<std::size_t>(std::min<std::uint64_t>(deflateBlockSize, item.size - at));
            const bool last = at + length == item.size;
            jobs.push_back({&item.source, at, length, last, last && at == 0});
        }
    }
    return jobs;
}

BlockResult takeBlock(BlockPipeline &blocks, const Item &item) {
    BlockResult block = blocks.take();
    if (!block.error.empty())
        throw Error("cannot read " + quoted(item.source) + ": " + block.error);
    return block;
}

// The files are deflated block by block on every processor; the entries are written in the
// items' order, so the same folder gives the same archive whatever the number of threads.
void writeZip(const fs::path &path, const std::vector<Item> &items, const fs::path &archive) {
    BlockPipeline blocks(planBlocks(items), BlockPipeline::defaultThreads());
    ZipContainer zip(path, archive);
    for (const Item &item : items) {
        ZipContainer::Entry entry;
        entry.name = item.directory ? item.name + '/' : item.name;
        entry.mtime = item.mtime;
        entry.unixMode = item.mode;
        entry.size = item.size;
        if (item.size == 0) {
            entry.complete = true;
            zip.beginEntry(entry);
            zip.endEntry(0, 0);
        } else if (item.size <= deflateBlockSize) {
            // Known whole before its header: stored when deflate does not make it smaller.
            const BlockResult block = takeBlock(blocks, item);
            const bool store = block.deflated.size() >= block.raw.size();
            const std::vector<unsigned char> &data = store ? block.raw : block.deflated;
            entry.method = store ? ZipContainer::Method::Store : ZipContainer::Method::Deflate;
            entry.crc = block.crc;
            entry.compressedSize = data.size();
            entry.complete = true;
            zip.beginEntry(entry);
            zip.write(data.data(), data.size());
            zip.endEntry(entry.crc, entry.compressedSize);
        } else {
            entry.method = ZipContainer::Method::Deflate;
            zip.beginEntry(entry);
            uLong crc = crc32(0, Z_NULL, 0);
            std::uint64_t compressed = 0;
            for (std::uint64_t at = 0; at < item.size; at += deflateBlockSize) {
                const BlockResult block = takeBlock(blocks, item);
                zip.write(block.deflated.data(), block.deflated.size());
                compressed += block.deflated.size();
                const auto length = std::min<std::uint64_t>(deflateBlockSize, item.size - at);
                crc = crc32_combine(crc, block.crc, static_cast<z_off_t>(length));
            }
            zip.endEntry(static_cast<std::uint32_t>(crc), compressed);
        }
    }
    zip.finish();
}

void flushToDisk(const fs::path &path) {
#ifndef _WIN32
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw Error("cannot write " + quoted(path) + " to disk");
    }
    ::close(fd);
#else
    (void)path;
#endif
}

} // namespace

std::size_t writeArchive(const fs::path &archive, const fs::path &folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw Error("folder " + quoted(folder) + " not found");
    const fs::path root = fs::canonical(folder, ec);
    if (ec)
        throw Error("cannot read folder " + quoted(folder) + ": " + ec.message());

    const fs::path target = fs::absolute(archive, ec);
    if (ec || target.filename().empty())
        throw Error("invalid archive name " + quoted(archive));
    if (fs::is_directory(target, ec))
        throw Error(quoted(archive) + " is a folder");
    const fs::path parent = fs::weakly_canonical(target.parent_path(), ec);
    if (ec || !fs::is_directory(parent))
        throw Error("folder of the archive " + quoted(archive) + " not found");
    const fs::path archivePath = parent / target.filename();

    const std::vector<Item> items = collect(root, archivePath);

    // Built beside the archive and renamed over it, so a failed run keeps the old archive.
    const std::string token = randomToken();
    const RunLock running(parent, token);
    const fs::path temp = parent / temporaryName(token, 0);
    TempFiles cleanup;
    cleanup.add(temp);
    writeZip(temp, items, archive);
    flushToDisk(temp);
    fs::rename(temp, archivePath, ec);
    if (ec)
        throw Error("cannot replace " + quoted(archive) + ": " + ec.message());
    cleanup.release(temp);
    return items.size();
}

} // namespace Arkvo
