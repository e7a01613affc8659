#pragma once

#include <cstdint>

// The horizontal scale of one timeline view: pixels per frame. The view owns it and sets it when zooming;
// its ruler, scrubber and track items keep a const reference and only read it.
class TrackScale
{
public:
    void setScale(double scale) { m_scale = scale; }
    double getScale() const { return m_scale; }
    double mapToView(unsigned long frame) const { return double(std::uint64_t(frame)) * m_scale; }
    // Truncated toward zero, so x = -0.5 is frame 0.
    long mapToModel(double x) const { return long(x / m_scale); }

private:
    double m_scale = 1.0;
};
