// The composite format parser and the number patterns: any format text with any arguments, in
// known and odd cultures, gives text or a `FormatError`, never a read outside the inputs. The
// number parser takes any text. Formats and patterns come from data files and translations.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/format/culture.hpp"
#include "platform/format/format.hpp"
#include "platform/format/number_parse.hpp"

using Platform::Culture;
using Platform::FormatArg;

namespace {

const Culture& PickCulture(FuzzedDataProvider& input, std::vector<Culture>& custom) {
    static constexpr const char* known[] = {"", "en-US", "de-DE", "fr-FR", "de-CH", "ru-RU"};
    const int choice = input.ConsumeIntegralInRange<int>(0, 6);
    if (choice < 6) {
        const Culture* found = Culture::Find(known[choice]);
        return found != nullptr ? *found : Culture::Invariant();
    }
    // A culture with arbitrary (also empty or multi-byte) separators and signs.
    std::string decimal = input.ConsumeRandomLengthString(4);
    std::string group = input.ConsumeRandomLengthString(4);
    std::string spacing = input.ConsumeRandomLengthString(4);
    std::string negative = input.ConsumeRandomLengthString(4);
    std::string percent = input.ConsumeRandomLengthString(4);
    custom.emplace_back("xx-FUZZ", std::move(decimal), std::move(group), std::move(spacing),
                        std::move(negative), std::move(percent));
    return custom.back();
}

// Up to eight arguments of every kind; texts are kept alive in `texts`.
std::vector<FormatArg> PickArguments(FuzzedDataProvider& input, std::vector<std::string>& texts) {
    std::vector<FormatArg> args;
    const int count = input.ConsumeIntegralInRange<int>(0, 8);
    texts.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        switch (input.ConsumeIntegralInRange<int>(0, 8)) {
            case 0:
                args.emplace_back();
                break;
            case 1:
                args.emplace_back(input.ConsumeIntegral<std::int64_t>());
                break;
            case 2:
                args.emplace_back(input.ConsumeIntegral<std::uint64_t>());
                break;
            case 3:
                args.emplace_back(input.ConsumeFloatingPoint<float>());
                break;
            case 4:
                args.emplace_back(input.ConsumeFloatingPoint<double>());
                break;
            case 5:
                args.emplace_back(input.ConsumeIntegral<char>());
                break;
            case 6:
                args.emplace_back(input.ConsumeBool());
                break;
            case 7:
                texts.push_back(input.ConsumeRandomLengthString(32));
                args.emplace_back(std::string_view(texts.back()));
                break;
            default:
                try {
                    args.push_back(FormatArg::BigInteger(input.ConsumeRandomLengthString(64)));
                } catch (const Platform::FormatArgumentError&) {
                    args.push_back(FormatArg::BigInteger("-123456789012345678901234567890"));
                }
                break;
        }
    }
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<Culture> custom;
    custom.reserve(1);
    const Culture& culture = PickCulture(input, custom);
    std::vector<std::string> texts;
    const std::vector<FormatArg> args = PickArguments(input, texts);
    const std::string format = input.ConsumeRemainingBytesAsString();

    std::string out = "kept:";
    try {
        Platform::FormatTo(out, culture, format, args);
    } catch (const Platform::FormatError&) {
    }
    ZH_FUZZ_CHECK(out.compare(0, 5, "kept:") == 0);  // appends, never rewrites what was there

    // The same text as a number pattern for each argument.
    for (const FormatArg& arg : args) {
        try {
            const std::string text = Platform::ToString(arg, format, culture);
            if (arg.GetKind() == FormatArg::Kind::Text) ZH_FUZZ_CHECK(text == arg.AsText());
        } catch (const Platform::FormatError&) {
        }
    }

    (void)Platform::ParseDouble(format, culture);
    (void)Platform::ParseFloat(format, culture);
    (void)Platform::ParseInt32(format);
    return 0;
}
