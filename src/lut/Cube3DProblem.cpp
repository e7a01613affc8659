// Why a .cube file does not read as a 3D LUT, told the way the user sees the file.
#include "lut/LUTLoader.h"
#include "lut/LutFileSupport.h"

#include <cctype>
#include <cmath>
#include <string>

namespace LUTLoader {

namespace {

constexpr int kMinCubeEdge = 2;
constexpr int kMaxCubeEdge = 256;

bool startsWithKeyword(const std::string& line)
{
    return !line.empty() && std::isalpha(static_cast<unsigned char>(line.front()));
}

// The three numbers of a data line: 0 when they read, 1 when the line is not three numbers, 2 when one of
// them is not a finite number (NaN or infinity).
int readEntry(const std::string& line)
{
    support::LineStream in(line);
    for (int c = 0; c < 3; ++c) {
        std::string word;
        if (!(in >> word))
            return 1;
        float value = 0;
        if (!support::parseFullNumber(word, value)) {
            const std::string lower = [&] {
                std::string text;
                for (char ch : word)
                    text += char(std::tolower(static_cast<unsigned char>(ch)));
                return text;
            }();
            const bool notFinite =
                lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos;
            return notFinite ? 2 : 1;
        }
    }
    return 0;
}

} // namespace

std::string describe3DCubeProblem(const std::string& path)
{
    std::string extension;
    switch (support::examinePath(path, extension)) {
    case LUTLoaderErrorFileDoesNotExist:
        return "the file does not exist";
    case LUTLoaderErrorCouldNotLoad:
        return "the file cannot be read";
    default:
        break;
    }
    support::LutTextLines lines;
    if (!lines.open(path))
        return "the file cannot be read";
    long long declared = -1;
    long long entries = 0;
    int lineNumber = 0;
    bool oneD = false;
    std::string line;
    std::string problem;
    while (lines.next(line)) {
        ++lineNumber;
        if (startsWithKeyword(line)) {
            support::LineStream in(line);
            std::string key;
            in >> key;
            if (key == "LUT_3D_SIZE") {
                long long edge = 0;
                if (!(in >> edge))
                    return "its LUT_3D_SIZE line gives no size";
                if (edge < kMinCubeEdge || edge > kMaxCubeEdge)
                    return "it declares a size of " + std::to_string(edge) + " (sizes " +
                           std::to_string(kMinCubeEdge) + " to " + std::to_string(kMaxCubeEdge) +
                           " are read)";
                declared = edge;
            } else if (key == "LUT_1D_SIZE") {
                oneD = true;
            } else if (key != "TITLE" && key != "DOMAIN_MIN" && key != "DOMAIN_MAX" &&
                       key != "LUT_3D_INPUT_RANGE") {
                if (problem.empty())
                    problem = "it holds the unknown keyword " + key;
            }
            continue;
        }
        switch (readEntry(line)) {
        case 1:
            if (problem.empty())
                problem = "an entry is not three numbers";
            break;
        case 2:
            if (problem.empty())
                problem = "an entry is not a number (NaN or infinity)";
            break;
        default:
            break;
        }
        ++entries;
    }
    if (oneD)
        return "it holds a 1D LUT (LUT_1D_SIZE), which is not read as a 3D LUT";
    if (declared < 0)
        return "it is not a cube LUT: it has no LUT_3D_SIZE";
    if (!problem.empty())
        return problem;
    const long long needed = declared * declared * declared;
    if (entries != needed)
        return "it holds " + std::to_string(entries) + " of the " + std::to_string(needed) +
               " entries of a size " + std::to_string(declared) + " cube";
    return {};
}

} // namespace LUTLoader
