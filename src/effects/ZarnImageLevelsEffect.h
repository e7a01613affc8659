#pragma once

#include "effects/ZarnImageEffectBase.h"

#include <vector>

// Input black and white points, gamma, output black and white points, for RGB together and for each
// channel, on a 0 to 255 scale. Graph builders find the lists by "levels_rgb", "levels_red",
// "levels_green" and "levels_blue".
class ZarnImageLevelsEffect : public ZarnImageEffectBase
{
public:
    static constexpr char const* ClassId = "com.zarn.effect.levels.v1";
    static constexpr char const* Name = "Levels";

    enum Index : int
    {
        InputBlack = 0,
        Gamma = 1,
        InputWhite = 2,
        OutputBlack = 3,
        OutputWhite = 4,
        LevelsCount = 5,
    };

    ZarnImageLevelsEffect();

    boost::shared_ptr<ZarnImageEffect> create() const override;
    AvailableEffects getEffectId() const override { return Levels; }
    bool hasOCLImplementation() const override { return true; }
    bool hasValidSettings() const override { return true; }

    // The setters store any list as given; consumers check it with isComplete before reading its values.
    void setRgbLevels(std::vector<float> const& levels) { m_rgb = levels; }
    std::vector<float> rgbLevels() const { return m_rgb; }
    void setRedLevels(std::vector<float> const& levels) { m_red = levels; }
    std::vector<float> redLevels() const { return m_red; }
    void setGreenLevels(std::vector<float> const& levels) { m_green = levels; }
    std::vector<float> greenLevels() const { return m_green; }
    void setBlueLevels(std::vector<float> const& levels) { m_blue = levels; }
    std::vector<float> blueLevels() const { return m_blue; }

    static std::vector<float> neutralLevels() { return {0.0f, 1.0f, 255.0f, 0.0f, 255.0f}; }
    // Whether the list holds the five values a consumer reads.
    static bool isComplete(std::vector<float> const& levels) { return levels.size() == LevelsCount; }
    // A complete list that changes nothing: gamma exactly 1, blacks at or below 0, whites at or above 255.
    static bool isNeutral(std::vector<float> const& levels);

private:
    std::vector<float> m_rgb = neutralLevels();
    std::vector<float> m_red = neutralLevels();
    std::vector<float> m_green = neutralLevels();
    std::vector<float> m_blue = neutralLevels();
};
