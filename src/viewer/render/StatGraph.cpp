/*
 * Plots the history of one logged statistic as a curve over a labelled grid. A visible draw
 * rereads the samples, rescales them and rebuilds the geometry before the renderer visits it.
 * Title and labels are strings held by the scene's ScreenText, so the graph keeps their ids to
 * take them away again.
 */
#include "viewer/render/StatGraph.h"

#include "viewer/render/OverlayMatrix.h"
#include "viewer/render/ScreenText.h"

#include "core/Logger.h"

#include <algorithm>
#include <cstdio>

namespace SCENE {

StatGraph::StatGraph(IScene* scene, unsigned long statId, std::string const& name)
    : GenericActor(scene, name.c_str()), m_statId(statId), m_name(name)
{
    setVisible(false);
}

StatGraph::~StatGraph()
{
    removeTitle();
}

void StatGraph::removeTitle()
{
    if (m_titleId != 0 && m_scene && m_scene->screenText())
        m_scene->screenText()->remove(m_titleId);
    m_titleId = 0;
}

void StatGraph::removeLabels()
{
    if (m_scene && m_scene->screenText())
        for (unsigned long const id : m_labelIds)
            m_scene->screenText()->remove(id);
    m_labelIds.clear();
}

void StatGraph::setRectangle(unsigned long x, unsigned long y, unsigned long w, unsigned long h)
{
    boost::mutex::scoped_lock lock(m_actorLock);
    m_x = x;
    m_y = y;
    m_w = w;
    m_h = h;
    // Dropping the title makes the next visible draw add it again at the new right edge.
    removeTitle();
}

void StatGraph::draw(IRenderer* renderer)
{
    boost::shared_ptr<ScreenText> const text = m_scene ? m_scene->screenText() : nullptr;
    if (!isVisible()) {
        // The strings would outlast the hidden graph, so the first hidden draw removes them.
        // Zeroing m_lastTop brings the labels back when the graph is shown again, as top is at
        // least 10.
        if (m_labelsShown) {
            removeTitle();
            removeLabels();
            m_lastTop = 0;
            m_labelsShown = false;
        }
        return;
    }
    float const x = float(m_x), y = float(m_y), w = float(m_w), h = float(m_h);
    if (m_titleId == 0 && text)
        m_titleId = text->addString(m_x + m_w, m_y, m_name, ScreenText::StartAtX, 0.25f);
    m_labelsShown = true;
    overlayMatrix(m_scene, m_projection, -1.0f, -0.0f);

    // The table keeps its samples newest first; the graph runs oldest to newest.
    auto samples = Logger::Instance().stats().getStat(m_statId)->getData();
    std::vector<uint64_t> values;
    for (auto const& sample : samples)
        values.push_back(sample->value);
    std::reverse(values.begin(), values.end());

    uint64_t top = 100;
    if (!m_percentScale) {
        top = 10;
        for (uint64_t const v : values)
            top = std::max(top, v);
    }
    m_points.clear();
    for (size_t i = 0; i < values.size() && i < HistoryLength; ++i) {
        Vertex p;
        p.x = x + w / float(HistoryLength) * float(i);
        // The top value lands on y and 0 on y + h: with top 100 and h 200, a sample of 25 gets y +
        // 150.
        p.y = y + (1.0f - float(values[i]) / float(top)) * h;
        p.z = 0.2f;
        p.u = values[i] > m_threshold ? 0.5f : 0.0f;
        m_points.push_back(p);
    }
    // The label texts depend on top, so they are remade when it changes and not on every draw.
    bool const remake = top != m_lastTop;
    if (remake) {
        m_lastTop = top;
        removeLabels();
    }
    for (uint64_t k = 0; k < GridLineCount; ++k) {
        float const ly = y + h / float(GridLineCount) * float(k);
        m_gridLines[k * 2] = {x, ly, 0.1f};
        m_gridLines[k * 2 + 1] = {x + w, ly, 0.1f};
        if (remake && top != 0 && text) {
            char label[32];
            // Labels step down by a fifth of top and are cut to whole numbers: top 12 starts with
            // 12, 9, 7.
            std::snprintf(label, sizeof label, "%d", int(float(top) / 5.0f * float(5 - k)));
            m_labelIds.push_back(text->addString(m_x, (unsigned long)ly, label, ScreenText::EndAtX, 0.2f));
        }
    }
    m_background = {Vertex{x, y + h, 0.1f, 0, 0}, Vertex{x, y, 0.1f, 0, 1}, Vertex{x + w, y, 0.1f, 1, 1},
                    Vertex{x + w, y + h, 0.1f, 1, 0}};
    m_backgroundIndices = {0, 1, 3, 2};
    renderer->visit(this);
}

} // namespace SCENE
