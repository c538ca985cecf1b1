/*
 * Compresses one block at a time on a single zlib stream, which is set up once and reset for each
 * call. compress() loads the preceding bytes as the dictionary, then calls deflate until the block
 * is wholly out, doubling the caller's vector when it fills. The flush mode decides how the block
 * ends and also which test tells that it is done. Each call changes the stream, so two threads
 * must not use one object at once.
 */
#include "blockdeflater.h"
#include "arkvo.h"

#include <climits>

namespace Arkvo {

BlockDeflater::BlockDeflater() {
    // Negative window bits: raw deflate, as a zip entry holds it.
    if (deflateInit2(&m_stream, deflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Error("cannot start deflate: out of memory");
}

BlockDeflater::~BlockDeflater() {
    deflateEnd(&m_stream);
}

void BlockDeflater::compress(const unsigned char *dictionary, std::size_t dictionaryLength,
                             const unsigned char *input, std::size_t length, bool last,
                             std::vector<unsigned char> &out) {
    if (length > UINT_MAX || dictionaryLength > UINT_MAX)
        throw Error("deflate block too large");
    if (deflateReset(&m_stream) != Z_OK)
        throw Error("cannot deflate: stream error");
    if (dictionaryLength > 0 &&
        deflateSetDictionary(&m_stream, dictionary, static_cast<uInt>(dictionaryLength)) != Z_OK)
        throw Error("cannot deflate: dictionary refused");

    // Room for the worst case plus the end of a flushed block; grown if ever short.
    out.resize(deflateBound(&m_stream, static_cast<uLong>(length)) + 16);
    m_stream.next_in = const_cast<unsigned char *>(input);
    m_stream.avail_in = static_cast<uInt>(length);
    std::size_t written = 0;
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        // Set again on each pass, because the resize below may move the data.
        m_stream.next_out = out.data() + written;
        m_stream.avail_out = static_cast<uInt>(out.size() - written);
        const int code = deflate(&m_stream, flush);
        written = out.size() - m_stream.avail_out;
        if (code == Z_STREAM_ERROR)
            throw Error("cannot deflate: stream error");
        // A sync flush has no end code: it is over once the input is used up and room is left. A
        // full buffer may mean that zlib still holds output.
        const bool done =
            last ? code == Z_STREAM_END : m_stream.avail_in == 0 && m_stream.avail_out > 0;
        if (done)
            break;
        out.resize(out.size() * 2);
    }
    out.resize(written);
}

} // namespace Arkvo
