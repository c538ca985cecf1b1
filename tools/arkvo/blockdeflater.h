#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Arkvo {

// zlib's level 6, the level Info-ZIP uses by default.
constexpr int deflateLevel = 6;
// A file is deflated in blocks of this size, each on its own thread. The block size is fixed, so
// the archive does not depend on how many threads made it.
constexpr std::size_t deflateBlockSize = 128 * 1024;
// Each block is deflated with the data before it as its preset dictionary (deflate reaches back
// this far), so the blocks compress as well as one stream would.
constexpr std::size_t dictionarySize = 32 * 1024;

// Raw deflate of one block of a file. A block that is not the file's last ends on a byte
// boundary (an empty stored block) and leaves the stream open; the last one ends the stream.
// The blocks of a file, in order, make one valid deflate stream.
class BlockDeflater {
public:
    BlockDeflater();
    ~BlockDeflater();
    BlockDeflater(const BlockDeflater &) = delete;
    BlockDeflater &operator=(const BlockDeflater &) = delete;

    // `dictionary` holds the bytes right before `input` in the file (none for the first block).
    void compress(const unsigned char *dictionary, std::size_t dictionaryLength,
                  const unsigned char *input, std::size_t length, bool last,
                  std::vector<unsigned char> &out);

private:
    z_stream m_stream{};
};

} // namespace Arkvo
