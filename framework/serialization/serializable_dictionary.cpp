/*
 * Out-of-line logging and raising for the dictionary template, whose header thus includes no log
 * header itself.
 */
#include "framework/serialization/serializable_dictionary.hpp"

#include "framework/log/dev_log.hpp"
#include "platform/codec/codec_error.hpp"
#include "platform/system/log.hpp"

namespace Fennowcraft::Detail {

void LogDictionaryError(std::string_view what, const std::exception& error) {
    DevLog::LogError({}, std::string(what) + Platform::Log::ExceptionText(error));
}

// `ReadXml` catches this itself, so a bad item ends reading.
void ThrowDictionaryFormat(std::string_view message) { throw Platform::CodecError(std::string(message)); }

}  // namespace Fennowcraft::Detail
