// The cryptography the online client needs (MD5, RC4, RSA with PKCS #1 v1.5
// padding, random bytes) over the system's libcrypto.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

constexpr int kMd5Bytes = 16;

void md5(const void* data, size_t length, uint8_t digest[kMd5Bytes]);
// RC4 over `data` in place, from the start of the key stream.
void rc4(const uint8_t* key, int keyLength, uint8_t* data, size_t length);
bool randomBytes(void* out, size_t count);

// An RSA key: a pair made here, or a peer's public key.
class RsaKey {
public:
    RsaKey() = default;
    ~RsaKey() { clear(); }
    RsaKey(const RsaKey&) = delete;
    RsaKey& operator=(const RsaKey&) = delete;

    bool generate(int bits, uint32_t exponent);
    // `modulus` big-endian.
    bool setPublic(const uint8_t* modulus, size_t length, uint32_t exponent);
    void clear();
    bool valid() const { return key_ != nullptr; }
    int modulusBytes() const;
    // The modulus big-endian, modulusBytes() long, and the public exponent
    // (false when the exponent does not fit 32 bits).
    bool publicParts(std::vector<uint8_t>& modulus, uint32_t& exponent) const;
    // PKCS #1 v1.5 block type 2; `out` takes modulusBytes(), big-endian.
    bool encryptPublic(const uint8_t* data, size_t length, uint8_t* out) const;
    // The decrypted length, or -1.
    int decryptPrivate(const uint8_t* data, size_t length, uint8_t* out) const;

private:
    void* key_ = nullptr;
};

}  // namespace plat
