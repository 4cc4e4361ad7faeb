// The online client's cryptography against published vectors and against
// the key blobs the service's server reads and writes.
#include "net/cryptography_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Two hex digits make one byte, so "9001" becomes 90 01. A last digit without a partner is
// dropped, an empty string gives no bytes, and std::stoul throws on a pair that does not start as
// a number.
Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(Md5Test, MatchesTheReferenceVectors) {
    // Lengths matter here as well as contents: MD5 works on 64-byte blocks and appends at least 9
    // bytes, so the 62-character text spills its padding into a second block, and the 80 digits
    // fill one block and start another.
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {std::string("1234567890") + "1234567890" + "1234567890" + "1234567890" + "1234567890" + "1234567890" +
             "1234567890" + "1234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) {
        uint8_t out[plat::kMd5Bytes];
        plat::md5(text.data(), text.size(), out);
        EXPECT_EQ(Bytes(out, out + sizeof out), fromHex(digest)) << '"' << text << '"';
    }
}

TEST(Rc4Test, MatchesTheReferenceKeyStreams) {
    struct Case {
        const char* key;
        const char* streamAt0;
    };
    const Case cases[] = {
        {"0102030405", "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
        {"0102030405060708090a0b0c0d0e0f10", "9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c"},
    };
    for (const Case& c : cases) {
        const Bytes key = fromHex(c.key);
        // Enciphering zeros leaves the bare key stream in the buffer, because RC4 only XORs its
        // stream onto the data.
        Bytes data(32, 0);
        plat::rc4(key.data(), int(key.size()), data.data(), data.size());
        EXPECT_EQ(data, fromHex(c.streamAt0)) << c.key;
    }
}

// Each test gets a fresh object, so no exchange key or imported key carries over from another
// test.
struct CryptographyLibTest : ::testing::Test {
    cCryptographyLib crypto;
};

TEST_F(CryptographyLibTest, ADerivedKeyIsFortyHashBitsAndElevenZeroSaltBytes) {
    tCryptKey key;
    ASSERT_EQ(crypto.deriveKey("abc", 3, key), 1);
    // The length counts the zero bytes too, 5 + 11 = 16. RC4 mixes the key length into its
    // schedule, so the same 5 bytes used alone would give another stream.
    EXPECT_EQ(key.length, 16);
    EXPECT_EQ(Bytes(key.bytes, key.bytes + 16), fromHex("900150983c0000000000000000000000"));

    // What the server deciphers with: the key stream of that 16-byte key.
    Bytes message(32, 0);
    ASSERT_EQ(crypto.encrypt(message.data(), int32_t(message.size()), key), 1);
    EXPECT_EQ(message, fromHex("7cd2e8eb6b58c5d62ae773a0e28b58554867876c5df779de74908446e8498ffb"));

    // A null text with a positive length and a negative length are both refused.
    EXPECT_EQ(crypto.deriveKey(nullptr, 1, key), 0);
    EXPECT_EQ(crypto.deriveKey("abc", -1, key), 0);
}

TEST_F(CryptographyLibTest, EveryMessageStartsFromTheBeginningOfTheKeyStream) {
    tCryptKey key;
    // Filled by hand rather than by deriveKey, so that the result can be held against the 16-byte
    // row of Rc4Test.
    key.length = 16;
    const Bytes material = fromHex("0102030405060708090a0b0c0d0e0f10");
    std::copy(material.begin(), material.end(), key.bytes);

    Bytes first(16, 0);
    Bytes second(16, 0);
    ASSERT_EQ(crypto.encrypt(first.data(), 16, key), 1);
    ASSERT_EQ(crypto.encrypt(second.data(), 16, key), 1);
    EXPECT_EQ(first, fromHex("9ac7cc9a609d1ef7b2932899cde41b97"));
    // A cipher state carried over from the first call would give the next 16 bytes of the stream
    // here, 5248c495 and so on.
    EXPECT_EQ(second, first);
    ASSERT_EQ(crypto.decrypt(second.data(), 16, key), 1);
    EXPECT_EQ(second, Bytes(16, 0));

    // A destroyed key must be refused with the data left alone. Had the old key still worked, this
    // second pass would have turned the buffer back to zeros.
    crypto.destroyKey(key);
    EXPECT_EQ(crypto.encrypt(first.data(), 16, key), 0);
    EXPECT_EQ(first, fromHex("9ac7cc9a609d1ef7b2932899cde41b97"));
}

TEST_F(CryptographyLibTest, InitMakesAnExchangeKeyOnlyForANamedContainer) {
    EXPECT_EQ(crypto.init("", 0), 0);
    EXPECT_EQ(crypto.init(nullptr, 0), 0);
    EXPECT_FALSE(crypto.hasExchangeKey());
    ASSERT_EQ(crypto.init("Veskarn", 0), 1);
    EXPECT_TRUE(crypto.hasExchangeKey());
    EXPECT_EQ(crypto.containerName(), "Veskarn");
    crypto.release();
    EXPECT_FALSE(crypto.hasExchangeKey());
}

// The server's side: an RSA key pair and its public-key blob, written field
// by field as the server writes it.
struct ServerKey {
    plat::RsaKey pair;
    Bytes blob;

    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    explicit ServerKey(int bits) {
        EXPECT_TRUE(pair.generate(bits, 65537));
        Bytes modulus;
        uint32_t exponent = 0;
        EXPECT_TRUE(pair.publicParts(modulus, exponent));
        // Header of 20 bytes, then the modulus: 148 bytes for 1024 bits, 84 for 512. Bytes 2 and 3
        // are not written below and keep this zero.
        blob.assign(20 + modulus.size(), 0);
        ByteWriter out(blob.data(), blob.size());
        out.u8(0, 6);
        out.u8(1, 2);
        out.u32(4, 0xA400);
        out.u32(8, 0x31415352);
        out.u32(12, uint32_t(bits));
        out.u32(16, exponent);
        // The key pair gives its modulus most significant byte first; the blob holds it least
        // significant first.
        std::reverse_copy(modulus.begin(), modulus.end(), blob.begin() + 20);
    }
};

TEST_F(CryptographyLibTest, TheServerOpensTheSessionKeyBlobAndDeciphersTheMessage) {
    ServerKey server(1024);
    EXPECT_EQ(publicKeyBlobOf(server.pair), server.blob);
    ASSERT_EQ(crypto.importKey(server.blob.data(), int32_t(server.blob.size())), 1);

    const Bytes plain = fromHex("0011223344556677889900aabbccddeeff00112233445566778899aabbcc");
    Bytes buffer = plain;
    // The blob is written straight after the 30 message bytes. The 0xCC filling shows later
    // whether anything was written past its end.
    buffer.resize(plain.size() + 256, 0xCC);
    // In, the room for the blob; out, the bytes it took: 12 of header and one modulus length, 140
    // here.
    int32_t blobLength = 256;
    ASSERT_EQ(crypto.makeSessionKey(buffer.data(), int32_t(plain.size()), blobLength), 1);
    ASSERT_EQ(blobLength, 12 + 128);
    EXPECT_NE(Bytes(buffer.begin(), buffer.begin() + long(plain.size())), plain);

    const uint8_t* blob = buffer.data() + plain.size();
    EXPECT_EQ(Bytes(blob, blob + 12), fromHex("010200000168000000a40000"));
    Bytes enciphered(blob + 12, blob + blobLength);
    // The enciphered key is turned round for the same reason as the modulus: the private operation
    // wants the most significant byte first.
    std::reverse(enciphered.begin(), enciphered.end());
    uint8_t material[128];
    // Only the 5 secret bytes travel; the server adds the 11 zero bytes itself, as deriveKey does.
    ASSERT_EQ(server.pair.decryptPrivate(enciphered.data(), enciphered.size(), material), 5);

    Bytes key(material, material + 5);
    key.resize(16, 0);
    plat::rc4(key.data(), 16, buffer.data(), plain.size());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + long(plain.size())), plain);
    // Index 30 + 140 = 170 is the first byte after the blob.
    EXPECT_EQ(buffer[plain.size() + size_t(blobLength)], 0xCC);
}

TEST_F(CryptographyLibTest, ASessionKeyNeedsAnImportedKeyAndRoomForItsBlob) {
    Bytes buffer(30 + 256, 0);
    int32_t blobLength = 256;
    EXPECT_EQ(crypto.makeSessionKey(buffer.data(), 30, blobLength), 0);

    ServerKey server(512);
    ASSERT_EQ(crypto.importKey(server.blob.data(), int32_t(server.blob.size())), 1);
    // One byte too few for a 512-bit key. The call fails but still reports the 76 bytes it needs,
    // so a caller can try again with enough room.
    blobLength = 12 + 63;
    EXPECT_EQ(crypto.makeSessionKey(buffer.data(), 30, blobLength), 0);
    EXPECT_EQ(blobLength, 12 + 64);
    EXPECT_EQ(buffer, Bytes(30 + 256, 0));  // nothing enciphered on failure
}

TEST_F(CryptographyLibTest, ImportRefusesBlobsTheProviderWouldNot) {
    const ServerKey server(512);
    struct Case {
        const char* what;
        // Where the intact blob is overwritten with `value`, in `width` bytes; for a cut, `value`
        // is the new length instead.
        size_t offset;  // SIZE_MAX: cut the blob instead
        uint32_t value;
        int width;
    };
    const size_t cut = SIZE_MAX;
    // Each row spoils one thing in an 84-byte blob. 520 bits would need 65 modulus bytes where 64
    // are present, while 256 bits would fit and is refused as too small. Offset 20 is the lowest
    // modulus byte and 83 the highest. The last row stops one byte short of the 20-byte header.
    const Case cases[] = {
        {"private-key type", 0, 7, 1},
        {"version 3", 1, 3, 1},
        {"RC4 algorithm", 4, 0x6801, 4},
        {"magic RSA2", 8, 0x32415352, 4},
        {"bits not bytes", 12, 511, 4},
        {"bits past the blob", 12, 520, 4},
        {"bits too few", 12, 256, 4},
        {"bits 2^31", 12, 0x80000000u, 4},
        {"even exponent", 16, 65536, 4},
        {"exponent 1", 16, 1, 4},
        {"even modulus", 20, 0x10, 1},
        {"zero top byte", 20 + 63, 0, 1},
        {"one byte short", cut, 20 + 63, 0},
        {"header only", cut, 19, 0},
    };
    for (const Case& c : cases) {
        Bytes blob = server.blob;
        if (c.offset == cut) {
            blob.resize(c.value);
        } else if (c.width == 1) {
            blob[c.offset] = uint8_t(c.value);
        } else {
            ByteWriter(blob.data(), blob.size()).u32(c.offset, c.value);
        }
        // The good key is imported anew for every row; without it the check that a refusal forgets
        // the key would pass with nothing to forget.
        ASSERT_EQ(crypto.importKey(server.blob.data(), int32_t(server.blob.size())), 1);
        EXPECT_EQ(crypto.importKey(blob.data(), int32_t(blob.size())), 0) << c.what;
        // A refused blob also forgets the key imported before it.
        EXPECT_FALSE(crypto.hasImportedKey()) << c.what;
    }
    // Bytes after the modulus are the message's, not the key's.
    Bytes longer = server.blob;
    // The length may exceed what the bit count calls for, 124 bytes against 84 here, but may not
    // fall below it.
    longer.resize(longer.size() + 40, 0xAB);
    EXPECT_EQ(crypto.importKey(longer.data(), int32_t(longer.size())), 1);
    EXPECT_EQ(crypto.importKey(nullptr, 100), 0);
}

}  // namespace
