#include "arkvo.h"
#include "entryname.h"
#include "runlock.h"
#include "ziputil.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace Arkvo {

namespace {

// zlib's level 6, the level Info-ZIP uses by default: libzip's own default is the slowest.
constexpr zip_uint32_t deflateLevel = 6;

struct Item {
    fs::path source;
    std::string name; // relative to the folder, '/'-separated
    bool directory = false;
    std::time_t mtime = 0;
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
        items.push_back({path, genericUtf8(path.lexically_relative(root)), folder,
                         timeError ? 0 : toTimeT(time)});
    }
    if (ec)
        throw Error("cannot read folder " + quoted(root) + ": " + ec.message());
    std::sort(items.begin(), items.end(),
              [](const Item &a, const Item &b) { return a.name < b.name; });
    return items;
}

// A zip archive without entries: only the end-of-central-directory record.
void writeEmptyArchive(const fs::path &path) {
    const char record[22] = {'P', 'K', 5, 6};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(record, sizeof record);
    out.close();
    if (!out)
        throw Error("cannot write " + quoted(path));
}

void writeZip(const fs::path &path, const std::vector<Item> &items, const fs::path &archive) {
    int code = 0;
    ZipPtr zip(zip_open(toUtf8(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!zip)
        throw Error("cannot create " + quoted(archive) + ": " + zipErrorText(code));

    for (const Item &item : items) {
        zip_int64_t index = -1;
        if (item.directory) {
            index = zip_dir_add(zip.get(), item.name.c_str(), ZIP_FL_ENC_GUESS);
        } else {
            zip_source_t *source = zip_source_file(zip.get(), toUtf8(item.source).c_str(), 0, 0);
            if (!source)
                throw Error("cannot read " + quoted(item.source) + ": " + zipErrorText(zip.get()));
            index = zip_file_add(zip.get(), item.name.c_str(), source, ZIP_FL_ENC_GUESS);
            if (index < 0)
                zip_source_free(source);
            else if (zip_set_file_compression(zip.get(), index, ZIP_CM_DEFLATE, deflateLevel) < 0)
                index = -1;
        }
        if (index < 0)
            throw Error("cannot add " + quoted(item.source) + ": " + zipErrorText(zip.get()));
        zip_file_set_mtime(zip.get(), index, item.mtime, 0);
    }

    // The files are read here; a file that cannot be read fails the whole archive.
    if (zip_close(zip.get()) < 0)
        throw Error("cannot write " + quoted(archive) + ": " + zipErrorText(zip.get()));
    zip.release();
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
    if (items.empty())
        writeEmptyArchive(temp);
    else
        writeZip(temp, items, archive);
    flushToDisk(temp);
    fs::rename(temp, archivePath, ec);
    if (ec)
        throw Error("cannot replace " + quoted(archive) + ": " + ec.message());
    cleanup.release(temp);
    return items.size();
}

} // namespace Arkvo
