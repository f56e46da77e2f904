/*
 * Packs a buffer into gzip or unpacks gzip data, with flag-driven variants that let callers run
 * the same path whether or not compression is on.
 */
#include "framework/serialization/zip_utility.hpp"

#include <stdexcept>

#include "platform/codec/base64.hpp"
#include "platform/codec/gzip.hpp"
#include "platform/codec/md5.hpp"

namespace Fennowcraft {

void ZipUtility::ZipStream(Platform::ByteBuffer* stream, std::size_t bufferSize) {
    if (stream == nullptr) {
        throw std::invalid_argument("stream");
    }
    // The digest must be taken first, because the next line overwrites the bytes it covers.
    const std::string comment = Platform::Base64::Encode(Platform::Md5::Compute(stream->bytes));
    stream->bytes = Platform::Gzip::Compress(stream->bytes, comment, bufferSize);
    stream->position = 0;
}

// Without compression the position stays where it is, whereas the compressing path rewinds it.
void ZipUtility::HandleCompression(bool compress, Platform::ByteBuffer& inout) {
    if (compress) {
        ZipStream(&inout, WRITE_BUFFER_SIZE);
    }
}

void ZipUtility::HandleDecompression(bool compressed, Platform::ByteView data, Platform::ByteBuffer& output) {
    if (compressed) {
        UnzipBytes(output, data);
        return;
    }
    output.Append(data);
    output.position = 0;
}

void ZipUtility::UnzipBytes(Platform::ByteBuffer& output, Platform::ByteView data) {
    Platform::Gzip::DecompressTo(output.bytes, data, READ_CHUNK_SIZE);
    output.position = 0;
}

// Reads from the position of `mem` onward and leaves that position unmoved.
void ZipUtility::UnzipStream(Platform::ByteBuffer& output, const Platform::ByteBuffer& mem) {
    UnzipBytes(output, mem.Remaining());
}

}  // namespace Fennowcraft
