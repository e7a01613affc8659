#include "clip/EffectsGraphBuilder.h"

#include "core/Logger.h"
#include "decode/ZarnImage.h"
#include "effects/ZarnEffectProperty.h"
#include "imaging/core/GraphNode.h"
#include "lut/LUTLoader.h"
#include "lut/TableHold.h"

#include <QVariant>

#include <filesystem>
#include <functional>
#include <map>
#include <system_error>
#include <vector>

namespace TOVA {

namespace {

typedef boost::shared_ptr<ZarnEffectProperty> PropertyPtr;

// A query that fails for another reason than a missing entry (a folder without access) counts as missing.
bool entryExists(std::string const& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::status(path, error));
}

// The values of the properties whose name (display name or identifier) is asked for; a later match wins.
class PropertyReader
{
public:
    PropertyReader(ZarnImageEffect const& effect, bool byIdentifier, bool enabledOnly)
    {
        for (PropertyPtr const& property : effect.getProperties()) {
            if (!property || (enabledOnly && !property->isEnabled()))
                continue;
            m_values[byIdentifier ? property->getKeyName() : property->getName()] = property->getValue();
        }
    }

    float number(char const* name, float fallback) const
    {
        auto it = m_values.find(QString::fromLatin1(name));
        return it == m_values.end() ? fallback : it->second.toFloat();
    }
    std::string text(char const* name) const
    {
        auto it = m_values.find(QString::fromLatin1(name));
        return it == m_values.end() ? std::string() : it->second.toString().toStdString();
    }
    // A list of numbers; entries missing from a short list take the defaults.
    std::vector<float> numbers(char const* name, std::vector<float> defaults) const
    {
        auto it = m_values.find(QString::fromLatin1(name));
        if (it != m_values.end()) {
            const QVariantList list = it->second.toList();
            for (int i = 0; i < list.size() && std::size_t(i) < defaults.size(); ++i)
                defaults[std::size_t(i)] = list.at(i).toFloat();
        }
        return defaults;
    }

private:
    std::map<QString, QVariant> m_values;
};

EffectsGraphBackend::Triple triple(std::vector<float> const& values)
{
    return {{values[0], values[1], values[2]}};
}

// The line being built: the tail and the rule of where a new node hangs.
class NodeLine
{
public:
    explicit NodeLine(Clip::NodePtr& attach) : m_attach(attach), m_tail(attach) {}

    void append(EffectsGraphBackend::ComponentPtr const& component)
    {
        Clip::NodePtr node = makeNode(component);
        hang(node);
        m_tail = node;
    }
    // A leaf beside the line: it sees the tail's results but feeds nothing.
    void hangLeaf(EffectsGraphBackend::ComponentPtr const& component, EffectsGraphBackend& backend)
    {
        // With nothing to hang it on, a pass-through head keeps the leaf out of the line.
        if (!m_tail)
            append(backend.passThrough());
        m_tail->addChild(makeNode(component));
    }
    Clip::NodePtr tail() const { return m_tail; }

private:
    static Clip::NodePtr makeNode(EffectsGraphBackend::ComponentPtr const& component)
    {
        Clip::NodePtr node(new ZarnImageProcessing::GraphNode);
        node->addComponent(component);
        return node;
    }
    void hang(Clip::NodePtr const& node)
    {
        if (!m_attach)
            m_attach = node;
        else
            m_tail->addChild(node);
    }

    Clip::NodePtr& m_attach;
    Clip::NodePtr m_tail;
};

// Where a frame's LUT tables come from: the render's hold, which answers what its check read, else the table
// cache, which the viewer reads.
class LutTables
{
public:
    LutTables(EffectsGraphBackend& backend, LUTLoader::TableHold* hold) : m_backend(backend), m_hold(hold) {}

    boost::shared_ptr<void> lattice(std::string const& path, unsigned long edge) const
    {
        return m_hold ? m_hold->load3DLUT(path, edge, m_backend.isGpu())
                      : LUTLoader::load3DLUT(m_backend.processingContext(), path, edge, m_backend.isGpu());
    }
    boost::shared_ptr<void> chain(std::vector<LUTLoader::LUTListElement> const& entries) const
    {
        return m_hold ? m_hold->combineLUTs(entries, m_backend.isGpu())
                      : LUTLoader::combineLUTs(m_backend.processingContext(), entries, m_backend.isGpu());
    }
    LUTLoader::LUTLoaderError curve(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore>& store,
                                    std::string const& path) const
    {
        return m_hold ? m_hold->load1DLUT(store, path)
                      : LUTLoader::load1DLUT(store, m_backend.processingContext(), path);
    }

private:
    EffectsGraphBackend& m_backend;
    LUTLoader::TableHold* m_hold;
};

// The open run of 3D LUTs that one node applies through a combined table. The run holds only while its node
// is the line's tail: a LUT folded in across another node (a 1D LUT, levels, a high pass) would be applied
// ahead of that node's change, out of the look's order.
class LutChain
{
public:
    bool isOpenAt(NodeLine const& line) const { return !m_entries.empty() && line.tail() == m_node; }
    void end()
    {
        m_entries.clear();
        m_component.reset();
        m_node.reset();
    }
    void start(std::string const& path, EffectsGraphBackend::ComponentPtr const& component,
               NodeLine const& line)
    {
        m_entries.assign(1, LUTLoader::LUTListElement{path, std::string(), 0});
        m_component = component;
        m_node = line.tail();
    }
    void extend(std::string const& path, EffectsGraphBackend& backend, LutTables const& tables)
    {
        m_entries.push_back(LUTLoader::LUTListElement{path, std::string(), 0});
        boost::shared_ptr<void> table = tables.chain(m_entries);
        if (table)
            backend.resetLut3d(m_component, table, 32);
        else if (!entryExists(path))
            m_entries.pop_back(); // never read and not there: the chain goes on without it
    }

private:
    std::vector<LUTLoader::LUTListElement> m_entries;
    EffectsGraphBackend::ComponentPtr m_component;
    Clip::NodePtr m_node;
};

bool isNeutralLevels(std::vector<float> const& v)
{
    // input black, gamma, input white, output black, output white
    return v[1] == 1.0f && v[0] <= 0.0f && v[2] >= 255.0f && v[3] <= 0.0f && v[4] >= 255.0f;
}

} // namespace

Clip::NodePtr buildEffectsGraph(EffectsGraphBackend& backend, Clip::NodePtr& attach,
                                PlxFrameData const& frame, ZarnImageProcessing::PixelType pixelType,
                                Clip::EffectList const& effects, bool fullRender,
                                LUTLoader::TableHold* lutTables)
{
    NodeLine line(attach);
    LutTables const tables(backend, lutTables);
    LutChain chain;
    const bool halfFloat = ZarnImage::isHalfFloat(pixelType);

    for (boost::shared_ptr<ZarnImageEffect> const& effect : effects) {
        if (!effect || !effect->isEnabled() || !effect->hasValidSettings())
            continue;
        switch (effect->getEffectId()) {
        case ZarnImageEffect::AlchemyGroup: {
            chain.end();
            const PropertyReader p(*effect, false, true);
            const float alchemy = p.number("Alchemy", 0.0f);
            const float clarity = p.number("Clarity", 0.0f);
            const float skin = p.number("Skin", 0.0f);
            if (alchemy != 0.0f)
                line.append(backend.alchemy(alchemy));
            if (clarity != 0.0f)
                line.append(backend.clarity(clarity));
            if (skin > 0.0f)
                line.append(backend.skin(skin));
            break;
        }
        case ZarnImageEffect::Saturation: {
            chain.end();
            const float saturation = PropertyReader(*effect, false, true).number("Saturation", 1.0f);
            if (saturation != 1.0f || backend.alwaysBuildsSaturation())
                line.append(backend.saturation(saturation));
            break;
        }
        case ZarnImageEffect::UnsharpMask: {
            chain.end();
            const PropertyReader p(*effect, false, true);
            const float amount = p.number("Amount", 0.0f);
            if (amount > 0.0f)
                line.append(
                    backend.unsharpMask(amount, p.number("Radius", 0.0f), p.number("Threshold", 0.0f)));
            break;
        }
        case ZarnImageEffect::FilmGrain: {
            if (halfFloat)
                break;
            chain.end();
            if (!fullRender)
                break;
            const PropertyReader p(*effect, false, true);
            const float strength = p.number("Grain Strength", 0.0f);
            if (strength > 0.0f)
                line.append(backend.filmGrain(
                    frame, p.number("Grain Size", 0.0f), strength, p.number("Grain Chroma", 0.0f),
                    p.number("Grain Softness", 0.0f), p.number("Shadow", 0.0f), p.number("Highlight", 0.0f)));
            break;
        }
        case ZarnImageEffect::HighPass: {
            if (halfFloat)
                break;
            const float radius = PropertyReader(*effect, false, true).number("Radius", 0.0f);
            if (radius > 0.0f)
                line.append(backend.highPass(radius));
            break;
        }
        case ZarnImageEffect::Levels: {
            if (pixelType == ZarnImageProcessing::PixelType_BGR8 && fullRender)
                line.hangLeaf(backend.histogram(), backend);
            bool built = false;
            // Every property counts, enabled or not, in the effect's order.
            for (PropertyPtr const& property : effect->getProperties()) {
                static const std::map<QString, int> masks = {
                    {"levels_rgb", 7}, {"levels_red", 1}, {"levels_green", 2}, {"levels_blue", 4}};
                if (!property)
                    continue;
                auto mask = masks.find(property->getKeyName());
                if (mask == masks.end())
                    continue;
                std::vector<float> v = {0.0f, 1.0f, 255.0f, 0.0f, 255.0f};
                const QVariantList list = property->getValue().toList();
                for (int i = 0; i < list.size() && i < 5; ++i)
                    v[std::size_t(i)] = list.at(i).toFloat();
                if (isNeutralLevels(v))
                    continue;
                line.append(backend.levels(mask->second, v[3], v[4], v[0], v[2], v[1]));
                built = true;
            }
            if (!built)
                line.append(backend.passThrough());
            break;
        }
        case ZarnImageEffect::Lut3D: {
            const PropertyReader p(*effect, true, true);
            const std::string path = p.text("lut_path");
            // A render's hold answers the table its check read, whatever became of the file since; the cache
            // answers the viewer the table read last while the file is unchanged, also once it is gone.
            if (path.empty())
                break;
            if (chain.isOpenAt(line)) {
                chain.extend(path, backend, tables);
                break;
            }
            const unsigned long edge = static_cast<unsigned long>(p.number("edge_length", 0.0f));
            boost::shared_ptr<void> table = tables.lattice(path, edge);
            if (!table)
                break;
            EffectsGraphBackend::ComponentPtr component = backend.lut3d(table, edge);
            line.append(component);
            chain.start(path, component, line);
            break;
        }
        case ZarnImageEffect::CDL: {
            const PropertyReader p(*effect, true, true);
            const std::vector<float> slope = p.numbers("cdl_slope", {1.0f, 1.0f, 1.0f});
            const std::vector<float> offset = p.numbers("cdl_offset", {0.0f, 0.0f, 0.0f});
            const std::vector<float> power = p.numbers("cdl_power", {1.0f, 1.0f, 1.0f});
            const float saturation = p.number("cdl_saturation", 1.0f);
            bool neutral = saturation == 1.0f;
            for (int i = 0; i < 3; ++i)
                neutral = neutral && slope[std::size_t(i)] == 1.0f && offset[std::size_t(i)] == 0.0f &&
                          power[std::size_t(i)] == 1.0f;
            if (!neutral)
                line.append(backend.cdl(triple(slope), triple(offset), triple(power), saturation));
            break;
        }
        case ZarnImageEffect::Lut1D: {
            const std::string path = PropertyReader(*effect, true, true).text("lut_path");
            if (path.empty())
                break;
            boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> store;
            const LUTLoader::LUTLoaderError code = tables.curve(store, path);
            if (code == LUTLoader::LUTLoaderErrorNone && store)
                line.append(backend.lut1d(store));
            else if (code != LUTLoader::LUTLoaderErrorFileDoesNotExist)
                Logger::Instance().log(1, "Error loading 1D LUT %s. Error: %s", path.c_str(),
                                       LUTLoader::getErrorString(code));
            break;
        }
        default:
            break;
        }
    }
    return line.tail();
}

} // namespace TOVA
