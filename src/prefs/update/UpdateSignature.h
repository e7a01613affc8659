#pragma once

#include <QByteArray>
#include <QString>

// Downloaded updates and plug-in packages carry a detached Ed25519 signature at their address plus ".sig":
// 64 bytes, raw or as Base64 text. Nothing downloaded is opened, unpacked or loaded before it checks.
namespace UpdateSignature {

// The 32 raw bytes of the public key in the "update_signing_key" setting (Base64); empty when none is set.
QByteArray configuredPublicKey();

// True when the signature file holds a valid signature of the file's bytes by the key; otherwise false
// with a message for the user.
bool verifyFile(QString const& file, QString const& signatureFile, QByteArray const& publicKey, QString& error);
// The same with the configured key.
bool verifyFile(QString const& file, QString const& signatureFile, QString& error);

} // namespace UpdateSignature
