// arkvo: the archiver that backs up and restores a project's data folder.
//   arkvo -a ARCHIVE FOLDER       write FOLDER into the zip archive ARCHIVE
//   arkvo -e -p ARCHIVE FOLDER    extract ARCHIVE with its paths into FOLDER
// Files are deflated on every processor; ARKVO_THREADS (1 to 256) sets how many threads are
// used. The archive is the same, byte for byte, whatever the number.

#include "arkvo.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int usage() {
    std::cerr << "usage: arkvo -a ARCHIVE FOLDER\n"
                 "       arkvo -e -p ARCHIVE FOLDER\n"
                 "  -a     write the files and subfolders of FOLDER into the zip archive ARCHIVE\n"
                 "  -e -p  extract ARCHIVE with its paths into FOLDER\n";
    return 2;
}

int run(const std::vector<fs::path> &args) {
    const auto is = [&](std::size_t i, const char *option) { return args[i] == option; };
    try {
        if (args.size() == 3 && is(0, "-a")) {
            const std::size_t count = Arkvo::writeArchive(args[1], args[2]);
            std::cout << "arkvo: " << count << " entries written to " << Arkvo::quoted(args[1])
                      << '\n';
            return 0;
        }
        if (args.size() == 4 && is(0, "-e") && is(1, "-p")) {
            const std::size_t count = Arkvo::extractArchive(args[2], args[3]);
            std::cout << "arkvo: " << count << " entries extracted to " << Arkvo::quoted(args[3])
                      << '\n';
            return 0;
        }
    } catch (const std::exception &error) {
        std::cerr << "arkvo: " << error.what() << '\n';
        return 1;
    }
    return usage();
}

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t **argv)
#else
int main(int argc, char **argv)
#endif
{
    std::vector<fs::path> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return run(args);
}
