#pragma once

#include <filesystem>
#include <string>

namespace Arkvo {

// A lock held on ".arkvo-{token}.lck" in a folder for as long as a run writes temporary files
// named with the same token (see temporaryName()) there or below it. A program that finds such
// temporary files tells a live run from one that was killed by trying the same lock; the system
// lets go of it when the process ends, however it ends. The file is deleted when the run ends.
class RunLock {
public:
    RunLock(const std::filesystem::path &folder, const std::string &token);
    ~RunLock();
    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;

private:
    std::filesystem::path m_path;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace Arkvo
