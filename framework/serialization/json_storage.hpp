#pragma once
// The JSON save documents of the registered handlers.
//
// Wrapper object: {"data":"record text" or null,"version":1}. String-dictionary document: one
// object whose members (handler key -> the compact JSON text of that handler's wrapper object, as
// a string) follow registration order; an earlier framework kept the saved game in this form.
// Wrapper-dictionary document: the same with the wrapper objects nested. Both are written
// compactly; readers take members in any order. Reading errors are logged (category
// "SaveGame") except in `DeserializeWrapperDictionary`, which raises them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/serialization/i_save_data_handler.hpp"
#include "framework/serialization/ordered_map.hpp"
#include "framework/serialization/save_data_wrapper.hpp"

namespace Fennowcraft {

class JSONStorage {
public:
    using StringDictionary = OrderedMap<std::string, std::string>;
    using WrapperDictionary = OrderedMap<std::string, SaveDataWrapper>;

    static constexpr std::string_view LOG_CATEGORY = "SaveGame";

    static std::string SerializeStringDictionary(const SaveDataHandlers& dataHandlers);
    // None (and an error logged) when the text is not a JSON object of strings.
    static std::optional<StringDictionary> DeserializeStringDictionary(std::string_view json);
    // Entries whose text is not a wrapper object are left out, each with an error logged.
    static WrapperDictionary ConvertToWrapperDictionary(const StringDictionary& oldStyle);
    static std::string SerializeWrapperDictionary(const SaveDataHandlers& dataHandlers);
    // Raises `nlohmann::json::exception` for a malformed document.
    static WrapperDictionary DeserializeWrapperDictionary(std::string_view json);

private:
    static bool SafeJSONExecute(const std::function<void()>& action);
};

}  // namespace Fennowcraft
