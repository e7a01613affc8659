/*
 * Keeps the data of one performance graph: its position, its vertex arrays, a projection matrix
 * and the ids of its texts. The setters here that are defined inline only store a value, and the
 * getters give out references to the graph's own arrays, so a backend that reads them copies
 * nothing and depends on the graph staying alive. A visitor reaches the graph through accept(),
 * which hands over the graph itself.
 */
#pragma once

#include "viewer/render/Actor.h"

#include <array>
#include <string>
#include <vector>

namespace SCENE {

// A line graph of the newest samples of one performance statistic, titled and labelled through the
// scene's text.
class StatGraph : public GenericActor
{
public:
    static constexpr uint64_t HistoryLength = 100;
    static constexpr uint64_t GridLineCount = 5;

    StatGraph(IScene* scene, unsigned long statId, std::string const& name);
    ~StatGraph() override;

    void setRectangle(unsigned long x, unsigned long y, unsigned long w, unsigned long h);
    void setPercentScale(bool percent) { m_percentScale = percent; }
    void setThreshold(uint64_t threshold) { m_threshold = threshold; }

    void draw(IRenderer* renderer) override;
    void accept(ISceneVisitor* visitor) override { visitor->visit(this); }

    // The backend's side, during the draw.
    std::array<Vertex, 4> const& background() const { return m_background; }
    std::array<uint16_t, 4> const& backgroundIndices() const { return m_backgroundIndices; }
    std::vector<Vertex> const& points() const { return m_points; }
    std::array<Vertex, GridLineCount * 2> const& gridLines() const { return m_gridLines; }
    float const* projectionMatrix() const { return m_projection; }
    uint64_t lastTop() const { return m_lastTop; }
    std::vector<unsigned long> const& labelIds() const { return m_labelIds; }
    unsigned long titleId() const { return m_titleId; }

private:
    void removeLabels();
    void removeTitle();

    unsigned long m_x = 0, m_y = 0, m_w = 0, m_h = 0;
    std::array<Vertex, 4> m_background{};
    // Read as a triangle strip, this order gives the triangles 0-1-3 and 1-3-2, which share the
    // edge 1-3.
    std::array<uint16_t, 4> m_backgroundIndices{0, 1, 3, 2};
    std::vector<Vertex> m_points;
    // Two vertices for each line: 5 lines need 10.
    std::array<Vertex, GridLineCount * 2> m_gridLines{};
    // The largest 64-bit value, so no sample can lie above the threshold until setThreshold() is
    // called.
    uint64_t m_threshold = ~uint64_t(0);
    float m_projection[16] = {};
    unsigned long m_statId;
    bool m_percentScale = false;
    std::string m_name;
    std::vector<unsigned long> m_labelIds;
    unsigned long m_titleId = 0;
    uint64_t m_lastTop = 0;
    bool m_labelsShown = false;
};

} // namespace SCENE
