/*
 * Keeps one OpenSSL key for the object's life and gives it out as signatures, a base64 public key
 * and a PEM private key. The constructor makes the key and the destructor frees it, and the
 * methods between only read it. Signing a file goes through the two file helpers at the end, which
 * treat contents as plain bytes.
 */
#include "support/SigningKey.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace pellix::test {

namespace {

EVP_PKEY* pkey(void* key)
{
    return static_cast<EVP_PKEY*>(key);
}

std::string base64(std::string const& bytes)
{
    // Every 3 bytes, or part of 3, become 4 characters, and EVP_EncodeBlock adds a NUL that needs
    // room too. A 32-byte key gets 4 * 11 + 1 = 45, and the resize drops the NUL to leave 44.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int const length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                       reinterpret_cast<unsigned char const*>(bytes.data()), int(bytes.size()));
    out.resize(std::size_t(length));
    return out;
}

} // namespace

SigningKey::SigningKey()
{
    key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!key_)
        throw std::runtime_error("cannot make an Ed25519 key");
}

SigningKey::~SigningKey()
{
    EVP_PKEY_free(pkey(key_));
}

std::string SigningKey::publicKeyBase64() const
{
    std::string raw(32, '\0');
    std::size_t length = raw.size();
    EVP_PKEY_get_raw_public_key(pkey(key_), reinterpret_cast<unsigned char*>(raw.data()), &length);
    return base64(raw);
}

std::string SigningKey::sign(std::string const& data) const
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    // The digest stays null because Ed25519 does its own hashing, so the data must go in whole, in
    // one call.
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, pkey(key_)) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                          reinterpret_cast<unsigned char const*>(data.data()), data.size())
            != 1)
        throw std::runtime_error("cannot sign");
    return signature;
}

void SigningKey::signFile(std::string const& path) const
{
    writeFile(path + ".sig", sign(readFile(path)));
}

std::string SigningKey::privateKeyPem() const
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    // No cipher and no passphrase are given, so the PEM comes out unencrypted.
    PEM_write_bio_PrivateKey(bio.get(), pkey(key_), nullptr, nullptr, 0, nullptr, nullptr);
    BUF_MEM* memory = nullptr;
    BIO_get_mem_ptr(bio.get(), &memory);
    // The buffer still belongs to the BIO, so the text is copied out before the BIO is freed.
    return std::string(memory->data, memory->length);
}

std::string readFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(std::string const& path, std::string const& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
}

} // namespace pellix::test
