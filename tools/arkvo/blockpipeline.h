#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Arkvo {

// One block of a file to deflate: `length` bytes from `offset`.
struct BlockJob {
    const std::filesystem::path *source = nullptr;
    std::uint64_t offset = 0;
    std::size_t length = 0;
    bool last = false; // the file's last block: the deflate stream ends with it
    bool keepRaw =
        false; // keep the raw bytes too (a one-block file stored when it does not shrink)
};

struct BlockResult {
    std::vector<unsigned char> deflated;
    std::vector<unsigned char> raw; // only when the job asked for it
    std::uint32_t crc = 0;          // CRC-32 of the block's raw bytes
    std::string error;              // why the block could not be read; empty when it was
};

// Deflates blocks on a pool of threads while the caller takes the results in the jobs' order.
// Only a window of blocks ahead of the caller is read and deflated, so memory stays small
// however large the files are.
class BlockPipeline {
public:
    BlockPipeline(std::vector<BlockJob> jobs, unsigned threads);
    ~BlockPipeline();
    BlockPipeline(const BlockPipeline &) = delete;
    BlockPipeline &operator=(const BlockPipeline &) = delete;

    std::size_t jobCount() const { return m_jobs.size(); }
    // Waits for the next block in order and hands it over.
    BlockResult take();

    // The threads to use: ARKVO_THREADS when set (1 to 256), otherwise every processor.
    static unsigned defaultThreads();

private:
    struct Slot {
        BlockResult result;
        std::size_t readyJob = SIZE_MAX; // the job whose result the slot holds
    };
    // What one thread keeps between its blocks: the deflate state, the read buffer, and the
    // file it read last, open (the blocks of a large file mostly go to the same threads).
    struct Worker;
    void work();
    static BlockResult run(const BlockJob &job, Worker &worker);

    std::vector<BlockJob> m_jobs;
    std::vector<Slot> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::size_t m_nextJob = 0;
    std::size_t m_taken = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace Arkvo
