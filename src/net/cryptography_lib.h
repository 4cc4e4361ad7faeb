// The online client's cryptography, bit-exact with the provider the service
// speaks: RC4 keys of 40 bits from an MD5 hash, each message enciphered from
// the start of the key stream, the server's RSA public key imported from its
// key blob, and fresh RC4 keys exported to the server as key blobs.
//
// An RC4 key of that provider is its 5 key bytes followed by 11 zero salt
// bytes: the RC4 state is keyed with all 16.
//
// Public-key blob (from the server), little-endian:
//   0 u8 type 6, 1 u8 version 2, 2 u16 reserved, 4 u32 algorithm (0xA400
//   key exchange or 0x2400 signature), 8 u32 magic "RSA1", 12 u32 modulus
//   bits, 16 u32 public exponent, 20 the modulus (bits / 8 bytes,
//   least significant byte first).
// Simple blob (to the server):
//   0 u8 type 1, 1 u8 version 2, 2 u16 reserved 0, 4 u32 algorithm 0x6801
//   (RC4), 8 u32 0xA400 (the key that enciphers it), 12 the 5 key bytes in a
//   PKCS #1 v1.5 block of type 2 under the public key, least significant
//   byte first (modulus length).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/crypto.h"

constexpr int kRc4KeyBytes = 5;    // 40 bits
constexpr int kRc4SaltBytes = 11;  // zero
constexpr int kPublicKeyBlobHeader = 20;
constexpr int kSimpleBlobHeader = 12;

// An RC4 key; `length` 0 when absent.
struct tCryptKey {
    uint8_t bytes[kRc4KeyBytes + kRc4SaltBytes] = {};
    int32_t length = 0;
};

class cCryptographyLib {
public:
    cCryptographyLib() = default;
    ~cCryptographyLib() { release(); }
    cCryptographyLib(const cCryptographyLib&) = delete;
    cCryptographyLib& operator=(const cCryptographyLib&) = delete;

    // 1 ok; 0 without a container name or when no key-exchange key can be
    // made. The key-exchange key lives in memory only: `recreate` makes a new
    // one even when the container already holds one.
    int init(const char* containerName, int recreate);
    // The RC4 key of the MD5 hash of the bytes; 1, or 0 on bad arguments.
    int deriveKey(const void* data, int32_t length, tCryptKey& key);
    void destroyKey(tCryptKey& key);
    // RC4 in place over the whole message, from the start of the key stream
    // every call (what the service speaks; nothing new should rely on it).
    int encrypt(uint8_t* data, int32_t length, const tCryptKey& key);
    int decrypt(uint8_t* data, int32_t length, const tCryptKey& key);
    // Forgets the previous server key and imports this public-key blob;
    // 1 when it is one, else 0.
    int importKey(const uint8_t* blob, int32_t length);
    // A new RC4 key enciphers the first `length` bytes of `buffer`; its simple
    // blob under the imported key follows them. `blobLength`: in, the room
    // after those bytes; out, the blob's size. 1, or 0 (buffer untouched).
    int makeSessionKey(uint8_t* buffer, int32_t length, int32_t& blobLength);
    void release();

    const std::string& containerName() const { return containerName_; }
    bool hasExchangeKey() const { return exchangeKey_.valid(); }
    bool hasImportedKey() const { return importedKey_.valid(); }

private:
    std::string containerName_;
    plat::RsaKey exchangeKey_;
    plat::RsaKey importedKey_;
};

// The public-key blob of an RSA key (empty when it has none to give).
std::vector<uint8_t> publicKeyBlobOf(const plat::RsaKey& key);

extern cCryptographyLib* cryptographyLib;
