#pragma once
// gzip members (RFC 1952) on zlib.
//
// `Compress` deflates at the best compression level and writes `comment` into the header's
// FCOMMENT field (a NUL-free Latin-1 text; ASCII in practice). `Decompress` reads one member or
// several concatenated ones, ignores header comments, checks the CRC and length trailers, and
// raises `CodecError` for anything that is not complete, undamaged gzip data. Zero bytes are no
// member at all and read as empty content: a compressing stream that is given no data may write
// nothing.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/codec/bytes.hpp"

namespace Platform {

class Gzip {
public:
    // `bufferSize` is the size of the output chunks deflate writes through.
    static Bytes Compress(ByteView data, std::string_view comment, std::size_t bufferSize = 2048);
    // `chunkSize` is the least the output grows by per inflate call.
    static Bytes Decompress(ByteView data, std::size_t chunkSize = 4096);
    // Appends to `output` instead of returning a new buffer.
    static void DecompressTo(Bytes& output, ByteView data, std::size_t chunkSize = 4096);
};

}  // namespace Platform
