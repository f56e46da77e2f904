// The XML text-map reader of the slot storage, both ways it reads: the fast reader of the exact
// stored form and the general reader. Whatever the fast reader accepts, the general reader must
// read to the same map; whatever the general reader reads must be written in the stored form,
// which both readers then read back unchanged (bar carriage returns, see stored_text.hpp), unless
// it holds a text XML cannot carry, which the writer refuses.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "framework/serialization/serializable_dictionary.hpp"
#include "framework/serialization/stored_dictionary_reader.hpp"
#include "framework/serialization/xml_utility.hpp"
#include "fuzz/fuzz_support.hpp"
#include "fuzz/stored_text.hpp"
#include "platform/codec/codec_error.hpp"

using Dictionary = Fennowcraft::SerializableDictionary<std::string, std::string>;
using Fennowcraft::XmlUtility;

namespace {

// The general reader; false when the bytes are not well-formed XML or hold no map.
bool ReadGeneral(Platform::ByteView bytes, Dictionary& map) {
    Platform::ByteBuffer buffer;
    buffer.Assign(bytes);
    try {
        return XmlUtility::DeserializeXML(map, buffer);
    } catch (const Platform::CodecError&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Platform::ByteView input = Fuzz::Bytes(data, size);

    Dictionary fast;
    const bool fastRead = fast.TryReadStoredXml(input);
    Dictionary general;
    const bool generalRead = ReadGeneral(input, general);
    if (fastRead) {
        ZH_FUZZ_CHECK(generalRead);
        ZH_FUZZ_CHECK(general == fast);
    } else {
        ZH_FUZZ_CHECK(fast.empty());  // declining leaves the map untouched
    }
    if (!generalRead) return 0;

    Platform::ByteBuffer written;
    bool writes = true;
    try {
        XmlUtility::ObjectToXMLStream(general, written);
    } catch (const std::exception&) {
        writes = false;
    }
    // A map that was read can be written, unless it holds a text XML cannot carry.
    ZH_FUZZ_CHECK(writes == Fuzz::Storable(general));
    if (!writes) return 0;
    const std::optional<Dictionary> expected = Fuzz::AsStoredMap(general);
    if (!expected) return 0;
    Dictionary generalAgain;
    ZH_FUZZ_CHECK(ReadGeneral(written.bytes, generalAgain));
    ZH_FUZZ_CHECK(generalAgain == *expected);
    // The fast reader takes the written form, which holds no carriage return.
    Dictionary fastAgain;
    ZH_FUZZ_CHECK(fastAgain.TryReadStoredXml(written.bytes));
    ZH_FUZZ_CHECK(fastAgain == *expected);
    return 0;
}
