/*
 * Pins the XML text that saved wrappers and string dictionaries are written as, and what reading
 * such text gives back. The first tests compare whole documents byte for byte through two small
 * helpers over the byte-array calls of SerializationUtility. Later ones read damaged or unusual
 * documents, counting entries and log lines, and write text that XML cannot carry. The last two
 * compare the stored-form reader with the general one on generated dictionaries, then give it
 * documents it has to decline.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/serialization/save_data_wrapper.hpp"
#include "framework/serialization/serializable_dictionary.hpp"
#include "framework/serialization/serialization_utility.hpp"
#include "framework/serialization/stored_dictionary_reader.hpp"
#include "framework/serialization/xml_utility.hpp"
#include "platform/codec/bytes.hpp"
#include "platform/core/random.hpp"
#include "save_test_support.hpp"

namespace {

using Fennowcraft::SaveDataWrapper;
using Fennowcraft::SerializationUtility;
using Dictionary = Fennowcraft::SerializableDictionary<std::string, std::string>;

constexpr const char* BOM = "\xEF\xBB\xBF";

// Copies the text into an owning string, because the serialized bytes are a temporary that ends
// with the statement.
template <class T>
std::string XmlOf(const T& value) {
    return std::string(Platform::AsText(SerializationUtility::SerializeToByteArray(value, false, nullptr)));
}

// The fallback comes back when the document holds no element for T. Most callers use an optional
// with nullopt, so a failed read cannot pass for a default value.
template <class T>
T FromXml(const std::string& xml, T fallback) {
    return SerializationUtility::DeserializeFromByteArray<T>(Platform::AsBytes(xml), std::move(fallback),
                                                             false, nullptr);
}

TEST(XmlForm, WrapperDocumentsAreByteExact) {
    struct Case {
        SaveDataWrapper wrapper;
        std::string xml;
        std::optional<SaveDataWrapper> readsAs = std::nullopt;  // when not the wrapper itself
    };
    // Absent data leaves the element out, while an empty string writes <data />; that difference
    // is what keeps the two apart on reading. In text only <, > and & are escaped, and quotes stay
    // as they are.
    const Case cases[] = {
        {{std::string(R"({"GdprAccepted":1,"AgeRestrictedAccepted":-1})"), 1},
         std::string(BOM) +
             "<SaveDataWrapper>\n\t<data>{\"GdprAccepted\":1,\"AgeRestrictedAccepted\":-1}</data>\n"
             "\t<version>1</version>\n</SaveDataWrapper>"},
        {{std::nullopt, 0},
         std::string(BOM) + "<SaveDataWrapper>\n\t<version>0</version>\n</SaveDataWrapper>"},
        {{std::string(""), -7},
         std::string(BOM) + "<SaveDataWrapper>\n\t<data />\n\t<version>-7</version>\n</SaveDataWrapper>"},
        {{std::string("a<b>&c'\"d"), 2},
         std::string(BOM) + "<SaveDataWrapper>\n\t<data>a&lt;b&gt;&amp;c'\"d</data>\n\t<version>2</"
                            "version>\n</SaveDataWrapper>"},
        // Line ends in text are stored as line feeds, whatever they were.
        {{std::string("a\r\nb\rc"), 3},
         std::string(BOM) +
             "<SaveDataWrapper>\n\t<data>a\nb\nc</data>\n\t<version>3</version>\n</SaveDataWrapper>",
         SaveDataWrapper{std::string("a\nb\nc"), 3}},
    };
    // Reading starts from the literal and not from the writer's output, so matching mistakes in
    // writer and reader cannot cancel out.
    for (const Case& c : cases) {
        EXPECT_EQ(XmlOf(c.wrapper), c.xml);
        EXPECT_EQ(FromXml<std::optional<SaveDataWrapper>>(c.xml, std::nullopt),
                  c.readsAs.value_or(c.wrapper));
    }
}

TEST(XmlForm, DictionaryDocumentsAreByteExact) {
    Dictionary empty;
    // With no items the root closes itself, with a space before the slash and no line feed after
    // it.
    EXPECT_EQ(XmlOf(empty), std::string(BOM) + "<dictionary />");

    Dictionary one;
    // Items are written in the order they were set: this key comes first although "CoreVersion"
    // sorts before it.
    one.Set("Key & <1>", "v\"al'ue");
    one.Set("CoreVersion", "1");
    EXPECT_EQ(XmlOf(one), std::string(BOM) +
                              "<dictionary>\n"
                              "\t<item>\n"
                              "\t\t<key>\n"
                              "\t\t\t<string>Key &amp; &lt;1&gt;</string>\n"
                              "\t\t</key>\n"
                              "\t\t<value>\n"
                              "\t\t\t<string>v\"al'ue</string>\n"
                              "\t\t</value>\n"
                              "\t</item>\n"
                              "\t<item>\n"
                              "\t\t<key>\n"
                              "\t\t\t<string>CoreVersion</string>\n"
                              "\t\t</key>\n"
                              "\t\t<value>\n"
                              "\t\t\t<string>1</string>\n"
                              "\t\t</value>\n"
                              "\t</item>\n"
                              "</dictionary>");
    EXPECT_EQ(FromXml<std::optional<Dictionary>>(XmlOf(one), std::nullopt), one);
    // The nullopt fallback matters here: falling back to an empty dictionary would make a failed
    // read look like a success.
    EXPECT_EQ(FromXml<std::optional<Dictionary>>(XmlOf(empty), std::nullopt), empty);
}

// An error ends the read but not the result: the caller gets the entries read so far instead of
// the fallback, and one log line tells of the error.
TEST(XmlForm, DictionaryReadKeepsEntriesBeforeAnErrorAndLogsIt) {
    SaveTest::LogRecorder log;
    const std::string item =
        "<item><key><string>{k}</string></key><value><string>{v}</string></value></item>";
    // Fills the two placeholders, each three characters long. Nothing is escaped, so keys and
    // values must already be valid XML text.
    auto itemOf = [&](const std::string& k, const std::string& v) {
        std::string text = item;
        text.replace(text.find("{k}"), 3, k);
        text.replace(text.find("{v}"), 3, v);
        return text;
    };
    struct Case {
        std::string xml;
        std::size_t entries;
        std::size_t errors;
    };
    // The repeated "a" in the first row is an error, leaving "a" and "b". In the second, "b" is
    // lost because it follows the unexpected element, so one entry remains. The third has an int
    // where a string key belongs. The last two show that white space between elements is no error.
    const Case cases[] = {
        {"<dictionary>" + itemOf("a", "1") + itemOf("b", "2") + itemOf("a", "3") + "</dictionary>", 2, 1},
        {"<dictionary>" + itemOf("a", "1") + "<other/>" + itemOf("b", "2") + "</dictionary>", 1, 1},
        {"<dictionary>" + itemOf("a", "1") + "<item><key><int>1</int></key></item></dictionary>", 1, 1},
        {"<dictionary>\n\t" + itemOf("a", " ") + "\n</dictionary>", 1, 0},
        {"<dictionary>\n</dictionary>", 0, 0},
    };
    for (const Case& c : cases) {
        // One recorder serves all rows, so without this the second row would count two errors
        // instead of one.
        log.lines.clear();
        const auto read = FromXml<std::optional<Dictionary>>(c.xml, std::nullopt);
        ASSERT_TRUE(read.has_value()) << c.xml;
        EXPECT_EQ(read->size(), c.entries) << c.xml;
        EXPECT_EQ(log.Count("[SDIC] Read Exception "), c.errors) << c.xml;
        for (const auto& line : log.lines) {
            EXPECT_EQ(line.tag.substr(line.tag.size() - 2), "[]");  // no category
        }
    }
    // Picks the row whose value is a single space by its position, so moving rows changes what is
    // checked. White space between elements is skipped, but inside a string it is the value and
    // must survive.
    EXPECT_EQ(SaveTest::ValueOf(
                  FromXml<std::optional<Dictionary>>(cases[3].xml, std::nullopt).value_or(Dictionary()), "a"),
              " ");
}

TEST(XmlForm, ReadersFindTheFirstMatchingElementAndToleratePlainVariations) {
    // Any order, unknown children, surrounding nodes and a declaration are accepted.
    const std::string xml =
        "<?xml version=\"1.0\"?><other/><SaveDataWrapper><extra>1</extra>"
        "<version>\n 5 </version><data>x</data></SaveDataWrapper>";
    // The version's text is "\n 5 ", so the number is read with the white space around it ignored.
    const auto wrapper = FromXml<std::optional<SaveDataWrapper>>(xml, std::nullopt);
    ASSERT_TRUE(wrapper.has_value());
    EXPECT_EQ(wrapper->version, 5);
    EXPECT_EQ(wrapper->data, "x");
    // No element of the type: the default comes back.
    EXPECT_EQ(FromXml<std::optional<SaveDataWrapper>>("<dictionary />", std::nullopt), std::nullopt);
    // Plain values use the element names string and int, with no wrapper around them.
    EXPECT_EQ(FromXml<std::string>("<string>t</string>", "d"), "t");
    EXPECT_EQ(FromXml<std::int32_t>("<int>12</int>", 0), 12);
}

// XML 1.0 has no way to write these characters, not even as a character reference. One such value
// must fail the whole document, since a file without it would look complete.
TEST(XmlForm, WritingTextXmlCannotHoldFailsTheWholeDocument) {
    // The first string needs its explicit length; built from the literal alone it would end at the
    // zero byte and be a harmless "a".
    for (const std::string& bad : {std::string("a\0b", 3), std::string("a\x01"), std::string("\x1b[0m"),
                                   std::string("\xEF\xBF\xBF")}) {
        SaveTest::LogRecorder log;
        Dictionary map;
        // Set first and so written first: the result must be empty even though a good entry came
        // before the failure.
        map.Set("good", "1");
        map.Set("bad", bad);
        EXPECT_TRUE(SerializationUtility::SerializeToByteArray(map, true, nullptr).empty());
        // Counted before the wrapper is serialized, so both numbers belong to the dictionary's
        // failure alone.
        EXPECT_EQ(log.Count("[SDIC] Write Exception "), 1U);
        EXPECT_EQ(log.Count("Error on Serialization: "), 1U);
        SaveDataWrapper wrapper{bad, 1};
        EXPECT_TRUE(SerializationUtility::SerializeToBase64(wrapper, false, nullptr).empty());
        // Written on its own, the document leaves no part of itself behind.
        Platform::ByteBuffer buffer;
        // The earlier content makes a partial write visible, as it would change or follow
        // "before". At this level the error is thrown, while SerializationUtility turns it into an
        // empty result.
        buffer.Assign(Platform::AsBytes("before"));
        EXPECT_ANY_THROW(Fennowcraft::XmlUtility::ObjectToXMLStream(map, buffer));
        EXPECT_EQ(Platform::AsText(buffer.bytes), "before");
    }
}

// The stored-form reader is a shortcut: on every document it accepts it must agree with the
// general reader, and it must accept everything the writer produces.
TEST(XmlForm, TheStoredFormReaderAgreesWithTheGeneralReader) {
    // Chosen to collide with the format: characters that need escaping, pieces that can join into
    // something like an entity, UTF-8 sequences of two to four bytes, both line-end characters,
    // and the CDATA end mark.
    const std::string alphabet[] = {"a",
                                    "Z",
                                    "0",
                                    " ",
                                    "\t",
                                    "\n",
                                    "&",
                                    "<",
                                    ">",
                                    "\"",
                                    "'",
                                    ";",
                                    "#",
                                    "\xC3\xA9",
                                    "\xE2\x82\xAC",
                                    "\xF0\x9F\x98\x80",
                                    "\r",
                                    "]]>"};
    // The seed is fixed, so a failing round comes up again on the next run.
    Platform::RandomGenerator random(7);
    auto text = [&] {
        std::string t;
        const int length = random.Range(0, 12);
        for (int i = 0; i < length; ++i) {
            t += alphabet[random.Range(0, static_cast<int>(std::size(alphabet)))];
        }
        return t;
    };
    // What a text reads back as: its line ends are stored as line feeds.
    auto stored = [](const std::string& t) {
        std::string out;
        for (std::size_t i = 0; i < t.size(); ++i) {
            out += t[i] == '\r' ? '\n' : t[i];
            // A carriage return and the line feed after it are one line end: "\r\n" gives "\n",
            // while "\r\r\n" gives "\n\n".
            if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
                ++i;
            }
        }
        return out;
    };
    for (int round = 0; round < 300; ++round) {
        Dictionary map;
        Dictionary expected;
        const int entries = random.Range(0, 6);
        for (int i = 0; i < entries; ++i) {
            const std::string key = text();
            const std::string value = text();
            // The keys "\r" and "\n" are both stored as "\n", which would put a repeated key in
            // the document, so the second is skipped. A key the map already holds may be set
            // again, as that replaces its value in both maps.
            if (!expected.Contains(stored(key)) || map.Contains(key)) {  // keys stay distinct once stored
                map.Set(key, value);
                expected.Set(stored(key), stored(value));
            }
        }
        const Platform::Bytes xml = SerializationUtility::SerializeToByteArray(map, false, nullptr);
        // Empty bytes mean a failed write, so the alphabet may hold nothing that the writer
        // refuses.
        ASSERT_FALSE(xml.empty());

        Dictionary general;
        Platform::ByteBuffer buffer;
        buffer.Assign(xml);
        ASSERT_TRUE(Fennowcraft::XmlUtility::DeserializeXML(general, buffer));
        Fennowcraft::OrderedMap<std::string, std::string> fast;
        ASSERT_TRUE(Fennowcraft::Detail::TryReadStoredDictionary(xml, fast)) << Platform::AsText(xml);
        EXPECT_TRUE(fast == general) << Platform::AsText(xml);
        // Agreement between the readers is not enough, as both could be wrong in the same way;
        // this ties them to the text that went in.
        EXPECT_TRUE(general == expected) << Platform::AsText(xml);
    }
}

// Declining means returning false with the map left empty, even when a whole item came before the
// part that does not fit.
TEST(XmlForm, TheStoredFormReaderDeclinesOtherDocuments) {
    // Begins with its own line feed and tab, so it can follow the opening tag or another item
    // directly.
    const std::string item =
        "\n\t<item>\n\t\t<key>\n\t\t\t<string>k</string>\n\t\t</key>\n\t\t<value>\n"
        "\t\t\t<string>v</string>\n\t\t</value>\n\t</item>";
    const std::string stored = "\xEF\xBB\xBF<dictionary>" + item + "\n</dictionary>";
    Fennowcraft::OrderedMap<std::string, std::string> map;
    ASSERT_TRUE(Fennowcraft::Detail::TryReadStoredDictionary(Platform::AsBytes(stored), map));
    EXPECT_EQ(SaveTest::ValueOf(map, "k"), "v");
    // In the row with other line ends, substr(1) drops the item's leading line feed because "\r\n"
    // takes its place.
    for (const std::string& other :
         {"<dictionary>" + item + item + "\n</dictionary>",                  // repeated key
          "<dictionary>" + item + "\n</dictionary>\n",                       // trailing text
          "<dictionary>\r\n" + item.substr(1) + "\n</dictionary>",           // other line ends
          "<?xml version=\"1.0\"?><dictionary>" + item + "\n</dictionary>",  // declaration
          "<dictionary>" + item + "<!-- note -->\n</dictionary>",            // comment
          std::string("<dictionary><item><key><string><![CDATA[k]]></string></key></item></dictionary>"),
          std::string("<dictionary>\n\t<item>\n\t\t<key>\n\t\t\t<string>&bogus;</string>")}) {
        Fennowcraft::OrderedMap<std::string, std::string> declined;
        EXPECT_FALSE(Fennowcraft::Detail::TryReadStoredDictionary(Platform::AsBytes(other), declined))
            << other;
        EXPECT_TRUE(declined.empty());
    }
}

}  // namespace
