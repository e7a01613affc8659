/*
 * Checks the parser that splits a still image path into name, frame ident and extension, where the
 * ident is a run of digits, a time code or nothing. Text is matched from its end, so number fields
 * arrive with their digits reversed and reverseInt turns them round. Parsing borrows a grammar
 * from a fixed pool and has to give it back. The last two tests therefore check that takers wait
 * when the pool is empty, and that several grammars are taken in one step or not at all.
 */
#include "clip/kinds/FileNameParser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

// Inside the namespace, so that a unity batch sees no using-directive.
namespace zarn {

namespace {

// One path with its expected result. When matches is false the other fields are not compared.
struct Row
{
    std::string path;
    bool matches;
    std::string name;
    FrameIdent ident;
    std::string extension;
};

TimeCode tc(int h, int m, int s, int f)
{
    return TimeCode{h, m, s, f};
}

// Turns the variant into text, so two idents compare equal only when both kind and value agree,
// and a failure prints something readable. The pointer form of get returns null for another type
// instead of throwing.
std::string identText(FrameIdent const& ident)
{
    if (auto const* digits = boost::get<std::string>(&ident))
        return "digits " + *digits;
    if (auto const* code = boost::get<TimeCode>(&ident))
        return "tc " + std::to_string(code->hours) + "," + std::to_string(code->minutes) + "," +
               std::to_string(code->seconds) + "," + std::to_string(code->frames);
    return "none";
}

} // namespace

// Fields are two digits wide, which explains the odd rows. In 1:2:3:4 the 4 is padded to 40. In
// 2019.01.02.0001 the year arrives as 9102, and reverseInt gives 2 * 10 + 910 = 930; the frames
// arrive as 1000 and give 0 * 10 + 100 = 100.
TEST(FileNameParserTest, ExampleTable)
{
    std::string const none;
    Row const rows[] = {
        {"/d/clip_000123.tif", true, "/d/clip_", std::string("000123"), "tif"},
        {"/d/clip.0001.TIF", true, "/d/clip", std::string("0001"), "TIF"},
        {"/d/clip_v2.0001.tif", true, "/d/clip_v2", std::string("0001"), "tif"},
        {"/d/clip1.5.tif", true, "/d/clip1", std::string("5"), "tif"},
        {"/d/shot 2.tiff", true, "/d/shot ", std::string("2"), "tiff"},
        {"/d/clip_000123a.tif", true, "/d/clip_", std::string("000123"), "tif"},
        {"/d/clip_0001.final.tif", true, "/d/clip_", std::string("0001"), "tif"},
        {"/d/A001_01-02-03-04.dpx", true, "/d/A001_", tc(1, 2, 3, 4), "dpx"},
        {"/d/clip_01:00:00:00.tif", true, "/d/clip_", tc(1, 0, 0, 0), "tif"},
        {"/d/clip_1:2:3:4.tif", true, "/d/clip_", tc(10, 20, 30, 40), "tif"},
        {"/d/2019.01.02.0001.tif", true, "", tc(930, 1, 2, 100), "tif"},
        {"/d/clip.tif", true, "clip", NilVal(), "tif"},
        {"/d/0001.tif", true, "", std::string("0001"), "tif"},
        {"clip.tif", true, "", NilVal(), "tif"},
        {"clip_0001.tif", true, "clip_", std::string("0001"), "tif"},
        {"/d/clip_0001.exr", false, none, NilVal(), none},
        {"/d/clip_0001.tif.bak", false, none, NilVal(), none},
        {"/d/clip_0001tif", false, none, NilVal(), none},
        {"/d/cl\x80ip_0001.tif", false, none, NilVal(), none},
        {"/d/cl\x01ip_0001.tif", false, none, NilVal(), none},
        // Too long for a 32-bit field: no time code, the whole run is digits.
        {"/d/c_1.2.3.99999999999.tif", true, "/d/c_1.2.3", std::string("99999999999"), "tif"},
        // Folders may hold any bytes: only the file name is matched.
        {"/d/caf\xc3\xa9/clip_0007.dpx", true, "/d/caf\xc3\xa9/clip_", std::string("0007"), "dpx"},
        {"/d/caf\xc3\xa9/0007.dpx", true, "", std::string("0007"), "dpx"},
    };
    FileNameParser const parser(2);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.path);
        // The outputs start with marker values, so a path that does not match can be shown to
        // leave all three alone.
        std::string name = "untouched";
        FrameIdent ident = std::string("untouched");
        std::string extension = "untouched";
        ASSERT_EQ(parser.parse(row.path, name, ident, extension), row.matches);
        if (!row.matches) {
            EXPECT_EQ(name, "untouched");
            EXPECT_EQ(identText(ident), "digits untouched");
            EXPECT_EQ(extension, "untouched");
            continue;
        }
        EXPECT_EQ(name, row.name);
        EXPECT_EQ(identText(ident), identText(row.ident));
        EXPECT_EQ(extension, row.extension);
    }
}

// Works on a borrowed grammar directly, since parse does not return the suffix. The pool hands out
// untyped pointers, so the cast must name the grammar's real type.
TEST(FileNameParserTest, SuffixKeepsLettersAndDotsApart)
{
    FileNameParser const parser(1);
    void* grammar = parser.getGrammar();
    FileName a, b, c;
    ASSERT_TRUE(
        FileNameParser::parseText("0001a.b.tif", a, *static_cast<StillSequenceFileNameGrammar*>(grammar)));
    ASSERT_TRUE(
        FileNameParser::parseText("0001ab..tif", b, *static_cast<StillSequenceFileNameGrammar*>(grammar)));
    ASSERT_TRUE(
        FileNameParser::parseText("0001.ab.tif", c, *static_cast<StillSequenceFileNameGrammar*>(grammar)));
    parser.relinquishGrammar(grammar);
    EXPECT_EQ(a.suffix, "a.b");
    EXPECT_NE(a.suffix, b.suffix);
    // The suffix takes every letter and dot it can, the one after the digits too.
    EXPECT_EQ(c.suffix, ".ab");
    EXPECT_EQ(identText(c.frameIdent), "digits 0001");
}

// In 01-02-03-04-.tif the last field is read from the end as -40, which is 4294967256 as an
// unsigned number. reverseInt gives 6 * 10 + 429496725 = 429496785 for the frames.
TEST(FileNameParserTest, TimeCodeSignsAndOrder)
{
    FileNameParser const parser(1);
    std::string name;
    FrameIdent ident;
    std::string extension;
    // Read from the end, a "-" right after a field's digits is that field's sign.
    ASSERT_TRUE(parser.parse("/d/x_01-02-03-04-.tif", name, ident, extension));
    // The sign belongs to the last field; its 32-bit pattern then has its two lowest digits swapped.
    EXPECT_EQ(identText(ident),
              "tc 1,2,3," + std::to_string(std::int32_t(reverseInt(std::uint32_t(-40), 2))));
    EXPECT_EQ(name, "/d/x_");
    // Ordering goes from hours down to frames, so a larger hour wins even against 59 minutes and
    // 59 seconds.
    EXPECT_TRUE(tc(1, 2, 3, 4) < tc(1, 2, 4, 0));
    EXPECT_FALSE(tc(2, 0, 0, 0) < tc(1, 59, 59, 29));
    EXPECT_EQ(reverseInt(1234, 4), 4321u);
    // The last step adds all that is left of the number, not just one digit: 123 at width 2 gives
    // 3 * 10 + 12 = 42. With width 0 no step runs and the result is 0.
    EXPECT_EQ(reverseInt(123, 2), 42u);
    EXPECT_EQ(reverseInt(7, 0), 0u);
}

TEST(FileNameParserTest, PoolServesManyThreadsAndWaitsWhenEmpty)
{
    // Eight threads share two grammars, so most of them have to wait at some point.
    FileNameParser const parser(2);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                std::string name;
                FrameIdent ident;
                std::string extension;
                // The numbers run from 1000 to 8199 without repeating across threads, so a result
                // that leaked from another thread would show up as a mismatch.
                std::string const digits = std::to_string(1000 + t * 1000 + i);
                if (!parser.parse("/d/s" + std::to_string(t) + "_" + digits + ".dpx", name, ident,
                                  extension) ||
                    name != "/d/s" + std::to_string(t) + "_" || identText(ident) != "digits " + digits)
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);

    // Both grammars held: a third taker waits until one comes back.
    void* first = parser.getGrammar();
    void* second = parser.getGrammar();
    EXPECT_NE(first, second);
    std::atomic<bool> got{false};
    std::thread taker([&] {
        void* third = parser.getGrammar();
        got = true;
        parser.relinquishGrammar(third);
    });
    // No sleep is needed here: both grammars are held, so the taker cannot get past getGrammar
    // before the next line returns one.
    EXPECT_FALSE(got.load());
    parser.relinquishGrammar(first);
    taker.join();
    EXPECT_TRUE(got.load());
    parser.relinquishGrammar(second);
}

TEST(FileNameParserTest, SeveralGrammarsAreTakenInOneStep)
{
    FileNameParser const parser(3);
    EXPECT_EQ(parser.poolSize(), 3u);
    // Four grammars can never be free at once in a pool of three, so the call throws instead of
    // waiting for ever.
    EXPECT_THROW(parser.getGrammars(4), std::invalid_argument);

    // A taker of two waits while one is free, and takes nothing meanwhile: a single taker still gets it.
    void* held = parser.getGrammar();
    void* other = parser.getGrammar();
    void* third = parser.getGrammar();
    std::atomic<bool> gotPair{false};
    std::thread pairTaker([&] {
        std::vector<void*> const pair = parser.getGrammars(2);
        gotPair = true;
        for (void* grammar : pair)
            parser.relinquishGrammar(grammar);
    });
    // Gives the pair taker time to reach its wait. If it starts later, the check still passes, so
    // a slow machine cannot make the test fail here.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(gotPair.load());
    parser.relinquishGrammar(held);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(gotPair.load());
    // One grammar is free and the waiting pair taker must not have claimed it. Had it kept that
    // one, this call would block and the test would hang.
    void* single = parser.getGrammar();
    parser.relinquishGrammar(single);
    // Now two are free at the same time, which is what the pair taker was waiting for.
    parser.relinquishGrammar(other);
    pairTaker.join();
    parser.relinquishGrammar(third);
    EXPECT_TRUE(gotPair.load());
    // Succeeds only if every grammar came back to the pool. The set shows that the three pointers
    // differ, so none was handed out twice.
    std::vector<void*> const all = parser.getGrammars(3);
    EXPECT_EQ(std::set<void*>(all.begin(), all.end()).size(), 3u);
    for (void* grammar : all)
        parser.relinquishGrammar(grammar);
}

} // namespace zarn
