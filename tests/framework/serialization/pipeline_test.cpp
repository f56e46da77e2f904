/*
 * Checks the path of a save from a dictionary to slot text: XML, then optional gzip with a digest
 * comment, then optional AES, then Base64. Round trips alone would miss an error made the same way
 * in both directions, so helpers built directly on OpenSSL and zlib open the text written here and
 * build text for the reader. Further tests feed damaged input, for which the reader must return
 * its default, and cover the mixed key material from which the AES key and vector are loaded.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <string>

#include "framework/serialization/aes_encryption.hpp"
#include "framework/serialization/serializable_dictionary.hpp"
#include "framework/serialization/serialization_utility.hpp"
#include "platform/codec/base64.hpp"
#include "platform/codec/codec_error.hpp"
#include "platform/codec/md5.hpp"
#include "save_test_support.hpp"

namespace {

using Fennowcraft::AESConfiguration;
using Fennowcraft::AESEncryption;
using Fennowcraft::SerializationUtility;
using Dictionary = Fennowcraft::SerializableDictionary<std::string, std::string>;
using Platform::Bytes;

AESConfiguration TestKey() {
    AESEncryption aes;
    // ASSERT cannot be used in a function that returns a value, so a failed load is recorded as a
    // plain expectation.
    EXPECT_TRUE(aes.LoadData(SaveTest::Key1(), SaveTest::KEY2));
    return *aes.encryption;
}

// The entries bring in characters outside ASCII, characters that XML has to escape, and a long run
// that compresses well and spans many cipher blocks.
Dictionary Sample() {
    Dictionary map;
    map.Set("UserConsent", "PFNhdmVEYXRhV3JhcHBlcj4=");
    map.Set("CoreVersion", "1");
    map.Set("unicode \xC3\xA9 & <tags>", std::string(3000, 'z'));
    return map;
}

// Plain OpenSSL AES-256-CBC decryption, independent of the code under test.
Bytes OpenSslDecrypt(const AESConfiguration& key, const Bytes& cipher) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // OpenSSL may need up to one block more than the input while decrypting; the real length is
    // known only after the final call.
    Bytes plain(cipher.size() + 16);
    int n1 = 0;
    int n2 = 0;
    EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key.Key.data(), key.IV.data());
    EXPECT_EQ(EVP_DecryptUpdate(context, plain.data(), &n1, cipher.data(), static_cast<int>(cipher.size())),
              1);
    // The final call checks and removes the padding and writes behind the n1 bytes already
    // produced, so a wrong key normally shows up here.
    EXPECT_EQ(EVP_DecryptFinal_ex(context, plain.data() + n1, &n2), 1);
    EVP_CIPHER_CTX_free(context);
    plain.resize(static_cast<std::size_t>(n1 + n2));
    return plain;
}

Bytes OpenSslEncrypt(const AESConfiguration& key, const Bytes& plain) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // Padding adds 1 to 16 bytes, so 32 extra bytes are enough for the last block.
    Bytes cipher(plain.size() + 32);
    int n1 = 0;
    int n2 = 0;
    EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key.Key.data(), key.IV.data());
    EVP_EncryptUpdate(context, cipher.data(), &n1, plain.data(), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(context, cipher.data() + n1, &n2);
    EVP_CIPHER_CTX_free(context);
    cipher.resize(static_cast<std::size_t>(n1 + n2));
    return cipher;
}

// zlib's own gunzip, returning the content and the header comment.
std::pair<Bytes, std::string> ZlibGunzip(const Bytes& data) {
    z_stream z{};
    // 31 is the largest window size, 15, plus 16, which makes zlib accept the gzip format only.
    inflateInit2(&z, 31);
    char comment[64] = {};
    gz_header header{};
    header.comment = reinterpret_cast<Bytef*>(comment);
    // Limits what zlib may write into the array. The digest comment has 24 characters, so the
    // zeros behind it end the string.
    header.comm_max = sizeof(comment);
    // The header request must come after the initialization and before the first inflate call, or
    // the comment is not captured.
    inflateGetHeader(&z, &header);
    // Z_FINISH expects the whole output to fit in one call, so content above 1 MiB would not reach
    // Z_STREAM_END.
    Bytes out(1 << 20);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    inflateEnd(&z);
    return {out, comment};
}

Bytes ZlibGzip(const Bytes& data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // The bound is asked after the initialization so that it takes the chosen format into account;
    // the whole stream then fits in one deflate call.
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(Pipeline, RoundTripsThroughEveryCombinationOfCompressionAndEncryption) {
    const AESConfiguration key = TestKey();
    const Dictionary map = Sample();
    for (const bool compress : {false, true}) {
        // The cast gives both list elements the same type, without which the loop's list could not
        // be deduced. A null pointer means no encryption.
        for (const AESConfiguration* encryption : {static_cast<const AESConfiguration*>(nullptr), &key}) {
            const std::string text = SerializationUtility::SerializeToBase64(map, compress, encryption);
            ASSERT_FALSE(text.empty());
            // With an optional as the target type, a failed read gives none and cannot be mistaken
            // for an empty dictionary.
            const auto read = SerializationUtility::DeserializeFromBase64<std::optional<Dictionary>>(
                text, std::nullopt, compress, encryption);
            ASSERT_TRUE(read.has_value()) << compress << " " << (encryption != nullptr);
            EXPECT_EQ(*read, map);
        }
    }
}

TEST(Pipeline, OurSlotTextOpensWithPlainOpenSslAndZlib) {
    const AESConfiguration key = TestKey();
    const Dictionary map = Sample();
    const std::string text = SerializationUtility::SerializeToBase64(map, true, &key);
    // The same dictionary without compression and encryption is the reference for what must come
    // out of the gzip stream.
    const Bytes xml = SerializationUtility::SerializeToByteArray(map, false, nullptr);

    // Base64 by OpenSSL's block decoder, then AES, then zlib: every primitive used directly.
    Bytes cipher(text.size());
    const int decoded = EVP_DecodeBlock(cipher.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    ASSERT_GT(decoded, 0);
    // EVP_DecodeBlock returns three bytes for each four characters and counts padding as zero
    // bytes. A 32-byte cipher text has 44 characters ending in one "=", decodes to 33 bytes and
    // needs 1 taken off.
    cipher.resize(static_cast<std::size_t>(decoded) -
                  static_cast<std::size_t>(std::count(text.end() - 2, text.end(), '=')));
    ASSERT_EQ(cipher.size() % 16, 0U);
    const auto [content, comment] = ZlibGunzip(OpenSslDecrypt(key, cipher));
    EXPECT_EQ(content, xml);
    // The digest is taken from the XML before compression; its 16 bytes become 24 Base64
    // characters.
    EXPECT_EQ(comment, Platform::Base64::Encode(Platform::Md5::Compute(xml)));
    EXPECT_EQ(comment.size(), 24U);
}

TEST(Pipeline, ReadsASlotTextBuiltIndependently) {
    const AESConfiguration key = TestKey();
    // A slot as another writer would make it: hand-written XML, zlib's gzip without a comment,
    // OpenSSL's AES, OpenSSL's Base64.
    const std::string xml =
        "\xEF\xBB\xBF<dictionary>\r\n  <item><key><string>CoreVersion</string></key>"
        "<value><string>1</string></value></item>\r\n"
        "  <item><key><string>Minutes</string></key><value><string>UEs=</string></value></item>\r\n"
        "</dictionary>";
    // The order matters: the reader undoes Base64, then AES, then gzip, so the text is built the
    // other way round.
    const Bytes cipher = OpenSslEncrypt(key, ZlibGzip(Bytes(xml.begin(), xml.end())));
    // Four characters for each three bytes begun, plus one for the zero that EVP_EncodeBlock
    // appends: 32 bytes need 44 + 1. The returned length leaves that zero out, so the resize below
    // drops it.
    std::string text(((cipher.size() + 2) / 3) * 4 + 1, '\0');
    text.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                                         cipher.data(), static_cast<int>(cipher.size()))));

    const auto read = SerializationUtility::DeserializeFromBase64<std::optional<Dictionary>>(
        text, std::nullopt, true, &key);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 2U);
    EXPECT_EQ(SaveTest::ValueOf(*read, "CoreVersion"), "1");
    EXPECT_EQ(SaveTest::ValueOf(*read, "Minutes"), "UEs=");
}

TEST(Pipeline, ReadersReturnTheDefaultOnDamagedInput) {
    SaveTest::LogRecorder log;
    const AESConfiguration key = TestKey();
    AESEncryption other;
    // The mixing word is the same, but the key material is newly made, so this is a different
    // valid key.
    ASSERT_TRUE(other.LoadData(AESEncryption::CreateKeyMaterial(SaveTest::KEY2), SaveTest::KEY2));
    const std::string good = SerializationUtility::SerializeToBase64(Sample(), true, &key);
    std::string flipped = good;
    // The replacement differs from the old character but is still Base64, so the damage gets past
    // the decoder and has to be caught by a later stage.
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
    const std::string plainXml = SerializationUtility::SerializeToBase64(Sample(), false, nullptr);
    const std::string notXml = Platform::Base64::Encode(Platform::AsBytes("<<<not xml"));

    struct Case {
        const char* name;
        std::string text;
        bool compressed;
        const AESConfiguration* key;
    };
    // The cases fail at different stages. Cutting 8 characters, for example, leaves valid Base64
    // but removes 4 to 6 bytes, so the cipher text is no longer a multiple of 16.
    const Case cases[] = {
        {"not Base64", "%%%###", true, &key},
        {"truncated", good.substr(0, good.size() - 8), true, &key},
        {"damaged in the middle", flipped, true, &key},
        {"another key", good, true, other.Configuration()},
        {"encrypted read as plain", good, true, nullptr},
        {"plain XML read as compressed", plainXml, true, nullptr},
        {"not XML", notXml, false, nullptr},
        {"empty", "", false, nullptr},
    };
    for (const Case& c : cases) {
        const auto read = SerializationUtility::DeserializeFromBase64<std::optional<Dictionary>>(
            c.text, std::nullopt, c.compressed, c.key);
        EXPECT_FALSE(read.has_value()) << c.name;
    }
    // Returning the default is the only signal; the reader logs nothing, so a caller that needs a
    // message must write it.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().message;
}

TEST(Pipeline, CompressedEmptyInputStillCarriesTheDigestComment) {
    Platform::ByteBuffer buffer;
    Fennowcraft::ZipUtility::ZipStream(&buffer, 2048);
    // The comment is written even when there is no content to compress.
    EXPECT_EQ(ZlibGunzip(buffer.bytes).second, "1B2M2Y8AsgTpgAmY7PhCfg==");
    // The buffer is rewound after its bytes were replaced, ready to be read from the start.
    EXPECT_EQ(buffer.position, 0U);
    EXPECT_THROW(Fennowcraft::ZipUtility::ZipStream(nullptr, 2048), std::invalid_argument);
}

TEST(AesEncryption, EncryptsWholeBlocksAndPassesDataThroughWithoutAKey) {
    const AESConfiguration key = TestKey();
    const Bytes sixteen(16, 0x41);
    const Bytes cipher = AESEncryption::Encrypt(sixteen, key);
    // Input that already fills its blocks still gets a full block of padding, so 16 bytes become
    // 32.
    EXPECT_EQ(cipher.size(), 32U);
    EXPECT_EQ(AESEncryption::Decrypt(cipher, &key), sixteen);
    // Without a key, decryption returns its input unchanged.
    EXPECT_EQ(AESEncryption::Decrypt(sixteen, nullptr), sixteen);
}

TEST(AesEncryption, LoadDataAcceptsOnlyKeyMaterialThatUnmixesToAKey) {
    // Builds key material by hand: the text is XORed with the repeated mixing word and then Base64
    // encoded. With "abc", byte 4 meets "b", since 4 % 3 is 1. XOR undoes itself, so loading with
    // the same word restores the text.
    auto mixed = [](const std::string& plain, const std::string& unique) {
        Bytes bytes(plain.begin(), plain.end());
        for (std::size_t j = 0; j < bytes.size(); ++j) {
            bytes[j] =
                static_cast<std::uint8_t>(bytes[j] ^ static_cast<std::uint8_t>(unique[j % unique.size()]));
        }
        return Platform::Base64::Encode(bytes);
    };
    const std::string key16 = Platform::Base64::Encode(Bytes(16, 1));
    const std::string key24 = Platform::Base64::Encode(Bytes(24, 2));
    const std::string iv = Platform::Base64::Encode(Bytes(16, 3));
    struct Case {
        const char* name;
        std::string key1;
        std::string key2;
        bool loads;
    };
    // The unmixed text must hold a Base64 key and a Base64 vector divided by "|". Keys of 16, 24
    // and 32 bytes load, 17 bytes do not, and the vector needs 16. Parts after the second are
    // ignored.
    const Case cases[] = {
        {"generated", SaveTest::Key1(), SaveTest::KEY2, true},
        {"128-bit key", mixed(key16 + "|" + iv, "abc"), "abc", true},
        {"192-bit key, extra part ignored", mixed(key24 + "|" + iv + "|junk", "abc"), "abc", true},
        {"empty", "", "abc", false},
        {"no separator", mixed(key16 + iv, "abc"), "abc", false},
        {"short vector", mixed(key16 + "|" + Platform::Base64::Encode(Bytes(8, 3)), "abc"), "abc", false},
        {"17-byte key", mixed(Platform::Base64::Encode(Bytes(17, 1)) + "|" + iv, "abc"), "abc", false},
        {"wrong mixing word", SaveTest::Key1(), "OtherWords", false},
    };
    for (const Case& c : cases) {
        AESEncryption aes;
        EXPECT_EQ(aes.LoadData(c.key1, c.key2), c.loads) << c.name;
        // A refused load leaves no configuration behind, so the return value and the optional
        // agree.
        EXPECT_EQ(aes.encryption.has_value(), c.loads) << c.name;
    }
    AESEncryption aes;
    // Text that is not Base64 throws, unlike the refused cases above, which return false; callers
    // have to expect both.
    EXPECT_THROW(aes.LoadData("not base64!", "abc"), Platform::CodecError);
    // Non-ASCII mixing characters count as one "?" each.
    EXPECT_TRUE(aes.LoadData(mixed(key16 + "|" + iv, "a?b"),
                             "a\xC3\xA9"
                             "b"));
}

TEST(AesEncryption, KeyMaterialIsFreshAndRefusesUnusableMixingWords) {
    const std::string a = AESEncryption::CreateKeyMaterial("HordeMixer");
    const std::string b = AESEncryption::CreateKeyMaterial("HordeMixer");
    // The same word gives different material on each call, so a key has to be stored and cannot be
    // made again from the word.
    EXPECT_NE(a, b);
    AESEncryption aes;
    ASSERT_TRUE(aes.LoadData(a, "HordeMixer"));
    EXPECT_EQ(aes.encryption->Key.size(), 32U);
    EXPECT_EQ(aes.encryption->IV.size(), 16U);
    // Creation is stricter than loading: an empty word, white space and characters outside ASCII
    // are refused here, while LoadData accepts a non-ASCII word.
    for (const char* bad : {"", "two words", "tab\there", "\xC3\xA9t\xC3\xA9"}) {
        EXPECT_THROW(AESEncryption::CreateKeyMaterial(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
