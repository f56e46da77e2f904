#pragma once
// The gzip step of the save pipeline. Compressed data carries the Base64 MD5 of the
// uncompressed bytes in the gzip header comment; reading ignores it.

#include <cstddef>

#include "platform/codec/bytes.hpp"

namespace Fennowcraft {

class ZipUtility {
public:
    static constexpr std::size_t WRITE_BUFFER_SIZE = 2048;
    static constexpr std::size_t READ_CHUNK_SIZE = 4096;

    // Replaces the stream's whole content by its gzip member and rewinds it. A missing stream
    // raises `std::invalid_argument` naming "stream".
    static void ZipStream(Platform::ByteBuffer* stream, std::size_t bufferSize);
    static void HandleCompression(bool compress, Platform::ByteBuffer& inout);
    // Compressed: the unzipped bytes are appended to `output`; else the bytes themselves. The
    // output is rewound either way. Damaged gzip data raises `Platform::CodecError`.
    static void HandleDecompression(bool compressed, Platform::ByteView data, Platform::ByteBuffer& output);
    static void UnzipBytes(Platform::ByteBuffer& output, Platform::ByteView data);
    static void UnzipStream(Platform::ByteBuffer& output, const Platform::ByteBuffer& mem);
};

}  // namespace Fennowcraft
