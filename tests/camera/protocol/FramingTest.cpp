/*
 * Feeds texts byte by byte to the streaming packet parser and checks which packets and error codes
 * come out, then tries the message helpers. Feed owns the buffer and the parser state and gathers
 * results in two lists, which a test compares once the text is in. Several faults are followed by
 * a good packet, to show that the parser finds the next start again.
 */
#include "CameraPackets.h"
#include "camera/protocol/mvn_framing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Parsed
{
    std::string type, sender, name;
    std::vector<std::string> tokens;
};

// The parser works in the memory of buffer and keeps its state from one byte to the next. A copied
// Feed would still parse into the first one's buffer, so use one object per stream.
struct Feed
{
    std::vector<char> buffer = std::vector<char>(8220);
    mvn_packet_parser_t parser{};
    std::vector<Parsed> packets;
    std::vector<int> errors;

    Feed()
    {
        parser.buffer = buffer.data();
        parser.size = uint32_t(buffer.size());
    }
    void bytes(const std::string& data)
    {
        for (char c : data) {
            // Result 0 means that this byte completed a packet, MVN_INCOMPLETE that more bytes are
            // needed, and other values are error codes.
            int r = MVN_get_and_parse_packet(&parser, (unsigned char)c);
            if (r == 0) {
                Parsed p{parser.packet.type, parser.packet.sender, parser.packet.name, {}};
                for (int i = 0; i < parser.packet.token_count; ++i)
                    p.tokens.emplace_back(parser.packet.token[i]);
                packets.push_back(p);
            } else if (r != MVN_INCOMPLETE && (errors.empty() || errors.back() != r)) {
                // A code equal to the last one recorded is skipped, so a run of failing bytes
                // counts once. Separate faults with the same code merge too, even with a good
                // packet between them.
                errors.push_back(r);
            }
        }
    }
};

TEST(MvnParser, AcceptsPacketsWithAndWithoutChecksum)
{
    for (bool checksum : {true, false}) {
        Feed f;
        f.bytes("junk" + cameraPacket("C", "ISO", {"800"}, checksum));
        ASSERT_EQ(f.packets.size(), 1u);
        EXPECT_EQ(f.packets[0].type, "C");
        EXPECT_EQ(f.packets[0].sender, "CAM");
        EXPECT_EQ(f.packets[0].name, "ISO");
        EXPECT_EQ(f.packets[0].tokens, std::vector<std::string>{"800"});
        EXPECT_TRUE(f.errors.empty());
    }
}

TEST(MvnParser, UnescapesTokensAndChecksTheEscapes)
{
    Feed f;
    f.bytes(cameraPacket("C", "NAME", {"a:b#c\\d"}));
    ASSERT_EQ(f.packets.size(), 1u);
    EXPECT_EQ(f.packets[0].tokens[0], "a:b#c\\d");
}

TEST(MvnParser, ReportsEachFaultOfTheGrammar)
{
    std::string good = cameraPacket("C", "ISO", {"800"});
    std::string badSum = good;
    // The text ends in a newline, so size - 2 is the last checksum digit. A 0 becomes 1 and
    // anything else becomes 0, so the digit is sure to differ.
    badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
    std::string tooMany = "#$CAM:C:X:";
    for (int i = 0; i < 31; ++i)
        tooMany += "1:";
    tooMany += "\n";
    struct Case
    {
        const char* what;
        std::string input;
        int error;
    } cases[] = {
        {"bad checksum", badSum, MVN_ERR_CHECKSUM},
        {"dollar in a name", "#$CAM:C:I$O:1:\n", MVN_ERR_RESERVED},
        {"31 tokens", tooMany, MVN_ERR_TOO_MANY_TOKENS},
        {"no name", "#$CAM:C::\n", MVN_ERR_NO_NAME},
        {"binary count not decimal", "#$CAM:S:BIN:1x:abc\n", MVN_ERR_RESERVED},
        {"binary count past the buffer", "#$CAM:S:BIN:99999:abc\n", MVN_ERR_RESERVED},
    };
    for (const Case& c : cases) {
        Feed f;
        f.bytes(c.input + good);
        EXPECT_EQ(f.errors, std::vector<int>{c.error}) << c.what;
        EXPECT_EQ(f.packets.size(), 1u) << c.what << ": the next packet still parses";
    }
}

TEST(MvnParser, DropsAbandonedPacketsSilently)
{
    Feed f;
    // Cutting off a packet's first character lets the # in front of it serve as the start. The #
    // after IS thus breaks off one packet and begins the next, and in ## the second # is the one
    // that counts.
    f.bytes("#$CAM:C:IS#" + cameraPacket("C", "ISO", {"1"}).substr(1) + "#x" + "##" +
            cameraPacket("C", "ISO", {"2"}).substr(1));
    EXPECT_TRUE(f.errors.empty());
    ASSERT_EQ(f.packets.size(), 2u);
    EXPECT_EQ(f.packets[1].tokens[0], "2");
}

TEST(MvnParser, BinaryDataIsTakenRaw)
{
    std::string body = "$CAM:S:BIN:5:a:*#b";
    // The checksum is the XOR of what stands between the first # and the final star. The two zero
    // bytes sent after the body are left out here because XOR with zero changes nothing.
    unsigned sum = 0;
    for (char c : body)
        sum ^= (unsigned char)c;
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", sum);
    Feed f;
    f.bytes("#" + body + std::string(2, '\0') + "*" + digits + "\n");
    ASSERT_EQ(f.packets.size(), 1u);
    ASSERT_EQ(f.packets[0].tokens.size(), 2u);
    EXPECT_EQ(f.packets[0].tokens[0], "5");
    EXPECT_EQ(f.packets[0].tokens[1], "a:*#b");
}

TEST(MvnParser, LowerCaseChecksumLetterOnlyWorksFirst)
{
    // A body whose checksum has a letter in both places.
    for (std::string name : std::vector<std::string>{"A", "B", "AB", "ISO", "QQ", "ZZZ", "XY", "KLM", "PQR"}) {
        std::string packet = cameraPacket("C", name, {"1"});
        size_t star = packet.find('*');
        char hi = packet[star + 1], lo = packet[star + 2];
        if (hi < 'A' && lo < 'A')
            continue;
        // The two digits are tested in separate packets because they behave differently: a small
        // letter passes in the first place and is a checksum error in the second.
        if (hi >= 'A') {
            Feed f;
            std::string p = packet;
            p[star + 1] = char(hi + 32);
            f.bytes(p);
            EXPECT_EQ(f.packets.size(), 1u) << p;
        }
        if (lo >= 'A') {
            Feed f;
            std::string p = packet;
            p[star + 2] = char(lo + 32);
            f.bytes(p);
            EXPECT_EQ(f.errors, std::vector<int>{MVN_ERR_CHECKSUM}) << p;
        }
    }
}

TEST(MvnParser, AnUnendedPacketOverflows)
{
    Feed f;
    // The head takes 12 characters, so 8220 more cannot fit in the 8220 byte buffer. The digits
    // left over after the error must not add another code.
    f.bytes("#$CAM:C:ISO:" + std::string(8220, '1'));
    EXPECT_EQ(f.errors, std::vector<int>{MVN_ERR_TOO_SMALL});
    f.bytes(cameraPacket("C", "ISO", {"1"}));
    EXPECT_EQ(f.packets.size(), 1u);
}

TEST(MvnParser, SplittingTheStreamAnywhereGivesTheSamePackets)
{
    std::string stream = cameraPacket("C", "ISO", {"800"}) + "\r\n" + cameraPacket("D", "ISO", {"0|0|1|a|"}) +
                         "#$CAM:C:I$:\n" + cameraPacket("C", "Quarn", {"-5", "x:y"});
    Feed whole;
    whole.bytes(stream);
    ASSERT_EQ(whole.packets.size(), 3u);
    // Both ends are included, so either half may be empty. The faulty I$ packet checks that errors
    // do not depend on the cut either.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        Feed f;
        f.bytes(stream.substr(0, cut));
        f.bytes(stream.substr(cut));
        ASSERT_EQ(f.packets.size(), 3u) << cut;
        EXPECT_EQ(f.packets[2].tokens, whole.packets[2].tokens);
        EXPECT_EQ(f.errors, whole.errors);
    }
}

TEST(MvnToolkit, BuildsAndReadsMessages)
{
    char buffer[64];
    EXPECT_EQ(MVN_buildMessage(buffer, 9, "API", "", 'G', "ISO", "1", 1), MVN_ERR_TOO_SMALL);
    int n = MVN_buildMessage(buffer, sizeof buffer, "API", "CAM", 'S', "IS:O", "8$0", 1);
    ASSERT_GT(n, 0);
    EXPECT_STREQ(buffer + n - 1, "\n");
    EXPECT_EQ(std::string(buffer, 4), "#@CA");
    char* sender = nullptr;
    char* name = nullptr;
    char* value = nullptr;
    char type = 0;
    std::string copy(buffer, size_t(n));
    EXPECT_EQ(MVN_parseMessage(copy.data(), n, "CAM", &sender, &type, &name, &value), 0);
    EXPECT_EQ(type, 'S');
    EXPECT_STREQ(sender, "API");
    EXPECT_STREQ(name, "IS:O");
    EXPECT_STREQ(value, "8$0");
    std::string other(buffer, size_t(n));
    EXPECT_EQ(MVN_parseMessage(other.data(), n, "XYZ", &sender, &type, &name, &value), MVN_ERR_TARGET);

    // A bare colon ends a text as a zero does, while an escaped colon belongs to the text.
    EXPECT_EQ(MVN_strcmp("ISO:", "ISO"), 0);
    EXPECT_NE(MVN_strcmp("a\\:b", "a"), 0);
    EXPECT_EQ(MVN_strcmp("a\\:b:", "a\\:b"), 0);
    char small[4];
    // The result is the source length up to the colon, 6, although four bytes hold just three
    // letters and the zero. A result not below the size therefore means a cut text.
    EXPECT_EQ(MVN_strlcpy(small, "ABCDEF:", sizeof small), 6u);
    EXPECT_STREQ(small, "ABC");
}

} // namespace
