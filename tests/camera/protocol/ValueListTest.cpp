/*
 * Checks the value lists a camera sends for its settings, the coded label texts in them, and
 * base64. A cList is filled by append, by a generic range or by import, then exported and
 * compared, so that the plain, generic and compressed text forms are tested against each other.
 * The decorated_string tests cover decoding, the older one-character codes and the labels made
 * from camera quantities, with small buffers to show where text is cut.
 */
#include "camera/protocol/cList.h"
#include "camera/protocol/decorated_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <utility>
#include <string>

namespace {

std::string exported(const cList& list, bool compress = false, unsigned long size = 8192)
{
    std::string buffer(size, '\0');
    if (list.exportStringList(buffer.data(), size, compress) != 0)
        return "(failed)";
    // Going through c_str() ends the result at the terminator; returning buffer itself would keep
    // its full size, zeros included.
    return buffer.c_str();
}

TEST(ValueList, ImportStatuses)
{
    struct Case
    {
        const char* text;
        int status;
        unsigned length;
        // In the plain form the second field is the index of the current entry: "0|1|5|a|7|b|"
        // selects entry 1, whose number is 7. Index 2 is past the end, so the status is 1, yet
        // both entries stay and none is current. A number too large for int becomes INT_MAX.
        int current; // -1: none
    } cases[] = {
        {"0|-1|", 0, 0, -1},      {"", 6, 0, -1},          {"3|0|", 4, 0, -1},
        {"0|1|5|a|7|b|", 0, 2, 7}, {"0|2|5|a|7|b|", 1, 2, -1}, {"1|0|0|20|0|10|1|F||", 6, 0, -1},
        {"1|0|0|2000000|1|1|0|||", 6, 0, -1}, {"0|0|99999999999|x|", 0, 1, INT_MAX},
    };
    for (const Case& c : cases) {
        cList list;
        EXPECT_EQ(list.importStringList(c.text), c.status) << c.text;
        EXPECT_EQ(list.length(), c.length) << c.text;
        int num = 0;
        EXPECT_EQ(list.getCurrentNum(num) == 0 ? num : -1, c.current) << c.text;
    }
}

TEST(ValueList, TextsSurviveExportAndImport)
{
    cList list;
    // Contains the field separator and a percent sign, which have to come back as text and not
    // split the entry.
    list.append(1, "a|b%c");
    list.append(2, std::string(300, 'x').c_str());
    std::string text;
    ASSERT_EQ(list.exportStringList(text), 0);
    cList back;
    ASSERT_EQ(back.importStringList(text.c_str()), 0);
    std::string s;
    back.getStr(0, s);
    EXPECT_EQ(s, "a|b%c");
    back.getStr(1, s);
    // Longer texts are cut to 254 characters, not refused.
    EXPECT_EQ(s.size(), 254u);
    EXPECT_TRUE(back == list);
}

TEST(ValueList, GenericFill)
{
    // 0 to 20 in steps of 5 gives five entries. Entry 3 is 15, and 15 / 10 with one decimal gives
    // F1.5.
    cList list("F", "", 0, 20, 5, 10, 1);
    ASSERT_EQ(list.length(), 5u);
    std::string s;
    list.getStr(3, s);
    EXPECT_EQ(s, "F1.5");
    EXPECT_EQ(exported(list), "1|0|0|20|5|10|1|F||");
    // 25 would continue the steps of 5, but a list changed by hand is still exported in the plain
    // form.
    list.append(25, "F2.5");
    EXPECT_EQ(exported(list).substr(0, 2), "0|");
    cList stepless;
    // Three ranges that must be refused before filling: a step of 0 would never end, a step of 5
    // from INT_MAX - 1 would overflow, and the last would need 200001 entries.
    EXPECT_EQ(stepless.fillListGeneric(0, 10, 0, 1, 0, "", ""), 6);
    EXPECT_EQ(stepless.fillListGeneric(INT_MAX - 1, INT_MAX, 5, 1, 0, "", ""), 6);
    EXPECT_EQ(stepless.fillListGeneric(0, 200000, 1, 1, 0, "", ""), 6);
    EXPECT_EQ(stepless.length(), 0u);
}

TEST(ValueList, CompressedFormSharesDictionaryEntries)
{
    cList list;
    list.append(24, "24&zarnfps;");
    list.append(25, "25&zarnfps; 2:1");
    list.append(30, "30&zarnfps;");
    list.append(48, "48&zarnfps;");
    std::string const compressed = exported(list, true);
    // Equal first and last positions mean that the unit shared by the four labels is written at
    // most once.
    EXPECT_EQ(compressed.find("&zarnfps;"), compressed.rfind("&zarnfps;"));
    cList back;
    ASSERT_EQ(back.importStringList(compressed.c_str()), 0) << compressed;
    EXPECT_TRUE(back == list) << compressed;
    // Too small for the plain form, large enough for the compressed one.
    std::string plain = exported(list);
    // One byte more than the compressed text, for the terminator. Compression was not asked for;
    // the export turns to it because the plain form does not fit.
    std::string fallback = exported(list, false, compressed.size() + 1);
    ASSERT_LT(compressed.size(), plain.size());
    EXPECT_EQ(fallback, compressed);
}

TEST(ValueList, FindsAndOrders)
{
    cList list;
    list.append(10, "ten");
    list.append(20, "twenty");
    cList::Entry e;
    // 15 is equally far from 10 and 20, and the lower entry wins. Above the highest entry,
    // FIND_NEAREST_HIGHER has nothing to return and gives 2.
    EXPECT_EQ(list.findNum(15, e, cList::FIND_NEAREST), 0);
    EXPECT_EQ(e.num, 10);
    EXPECT_EQ(list.findNum(15, e, cList::FIND_NEAREST_HIGHER), 0);
    EXPECT_EQ(e.num, 20);
    EXPECT_EQ(list.findNum(25, e, cList::FIND_NEAREST_HIGHER), 2);
    cList::Entry big;
    big.num = 99;
    EXPECT_EQ(list.addItemInSortOrder(big), 0);
    int num = 0;
    // The item just added has become the current one.
    list.getCurrentNum(num);
    EXPECT_EQ(num, 99);
    cList one;
    one.append(1, "x");
    one.remove(0);
    EXPECT_EQ(one.findLast(e), 2);
}

TEST(DecoratedString, DecodesEntities)
{
    struct Case
    {
        const char* in;
        size_t size;
        // Unknown and empty entities are dropped, while an ampersand without a closing semicolon
        // stays as text. With size 5 there is room for four characters and the terminator, with
        // size 1 for the terminator alone.
        const char* out;
    } cases[] = {
        {"OSTREL&reg;", 64, "OSTREL(R)"}, {"f&zarnfover;", 64, "ff/"},      {"&bogus;x", 64, "x"},
        {"A & B", 64, "A & B"},           {"&zarnfps", 64, "&zarnfps"},     {"&;x", 64, "x"},
        {"&zarnana125;", 5, " ANA"},      {"abc", 1, ""},
    };
    for (const Case& c : cases) {
        char out[64] = "unchanged";
        decorated_string_decode(c.in, out, c.size);
        EXPECT_STREQ(out, c.out) << c.in;
    }
    char untouched[4] = "xyz";
    // With size 0 not even a terminator may be written.
    decorated_string_decode("abc", untouched, 0);
    EXPECT_STREQ(untouched, "xyz");
    char out[64];
    decorated_string_1_to_2("1/48|", out, sizeof out);
    EXPECT_STREQ(out, "1/48&zarnsec;");
    decorated_string_decode1("{800", out, sizeof out);
    EXPECT_STREQ(out, "ISO 800");
    EXPECT_EQ(decorated_string_1_to_2_size("~~"), 19u);
}

TEST(Base64, MatchesTheStandardAlphabet)
{
    char text[32];
    const unsigned char bytes[] = {'M', 'a', 'n', 0xFF, 0x00};
    // Five bytes need eight characters and a terminator, so 8 is one too small. Encoding returns 1
    // or 0, decoding the number of bytes or -1.
    EXPECT_EQ(base64_encode(bytes, 5, text, 8), 0);
    ASSERT_EQ(base64_encode(bytes, 5, text, 9), 1);
    EXPECT_STREQ(text, "TWFu/wA=");
    unsigned char out[8] = {};
    // Missing padding is accepted and white space is skipped, but a character after the padding
    // makes the result 0.
    EXPECT_EQ(base64_decode("TWE", out, sizeof out), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), "Ma");
    EXPECT_EQ(base64_decode("TW=x", out, sizeof out), 0);
    EXPECT_EQ(base64_decode("TWFu", out, 2), -1);
    EXPECT_EQ(base64_decode("T W\nF u/wA=", out, sizeof out), 5);
    EXPECT_EQ(out[3], 0xFF);
}

} // namespace

namespace {

std::string made(void (*fn)(char*, size_t, int, int), int form, int value)
{
    char out[100] = "";
    fn(out, sizeof out, form, value);
    return out;
}

TEST(DecoratedString, FormatsCameraQuantities)
{
    // The rate is divided by 1001: 24000 gives 23.98 and 24024 exactly 24. Below one frame per
    // second the label turns to seconds per frame, 1001 / 500 = 2.00, and 0 gets dashes because it
    // cannot be inverted.
    EXPECT_EQ(made(decorated_string_create_fps_label, 0, 24000), "23.98&zarnfps;");
    EXPECT_EQ(made(decorated_string_create_fps_label, 0, 24024), "24&zarnfps;");
    EXPECT_EQ(made(decorated_string_create_fps_label, 0, 500), "&zarn1over;2.00&zarnfps;");
    EXPECT_EQ(made(decorated_string_create_fps_label, 0, 0), "&zarn1over;---&zarnfps;");
    EXPECT_EQ(made(decorated_string_create_fps_label, 1, 24024), "24");
    EXPECT_EQ(made(decorated_string_create_ostrel, 0, 1000), "10:1");
    // Rounded up: anything over 10.00 becomes 11.
    EXPECT_EQ(made(decorated_string_create_ostrel, 0, 1001), "11:1");
    EXPECT_EQ(made(decorated_string_create_display_preset, 0, 26), "ZARNlogFilm:3DLUT");
    EXPECT_EQ(made(decorated_string_create_display_preset, 0, 25), "---");
    EXPECT_EQ(made(decorated_string_create_zarn_gamma, 1, 9), "ZLF");
    EXPECT_EQ(made(decorated_string_create_zarn_color, 0, 16), "---");
    EXPECT_EQ(made(decorated_string_create_focal_length, 0, 3550), "36mm");

    char out[100];
    decorated_string_create_int_time_label(out, sizeof out, 0, 0, 48000, 0, 0, 0, 0);
    EXPECT_STREQ(out, "&zarn1over;48");
    decorated_string_create_int_time_label(out, sizeof out, 0, 0, 48000, 0, 1, 4, 0);
    EXPECT_STREQ(out, "&zarn1over;48x4");
    decorated_string_create_int_time_label(out, sizeof out, 1, 0, 48000, 0, 1, 4, 0);
    EXPECT_STREQ(out, "&zarn1over;48x");
    // Below 1000 the time is a second or longer and is shown as 1000 / 500 = 2 seconds.
    decorated_string_create_int_time_label(out, sizeof out, 0, 0, 500, 0, 0, 0, 0);
    EXPECT_STREQ(out, "2&zarnsec;");
    // Tenths are shown up to 9.8; from 99 on the value is rounded to a whole number.
    for (auto [value, text] : {std::pair{56, "&zarnfover;5.6"}, {98, "&zarnfover;9.8"}, {99, "&zarnfover;10"},
                               {0, "N/A"}}) {
        decorated_string_create_aperture(out, sizeof out, 0, value, 0);
        EXPECT_STREQ(out, text) << value;
    }
    // Equal near and far distances give one figure, different ones a range, and 65535 stands for
    // infinity. The imperial form converts from centimetres: 30 / 2.54 rounds to 12 inches, and 61
    // / 2.54 to 24 inches, shown as 2 feet.
    decorated_string_create_focus_dist(out, sizeof out, 0, 0, 150, 150);
    EXPECT_STREQ(out, "1.50m");
    decorated_string_create_focus_dist(out, sizeof out, 0, 0, 50, 65535);
    EXPECT_STREQ(out, "50cm - inf");
    decorated_string_create_focus_dist(out, sizeof out, 0, 1, 30, 30);
    EXPECT_STREQ(out, "12\"");
    decorated_string_create_focus_dist(out, sizeof out, 0, 1, 61, 61);
    EXPECT_STREQ(out, "2'");
    for (auto [mv, level] : {std::pair{12000, 0}, {10800, 1}, {9000, 2}}) {
        // Starts at a value that is not expected, so a level that was never written shows up.
        int l = -1;
        decorated_string_create_power(out, sizeof out, 0, &l, 0, mv, 0);
        EXPECT_EQ(l, level) << mv;
    }
    int l = -1;
    decorated_string_create_power(out, sizeof out, 0, &l, 0, 12000, 0);
    EXPECT_STREQ(out, "12.0V");
    decorated_string_create_iso(out, sizeof out, 0, 800, 1, 100);
    EXPECT_STREQ(out, "&zarniso;400");

    char text[64] = "Record Frame Rate";
    decorated_string_abbreviate(text);
    EXPECT_STREQ(text, "Rec Frame Rate");
    // Only the whole word followed by a space is shortened. The text is copied first because the
    // function changes it in place and a literal must not be written to.
    for (const char* unchanged : {"Recorder", "Record/Play"}) {
        char t[64];
        std::snprintf(t, sizeof t, "%s", unchanged);
        decorated_string_abbreviate(t);
        EXPECT_STREQ(t, unchanged);
    }
    char small[8];
    decorated_string_create(small, sizeof small, 12345, 10, 2, "ISO ", "x");
    // Seven characters and the terminator fill the buffer; the rest of the number and the suffix
    // are cut off.
    EXPECT_STREQ(small, "ISO 123");
}

} // namespace

namespace {

TEST(ValueList, ObjectFormCopiesAndArrays)
{
    cList list(3ul, 1, "one", 2, "two", 3, "three");
    cList copy(list);
    EXPECT_TRUE(copy == list);
    copy.setIndex(2);
    EXPECT_TRUE(copy != list) << "the current entry counts";
    // Self-assignment must not free or clear the entries it is about to copy.
    copy = copy;
    EXPECT_EQ(copy.length(), 3u);
    cList::Entry* array = nullptr;
    unsigned long count = 0;
    ASSERT_EQ(list.createArray(&array, count), 0);
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(array[2].str, "three");
    // The array belongs to the caller until it is handed back here, which also sets the pointer to
    // null.
    list.destroyArray(&array);
    EXPECT_EQ(array, nullptr);
    cList::Entry e;
    EXPECT_NE(list.getData(3, e), 0);
    // Only the first two characters are compared, so "twX" finds "two".
    EXPECT_EQ(list.findFirstNstr(2, "twX", e), 0);
    EXPECT_EQ(e.num, 2);
}

} // namespace
