/*
 * Checks a file against a detached Ed25519 signature with OpenSSL and gives the first obstacle as
 * a message for the user. The public key is passed in or decoded from the settings, and the
 * signature comes from its own file. A key or signature that does not decode to its exact length
 * becomes an empty array, which verifyFile then refuses. The error text is written only on
 * failure.
 */
#include "prefs/update/UpdateSignature.h"

#include "core/TovaSettings.h"
#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace UpdateSignature {

namespace {

constexpr int keySize = 32;
constexpr int signatureSize = 64;

QByteArray readSignature(QString const& signatureFile)
{
    QFile file(signatureFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A Base64 signature is 88 characters plus perhaps a line end, so the cap leaves ample room
    // and keeps a huge file out of memory.
    QByteArray const content = file.read(4096);
    if (content.size() == signatureSize)
        return content;
    // Strict decoding gives nothing at the first foreign character, so the line end of a text file
    // has to be trimmed off before it.
    QByteArray const decoded = QByteArray::fromBase64(content.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded.size() == signatureSize ? decoded : QByteArray();
}

} // namespace

QByteArray configuredPublicKey()
{
    TovaSettings settings;
    settings.beginGroup(ZarnPreferences::updateGroup);
    QByteArray const text = settings.value(ZarnPreferences::updateSigningKey_key).toString().trimmed().toLatin1();
    settings.endGroup();
    QByteArray const key = QByteArray::fromBase64(text, QByteArray::AbortOnBase64DecodingErrors);
    return key.size() == keySize ? key : QByteArray();
}

bool verifyFile(QString const& file, QString const& signatureFile, QByteArray const& publicKey, QString& error)
{
    if (publicKey.size() != keySize) {
        error = QObject::tr("No key to check downloads with is set, so nothing downloaded can be installed.");
        return false;
    }
    if (!QFile::exists(signatureFile)) {
        error = QObject::tr("The download is not signed, so it was not installed.");
        return false;
    }
    QByteArray const signature = readSignature(signatureFile);
    if (signature.isEmpty()) {
        error = QObject::tr("The download's signature is unreadable, so it was not installed.");
        return false;
    }
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        error = QObject::tr("The download cannot be read: %1").arg(input.errorString());
        return false;
    }
    // Ed25519 signs the message whole; the file is mapped rather than read into memory.
    qint64 const size = input.size();
    // Zero bytes cannot be mapped, so an empty file gets a non-null pointer with length 0 and
    // still goes through the check. The mapping lasts only as long as input, which must therefore
    // outlive the verification below.
    uchar const* data = size > 0 ? input.map(0, size) : reinterpret_cast<uchar const*>("");
    if (!data) {
        error = QObject::tr("The download cannot be read: %1").arg(input.errorString());
        return false;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<unsigned char const*>(publicKey.constData()),
                                    std::size_t(publicKey.size())),
        EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so the digest type has to be null. EVP_DigestVerify gives 0
    // for a mismatch and can give a negative value for other errors, so only 1 counts as valid.
    bool const valid = key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<unsigned char const*>(signature.constData()),
                            std::size_t(signature.size()), data, std::size_t(size))
            == 1;
    if (!valid)
        error = QObject::tr("The download's signature does not match, so it was not installed.");
    return valid;
}

bool verifyFile(QString const& file, QString const& signatureFile, QString& error)
{
    return verifyFile(file, signatureFile, configuredPublicKey(), error);
}

} // namespace UpdateSignature
