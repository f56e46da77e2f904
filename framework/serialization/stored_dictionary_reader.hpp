#pragma once
// A fast reader for the one document form the slot storage writes: a text dictionary exactly as
// `SerializableDictionary::WriteXml` lays it out (byte-order mark, tab indentation, line feeds,
// `string` keys and values, standard escapes). It reads such a document several times faster
// than building a DOM. Anything else (other layout, CDATA, comments, carriage returns, NUL bytes,
// unusual references, a repeated key) makes it decline without touching the map, and the general
// reader takes over, with its error reporting.

#include <string>

#include "framework/serialization/ordered_map.hpp"
#include "platform/codec/bytes.hpp"

namespace Fennowcraft::Detail {

bool TryReadStoredDictionary(Platform::ByteView document, OrderedMap<std::string, std::string>& map);

}  // namespace Fennowcraft::Detail
