#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Arkvo {

// True for the files a backup leaves out: lock files (LOCKED.DCT, *.lck, *.presence) and the
// temporary files of interrupted arkvo runs.
bool isLeftOut(std::string_view fileName);

// Name pattern of arkvo's own temporary files: ".arkvo-{token}-{serial}.tmp"; while they exist
// the run holds a RunLock with the same token.
std::string temporaryName(std::string_view token, unsigned long long serial);

// The entry name as a relative '/'-separated path with "." and ".." resolved, or nothing when
// the name is absolute, has a drive letter or climbs out of the extraction folder. A
// backslash counts as a separator. The result is empty for a name that means the folder itself.
std::optional<std::string> safeRelativePath(std::string_view entryName);

} // namespace Arkvo
