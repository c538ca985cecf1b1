/*
 * Spreads the reading and deflating of blocks over worker threads and returns the results in job
 * order. Workers claim job numbers from a shared counter, run the jobs without the lock, and leave
 * each result in a ring of slots, where job j uses slot j modulo the ring's size. take() empties
 * the slots in order, which lets the workers go further ahead. One mutex guards the counters, the
 * slots and the stop flag; the job list is not changed once the threads have started.
 */
#include "blockpipeline.h"
#include "blockdeflater.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace Arkvo {

namespace {

// Blocks read and deflated ahead of the one the archive is written up to, per thread.
constexpr std::size_t blocksAheadPerThread = 4;

std::string systemError(const char *fallback) {
    return errno != 0 ? std::strerror(errno) : fallback;
}

} // namespace

unsigned BlockPipeline::defaultThreads() {
    if (const char *text = std::getenv("ARKVO_THREADS")) {
        char *end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // The whole text must be a number in range: "8x", "0" and an empty value fall through to
        // the processor count.
        if (end != text && *end == '\0' && value >= 1 && value <= 256)
            return static_cast<unsigned>(value);
    }
    // hardware_concurrency() may return 0 when the count is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

BlockPipeline::BlockPipeline(std::vector<BlockJob> jobs, unsigned threads)
    : m_jobs(std::move(jobs)) {
    threads = std::max(1u, threads);
    // 4 threads get 16 slots and 1 thread gets 8. With only 3 jobs there are 3 slots, and so at
    // most 3 threads. An empty list still gets one slot, since the slot index is taken modulo
    // their number.
    const std::size_t window = std::max<std::size_t>(8, blocksAheadPerThread * threads);
    m_slots.resize(std::min(window, std::max<std::size_t>(1, m_jobs.size())));
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, m_slots.size()));
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

BlockPipeline::~BlockPipeline() {
    {
        // The flag is set under the lock, so a worker cannot miss the wake-up between testing it
        // and going to sleep. Blocks being run are finished before the join returns.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_room.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

// Call it at most jobCount() times and from one thread: a further call would wait for a job that
// no worker will run.
BlockResult BlockPipeline::take() {
    std::unique_lock lock(m_mutex);
    const std::size_t job = m_taken;
    Slot &slot = m_slots[job % m_slots.size()];
    m_ready.wait(lock, [&] { return slot.readyJob == job; });
    BlockResult result = std::move(slot.result);
    slot.readyJob = SIZE_MAX;
    ++m_taken;
    lock.unlock();
    m_room.notify_all();
    return result;
}

struct BlockPipeline::Worker {
    BlockDeflater deflater;
    std::vector<unsigned char> buffer;
    std::ifstream file;
    const std::filesystem::path *openPath = nullptr;
};

void BlockPipeline::work() {
    Worker worker;
    for (;;) {
        std::size_t job = 0;
        {
            std::unique_lock lock(m_mutex);
            // A job starts only when the one that used its slot before has been taken. With 8
            // slots, job 8 waits until job 0 is taken, so no unread result is overwritten.
            m_room.wait(lock, [&] {
                return m_stop || m_nextJob >= m_jobs.size() || m_nextJob < m_taken + m_slots.size();
            });
            if (m_stop || m_nextJob >= m_jobs.size())
                return;
            job = m_nextJob++;
        }
        BlockResult result = run(m_jobs[job], worker);
        {
            const std::lock_guard lock(m_mutex);
            Slot &slot = m_slots[job % m_slots.size()];
            slot.result = std::move(result);
            slot.readyJob = job;
        }
        m_ready.notify_all();
    }
}

BlockResult BlockPipeline::run(const BlockJob &job, Worker &worker) {
    BlockResult result;
    // At offset 131072 reading starts at 98304, with 32768 dictionary bytes before the block; at
    // offset 0 there are none.
    const std::uint64_t from = job.offset >= dictionarySize ? job.offset - dictionarySize : 0;
    const std::size_t before = static_cast<std::size_t>(job.offset - from);
    std::vector<unsigned char> &buffer = worker.buffer;
    buffer.resize(before + job.length);

    // Cleared so that systemError() does not report an error left from earlier work.
    errno = 0;
    std::ifstream &in = worker.file;
    // Compares addresses, not path text: jobs share an open file only if they point to the same
    // path object, which must outlive the workers.
    if (worker.openPath != job.source || !in.is_open()) {
        in.close();
        worker.openPath = nullptr;
        in.clear();
        in.rdbuf()->pubsetbuf(nullptr, 0);
        in.open(*job.source, std::ios::binary);
        if (!in) {
            result.error = systemError("cannot open it");
            return result;
        }
        worker.openPath = job.source;
    }
    // A failed read closes the file, so that the next block opens it afresh.
    const auto failed = [&](const std::string &why) {
        in.close();
        worker.openPath = nullptr;
        result.error = why;
        return result;
    };
    if (!in.seekg(static_cast<std::streamoff>(from)) ||
        !in.read(reinterpret_cast<char *>(buffer.data()),
                 static_cast<std::streamsize>(buffer.size()))) {
        // A file that became shorter since it was listed would give a broken entry.
        return failed(in.eof() ? "it changed while it was read" : systemError("read error"));
    }

    if (job.last) {
        in.close();
        worker.openPath = nullptr;
    }
    const unsigned char *input = buffer.data() + before;
    try {
        worker.deflater.compress(buffer.data(), before, input, job.length, job.last,
                                 result.deflated);
    } catch (const std::exception &error) {
        result.error = error.what();
        return result;
    }
    // Covers this block alone; the checksum of a file with several blocks has to be combined from
    // these by the caller.
    result.crc = static_cast<std::uint32_t>(
        crc32_z(crc32(0, Z_NULL, 0), input, static_cast<z_size_t>(job.length)));
    if (job.keepRaw)
        result.raw.assign(input, input + job.length);
    return result;
}

} // namespace Arkvo
