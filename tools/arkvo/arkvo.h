#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace Arkvo {

// Any failure of a run; main() prints it as "arkvo: <what>" and exits with status 1.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes every file and subfolder of `folder` into the zip archive `archive` and returns the
// number of entries. Symbolic links are left out (with a note on the error output) and never
// followed. An existing archive is replaced only when the new one is complete.
std::size_t writeArchive(const std::filesystem::path &archive, const std::filesystem::path &folder);

// Extracts `archive` with its paths into `folder` and returns the number of entries. Nothing is
// written unless every entry stays inside the folder and the entries' declared sizes fit into
// the room the folder's file system has free; an entry that gives more than it declares, a
// damaged entry and the first failed write stop the run and leave no file behind.
std::size_t extractArchive(const std::filesystem::path &archive,
                           const std::filesystem::path &folder);

// Quoted form of a path for messages.
std::string quoted(const std::filesystem::path &path);

} // namespace Arkvo
