/*
 * Pins down the bytes of a frame key, three 64-bit words with the lowest byte first and then the
 * look, and the one-line Base64 text made from them.
 */
#include "frames/FrameKey.h"

#include <gtest/gtest.h>

TEST(FrameKey, BytesAreThreeLittleEndianWordsThenTheLook)
{
    const TOVA::FrameKey key(1, 2, 0, QByteArray());
    ASSERT_EQ(key.size(), 24);
    QByteArray expected(24, '\0');
    expected[0] = 1;
    expected[8] = 2;
    EXPECT_EQ(QByteArray(key), expected);
    EXPECT_EQ(key.toStdString(), QByteArray(expected).toBase64().toStdString());
    EXPECT_EQ(key.toStdString().size(), 32u);
    EXPECT_EQ(key.toStdString(), "AQAAAAAAAAACAAAAAAAAAAAAAAAAAAAA");

    const TOVA::FrameKey wide(0x0102030405060708ull, 0, 0xFFull << 56, QByteArray("abcde"));
    ASSERT_EQ(wide.size(), 29);
    EXPECT_EQ(static_cast<uint8_t>(wide[0]), 0x08);
    EXPECT_EQ(static_cast<uint8_t>(wide[7]), 0x01);
    EXPECT_EQ(static_cast<uint8_t>(wide[23]), 0xFF);
    EXPECT_EQ(wide.mid(24), QByteArray("abcde"));
    const std::string text = wide.toStdString();
    // Base64 turns each 3 bytes into 4 characters: 29 bytes make ten groups, the last with 2 bytes
    // and so one '='.
    EXPECT_EQ(text.size(), 40u);
    EXPECT_EQ(text.back(), '=');
    EXPECT_EQ(text.find('\n'), std::string::npos);

    EXPECT_TRUE(TOVA::FrameKey().isEmpty());
    EXPECT_LT(TOVA::FrameKey(1, 2, 0, "a"), TOVA::FrameKey(1, 2, 0, "b"));
}
