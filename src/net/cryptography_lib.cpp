// RC4, MD5 and the RSA key blobs of the online client over the platform's crypto.
#include "net/cryptography_lib.h"

#include <algorithm>
#include <cstring>

#include "base/byte_codec.h"

// Two independent RSA keys sit behind the RC4 calls: init makes the exchange key, while importKey
// fills the imported key that makeSessionKey needs, so a server blob must be imported before a
// session key can be exported. deriveKey and makeSessionKey both build their RC4 keys through
// keyOf, and encryption and decryption share rc4Message. Key blobs hold numbers least significant
// byte first, whereas the RSA calls take and give them the other way round, so bytes are reversed
// at each crossing.
cCryptographyLib* cryptographyLib = nullptr;

namespace {

constexpr uint8_t kPublicKeyBlob = 6;
constexpr uint8_t kSimpleBlob = 1;
constexpr uint8_t kBlobVersion = 2;
constexpr uint32_t kAlgRsaKeyExchange = 0xA400;
constexpr uint32_t kAlgRsaSignature = 0x2400;
constexpr uint32_t kAlgRc4 = 0x6801;
constexpr uint32_t kRsaMagic = 0x31415352;  // "RSA1"
// The provider's key-exchange key length and exponent; its limits on the
// keys it imports.
constexpr int kExchangeKeyBits = 512;
constexpr uint32_t kExchangeExponent = 65537;
constexpr uint32_t kMinModulusBits = 384;
constexpr uint32_t kMaxModulusBits = 16384;

void keyOf(const uint8_t material[kRc4KeyBytes], tCryptKey& key) {
    // Clearing comes first because the copy fills only the first 5 of 16 bytes; a reused key would
    // otherwise keep old bytes as salt.
    std::memset(key.bytes, 0, sizeof key.bytes);  // the zero salt
    std::memcpy(key.bytes, material, kRc4KeyBytes);
    key.length = int32_t(sizeof key.bytes);
}

int rc4Message(uint8_t* data, int32_t length, const tCryptKey& key) {
    // A destroyed or default key has length 0 and is refused here. Null data passes only with
    // length 0.
    if (key.length <= 0 || key.length > int32_t(sizeof key.bytes) || length < 0 || (!data && length > 0)) return 0;
    plat::rc4(key.bytes, key.length, data, size_t(length));
    return 1;
}

// The modulus of a public-key blob, big-endian, with its exponent; false for
// anything the provider would not import. Every field is checked before the
// modulus is read, and the blob may run on past the modulus.
bool readPublicKeyBlob(ByteReader blob, std::vector<uint8_t>& modulus, uint32_t& exponent) {
    const uint32_t algorithm = blob.u32(4);
    const uint32_t bits = blob.u32(12);
    exponent = blob.u32(16);
    // The reads above reach byte 19, so this one ok() check covers the whole header before any
    // field is trusted.
    if (!blob.ok() || blob.u8(0) != kPublicKeyBlob || blob.u8(1) != kBlobVersion) return false;
    if (algorithm != kAlgRsaKeyExchange && algorithm != kAlgRsaSignature) return false;
    if (blob.u32(8) != kRsaMagic || bits % 8 != 0 || bits < kMinModulusBits || bits > kMaxModulusBits) return false;
    // The bit count comes from the blob, so it is checked against the bytes present: 512 bits need
    // 64 bytes from offset 20, a blob of at least 84.
    const uint8_t* littleEndian = blob.at(kPublicKeyBlobHeader, bits / 8);
    if (!littleEndian) return false;
    // A top byte of 0 would make the enciphered key shorter than the blob
    // says; an even modulus or exponent is no RSA key.
    if (littleEndian[bits / 8 - 1] == 0 || (littleEndian[0] & 1) == 0) return false;
    if (exponent < 3 || (exponent & 1) == 0) return false;
    modulus.assign(std::reverse_iterator(littleEndian + bits / 8), std::reverse_iterator(littleEndian));
    return true;
}

}  // namespace

int cCryptographyLib::init(const char* containerName, int recreate) {
    if (!containerName || !*containerName) return 0;
    // The same name without recreate keeps the current key, and the slow generation below is
    // skipped.
    if (containerName_ != containerName || recreate) exchangeKey_.clear();
    containerName_ = containerName;
    if (!exchangeKey_.valid() && !exchangeKey_.generate(kExchangeKeyBits, kExchangeExponent)) return 0;
    return 1;
}

int cCryptographyLib::deriveKey(const void* data, int32_t length, tCryptKey& key) {
    if (length < 0 || (!data && length > 0)) return 0;
    uint8_t digest[plat::kMd5Bytes];
    // Only the first 5 of the 16 digest bytes enter the key.
    plat::md5(data, size_t(length), digest);
    keyOf(digest, key);
    return 1;
}

void cCryptographyLib::destroyKey(tCryptKey& key) { key = tCryptKey{}; }

int cCryptographyLib::encrypt(uint8_t* data, int32_t length, const tCryptKey& key) {
    return rc4Message(data, length, key);
}

int cCryptographyLib::decrypt(uint8_t* data, int32_t length, const tCryptKey& key) {
    // RC4 XORs data with its key stream, so a second pass with the same key restores the text.
    return rc4Message(data, length, key);
}

int cCryptographyLib::importKey(const uint8_t* blob, int32_t length) {
    // Cleared before any check, so a rejected blob leaves no key at all, not the previous one.
    importedKey_.clear();
    if (!blob || length < kPublicKeyBlobHeader) return 0;
    std::vector<uint8_t> modulus;
    uint32_t exponent = 0;
    if (!readPublicKeyBlob(ByteReader(blob, size_t(length)), modulus, exponent)) return 0;
    return importedKey_.setPublic(modulus.data(), modulus.size(), exponent) ? 1 : 0;
}

int cCryptographyLib::makeSessionKey(uint8_t* buffer, int32_t length, int32_t& blobLength) {
    if (!importedKey_.valid() || length < 0 || (!buffer && length > 0)) return 0;
    const int32_t size = kSimpleBlobHeader + importedKey_.modulusBytes();
    const int32_t room = blobLength;
    // Set before the room check, so a caller with too little room still learns the size: 12 + 64 =
    // 76 for a 512-bit key.
    blobLength = size;
    if (room < size) return 0;
    uint8_t material[kRc4KeyBytes];
    std::vector<uint8_t> enciphered(size_t(importedKey_.modulusBytes()));
    // Both steps that can fail run before the buffer is changed.
    if (!plat::randomBytes(material, sizeof material) ||
        !importedKey_.encryptPublic(material, sizeof material, enciphered.data()))
        return 0;
    tCryptKey key;
    keyOf(material, key);
    rc4Message(buffer, length, key);
    destroyKey(key);
    std::memset(material, 0, sizeof material);
    ByteWriter out(buffer + length, size_t(size));
    out.u8(0, kSimpleBlob);
    out.u8(1, kBlobVersion);
    out.u16(2, 0);
    out.u32(4, kAlgRc4);
    out.u32(8, kAlgRsaKeyExchange);
    std::reverse_copy(enciphered.begin(), enciphered.end(), buffer + length + kSimpleBlobHeader);
    return 1;
}

void cCryptographyLib::release() {
    importedKey_.clear();
    exchangeKey_.clear();
    containerName_.clear();
}

std::vector<uint8_t> publicKeyBlobOf(const plat::RsaKey& key) {
    std::vector<uint8_t> modulus;
    uint32_t exponent = 0;
    if (!key.publicParts(modulus, exponent)) return {};
    // The vector starts zeroed, which leaves the reserved bytes 2 and 3 at 0.
    std::vector<uint8_t> blob(kPublicKeyBlobHeader + modulus.size());
    ByteWriter out(blob.data(), blob.size());
    out.u8(0, kPublicKeyBlob);
    out.u8(1, kBlobVersion);
    out.u32(4, kAlgRsaKeyExchange);
    out.u32(8, kRsaMagic);
    out.u32(12, uint32_t(modulus.size() * 8));
    out.u32(16, exponent);
    std::reverse_copy(modulus.begin(), modulus.end(), blob.begin() + kPublicKeyBlobHeader);
    return blob;
}
