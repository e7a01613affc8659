// A 3D LUT in the .cube text format (TITLE, LUT_3D_SIZE, DOMAIN_MIN/MAX, data with red fastest).
#pragma once

#include "k7q/ColourModel.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace k7q {

class CubeLut
{
public:
    static constexpr int kMaxEdge = 256;
    // No line of a cube comes near this: a title is a few dozen bytes.
    static constexpr std::size_t kMaxLineBytes = 4096;

    // Parses a file; on failure answers null and the reason in `error`.
    static std::shared_ptr<CubeLut> load(const std::string& path, std::string& error);
    static std::shared_ptr<CubeLut> parse(const std::string& text, std::string& error);
    // Identity of `edge` (2..kMaxEdge) over [0, 1].
    CubeLut(int edge, std::string title = {});

    int edge() const { return edge_; }
    const std::string& title() const { return title_; }
    const std::string& path() const { return path_; }
    Vec3 domainMin() const { return domainMin_; }
    Vec3 domainMax() const { return domainMax_; }
    // Entry (r, g, b), red fastest.
    Vec3& at(int r, int g, int b) { return data_[(size_t(b) * edge_ + g) * edge_ + r]; }
    const Vec3& at(int r, int g, int b) const { return data_[(size_t(b) * edge_ + g) * edge_ + r]; }

    // Trilinear lookup; inputs outside the domain clamp to its edge.
    Vec3 sample(const Vec3& in) const;

    std::string toText() const;
    // Writes through a temporary file and a rename, so a failed write leaves no partial LUT behind.
    bool save(const std::string& path, std::string& error) const;

private:
    int edge_ = 0;
    std::string title_;
    std::string path_;
    Vec3 domainMin_{0, 0, 0};
    Vec3 domainMax_{1, 1, 1};
    std::vector<Vec3> data_;
};

// LUT handles by (path, modification time): loading the same file again answers the same handle, and
// handles stay valid until the registry is cleared (the library's finalisation), so a double unload by
// callers that share handles is harmless.
class LutRegistry
{
public:
    const CubeLut* load(const std::string& path, std::string& error);
    bool contains(const void* handle) const;
    void clear();

private:
    struct Entry
    {
        std::string path;
        int64_t mtime;
        std::shared_ptr<CubeLut> lut;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace k7q
