// Small LUT files written into a private folder, and the colour-management library as the yardstick.
#pragma once

#include "support/TempDir.h"

#include <OpenColorIO/OpenColorIO.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace luttest {

namespace OCIO = OCIO_NAMESPACE;

using Rgb = std::array<float, 3>;

class LutFiles
{
public:
    std::string write(const std::string& name, const std::string& text) const
    {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    std::string path(const std::string& name) const { return dir.file(name); }
    const std::string& folder() const { return dir.path(); }

private:
    pellix::test::TempDir dir;
};

// A 3D ".cube" of edge m whose point (r, g, b) / (m - 1) maps to f of it, R fastest as the format lists.
inline std::string cube3D(int m, const std::function<Rgb(float, float, float)>& f)
{
    std::ostringstream text;
    text.precision(9);
    text << "LUT_3D_SIZE " << m << "\n";
    for (int b = 0; b < m; ++b)
        for (int g = 0; g < m; ++g)
            for (int r = 0; r < m; ++r) {
                const float s = 1.0f / static_cast<float>(m - 1);
                const Rgb v = f(r * s, g * s, b * s);
                text << v[0] << " " << v[1] << " " << v[2] << "\n";
            }
    return text.str();
}

// A grade that moves every channel differently and mixes them, so that an axis mix-up shows.
inline Rgb warmGrade(float r, float g, float b)
{
    return {0.1f + 0.8f * r * r + 0.05f * b, 0.9f * g + 0.05f * r, 0.2f + 0.6f * std::sqrt(b) + 0.1f * g};
}

// RGB triplets through the library's CPU processor of a file transform.
inline std::vector<float> applyFiles(const std::vector<std::string>& paths, std::vector<float> rgb,
                                     OCIO::Interpolation interpolation = OCIO::INTERP_BEST)
{
    OCIO::GroupTransformRcPtr group = OCIO::GroupTransform::Create();
    for (const std::string& path : paths) {
        OCIO::FileTransformRcPtr file = OCIO::FileTransform::Create();
        file->setSrc(path.c_str());
        file->setInterpolation(interpolation);
        group->appendTransform(file);
    }
    // The library keeps file contents by path; the yardstick must read the files as they are now.
    OCIO::ClearAllCaches();
    OCIO::PackedImageDesc image(rgb.data(), static_cast<long>(rgb.size() / 3), 1, 3);
    OCIO::Config::Create()->getProcessor(group)->getDefaultCPUProcessor()->apply(image);
    return rgb;
}

// Sets the process locale (C++ and C) for its lifetime.
class GlobalLocale
{
public:
    explicit GlobalLocale(const std::locale& locale) : previous(std::locale::global(locale)) {}
    ~GlobalLocale() { std::locale::global(previous); }
    GlobalLocale(const GlobalLocale&) = delete;
    GlobalLocale& operator=(const GlobalLocale&) = delete;

private:
    std::locale previous;
};

// A locale whose decimal point is a comma, when one is installed.
inline std::optional<std::locale> commaDecimalLocale()
{
    try {
        std::locale comma("de_DE.UTF-8");
        if (std::use_facet<std::numpunct<char>>(comma).decimal_point() == ',')
            return comma;
    } catch (const std::runtime_error&) {
    }
    return std::nullopt;
}

// The lattice grid of edge m as packed RGB, R fastest.
inline std::vector<float> latticeGrid(int m)
{
    std::vector<float> grid;
    grid.reserve(3ull * m * m * m);
    for (int b = 0; b < m; ++b)
        for (int g = 0; g < m; ++g)
            for (int r = 0; r < m; ++r) {
                const float s = 1.0f / static_cast<float>(m - 1);
                grid.insert(grid.end(), {r * s, g * s, b * s});
            }
    return grid;
}

} // namespace luttest
