// libcrypto behind crypto.h. RC4 and the RSA key object are its classic
// interfaces: RC4 lives only there (the provider interface keeps it in the
// legacy module), and the online client needs nothing newer.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "platform/crypto.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rc4.h>
#include <openssl/rsa.h>

namespace plat {

namespace {

// Wraps libcrypto's hash, stream cipher, random bytes and RSA, keeping the RSA key as an untyped
// pointer, cast back here, so that the header needs no OpenSSL types. generate and setPublic drop
// the old key first and store the new one only once it is complete, so a failure leaves the object
// empty.
RSA* rsaOf(void* key) { return static_cast<RSA*>(key); }

}  // namespace

void md5(const void* data, size_t length, uint8_t digest[kMd5Bytes]) {
    unsigned int size = kMd5Bytes;
    EVP_Digest(data, length, digest, &size, EVP_md5(), nullptr);
}

void rc4(const uint8_t* key, int keyLength, uint8_t* data, size_t length) {
    RC4_KEY state;
    RC4_set_key(&state, keyLength, key);
    RC4(&state, length, data, data);
    // Wipes the key state from the stack; a plain memset of a dying variable could be optimised
    // away.
    OPENSSL_cleanse(&state, sizeof state);
}

bool randomBytes(void* out, size_t count) {
    return RAND_bytes(static_cast<unsigned char*>(out), int(count)) == 1;
}

bool RsaKey::generate(int bits, uint32_t exponent) {
    clear();
    RSA* made = RSA_new();
    BIGNUM* e = BN_new();
    const bool ok = made && e && BN_set_word(e, exponent) && RSA_generate_key_ex(made, bits, e, nullptr) == 1;
    BN_free(e);
    if (!ok) {
        RSA_free(made);
        return false;
    }
    key_ = made;
    return true;
}

bool RsaKey::setPublic(const uint8_t* modulus, size_t length, uint32_t exponent) {
    clear();
    RSA* made = RSA_new();
    BIGNUM* n = BN_bin2bn(modulus, int(length), nullptr);
    BIGNUM* e = BN_new();
    // RSA_set0_key comes last because on success the RSA object takes over n and e; on any failure
    // all three are still ours, and freeing a null one does nothing.
    if (!made || !n || !e || !BN_set_word(e, exponent) || RSA_set0_key(made, n, e, nullptr) != 1) {
        BN_free(n);
        BN_free(e);
        RSA_free(made);
        return false;
    }
    key_ = made;
    return true;
}

void RsaKey::clear() {
    RSA_free(rsaOf(key_));
    key_ = nullptr;
}

int RsaKey::modulusBytes() const { return key_ ? RSA_size(rsaOf(key_)) : 0; }

bool RsaKey::publicParts(std::vector<uint8_t>& modulus, uint32_t& exponent) const {
    if (!key_) return false;
    const BIGNUM* n = nullptr;
    const BIGNUM* e = nullptr;
    RSA_get0_key(rsaOf(key_), &n, &e, nullptr);
    // Checked before the outputs are touched, so false leaves both as they were.
    if (BN_num_bytes(e) > 4) return false;
    modulus.assign(size_t(modulusBytes()), 0);
    BN_bn2binpad(n, modulus.data(), int(modulus.size()));
    exponent = uint32_t(BN_get_word(e));
    return true;
}

bool RsaKey::encryptPublic(const uint8_t* data, size_t length, uint8_t* out) const {
    if (!key_) return false;
    // The padding takes at least 11 bytes, so a 128-byte modulus carries up to 117 bytes of data.
    return RSA_public_encrypt(int(length), data, out, rsaOf(key_), RSA_PKCS1_PADDING) == modulusBytes();
}

int RsaKey::decryptPrivate(const uint8_t* data, size_t length, uint8_t* out) const {
    if (!key_) return -1;
    return RSA_private_decrypt(int(length), data, out, rsaOf(key_), RSA_PKCS1_PADDING);
}

}  // namespace plat
