/*
 * Extracts a zip archive into a folder in two passes, so that a bad archive is refused before the
 * folder is touched. plan() turns the archive's entries into a list of Entry records and rejects
 * unsafe names and file/folder conflicts; requireRoom() then weighs the declared sizes. After that
 * extractArchive() writes the files under temporary names and renames them once the last one has
 * been read. The open zip handle and the Entry list are shared by these steps, which must run in
 * this order because extractToTemp() relies on what plan() has checked.
 */
#include "arkvo.h"
#include "entryname.h"
#include "extractionroom.h"
#include "runlock.h"
#include "ziputil.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace Arkvo {

namespace {

// Filled in by plan(), except for temp, which extractArchive() sets just before a file is written
// and which stays empty for folders.
struct Entry {
    zip_uint64_t index = 0;
    std::string name; // as stored in the archive
    std::string path; // safe relative path
    bool directory = false;
    fs::path target;
    fs::path temp;
    zip_stat_t stat{};
};

// Compares whole path components without touching the disk, so the caller resolves links first.
// For the root /out, /out itself gives "." and passes, /out/..a gives "..a" and passes, while
// /out2 gives "../out2" and fails. An empty result means the paths have no common base.
bool isInside(const fs::path &path, const fs::path &root) {
    const fs::path relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

ZipPtr openArchive(const fs::path &archive) {
    std::error_code ec;
    if (!fs::exists(archive, ec))
        throw Error("archive " + quoted(archive) + " not found");
    if (!fs::is_regular_file(archive, ec))
        throw Error(quoted(archive) + " is not a file");
    // libzip takes an empty file for an empty archive; here it is a broken one.
    if (fs::file_size(archive, ec) == 0 || ec)
        throw Error(quoted(archive) + " is not a zip archive");
    // When zip_open fails there is no handle to ask for the reason, so it comes back in code.
    int code = 0;
    ZipPtr zip(zip_open(toUtf8(archive).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!zip)
        throw Error("cannot open archive " + quoted(archive) + ": " + zipErrorText(code));
    return zip;
}

// Reads and checks every entry name before anything is written.
std::vector<Entry> plan(zip_t *zip, const fs::path &archive, const fs::path &root) {
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0)
        throw Error("cannot read archive " + quoted(archive) + ": " + zipErrorText(zip));
    const fs::path realRoot = fs::weakly_canonical(root);

    // files and folders hold the paths the archive needs as one or the other; they are compared
    // after the loop, since a conflicting entry may come later.
    std::vector<Entry> entries;
    std::set<std::string> files;
    std::set<std::string> folders;
    for (zip_int64_t i = 0; i < count; ++i) {
        Entry entry;
        entry.index = static_cast<zip_uint64_t>(i);
        const char *name = zip_get_name(zip, entry.index, ZIP_FL_ENC_GUESS);
        if (!name || zip_stat_index(zip, entry.index, ZIP_FL_ENC_GUESS, &entry.stat) < 0)
            throw Error("archive " + quoted(archive) + " is damaged: " + zipErrorText(zip));
        entry.name = name;
        const auto refuse = [&](const std::string &why) {
            return Error("unsafe entry \"" + entry.name + "\" in " + quoted(archive) + ": " + why +
                         "; nothing extracted");
        };

        const std::optional<std::string> path = safeRelativePath(entry.name);
        if (!path)
            throw refuse("it would land outside " + quoted(root));
        entry.path = *path;
        entry.directory = entry.name.back() == '/' || entry.name.back() == '\\';
        if (entry.path.empty()) {
            if (!entry.directory)
                throw refuse("it names no file");
            continue; // the folder itself
        }
        // For a file just the parent is resolved: the final rename replaces a link found at the
        // target itself instead of writing through it.
        entry.target = root / fromUtf8(entry.path);
        // A folder that is a link to elsewhere must not carry files out of the folder.
        const fs::path realParent =
            fs::weakly_canonical(entry.directory ? entry.target : entry.target.parent_path());
        if (!isInside(realParent, realRoot))
            throw refuse("it would land outside " + quoted(root));
        // The declared size is needed twice later: for the room check and as the limit while
        // unpacking.
        if (!entry.directory && !(entry.stat.valid & ZIP_STAT_SIZE))
            throw refuse("its size is not known");
        if ((entry.stat.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
            entry.stat.encryption_method != ZIP_EM_NONE)
            throw Error("entry \"" + entry.name + "\" is encrypted; nothing extracted");

        std::string folder = entry.directory ? entry.path : std::string();
        if (!entry.directory) {
            files.insert(entry.path);
            const std::size_t slash = entry.path.rfind('/');
            if (slash != std::string::npos)
                folder = entry.path.substr(0, slash);
        }
        // Adds the folder and its parents: "a/b/c.txt" adds "a/b", then "a". A folder already in
        // the set had its parents added with it, so the walk can stop there.
        while (!folder.empty() && folders.insert(folder).second) {
            const std::size_t slash = folder.rfind('/');
            if (slash == std::string::npos)
                break;
            folder.resize(slash);
        }
        entries.push_back(entry);
    }

    std::error_code ec;
    // An archive with both "a" and "a/b.txt" is caught here, because the second entry put "a" into
    // folders.
    for (const std::string &file : files) {
        if (folders.contains(file))
            throw Error("entry \"" + file + "\" is both a file and a folder in " + quoted(archive) +
                        "; nothing extracted");
        if (fs::is_directory(root / fromUtf8(file), ec))
            throw Error("cannot replace folder " + quoted(root / fromUtf8(file)) +
                        " with a file; nothing extracted");
    }
    for (const std::string &folder : folders) {
        const fs::path path = root / fromUtf8(folder);
        if (fs::exists(path, ec) && !fs::is_directory(path, ec))
            throw Error("cannot replace file " + quoted(path) +
                        " with a folder; nothing extracted");
    }
    return entries;
}

// A folder that already exists is no error, so this may be called repeatedly for the same path.
void createFolder(const fs::path &path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec)
        throw Error("cannot create folder " + quoted(path) + ": " + ec.message());
}

// Refuses the archive before anything is written when its files, at their declared sizes, do
// not fit into the room the target has free.
void requireRoom(const std::vector<Entry> &entries, const fs::path &root) {
    std::vector<std::pair<std::string, std::uint64_t>> files;
    for (const Entry &entry : entries)
        if (!entry.directory)
            files.emplace_back(entry.name, entry.stat.size);
    ExtractionRoom(root).requireRoomFor(files);
}

// Reads errno before building any text, as that could change it. Callers set errno to 0 before the
// operation; if it is still 0, the message gives no reason.
Error writeError(const Entry &entry) {
    const int code = errno;
    return Error("cannot write " + quoted(entry.target) +
                 (code ? std::string(": ") + std::strerror(code) : std::string()) +
                 "; nothing extracted");
}

// Writes the entry to its temporary file; libzip checks the CRC once the entry is read fully.
// It stops at the first byte beyond the declared size (which the room was checked for) and at
// the first write that fails.
void extractToTemp(zip_t *zip, const Entry &entry, const fs::path &archive) {
    const auto damaged = [&](const std::string &why) {
        return Error("entry \"" + entry.name + "\" of " + quoted(archive) + " is damaged: " + why);
    };
    zip_file_t *file = zip_fopen_index(zip, entry.index, 0);
    if (!file)
        throw damaged(zipErrorText(zip));
    errno = 0;
    std::ofstream out(entry.temp, std::ios::binary | std::ios::trunc);
    if (!out) {
        // The error is built before zip_fclose(), which could overwrite errno.
        const Error error = writeError(entry);
        zip_fclose(file);
        throw error;
    }
    std::vector<char> buffer(1 << 16);
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t read = zip_fread(file, buffer.data(), buffer.size());
        if (read < 0) {
            // Copied because the text belongs to file and is gone once that is closed.
            const std::string why = zip_file_strerror(file);
            zip_fclose(file);
            throw damaged(why);
        }
        if (read == 0)
            break;
        total += static_cast<zip_uint64_t>(read);
        // Tested before the write, so surplus bytes don't reach the disk. With a declared size of
        // 100000, a first read of 65536 leaves 34464; one byte more gives 100001 and stops the
        // run.
        if (total > entry.stat.size) {
            zip_fclose(file);
            throw damaged("longer than its declared size");
        }
        errno = 0;
        out.write(buffer.data(), static_cast<std::streamsize>(read));
        if (!out) {
            const Error error = writeError(entry);
            zip_fclose(file);
            throw error;
        }
    }
    if (const int code = zip_fclose(file); code != 0)
        throw damaged(zipErrorText(code));
    // The loop has ruled out a longer entry, so this catches one that ends early.
    if (total != entry.stat.size)
        throw damaged("wrong length");
    errno = 0;
    // Closing flushes what the stream still buffers, so a full disk may show up only here.
    out.close();
    if (!out)
        throw writeError(entry);
    // Set after closing, since a later write would change the time again. A failure is ignored:
    // the content is complete without it.
    if (entry.stat.valid & ZIP_STAT_MTIME) {
        std::error_code ec;
        fs::last_write_time(entry.temp, fromTimeT(entry.stat.mtime), ec);
    }
}

} // namespace

std::size_t extractArchive(const fs::path &archive, const fs::path &folder) {
    const ZipPtr zip = openArchive(archive);
    std::error_code ec;
    const fs::path root = fs::absolute(folder, ec);
    if (ec)
        throw Error("invalid folder " + quoted(folder));
    if (fs::exists(root, ec) && !fs::is_directory(root, ec))
        throw Error(quoted(folder) + " is not a folder");

    // Both checks come before createFolder(), so a refused archive doesn't even create the target
    // folder.
    std::vector<Entry> entries = plan(zip.get(), archive, root);
    requireRoom(entries, root);

    createFolder(root);
    const std::string token = randomToken();
    const RunLock running(root, token);
    TempFiles temps;
    for (Entry &entry : entries) {
        if (entry.directory) {
            createFolder(entry.target);
            continue;
        }
        // An archive may hold "a/b.txt" without an entry for "a", or list it later.
        createFolder(entry.target.parent_path());
        // Kept in the target's own folder so that the rename stays within one file system.
        entry.temp = entry.target.parent_path() / temporaryName(token, entry.index);
        // Registered before the file is created, so a write that fails halfway is already covered.
        temps.add(entry.temp);
        extractToTemp(zip.get(), entry, archive);
    }

    // Every entry has been read and checked: only now are the files put under their names.
    for (const Entry &entry : entries) {
        if (entry.directory)
            continue;
        // Runs in archive order, so if two entries share a path the later one replaces the
        // earlier.
        fs::rename(entry.temp, entry.target, ec);
        if (ec)
            throw Error("cannot write " + quoted(entry.target) + ": " + ec.message());
        temps.release(entry.temp);
    }
    // Counts folder entries too, including one for the root that plan() skipped.
    return static_cast<std::size_t>(zip_get_num_entries(zip.get(), 0));
}

} // namespace Arkvo
