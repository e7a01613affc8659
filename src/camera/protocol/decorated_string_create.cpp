/*
 * Turns raw camera values into display text in a buffer the caller owns. Most functions format a
 * number into a 20-byte local array, then hand it to join with prefix or unit pieces; the named
 * values go through lookup and a table instead. Pieces such as "&deg;" are written as they stand,
 * for whatever draws the text to expand. Some functions also report a severity through an optional
 * level pointer. Nothing is kept between calls, since the tables are constant.
 */
#include "camera/protocol/decorated_string.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

namespace {

// One table row. The id is compared with the wanted value, so a row's position has no meaning and
// a table may have gaps.
struct Name
{
    int id;
    const char* full;
    const char* shortName;
};

// The ids start at 0 while the raw values start at 9; decorated_string_create_zarn_gamma subtracts
// the difference.
constexpr Name kGamma[] = {{0, "ZARNlogFilm", "ZLF"}, {1, "ZARNgamma2", "ZG2"}, {2, "ZARNgamma3", "ZG3"},
                           {3, "ZARNgamma4", "ZG4"},  {4, "ACES Proxy", "ACES"}, {5, "LogM4R", "LogM4R"},
                           {6, "HDR-2084", "2084"},   {7, "BT-1886", "1886"},    {8, "ACEScc", "ACEScc"},
                           {9, "LogM4P", "LogM4P"}};

// The ids are the raw value minus 1. The "---" rows give the same text as an id that is missing
// from the table.
constexpr Name kColor[] = {{0, "Rec. 709", "Rec709"},  {1, "---", "---"},          {2, "---", "---"},
                           {3, "---", "---"},          {4, "---", "---"},          {5, "ZARNcolor2", "ZC2"},
                           {6, "---", "---"},          {7, "ZARNcolor3", "ZC3"},   {8, "BRONTALcolor", "BC"},
                           {9, "ACES", "ACES"},        {10, "ZARNcolor4", "ZC4"},  {11, "BRONTALcolor2", "BC2"},
                           {12, "Rec. 2020", "Rec2020"}, {13, "ACES", "ACES"}, {14, "ZARNWideGamutRGB", "ZWG"}};

// Numbered differently from kDisplayPresets: 3 is "HDR-2084" here and "LogM4P" there, so an id
// from one table must not be looked up in the other.
constexpr Name kMainOutputPresets[] = {
    {0, "ACES PROXY", "ACES"},   {1, "BT-1886", "1886"},           {2, "HDR", "HDR"},
    {3, "HDR-2084", "2084"},     {4, "HDR 400 Nits", "HDR400"},    {5, "HDR 1K Nits", "HDR1K"},
    {6, "HDR 2K Nits", "HDR2K"}, {7, "HDR 4K Nits", "HDR4K"},      {8, "LogM4P", "LogM4P"},
    {9, "Rec. 709", "Rec709"},   {10, "ZARNgamma2", "ZG2"},        {11, "ZARNgamma3", "ZG3"},
    {12, "ZARNgamma4", "ZG4"},   {13, "ZARNlogFilm", "ZLF"},       {14, "SDR", "SDR"},
    {15, "SDR Rec. 709", "SDR709"}, {16, "SDR Rec709 No Knee", "SDR709NK"}, {17, "LogM4P : 3DLUT", "LogM4P:3D"},
    {18, "ZARNlogFilm : 3DLUT", "ZLF:3D"}};

// Ids 16 to 23 repeat the texts of 8 to 15. Id 25 has no row and therefore reads "---".
constexpr Name kDisplayPresets[] = {
    {0, "ACES Proxy", "ACES"},      {1, "BT-1886", "1886"},         {2, "HDR-2084", "2084"},
    {3, "LogM4P", "LogM4P"},        {4, "ZARNgamma2", "ZG2"},       {5, "ZARNgamma3", "ZG3"},
    {6, "ZARNgamma4", "ZG4"},       {7, "ZARNlogFilm", "ZLF"},      {8, "HDR", "HDR"},
    {9, "HDR 400 Nits", "HDR400"},  {10, "HDR 1K Nits", "HDR1K"},   {11, "HDR 2K Nits", "HDR2K"},
    {12, "HDR 4K Nits", "HDR4K"},   {13, "SDR", "SDR"},             {14, "SDR Rec. 709", "SDR709"},
    {15, "SDR Rec. 709", "SDR709NK"}, {16, "HDR", "HDR"},           {17, "HDR 400 Nits", "HDR400"},
    {18, "HDR 1K Nits", "HDR1K"},   {19, "HDR 2K Nits", "HDR2K"},   {20, "HDR 4K Nits", "HDR4K"},
    {21, "SDR", "SDR"},             {22, "SDR Rec. 709", "SDR709"}, {23, "SDR Rec. 709", "SDR709NK"},
    {24, "LogM4P:3DLUT", "LogM4P:3D"}, {26, "ZARNlogFilm:3DLUT", "ZLF:3D"}};

constexpr Name kOutputTransforms[] = {
    {0, "ACES AP1", "ACES"},  {1, "BRONTALcolor", "BC"}, {2, "BRONTALcolor2", "BC2"}, {3, "DCI-P3", "DCI-P3"},
    {4, "Rec. 709", "Rec709"}, {5, "Rec. 2020", "Rec2020"}, {6, "ZARNcolor2", "ZC2"}, {7, "ZARNcolor3", "ZC3"},
    {8, "ZARNcolor4", "ZC4"}, {9, "ZARNWideGamutRGB", "ZWG"}, {10, "None", "None"},
    {11, "Custom 3D LUT", "Custom 3D LUT"}};

// Full word and replacement, matched with case, hence the pairs. A replacement must not be longer
// than its word, because decorated_string_abbreviate edits the text in place without knowing the
// buffer's size.
constexpr const char* kAbbreviations[][2] = {
    {"Maximum", "Max"},       {"maximum", "max"},       {"Minimum", "Min"},         {"minimum", "min"},
    {"Record", "Rec"},        {"record", "rec"},        {"Recording", "Rec"},       {"recording", "rec"},
    {"Preview", "Prev"},      {"preview", "prev"},      {"Position", "Pos"},        {"position", "pos"},
    {"Temperature", "Temp"},  {"temperature", "temp"},  {"Integration", "Int"},     {"integration", "int"},
    {"Exposure", "Exp"},      {"exposure", "exp"},      {"Compensation", "Comp"},   {"compensation", "comp"},
    {"Vantrel", "VT"},        {"Absolute", "Abs"},      {"absolute", "abs"},        {"Relative", "Rel"},
    {"relative", "rel"},      {"Distance", "Dist"},     {"distance", "dist"},       {"Frequency", "Freq"},
    {"frequency", "freq"},    {"Resolution", "Res"},    {"resolution", "res"},      {"External", "Ext"},
    {"external", "ext"},      {"Camera", "Cam"},        {"camera", "cam"},          {"Number", "No"},
    {"number", "no"},         {"Volume", "Vol"},        {"volume", "vol"},          {"Internal", "Int"},
    {"internal", "int"},      {"Version", "Ver"},       {"version", "ver"},         {"Channel", "Ch"},
    {"channel", "ch"},        {"Project", "Proj"},      {"project", "proj"},        {"Continuous", "Cont"},
    {"continuous", "cont"},   {"Timecode", "TC"},       {"timecode", "TC"},         {"Independent", "Indep"},
    {"independent", "indep"}, {"Space", "Sp"},          {"space", "sp"},            {"Firmware", "FW"},
    {"firmware", "FW"},       {"Default", "Def"},       {"default", "def"},         {"Alternate", "Alt"},
    {"alternate", "alt"},     {"Calibration", "Cal"},   {"calibration", "cal"},     {"Dimensions", "Dims"},
    {"dimensions", "dims"}};

// The functions that look at form compare it with this value; any other number selects the full
// form.
constexpr int kShortForm = 1;

// Writes up to three pieces one after the other, cutting the result to fit: "abcd" with size 4
// becomes "abc". A null piece is skipped and the ones after it are still written, which lets
// callers pass null for a unit they leave out.
void join(char* dst, size_t size, const char* a, const char* b = nullptr, const char* c = nullptr)
{
    // With size 0 there is no room even for the terminator.
    if (!dst || size == 0)
        return;
    size_t n = 0;
    // The test n + 1 < size keeps the last byte free for the terminator.
    for (const char* part : {a, b, c})
        for (const char* s = part; s && *s && n + 1 < size; ++s)
            dst[n++] = *s;
    dst[n] = '\0';
}

// The array bound in the parameter is not enforced by the language; callers must pass at least 20
// bytes, which is the limit given to snprintf.
void number(char out[20], float value, int decimals)
{
    snprintf(out, 20, "%.*f", decimals, double(value));
}

// Linear search for the id. An id without a row, a negative one included, gives "---" and not an
// empty text.
void lookup(char* dst, size_t size, int form, const Name* table, size_t count, int id)
{
    for (size_t i = 0; i < count; ++i) {
        if (table[i].id == id) {
            join(dst, size, form == kShortForm ? table[i].shortName : table[i].full);
            return;
        }
    }
    join(dst, size, "---");
}

// Lets callers that have no use for the severity pass null.
void setLevel(int* level, int value)
{
    if (level)
        *level = value;
}

// Grades a runtime in minutes: 3 means there is no usable value, 2 is the most urgent, 0 the
// least.
int runtimeLevel(int runtime)
{
    if (runtime < 1 || runtime > 599)
        return 3;
    // 11 and more give 0, 6 to 10 give 1, 1 to 5 give 2.
    return runtime > 10 ? 0 : runtime >= 6 ? 1 : 2;
}

// Grades millivolts: 11000 to 16800 gives 0, 10500 to 10999 gives 1, and anything outside 10500 to
// 16800 gives 2. Unlike runtimeLevel it has no result for a missing value; callers deal with that
// themselves.
int voltageLevel(int millivolts)
{
    if (millivolts < 10500 || millivolts > 16800)
        return 2;
    return millivolts < 11000 ? 1 : 0;
}

// Writes hours and minutes and sets the level from the same runtime, so text and level agree: 65
// gives "1:05" with level 0, while 0 or 600 gives "N/A" with level 3.
void runtimeText(char* dst, size_t size, int* level, int runtime)
{
    int const l = runtimeLevel(runtime);
    setLevel(level, l);
    if (l == 3) {
        join(dst, size, "N/A");
        return;
    }
    char text[20];
    snprintf(text, sizeof text, "%d:%02d", runtime / 60, runtime % 60);
    join(dst, size, text);
}

// One decimal of a volt: 12000 gives "12.0V".
void voltageText(char* dst, size_t size, int millivolts)
{
    char text[20];
    snprintf(text, sizeof text, "%.1fV", double(float(millivolts) / 1000.0f));
    join(dst, size, text);
}

// One end of a metric focus range. From 65535 up it is infinity; from 100 up it is in metres, so
// 250 reads "2.50m", or "2.5m" in the short form; below that it stays in centimetres, as in
// "99cm".
void metricPiece(char out[20], int form, int cm)
{
    if (cm >= 65535)
        snprintf(out, 20, "inf");
    else if (cm >= 100)
        snprintf(out, 20, "%.*fm", form == kShortForm ? 1 : 2, double(float(cm) / 100.0f));
    else
        snprintf(out, 20, "%dcm", cm);
}

// Slashes count as part of a word, so "Camera/Volume" is left whole by
// decorated_string_abbreviate. Bytes outside ASCII count as separators.
bool wordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '\\';
}

} // namespace

extern "C" {

// The value is the frame rate times 1001. 24024 is exactly 24 and prints "24"; 24000 is 23.976 and
// prints "23.98". Rates below one frame per second are shown as a fraction: 500 becomes one over
// "2.00".
void decorated_string_create_fps_label(char* dst, size_t size, int form, int value)
{
    char n[20];
    if (value >= 1001) {
        // A remainder means the rate is not whole, and only then are two decimals shown.
        number(n, float(value) / 1001.0f, value % 1001 ? 2 : 0);
        join(dst, size, n, form == kShortForm ? nullptr : "&zarnfps;");
        return;
    }
    // Zero has to be caught before the other branch, which divides by the value and takes a
    // remainder with it.
    if (value == 0)
        snprintf(n, sizeof n, "---");
    else
        number(n, 1001.0f / float(value), 1001 % value ? 2 : 0);
    join(dst, size, "&zarn1over;", n, form == kShortForm ? nullptr : "&zarnfps;");
}

// Shows the shutter either as an angle, given in thousandths of a degree (172800 reads 172.8), or
// as a time. int_time is a thousandth of the reciprocal of the exposure: 48000 stands for 1/48
// second and 500 for 2 seconds. A non-zero ae puts its marker in front in every case.
void decorated_string_create_int_time_label(char* dst, size_t size, int form, int angle_mode, int int_time, int angle,
                                            int fp_mode, int fp_count, int ae)
{
    char n[20];
    if (angle_mode != 0) {
        number(n, float(angle) / 1000.0f, 1);
        join(dst, size, ae ? "&zarnae; " : "", n, "&deg;");
        return;
    }
    // Stays empty unless fp_mode is 1. The angle text above has already returned, so the suffix
    // belongs to times alone; the short form drops the count and leaves just "x".
    char suffix[20] = "";
    if (fp_mode == 1) {
        if (form == kShortForm)
            snprintf(suffix, sizeof suffix, "x");
        else
            snprintf(suffix, sizeof suffix, "x%d", fp_count);
    }
    // 1000 is exactly one second and goes to the branch for whole seconds below, not to the
    // fraction.
    if (int_time >= 1001) {
        number(n, float(int_time) / 1000.0f, int_time % 1000 ? 2 : 0);
        join(dst, size, ae ? "&zarnae; &zarn1over;" : "&zarn1over;", n, suffix);
        return;
    }
    // Guards the division and the remainder against zero.
    if (int_time == 0)
        snprintf(n, sizeof n, "---");
    else
        number(n, 1000.0f / float(int_time), 1000 % int_time ? 2 : 0);
    // join takes three pieces and four are needed here, so the unit and the suffix are put
    // together first.
    char tail[40];
    join(tail, sizeof tail, "&zarnsec;", suffix);
    join(dst, size, ae ? "&zarnae; " : "", n, tail);
}

void decorated_string_create_zarn_gamma(char* dst, size_t size, int form, int value)
{
    // Raw 9 is id 0. Smaller values turn negative, match no row and give "---".
    lookup(dst, size, form, kGamma, sizeof kGamma / sizeof kGamma[0], value - 9);
}

void decorated_string_create_zarn_color(char* dst, size_t size, int form, int value)
{
    // Raw 1 is id 0, "Rec. 709"; raw 0 becomes -1 and gives "---".
    lookup(dst, size, form, kColor, sizeof kColor / sizeof kColor[0], value - 1);
}

void decorated_string_create_main_output_preset(char* dst, size_t size, int form, int value)
{
    lookup(dst, size, form, kMainOutputPresets, sizeof kMainOutputPresets / sizeof kMainOutputPresets[0], value);
}

void decorated_string_create_display_preset(char* dst, size_t size, int form, int value)
{
    lookup(dst, size, form, kDisplayPresets, sizeof kDisplayPresets / sizeof kDisplayPresets[0], value);
}

void decorated_string_create_output_transform(char* dst, size_t size, int form, int value)
{
    lookup(dst, size, form, kOutputTransforms, sizeof kOutputTransforms / sizeof kOutputTransforms[0], value);
}

// With nd_pull set, the shown value halves for each 100 of nd_value: ISO 800 with 100 reads 400.
// Otherwise nd_value is ignored.
void decorated_string_create_iso(char* dst, size_t size, int form, int iso, int nd_pull, int nd_value)
{
    float shown = float(iso);
    // roundf takes halves away from zero, while printf would usually take an exact half to the
    // even digit: ISO 25 halved is 12.5 and reads 13, not 12.
    if (nd_pull)
        shown = roundf(float(iso) / powf(2.0f, float(nd_value) / 100.0f));
    char n[20];
    number(n, shown, 0);
    join(dst, size, form == kShortForm ? "" : "&zarniso;", n);
}

void decorated_string_create_ostrel(char* dst, size_t size, int form, int value)
{
    (void)form;
    char n[20];
    // Adding 99 rounds a positive value up to the next whole ratio: 201 to 300 all read "3:1". The
    // 64-bit sum cannot overflow near the top of int.
    snprintf(n, sizeof n, "%d:1", int((int64_t(value) + 99) / 100));
    join(dst, size, n);
}

void decorated_string_create_file_format(char* dst, size_t size, int form, int value)
{
    (void)form;
    // Values other than 0 and 1 write nothing, so dst keeps what it held before.
    if (value == 0)
        join(dst, size, "Ostrel");
    else if (value == 1)
        join(dst, size, "QuickTime");
}

void decorated_string_create_focal_length(char* dst, size_t size, int form, int value)
{
    char n[20];
    // Hundredths of a millimetre to the nearest whole one: 3549 gives 35 and 3550 gives 36. The
    // sum is 64-bit so that adding 50 cannot overflow.
    snprintf(n, sizeof n, form == kShortForm ? "%d" : "%dmm", int((int64_t(value) + 50) / 100));
    join(dst, size, n);
}

void decorated_string_create_color_temperature(char* dst, size_t size, int form, int value)
{
    (void)form;
    // Zero stands for no value, not for a temperature of 0.
    if (value == 0) {
        join(dst, size, "N/A");
        return;
    }
    char n[20];
    snprintf(n, sizeof n, "%d", value);
    join(dst, size, n, "&zarnkelvin;");
}

void decorated_string_create_temperature(char* dst, size_t size, int form, int value)
{
    char n[20];
    number(n, float(value), 0);
    join(dst, size, n, form == kShortForm ? nullptr : "&deg;C");
}

void decorated_string_create_fan_speed(char* dst, size_t size, int form, int value)
{
    // -1 is the marker for no reading.
    if (value == -1) {
        join(dst, size, "---");
        return;
    }
    char n[20];
    number(n, float(value), 0);
    // join copies its pieces literally, so one percent sign is enough here, unlike in the snprintf
    // formats, where it is doubled.
    join(dst, size, n, form == kShortForm ? nullptr : "%");
}

void decorated_string_create_gyro_angle(char* dst, size_t size, int form, int value)
{
    char n[20];
    // The value counts ten-thousandths of a degree: 12345 reads 1.2, or 1 in the short form.
    number(n, float(value) / 10000.0f, form == kShortForm ? 0 : 1);
    join(dst, size, n, form == kShortForm ? nullptr : "&deg;");
}

// The value is in tenths: 28 reads 2.8. Zero and negative values have no f-number and give "N/A".
void decorated_string_create_aperture(char* dst, size_t size, int form, int value, int ae)
{
    (void)form;
    if (value <= 0) {
        join(dst, size, "N/A");
        return;
    }
    char n[20];
    // From 99 up the decimal is dropped, so 9.9 already shows as 10, while 98 still shows as 9.8.
    if (value >= 99)
        number(n, roundf(float(value) / 10.0f), 0);
    else
        number(n, float(value) / 10.0f, 1);
    join(dst, size, ae ? "&zarnae; &zarnfover;" : "&zarnfover;", n);
}

// One value carries two units, told apart by size: above 100 it is millivolts, otherwise a
// percentage. Voltage takes precedence over display_mode and runtime. For a display_mode other
// than 0 and 1, a value of 100 or less changes neither the text nor the level.
void decorated_string_create_power(char* dst, size_t size, int form, int* level, int display_mode, int value,
                                   int runtime)
{
    (void)form;
    if (value > 100) {
        voltageText(dst, size, value);
        setLevel(level, voltageLevel(value));
        return;
    }
    if (display_mode == 1) {
        runtimeText(dst, size, level, runtime);
    } else if (display_mode == 0) {
        // The level comes from the runtime even though the text is a percentage, and it is set
        // before the negative test, so "N/A" can appear with any level.
        setLevel(level, runtimeLevel(runtime));
        if (value < 0) {
            join(dst, size, "N/A");
            return;
        }
        char n[20];
        snprintf(n, sizeof n, "%d%%", value);
        join(dst, size, n);
    }
}

void decorated_string_create_power_runtime(char* dst, size_t size, int form, int* level, int value)
{
    (void)form;
    runtimeText(dst, size, level, value);
}

void decorated_string_create_power_percent(char* dst, size_t size, int form, int* level, int value)
{
    (void)form;
    if (value < 0) {
        join(dst, size, "N/A");
        setLevel(level, 3);
        return;
    }
    char n[20];
    snprintf(n, sizeof n, "%d%%", value);
    join(dst, size, n);
}

// Negative means no reading and gives level 3. A low but present voltage is still printed: 9000
// reads "9.0V" with level 2.
void decorated_string_create_power_voltage(char* dst, size_t size, int form, int* level, int value)
{
    (void)form;
    if (value < 0) {
        join(dst, size, "N/A");
        setLevel(level, 3);
        return;
    }
    voltageText(dst, size, value);
    setLevel(level, voltageLevel(value));
}

// Rounds to whole inches first and splits into feet afterwards, so the inch part stays below 12:
// 100 cm is 39 inches and reads 3'3", and 183 cm is 72 inches and reads 6'.
void format_imperial_dist(char out[20], int centimetres)
{
    if (centimetres < 0) {
        snprintf(out, 20, "---");
        return;
    }
    if (centimetres >= 65535) {
        snprintf(out, 20, "inf");
        return;
    }
    int const inches = int(roundf(float(centimetres) / 2.54f));
    int const feet = inches / 12;
    int const rest = inches - 12 * feet;
    if (inches >= -12 && inches <= 12) // a foot still reads as 12 inches
        snprintf(out, 20, "%d\"", inches);
    else if (rest == 0)
        snprintf(out, 20, "%d'", feet);
    else
        snprintf(out, 20, "%d'%d\"", feet, rest);
}

// Shows a focus range, or a single distance when both ends read the same. A negative end or two
// zeros means there is nothing to show. form changes the metric digits and the separator, but not
// the imperial pieces.
void decorated_string_create_focus_dist(char* dst, size_t size, int form, int imperial, int near_cm, int far_cm)
{
    if (near_cm < 0 || far_cm < 0 || (near_cm == far_cm && near_cm <= 0)) {
        join(dst, size, "N/A");
        return;
    }
    char a[20];
    char b[20];
    if (imperial) {
        format_imperial_dist(a, near_cm);
        format_imperial_dist(b, far_cm);
    } else {
        metricPiece(a, form, near_cm);
        metricPiece(b, form, far_cm);
    }
    // The texts are compared, not the numbers: 200 and 201 cm both read "2.0m" in the short form
    // and appear once, while the full form gives "2.00m - 2.01m".
    if (strcmp(a, b) == 0)
        join(dst, size, a);
    else
        join(dst, size, a, form == kShortForm ? "-" : " - ", b);
}

// Record modes 4 and 5 replace the reading with a fixed word and level 1, whatever the other
// arguments hold. A negative percent means there is no media value: the text is emptied and the
// level is 3.
void decorated_string_create_media(char* dst, size_t size, int form, int* level, int record_mode, int display_mode,
                                   int percent, int time)
{
    (void)form;
    if (record_mode == 5 || record_mode == 4) {
        join(dst, size, record_mode == 5 ? "STR" : "EXT");
        setLevel(level, 1);
        return;
    }
    if (percent < 0) {
        join(dst, size, "");
        setLevel(level, 3);
        return;
    }
    char n[20];
    // A time of -1 is unknown, so the time display falls back to the percentage. Otherwise 125
    // reads "2:05".
    if (display_mode == 1 && time != -1)
        snprintf(n, sizeof n, "%d:%02d", time / 60, time % 60);
    else if (display_mode == 1 || display_mode == 0)
        snprintf(n, sizeof n, "%d%%", percent);
    else
        return;
    join(dst, size, n);
    // Graded by the percentage even when a time is shown: 11 and more gives 0, 6 to 10 gives 1,
    // less gives 2.
    setLevel(level, percent >= 11 ? 0 : percent >= 6 ? 1 : 2);
}

// Shortens whole words in place, one table row at a time over the whole text: "Maximum Exposure"
// becomes "Max Exp". The text must be writable and terminated; null is ignored.
void decorated_string_abbreviate(char* text)
{
    if (!text)
        return;
    for (const auto& pair : kAbbreviations) {
        size_t const fullLength = strlen(pair[0]);
        size_t const shortLength = strlen(pair[1]);
        char* p = text;
        while ((p = strstr(p, pair[0])) != nullptr) {
            bool const before = p > text && wordChar(p[-1]);
            // At the end of the text this reads the terminator, which is not a word character, so
            // a match there counts as a whole word.
            bool const after = wordChar(p[fullLength]);
            // Part of a longer word, such as "Record" inside "Recording": step over it, or strstr
            // would find the same place again without end.
            if (before || after) {
                p += fullLength;
                continue;
            }
            // The replacement is no longer than the word, so this copy does not touch the tail,
            // which is moved up next. The move overlaps itself, hence memmove, and the + 1 takes
            // the terminator along.
            memcpy(p, pair[1], shortLength);
            memmove(p + shortLength, p + fullLength, strlen(p + fullLength) + 1);
            p += shortLength;
        }
    }
}

} // extern "C"
