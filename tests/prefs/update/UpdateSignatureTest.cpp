/*
 * Checks that a download is accepted when its signature file and the configured public key both
 * fit it, and is otherwise refused with a message that names the reason. The fixture writes a file
 * into a temporary folder and registers the public half of its own key. The tests then put a
 * signature beside the file, under the same name plus ".sig", and run the verifier on the pair.
 * One test signs with the test key class, the other with the openssl command, so the accepted
 * format is also held against an independent tool.
 */
#include "prefs/update/UpdateSignature.h"

#include "prefs/UpdateTestSettings.h"
#include "support/SigningKey.h"
#include "support/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

using pellix::test::readFile;
using pellix::test::writeFile;

namespace {

// Members are built in the order of their declaration, so dir has to stay first: settings and file
// take their paths from it. The constructor body runs after them all and may therefore use file
// and key.
class UpdateSignatureTest : public ::testing::Test
{
public:
    UpdateSignatureTest() : settings(dir.file("prefs.ini"))
    {
        writeFile(file, std::string(100000, 'u') + "update");
        UpdateTestSettings::setSigningKey(key.publicKeyBase64());
    }

    bool verify(QString& error)
    {
        return UpdateSignature::verifyFile(QString::fromStdString(file), QString::fromStdString(file + ".sig"), error);
    }

    pellix::test::TempDir dir;
    UpdateTestSettings settings;
    pellix::test::SigningKey key;
    std::string const file = dir.file("update.zip");
};

} // namespace

TEST_F(UpdateSignatureTest, OnlyAnUntouchedFileWithItsSignaturePasses)
{
    struct Case
    {
        char const* what;
        std::function<void(UpdateSignatureTest&)> change;
        char const* message; // null: passes
    };
    std::vector<Case> const cases = {
        {"signed", [](UpdateSignatureTest&) {}, nullptr},
        {"Base64 signature",
         [](UpdateSignatureTest& t) {
             writeFile(t.file + ".sig", QByteArray::fromStdString(readFile(t.file + ".sig")).toBase64().toStdString() + "\n");
         },
         nullptr},
        {"flipped byte",
         [](UpdateSignatureTest& t) {
             std::string data = readFile(t.file);
             // Flipping the lowest bit keeps the length at 100006 bytes, so a check of the size
             // alone would not notice the change.
             data[500] ^= 1;
             writeFile(t.file, data);
         },
         "The download's signature does not match, so it was not installed."},
        {"missing signature", [](UpdateSignatureTest& t) { std::remove((t.file + ".sig").c_str()); },
         "The download is not signed, so it was not installed."},
        {"short signature", [](UpdateSignatureTest& t) { writeFile(t.file + ".sig", "abc"); },
         "The download's signature is unreadable, so it was not installed."},
        {"another key",
         [](UpdateSignatureTest& t) {
             // The file keeps the signature made with the fixture's key while the verifier is
             // given the public half of a different one.
             pellix::test::SigningKey other;
             UpdateTestSettings::setSigningKey(other.publicKeyBase64());
             (void)t;
         },
         "The download's signature does not match, so it was not installed."},
        {"no key", [](UpdateSignatureTest&) { UpdateTestSettings::setSigningKey(""); },
         "No key to check downloads with is set, so nothing downloaded can be installed."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // File, signature and key are all set anew, because a case leaves its damage on disk and
        // in the settings for the next one.
        writeFile(file, std::string(100000, 'u') + "update");
        key.signFile(file);
        UpdateTestSettings::setSigningKey(key.publicKeyBase64());
        c.change(*this);
        QString error;
        EXPECT_EQ(verify(error), c.message == nullptr);
        // A file that passes must also leave the error text empty.
        EXPECT_EQ(error.toStdString(), c.message ? c.message : "");
    }
}

TEST_F(UpdateSignatureTest, ASignatureOfTheOpensslToolIsAccepted)
{
    std::string const keyFile = dir.file("key.pem");
    writeFile(keyFile, key.privateKeyPem());
    QProcess openssl;
    // With -rawin the tool takes the file itself as the message, not a digest computed beforehand.
    openssl.start("openssl", {"pkeyutl", "-sign", "-rawin", "-inkey", QString::fromStdString(keyFile), "-in",
                              QString::fromStdString(file), "-out", QString::fromStdString(file + ".sig")});
    if (!openssl.waitForStarted(60000))
        GTEST_SKIP() << "no openssl tool";
    ASSERT_TRUE(openssl.waitForFinished(600000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    QString error;
    EXPECT_TRUE(verify(error)) << error.toStdString();
}
