#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

#include "widget/BridgeScriptCipher.h"

namespace tessera::testing {

// An RSA key pair made once per test program, as a merchant's payConfig.txt carries it:
// bare Base64 of the PKCS#8 private key and of the SubjectPublicKeyInfo public key.
struct PayKeys {
    std::string privateKey;
    std::string publicKey;

    static const PayKeys& shared() { return make(0); }
    // A second, unrelated pair (a widget other than the paying one).
    static const PayKeys& other() { return make(1); }

  private:
    static const PayKeys& make(int which) {
        static PayKeys pairs[2] = {generate(), generate()};
        return pairs[which];
    }

    static PayKeys generate() {
        EVP_PKEY* key = EVP_RSA_gen(1024);
        PayKeys keys;
        PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
        unsigned char* der = nullptr;
        int length = i2d_PKCS8_PRIV_KEY_INFO(info, &der);
        keys.privateKey = encodeBase64(std::string(reinterpret_cast<char*>(der), length));
        OPENSSL_free(der);
        PKCS8_PRIV_KEY_INFO_free(info);
        der = nullptr;
        length = i2d_PUBKEY(key, &der);
        keys.publicKey = encodeBase64(std::string(reinterpret_cast<char*>(der), length));
        OPENSSL_free(der);
        EVP_PKEY_free(key);
        return keys;
    }
};

}  // namespace tessera::testing
