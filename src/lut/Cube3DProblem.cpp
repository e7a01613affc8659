// Why a .cube file does not read as a 3D LUT, told the way the user sees the file.
#include "lut/LUTLoader.h"
#include "lut/LutFileSupport.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>

namespace LUTLoader {

namespace {

// Both ends are accepted: 2 and 256 pass, 1 and 257 are faults. The upper bound also keeps the
// cubed size small, at most 16777216 entries.
constexpr int kMinCubeEdge = 2;
constexpr int kMaxCubeEdge = 256;

// Looks at the first character only, so "nan 0 0" counts as a keyword line here. The cast keeps
// isalpha defined for bytes above 127.
bool startsWithKeyword(const std::string& line)
{
    return !line.empty() && std::isalpha(static_cast<unsigned char>(line.front()));
}

std::string onLine(int number, const std::string& fault)
{
    return "line " + std::to_string(number) + " " + fault;
}

// The reading itself; an over-long line or file throws.
std::string describeCube(const std::string& path)
{
    support::LutTextLines lines;
    if (!lines.open(path, support::kMax3DFileBytes))
        return "the file cannot be read";
    // Stays -1 until a size is accepted; as accepted sizes are at least 2, a negative value later
    // means that there was none.
    long long declared = -1;
    long long entries = 0;
    int lastEntryLine = 0;
    bool oneD = false;
    std::string line;
    // Keeps the first keyword or entry fault while reading goes on, because a LUT_1D_SIZE or a
    // missing size found by the end takes precedence over it.
    std::string problem;
    // Each fault names the line it is on, as the file's editor numbers it (blank and "#" lines count).
    while (lines.next(line)) {
        const int number = lines.lineNumber();
        if (startsWithKeyword(line)) {
            support::LineStream in(line);
            std::string key;
            in >> key;
            if (key == "LUT_3D_SIZE") {
                long long edge = 0;
                if (!(in >> edge))
                    return onLine(number, "gives no size after LUT_3D_SIZE");
                // A bad size is answered at once, even when an earlier line already left a
                // problem.
                if (edge < kMinCubeEdge || edge > kMaxCubeEdge)
                    return onLine(number, "declares a size of " + std::to_string(edge) + " (sizes " +
                                              std::to_string(kMinCubeEdge) + " to " +
                                              std::to_string(kMaxCubeEdge) + " are read)");
                // If the size is declared again, the last one counts.
                declared = edge;
            } else if (key == "LUT_1D_SIZE") {
                oneD = true;
            } else if (key != "TITLE" && key != "DOMAIN_MIN" && key != "DOMAIN_MAX" &&
                       key != "LUT_3D_INPUT_RANGE") {
                if (problem.empty())
                    problem = onLine(number, "holds the unknown keyword " + key);
            }
            continue;
        }
        const std::string fault = support::entryFault(line, 3);
        if (!fault.empty() && problem.empty())
            problem = onLine(number, "holds " + fault + " where an entry's three numbers belong");
        // Faulty lines are counted too, but the total is used only when no problem was kept, and
        // then each counted line was a sound entry.
        ++entries;
        lastEntryLine = number;
    }
    // The order of these answers matters: a 1D table would otherwise be reported as lacking
    // LUT_3D_SIZE, and a file without a size would reach the cube below with -1.
    if (oneD)
        return "it holds a 1D LUT (LUT_1D_SIZE), which is not read as a 3D LUT";
    if (declared < 0)
        return "it has no LUT_3D_SIZE line";
    if (!problem.empty())
        return problem;
    // A size of 33 needs 33 * 33 * 33 = 35937 entries; more than that fails just as fewer do.
    const long long needed = declared * declared * declared;
    if (entries != needed)
        return "it holds " + std::to_string(entries) + " of the " + std::to_string(needed) +
               " entries of a size " + std::to_string(declared) + " cube" +
               (entries > 0 ? ", the last on line " + std::to_string(lastEntryLine) : std::string());
    // The library reads the mark as part of the first keyword; read past it, the file has no other fault.
    if (lines.hadByteOrderMark())
        return "it starts with a byte-order mark, which a 3D LUT file may not hold: save it as plain text "
               "without one";
    return {};
}

} // namespace

// Names the first line with a NaN, an infinite or a too large number. Empty means that none was
// found or that the file could not be read through.
std::string describeNonFiniteCubeEntry(const std::string& path)
{
    try {
        support::LutTextLines lines;
        if (!lines.open(path, support::kMax3DFileBytes))
            return {};
        std::string line;
        while (lines.next(line)) {
            // "nan" and "inf" begin with a letter too.
            const std::string fault = support::entryFault(line, 3);
            // A leading letter is not enough to skip a line: its fault must also begin with "the
            // word", which rfind from position 0 tests.
            if (startsWithKeyword(line) && fault.rfind("the word", 0) == 0)
                continue;
            // These texts must match entryFault's wording exactly; a fault reworded there would no
            // longer be found here.
            if (fault == "a NaN" || fault == "an infinite number" ||
                fault == "a number too large for a table")
                return onLine(lines.lineNumber(),
                              "holds " + fault + " where an entry's three numbers belong");
        }
    } catch (const support::Refused&) {
        // Too large or a line too long: the library's reading refuses it before this is asked.
    }
    return {};
}

// Takes the domain lines in file order, later ones replacing earlier ones, and compares the bounds
// only after the last line, since either bound may come first.
std::string describeEmptyCubeDomain(const std::string& path)
{
    try {
        support::LutTextLines lines;
        if (!lines.open(path, support::kMax3DFileBytes))
            return {};
        // A file that gives no domain keeps 0 to 1 in each channel and passes.
        float low[3] = {0, 0, 0};
        float high[3] = {1, 1, 1};
        int lastLine = 0;
        std::string line;
        while (lines.next(line)) {
            if (!startsWithKeyword(line))
                continue;
            support::LineStream in(line);
            std::string key;
            in >> key;
            if (key == "DOMAIN_MIN" || key == "DOMAIN_MAX") {
                float* const bound = key == "DOMAIN_MIN" ? low : high;
                if (in >> bound[0] >> bound[1] >> bound[2])
                    lastLine = lines.lineNumber();
            } else if (key == "LUT_3D_INPUT_RANGE") {
                // One pair serves all three channels: "0 4" makes each run from 0 to 4. Reading
                // into locals leaves the bounds alone when the pair is incomplete.
                float lo = 0, hi = 0;
                if (in >> lo >> hi) {
                    std::fill(low, low + 3, lo);
                    std::fill(high, high + 3, hi);
                    lastLine = lines.lineNumber();
                }
            }
        }
        for (int c = 0; c < 3; ++c) {
            // Negated so that a NaN bound is caught along with equal or reversed ones. A minimum
            // of 0 0 1 with a maximum of 1 1 1 fails at the third channel.
            if (!(high[c] > low[c])) {
                auto triple = [](const float* v) {
                    std::ostringstream text;
                    text << v[0] << " " << v[1] << " " << v[2];
                    return text.str();
                };
                return onLine(lastLine, "gives a domain of no width: DOMAIN_MIN " + triple(low) + " and DOMAIN_MAX " +
                                            triple(high));
            }
        }
    } catch (const support::Refused&) {
        // Too large or a line too long: the library's reading refuses it before this is asked.
    }
    return {};
}

// Checks the path, then the entries, then the domain, and returns the first problem, or an empty
// string when there is none.
std::string describe3DCubeProblem(const std::string& path)
{
    std::string extension;
    switch (support::examinePath(path, extension)) {
    case LUTLoaderErrorFileDoesNotExist:
        return "the file does not exist";
    case LUTLoaderErrorCouldNotLoad:
        return "the file cannot be read";
    // Any other answer goes on to the reading; the extension is not looked at here.
    default:
        break;
    }
    try {
        const std::string problem = describeCube(path);
        // The domain takes a second pass over the file, made only when the first found nothing
        // wrong.
        return problem.empty() ? describeEmptyCubeDomain(path) : problem;
    } catch (const support::Refused& refused) {
        // describeEmptyCubeDomain catches its own refusals, so one that arrives here comes from
        // describeCube.
        return refused.what();
    }
}

} // namespace LUTLoader
