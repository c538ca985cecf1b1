/*
 * Holds the naming rules for files on disc and for entries in an archive. One pair of functions
 * shares a prefix and suffix, so that the names temporaryName() builds are the ones isLeftOut()
 * recognises. The third function turns an entry name into a path below the target by working on
 * the text alone, without looking at the file system.
 */
#include "entryname.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace Arkvo {

namespace {

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char a, char b) {
        // The casts matter: tolower() is undefined for negative char values other than EOF.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

const std::string_view tempPrefix = ".arkvo-";
const std::string_view tempSuffix = ".tmp";

} // namespace

bool isLeftOut(std::string_view fileName) {
    // The length of 10 makes this a match of the whole name, so "unlocked.dct" is kept.
    if (fileName.size() == 10 && endsWithNoCase(fileName, "locked.dct"))
        return true;
    if (endsWithNoCase(fileName, ".lck") || endsWithNoCase(fileName, ".presence"))
        return true;
    // Something must stand between prefix and suffix: ".arkvo-.tmp" is not left out. Unlike the
    // tests above, this one heeds case.
    return fileName.size() > tempPrefix.size() + tempSuffix.size() &&
           fileName.starts_with(tempPrefix) && fileName.ends_with(tempSuffix);
}

std::string temporaryName(std::string_view token, unsigned long long serial) {
    std::string name(tempPrefix);
    name += token;
    name += '-';
    name += std::to_string(serial);
    name += tempSuffix;
    return name;
}

std::optional<std::string> safeRelativePath(std::string_view entryName) {
    std::string name(entryName);
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || name.front() == '/')
        return std::nullopt;
    // "C:data" is refused as well as "C:/data", since both name a drive.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return std::nullopt;

    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        // "a/b/../c" gives "a/c", while "a/../../b" is refused: its second ".." finds nothing left
        // to remove.
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }

    std::string result;
    for (const std::string &part : parts) {
        if (!result.empty())
            result += '/';
        result += part;
    }
    return result;
}

} // namespace Arkvo
