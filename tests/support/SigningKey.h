// An Ed25519 key pair made for one test, to sign fixtures the way the download server signs updates.
#pragma once

#include <string>

namespace pellix::test {

class SigningKey
{
public:
    SigningKey();
    ~SigningKey();
    SigningKey(SigningKey const&) = delete;
    SigningKey& operator=(SigningKey const&) = delete;

    // Base64 of the 32 raw public-key bytes, as the "update_signing_key" setting holds it.
    std::string publicKeyBase64() const;
    // The 64-byte signature of the data.
    std::string sign(std::string const& data) const;
    // Writes path + ".sig" with the signature of the file's bytes.
    void signFile(std::string const& path) const;
    // The private key as PEM, for the openssl command-line tool.
    std::string privateKeyPem() const;

private:
    void* key_ = nullptr;
};

std::string readFile(std::string const& path);
void writeFile(std::string const& path, std::string const& data);

} // namespace pellix::test
