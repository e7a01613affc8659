/*
 * Checks UUID text in both directions: generated ids must have the hyphenated form and differ from
 * one another, and parsing must turn each accepted spelling into the same 16 bytes and throw for
 * the rest. The parser writes into the caller's buffer, so each call brings a zeroed array of its
 * own.
 */
#include "core/ZarnUuid.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

namespace {

TEST(ZarnUuidTest, GeneratesDistinctCanonicalTexts)
{
    QRegularExpression const form(QStringLiteral("^[0-9a-fA-F]{8}(-[0-9a-fA-F]{4}){3}-[0-9a-fA-F]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        QString const id = ZarnUuid::generateUuid();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        // A set keeps one copy of equal ids, so a repeated id would leave its size below 200.
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);

    // What it generates parses back to the same bytes in text order.
    QString const id = ZarnUuid::generateUuid();
    std::array<unsigned char, 16> bytes{};
    ZarnUuid::stringToUuid(id, bytes.data());
    // toHex answers in lowercase while the pattern above allows either case, so the id is lowered
    // and its hyphens dropped before the 32 digits are compared.
    EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(bytes.data()), 16).toHex(),
              id.toLatin1().toLower().replace('-', ""));
}

TEST(ZarnUuidTest, ParsesTheAcceptedForms)
{
    std::array<unsigned char, 16> const expected{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0,
                                                 0x0f, 0xed, 0xcb, 0xa9, 0x87, 0x65, 0x43, 0x21};
    char const* const accepted[] = {
        "12345678-9abc-def0-0fed-cba987654321", "{12345678-9abc-def0-0fed-cba987654321}",
        "12345678-9ABC-DEF0-0FED-CBA987654321", "123456789abcdef00fedcba987654321",
        "{123456789ABCDEF00FEDCBA987654321}",
    };
    for (char const* text : accepted) {
        std::array<unsigned char, 16> bytes{};
        ASSERT_NO_THROW(ZarnUuid::stringToUuid(QString::fromLatin1(text), bytes.data())) << text;
        EXPECT_EQ(bytes, expected) << text;
    }
}

TEST(ZarnUuidTest, RejectsEverythingElse)
{
    char const* const rejected[] = {
        "",
        "12345678-9abc-def00fed-cba987654321",   // some hyphens only
        "123456789abc-def0-0fed-cba987654321",   // first hyphen missing
        "{12345678-9abc-def0-0fed-cba987654321", // unclosed brace
        "12345678-9abc-def0-0fed-cba98765432",   // short
        "12345678-9abc-def0-0fed-cba9876543210", // long
        "g2345678-9abc-def0-0fed-cba987654321",  // not hexadecimal
    };
    for (char const* text : rejected) {
        std::array<unsigned char, 16> bytes{};
        try {
            ZarnUuid::stringToUuid(QString::fromLatin1(text), bytes.data());
            // Reached only if nothing was thrown. An exception of another type passes the handler
            // below and fails the test through gtest.
            ADD_FAILURE() << "accepted " << text;
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), "invalid uuid string") << text;
        }
    }
}

} // namespace
