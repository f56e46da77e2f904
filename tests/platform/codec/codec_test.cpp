/*
 * Checks the byte and text codecs: Base64, MD5, AES-CBC, gzip, XML and JSON. Published vectors and
 * direct calls to OpenSSL and zlib serve as outside references, because a round trip alone would
 * miss a mistake shared by both directions. Malformed data is expected to raise CodecError, or
 * JsonReadError for JSON, while calling XmlWriter out of order raises std::logic_error. XmlWriter
 * appends to a buffer owned by the caller, so the tests can also look at what a refused call left
 * behind.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <stdexcept>
#include <string>

#include "platform/codec/aes_cbc.hpp"
#include "platform/codec/base64.hpp"
#include "platform/codec/codec_error.hpp"
#include "platform/codec/gzip.hpp"
#include "platform/codec/json.hpp"
#include "platform/codec/md5.hpp"
#include "platform/codec/secure_random.hpp"
#include "platform/codec/xml.hpp"

namespace {

using namespace Platform;

// Makes an owned string, so the result stays valid when the bytes passed in are a temporary.
std::string Text(const Bytes& bytes) { return std::string(AsText(bytes)); }

TEST(Base64, EncodesRfc4648VectorsAndDecodesThemWithBlanksAnywhere) {
    struct Case {
        const char* plain;
        const char* encoded;
        bool canonical = true;  // false: a form that decodes to `plain` but is not what encoding gives
    };
    // The bytes FB FF split into the 6-bit values 62, 63 and 60, which brings out both '+' and
    // '/'. Blanks may stand even between padding signs.
    for (const Case& c :
         {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"}, Case{"foob", "Zm9vYg=="},
          Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}, Case{"\xfb\xff", "+/8="},
          Case{"foo", " Zm9v ", false}, Case{"foobar", "Zm9v\r\nYmFy", false},
          Case{"foobar", "Zm9v\nYmFy\n", false}, Case{"foob", "\tZ m 9 v Y g = =", false},
          Case{"f", "Zg=\r\n=", false}, Case{"", " \r\n", false}}) {
        // Forms with blanks decode to the same bytes, but encoding never yields them, so that
        // direction is skipped.
        if (c.canonical) {
            EXPECT_EQ(Base64::Encode(AsBytes(c.plain)), c.encoded);
        }
        EXPECT_TRUE(Base64::IsValid(c.encoded)) << c.encoded;
        EXPECT_EQ(Text(Base64::Decode(c.encoded)), c.plain) << c.encoded;
    }
}

TEST(Base64, RejectsAnythingButWholePaddedGroups) {
    // Vertical tab and form feed do not count as blanks, '-' and '_' belong to the URL alphabet,
    // and padding may not be followed by another group. "Zm9 " has three characters once the blank
    // is passed over. IsValid and Decode must agree on every entry.
    for (const char* bad : {"Zg", "Zg=", "Zm9v\v", "\fZm9v", "Zm9v====", "Z===", "Zg==Zg==", "Zm-v", "Zm_v",
                            "=Zm9", "Zm9vYg=\x01", "Zg= =Zg==", "Zm9 "}) {
        EXPECT_FALSE(Base64::IsValid(bad)) << bad;
        EXPECT_THROW(Base64::Decode(bad), CodecError) << bad;
    }
}

TEST(Md5, MatchesRfc1321Vectors) {
    EXPECT_EQ(Base64::Encode(Md5::Compute({})), "1B2M2Y8AsgTpgAmY7PhCfg==");
    const auto abc = Md5::Compute(AsBytes("abc"));  // 900150983cd24fb0d6963f7d28e17f72
    EXPECT_EQ(abc[0], 0x90);
    EXPECT_EQ(abc[15], 0x72);
}

TEST(AesCbc, RoundTripsEveryKeySizeAndPadsToWholeBlocks) {
    const Bytes iv = SecureRandom::Generate(16);
    for (std::size_t keySize : {16U, 24U, 32U}) {
        const Bytes key = SecureRandom::Generate(keySize);
        for (std::size_t length : {0U, 1U, 15U, 16U, 17U, 1000U}) {
            // The lengths sit on both sides of a block boundary, where padding mistakes show.
            const Bytes plain(length, 0x5a);
            const Bytes cipher = AesCbc::Encrypt(key, iv, plain);
            // Padding adds 1 to 16 bytes, a full block when the text already fits: 15 bytes give
            // 16, 16 give 32, 17 give 32.
            EXPECT_EQ(cipher.size(), (length / 16 + 1) * 16);
            EXPECT_EQ(AesCbc::Decrypt(key, iv, cipher), plain);
        }
    }
}

TEST(AesCbc, MatchesOpenSslAndRejectsBadSizesAndPadding) {
    const Bytes key(32, 7);
    const Bytes iv(16, 9);
    const std::string plain = "sixteen byte msg";
    const Bytes ours = AesCbc::Encrypt(key, iv, AsBytes(plain));
    // The same through OpenSSL's one-shot interface directly.
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // Room to spare: 16 bytes of text plus a block of padding make 32.
    Bytes theirs(64);
    int n1 = 0;
    int n2 = 0;
    EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
    EVP_EncryptUpdate(context, theirs.data(), &n1, AsBytes(plain).data(), static_cast<int>(plain.size()));
    // Final writes the padding block, so it has to continue at n1, behind what Update wrote.
    EVP_EncryptFinal_ex(context, theirs.data() + n1, &n2);
    EVP_CIPHER_CTX_free(context);
    // n1 + n2 is the true length; without the cut the comparison would include unused zero bytes.
    theirs.resize(static_cast<std::size_t>(n1 + n2));
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(ours.size(), 32U);

    // 15 is no AES key size, and the IV must be one block of 16 bytes.
    EXPECT_THROW(AesCbc::Encrypt(Bytes(15), iv, {}), CodecError);
    EXPECT_THROW(AesCbc::Encrypt(key, Bytes(8), {}), CodecError);
    // Ciphertext comes in whole blocks and holds at least one, since even empty text is padded; 17
    // bytes and 0 bytes are both refused.
    EXPECT_THROW(AesCbc::Decrypt(key, iv, Bytes(17)), CodecError);
    EXPECT_THROW(AesCbc::Decrypt(key, iv, Bytes()), CodecError);
    Bytes damaged = ours;
    damaged.back() ^= 0x01;  // breaks the padding of the last block
    EXPECT_THROW(AesCbc::Decrypt(key, iv, damaged), CodecError);
    // A wrong key is noticed through the padding alone, and roughly one in 256 wrong keys leaves
    // padding that looks valid. The fixed keys make this outcome repeatable; random ones would
    // make the test fail now and then.
    EXPECT_THROW(AesCbc::Decrypt(Bytes(32, 8), iv, ours), CodecError);
}

// Reads a gzip member with zlib directly, returning the header comment and the content.
std::pair<std::string, std::string> ZlibGunzip(const Bytes& data) {
    z_stream z{};
    // 31 is the largest window, 15 bits, plus 16, which tells zlib to expect a gzip wrapper.
    inflateInit2(&z, 31);
    char comment[128] = {};
    gz_header header{};
    header.comment = reinterpret_cast<Bytef*>(comment);
    header.comm_max = sizeof(comment);
    // Has to come after the init and before inflate; zlib fills the structure while inflating, so
    // header and comment must live until then.
    inflateGetHeader(&z, &header);
    // Z_FINISH wants the whole result in one call, so the buffer of 1 MiB must exceed the content;
    // the string is cut to the real length below.
    std::string out(1 << 20, '\0');
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    inflateEnd(&z);
    return {comment, out};
}

TEST(Gzip, WritesTheCommentAndReadsBackThroughZlib) {
    const std::string content(50000, 'x');
    const Bytes packed = Gzip::Compress(AsBytes(content), "note", 2048);
    // A gzip header takes ten bytes, so the indexes up to 8 below exist once this holds.
    ASSERT_GE(packed.size(), 10U);
    // 1f 8b is the gzip signature.
    EXPECT_EQ(packed[0], 0x1f);
    EXPECT_EQ(packed[1], 0x8b);
    EXPECT_EQ(packed[3] & 0x10, 0x10);  // FCOMMENT
    EXPECT_EQ(packed[8], 2);            // best compression
    const auto [comment, out] = ZlibGunzip(packed);
    EXPECT_EQ(comment, "note");
    EXPECT_EQ(out, content);
    EXPECT_EQ(Text(Gzip::Decompress(packed, 4096)), content);

    // Empty content still gives a complete member with its comment.
    const Bytes empty = Gzip::Compress({}, "c");
    EXPECT_EQ(ZlibGunzip(empty).first, "c");
    EXPECT_TRUE(Gzip::Decompress(empty).empty());
}

TEST(Gzip, ReadsConcatenatedMembersAndRejectsDamagedData) {
    // Gzip allows members back to back; their contents are joined, so "ab" and "cd" read as
    // "abcd".
    Bytes two = Gzip::Compress(AsBytes("ab"), "1");
    const Bytes second = Gzip::Compress(AsBytes("cd"), "2");
    two.insert(two.end(), second.begin(), second.end());
    struct Readable {
        const char* name;
        Bytes data;
        const char* content;
    };
    for (const Readable& c :
         {Readable{"two members", two, "abcd"}, Readable{"a member of no bytes", Gzip::Compress({}, "c"), ""},
          Readable{"zero bytes, no member at all", Bytes{}, ""}}) {
        EXPECT_EQ(Text(Gzip::Decompress(c.data, 64)), c.content) << c.name;
    }

    const Bytes good = Gzip::Compress(AsBytes(std::string(3000, 'q') + "tail"), "c");
    // A member ends in eight bytes, four of CRC and four of length, so dropping five cuts into the
    // CRC.
    Bytes truncated(good.begin(), good.end() - 5);
    Bytes flipped = good;
    // The CRC fills the positions size - 8 to size - 5, so size - 6 hits its third byte.
    flipped[flipped.size() - 6] ^= 0xff;  // the CRC
    Bytes trailing = good;
    // A stray byte after a complete member does not start another one, so the data is refused, not
    // cut short.
    trailing.push_back(0);
    for (const Bytes& bad : {truncated, flipped, trailing, Bytes{1, 2, 3}}) {
        EXPECT_THROW(Gzip::Decompress(bad), CodecError);
    }
}

TEST(Xml, WritesTheStoredFormExactly) {
    Bytes output;
    XmlWriter writer(output);
    writer.Open("root");
    // Opens, fills and closes one element; the writer works out the indentation from the depth.
    const auto textElement = [&](const char* name, std::string_view text) {
        writer.Open(name);
        writer.Text(text);
        writer.Close();
    };
    textElement("text", "a & b < c > d \" ' \xC3\xA9");
    writer.Open("empty");
    writer.Close();
    // CR LF and a lone CR both become one LF: the run "\n\r\r\n" is LF, CR, CR LF and gives three
    // line ends.
    textElement("lines", "a\r\nb\rc\n\r\r\nd");
    // Neighbours of the forbidden ranges: ED 9F BF is U+D7FF, just below the surrogates, and EF BF
    // BD is U+FFFD, just below U+FFFE. The lone byte FF passes unchanged.
    textElement("set", "\t<&> \xEF\xBF\xBD \xF0\x9F\x98\x80 \xED\x9F\xBF \xFF");
    // Empty text must look the same as an element that got no text.
    textElement("none", "");
    writer.Open("nested");
    textElement("inner", "1");
    writer.Close();
    writer.Close();
    // The output starts with a byte order mark and has no line end after the root.
    EXPECT_EQ(Text(output),
              "\xEF\xBB\xBF<root>\n"
              "\t<text>a &amp; b &lt; c &gt; d \" ' \xC3\xA9</text>\n"
              "\t<empty />\n"
              "\t<lines>a\nb\nc\n\n\nd</lines>\n"
              "\t<set>\t&lt;&amp;&gt; \xEF\xBF\xBD \xF0\x9F\x98\x80 \xED\x9F\xBF \xFF</set>\n"
              "\t<none />\n"
              "\t<nested>\n"
              "\t\t<inner>1</inner>\n"
              "\t</nested>\n"
              "</root>");
}

TEST(Xml, RefusesTextWithCharactersXmlCannotCarry) {
    struct Case {
        std::string text;
        const char* named;
    };
    for (const Case& c :
         {Case{std::string("a\0b", 3), "U+0000"}, Case{"\x01", "U+0001"}, Case{"ok\x1f", "U+001F"},
          Case{"\x0B", "U+000B"}, Case{"\xED\xA0\x80", "U+D800"}, Case{"\xED\xBF\xBF", "U+DFFF"},
          Case{"x\xEF\xBF\xBE", "U+FFFE"}, Case{"a&\r\n\xEF\xBF\xBF", "U+FFFF"}}) {
        Bytes output;
        XmlWriter writer(output);
        writer.Open("e");
        // Caught by hand, since the message must name both the character and the element.
        try {
            writer.Text(c.text);
            ADD_FAILURE() << c.named << " was written";
        } catch (const CodecError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("<e>"), std::string::npos) << e.what();
        }
        // The refused text left nothing behind, not even its valid beginning, so the element
        // closes as an empty one.
        writer.Close();
        EXPECT_EQ(Text(output), "\xEF\xBB\xBF<e />") << c.named;
        EXPECT_FALSE(Xml::CanCarry(c.text)) << c.named;
    }
}

// Long plain runs are passed over a word at a time: a special byte is found wherever it stands.
TEST(Xml, EscapesAndChecksTextAtEveryOffsetOfALongText) {
    struct Case {
        std::string special;
        std::string stored;  // empty: refused
    };
    for (const Case& c : {Case{"&", "&amp;"}, Case{"<", "&lt;"}, Case{">", "&gt;"}, Case{"\r\n", "\n"},
                          Case{"\xC3\xA9", "\xC3\xA9"}, Case{"\x01", ""}, Case{"\xEF\xBF\xBF", ""}}) {
        // Twenty offsets put the special bytes at each place within an eight-byte word more than
        // once; the nine letters behind them keep the run going past it.
        for (std::size_t offset = 0; offset < 20; ++offset) {
            const std::string plain(offset, 'a');
            Bytes output;
            XmlWriter writer(output);
            writer.Open("e");
            if (c.stored.empty()) {
                EXPECT_THROW(writer.Text(plain + c.special + "bbbbbbbbb"), CodecError) << offset;
                // The element stays open here, which does not matter: writer and output are made
                // anew for the next offset.
                continue;
            }
            writer.Text(plain + c.special + "bbbbbbbbb");
            writer.Close();
            EXPECT_EQ(Text(output), "\xEF\xBB\xBF<e>" + plain + c.stored + "bbbbbbbbb</e>") << offset;
        }
    }
}

// Mixed content has no stored form: text beside elements is refused, not written.
TEST(Xml, WriterRefusesTextBesideElements) {
    Bytes output;
    XmlWriter writer(output);
    EXPECT_THROW(writer.Text("top"), std::logic_error);
    writer.Open("a");
    writer.Text("x");
    EXPECT_THROW(writer.Text("y"), std::logic_error);
    // An element that holds text takes neither more text nor a child.
    EXPECT_THROW(writer.Open("b"), std::logic_error);
    writer.Close();
    EXPECT_THROW(writer.Close(), std::logic_error);
    // With nothing open, another element may start at the top level, so the output can be a
    // fragment with several roots.
    writer.Open("c");
    writer.Open("d");
    writer.Close();
    // The child is closed already, but "c" still counts as an element with children.
    EXPECT_THROW(writer.Text("z"), std::logic_error);
    writer.Close();
    // Shows too that none of the refused calls wrote a byte.
    EXPECT_EQ(Text(output), "\xEF\xBB\xBF<a>x</a>\n<c>\n\t<d />\n</c>");
}

TEST(Xml, ParsesFragmentsWithBomAndRejectsMalformedText) {
    pugi::xml_document document;
    Xml::Parse(document, AsBytes("\xEF\xBB\xBF<a> </a><b>x</b>"));
    // Text made of blanks alone is kept; pugixml drops it by default.
    EXPECT_STREQ(document.child("a").child_value(), " ");
    EXPECT_STREQ(document.child("b").child_value(), "x");
    // In order: an unclosed element, a mismatched end tag, an unquoted attribute value and a
    // surplus end tag.
    for (const char* bad : {"<a>", "<a></b>", "<a x=1/>", "<a></a></a>"}) {
        EXPECT_THROW(Xml::Parse(document, AsBytes(bad)), CodecError) << bad;
    }
}

// A NUL byte ends the text for the JSON library: what follows it must not be dropped unread.
TEST(ParseJson, RefusesATextWithANulByte) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL and what follows it, where a const char* would stop short.
    for (const std::string& text : {"[1, 2]\0garbage"s, "{\"a\": 1}\0"s, "{\"a\":\n \"x\0y\"}"s}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ParseJson(text), JsonReadError);
    }
    try {
        ParseJson("{\"a\":\n  1}\0 trailing"s);
        ADD_FAILURE() << "a text with a NUL byte was read";
    } catch (const JsonReadError& error) {
        // The second line is two blanks, "1" and "}", so the NUL stands in column 5.
        EXPECT_NE(error.problem().find("line 2, column 5"), std::string::npos) << error.problem();
    }
    EXPECT_EQ(ParseJson("[1, 2]"), Json::parse("[1, 2]"));
}

}  // namespace
