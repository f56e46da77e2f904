/*
 * Turns registered handlers into save documents and save documents back into ordered maps. Both
 * written forms build on the same wrapper object; the string form stores each wrapper as text of
 * its own, so reading it takes two steps, first the outer object and then the text of each entry.
 * Those two readers run inside a barrier that logs exceptions, while the nested form's reader lets
 * errors out as the JSON library's exceptions. No state is kept between calls.
 */
#include "framework/serialization/json_storage.hpp"

#include <limits>
#include <stdexcept>

#include "framework/log/dev_log.hpp"
#include "platform/codec/json.hpp"

namespace Fennowcraft {

namespace {

using Platform::OrderedJson;

OrderedJson WrapperObject(ISaveDataHandler& handler) {
    OrderedJson wrapper = OrderedJson::object();
    const std::int32_t version = handler.SaveDataVersion();  // read before the record
    const std::optional<std::string> data = handler.GetSaveData();
    // A handler without a record still gets an entry, with null data beside its version, for
    // example {"data":null,"version":3}.
    wrapper["data"] = data ? OrderedJson(*data) : OrderedJson(nullptr);
    wrapper["version"] = version;
    return wrapper;
}

// A missing or null "data" leaves no record and a missing "version" leaves 0, so {} reads as an
// empty wrapper of version 0. Other members are ignored.
SaveDataWrapper ReadWrapper(const OrderedJson& value) {
    if (!value.is_object()) {
        throw std::invalid_argument("a save wrapper must be a JSON object, not " +
                                    std::string(value.type_name()));
    }
    SaveDataWrapper wrapper;
    if (const auto data = value.find("data"); data != value.end() && !data->is_null()) {
        wrapper.data = data->get<std::string>();
    }
    if (const auto version = value.find("version"); version != value.end()) {
        if (!version->is_number_integer()) {
            throw std::invalid_argument("\"version\" must be an integer");
        }
        // Read as 64 bits so that the range is tested before narrowing: 2147483648 is refused here
        // instead of wrapping to a negative version.
        const auto number = version->get<std::int64_t>();
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max()) {
            throw std::out_of_range("\"version\" is out of range");
        }
        wrapper.version = static_cast<std::int32_t>(number);
    }
    return wrapper;
}

}  // namespace

bool JSONStorage::SafeJSONExecute(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        DevLog::LogError(LOG_CATEGORY, std::string("JSON reader exception:\n") + e.what());
    } catch (const std::exception& e) {
        DevLog::LogError(LOG_CATEGORY, std::string("Exception:\n") + e.what());
    }
    return false;
}

std::string JSONStorage::SerializeStringDictionary(const SaveDataHandlers& dataHandlers) {
    OrderedJson document = OrderedJson::object();
    for (const auto& [key, handler] : dataHandlers) {
        // The wrapper becomes a string member, so its own quotes are escaped:
        // {"hero":"{\"data\":\"x\",\"version\":1}"}.
        document[key] = Platform::ToCompactJson(WrapperObject(*handler));
    }
    return Platform::ToCompactJson(document);
}

std::optional<JSONStorage::StringDictionary> JSONStorage::DeserializeStringDictionary(std::string_view json) {
    std::optional<StringDictionary> result;
    SafeJSONExecute([&] {
        const OrderedJson document = OrderedJson::parse(json);
        if (!document.is_object()) {
            throw std::invalid_argument("the save document must be a JSON object, not " +
                                        std::string(document.type_name()));
        }
        StringDictionary map;
        for (const auto& [key, value] : document.items()) {
            map.Set(key, value.get<std::string>());
        }
        // Assigned only after the last member converted, so a single value that is not a string
        // gives none rather than a partial map.
        result = std::move(map);
    });
    return result;
}

JSONStorage::WrapperDictionary JSONStorage::ConvertToWrapperDictionary(const StringDictionary& oldStyle) {
    WrapperDictionary result;
    for (const auto& [key, text] : oldStyle) {
        // Each entry has its own barrier, so a damaged one costs only itself and the loop goes on.
        SafeJSONExecute([&, &entryKey = key, &entryText = text] {
            result.Set(entryKey, ReadWrapper(OrderedJson::parse(entryText)));
        });
    }
    return result;
}

std::string JSONStorage::SerializeWrapperDictionary(const SaveDataHandlers& dataHandlers) {
    OrderedJson document = OrderedJson::object();
    for (const auto& [key, handler] : dataHandlers) {
        document[key] = WrapperObject(*handler);
    }
    return Platform::ToCompactJson(document);
}

JSONStorage::WrapperDictionary JSONStorage::DeserializeWrapperDictionary(std::string_view json) {
    const OrderedJson document = OrderedJson::parse(json);
    if (!document.is_object()) {
        throw nlohmann::json::type_error::create(302, "the save document must be a JSON object", nullptr);
    }
    WrapperDictionary result;
    for (const auto& [key, value] : document.items()) {
        try {
            result.Set(key, ReadWrapper(value));
        } catch (const nlohmann::json::exception&) {
            // This clause has to come first: the library's exceptions derive from std::exception
            // and would otherwise be wrapped a second time below.
            throw;
        } catch (const std::exception& e) {
            // ReadWrapper throws standard exceptions for a wrong shape or version; converting them
            // lets a caller catch one exception type for a malformed document.
            throw nlohmann::json::other_error::create(501, e.what(), nullptr);
        }
    }
    return result;
}

}  // namespace Fennowcraft
