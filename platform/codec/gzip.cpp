/*
 * Turns bytes into a gzip member and back through zlib, feeding input in steps that fit zlib's
 * 32-bit counters and growing the output vector chunk by chunk. Small owner types tie each zlib
 * stream to a scope, so an exception thrown midway still frees its state. Decompression keeps one
 * stream for the whole input and resets it between concatenated members, appending their contents
 * in order. Any zlib failure surfaces as CodecError.
 */
#include "platform/codec/gzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "platform/codec/codec_error.hpp"

namespace Platform {

namespace {

constexpr int GZIP_WINDOW_BITS = 15 + 16;  // 32 KiB window, gzip wrapper only
constexpr std::size_t MAX_STEP = static_cast<std::size_t>(UINT_MAX);

// Copying is deleted because zlib's internal state points back at this z_stream, and two owners
// would end it twice. The zeroed `z` selects zlib's default allocators.
class DeflateStream {
public:
    DeflateStream() {
        if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, GZIP_WINDOW_BITS, 9, Z_DEFAULT_STRATEGY) !=
            Z_OK) {
            throw CodecError("gzip compression set-up failed");
        }
    }
    ~DeflateStream() { deflateEnd(&z); }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;
    z_stream z{};
};

class InflateStream {
public:
    InflateStream() {
        if (inflateInit2(&z, GZIP_WINDOW_BITS) != Z_OK) {
            throw CodecError("gzip decompression set-up failed");
        }
    }
    ~InflateStream() { inflateEnd(&z); }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    z_stream z{};
};

bool StartsMember(ByteView rest) { return rest.size() >= 2 && rest[0] == 0x1f && rest[1] == 0x8b; }

}  // namespace

Bytes Gzip::Compress(ByteView data, std::string_view comment, std::size_t bufferSize) {
    if (comment.find('\0') != std::string_view::npos) {
        throw CodecError("gzip comment must not contain NUL");
    }
    // The lower bound guarantees deflate room to make progress even for a requested size of 0; the
    // upper one keeps the later cast to uInt lossless.
    bufferSize = std::clamp<std::size_t>(bufferSize, 64, MAX_STEP);
    DeflateStream stream;
    // zlib keeps pointers to `header` and this text and reads them during deflate, so both must
    // live until the loop ends.
    std::string commentText(comment);  // zlib reads a NUL-terminated text
    gz_header header{};
    header.os = 3;  // Unix
    header.comment = reinterpret_cast<Bytef*>(commentText.data());
    if (deflateSetHeader(&stream.z, &header) != Z_OK) {
        throw CodecError("gzip header set-up failed");
    }

    Bytes output;
    output.reserve(static_cast<std::size_t>(deflateBound(&stream.z, static_cast<uLong>(data.size()))) +
                   commentText.size() + 1);
    std::size_t consumed = 0;
    int rc = Z_OK;
    // Runs once even for empty data, which yields a complete member with no content.
    do {
        const std::size_t step = std::min(data.size() - consumed, MAX_STEP);
        stream.z.next_in = const_cast<Bytef*>(data.data() + consumed);
        stream.z.avail_in = static_cast<uInt>(step);
        const bool last = consumed + step == data.size();
        do {
            const std::size_t at = output.size();
            output.resize(at + bufferSize);
            stream.z.next_out = output.data() + at;
            stream.z.avail_out = static_cast<uInt>(bufferSize);
            rc = deflate(&stream.z, last ? Z_FINISH : Z_NO_FLUSH);
            output.resize(output.size() - stream.z.avail_out);
            if (rc == Z_STREAM_ERROR) {
                throw CodecError("gzip compression failed");
            }
        } while (stream.z.avail_out == 0 || (last && rc != Z_STREAM_END));
        consumed += step;
    } while (consumed < data.size());
    return output;
}

Bytes Gzip::Decompress(ByteView data, std::size_t chunkSize) {
    Bytes output;
    DecompressTo(output, data, chunkSize);
    return output;
}

// `data` must not view `output`, which may reallocate while it grows. On an error, bytes decoded
// so far stay in `output`.
void Gzip::DecompressTo(Bytes& output, ByteView data, std::size_t chunkSize) {
    if (data.empty()) {
        return;  // no member at all: empty content (see the header)
    }
    chunkSize = std::clamp<std::size_t>(chunkSize, 64, MAX_STEP);
    InflateStream stream;
    // The trailer's ISIZE (length mod 2^32 of the last member) sizes the output; it is only a
    // hint, capped at deflate's largest possible ratio, so a bogus trailer cannot allocate much.
    std::size_t isize = 0;
    if (data.size() >= 4) {
        const std::size_t tail = data.size() - 4;
        isize = static_cast<std::size_t>(data[tail]) | (static_cast<std::size_t>(data[tail + 1]) << 8) |
                (static_cast<std::size_t>(data[tail + 2]) << 16) |
                (static_cast<std::size_t>(data[tail + 3]) << 24);
    }
    // For example, 100 input bytes reserve at most 103200 bytes, whatever length the trailer
    // claims.
    output.reserve(output.size() + std::max(chunkSize, std::min(isize, data.size() * 1032)));
    std::size_t handed = 0;  // bytes of `data` given to zlib so far
    while (true) {
        if (stream.z.avail_in == 0 && handed < data.size()) {
            const std::size_t step = std::min(data.size() - handed, MAX_STEP);
            stream.z.next_in = const_cast<Bytef*>(data.data() + handed);
            stream.z.avail_in = static_cast<uInt>(step);
            handed += step;
        }
        // Uses up the reserved capacity first, so a good size hint means no reallocation.
        const std::size_t grow = std::min(std::max(chunkSize, output.capacity() - output.size()), MAX_STEP);
        const std::size_t at = output.size();
        output.resize(at + grow);
        stream.z.next_out = output.data() + at;
        stream.z.avail_out = static_cast<uInt>(grow);
        const int rc = inflate(&stream.z, Z_NO_FLUSH);
        const bool roomLeft = stream.z.avail_out != 0;
        output.resize(output.size() - stream.z.avail_out);
        if (rc == Z_STREAM_END) {
            // `handed` minus the unread input is where the member ended: with 50 bytes handed over
            // and 20 unread, the rest starts at offset 30.
            const ByteView rest = data.subspan(handed - stream.z.avail_in);
            if (rest.empty()) {
                return;
            }
            if (!StartsMember(rest)) {
                throw CodecError("gzip data has trailing bytes");
            }
            // The reset leaves next_in and avail_in alone, so the next member continues from input
            // already handed over.
            if (inflateReset(&stream.z) != Z_OK) {
                throw CodecError("gzip decompression failed");
            }
            continue;
        }
        // Z_BUF_ERROR only says that no progress was possible; the check below decides whether
        // input ran out.
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            throw CodecError(std::string("gzip data is damaged: ") +
                             (stream.z.msg != nullptr ? stream.z.msg : "inflate failed"));
        }
        // Without `roomLeft`, a full chunk with output still pending inside zlib would be mistaken
        // for truncation.
        if (stream.z.avail_in == 0 && handed == data.size() && roomLeft) {
            throw CodecError("gzip data is truncated");
        }
    }
}

}  // namespace Platform
