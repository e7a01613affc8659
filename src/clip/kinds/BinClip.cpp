/*
 * Holds the bin operations that go beyond plain list access: copying a bin entry by entry, access
 * by position that tolerates a bad index, and the colour version, which comes from the project
 * settings when the bin has them.
 */
#include "clip/kinds/BinClip.h"

#include "clip/ClipHooks.h"
#include "clip/kinds/LazyClip.h"

namespace TOVA {

namespace {

int const DefaultBinColorVersion = 2;

} // namespace

BinClip::BinClip(QString const& name) : ClipBase(QString()), m_name(name) {}

BinClip::~BinClip() = default;

QString BinClip::path() const
{
    return name() + QLatin1String(".binclip");
}

boost::shared_ptr<Clip> BinClip::copy(bool first, bool)
{
    boost::shared_ptr<BinClip> bin(new BinClip(name()));
    copyContentsInto(*bin, first);
    bin->m_viewSettings = m_viewSettings;
    bin->m_projectSettings = m_projectSettings;
    return bin;
}

void BinClip::copyContentsInto(BinClip& bin, bool first) const
{
    // An empty entry is carried over as an empty one, so positions in the copy match those in this
    // bin.
    for (boost::shared_ptr<LazyClip> const& entry : m_contents)
        bin.appendClip(entry ? entry->copy(first, false) : entry);
}

boost::shared_ptr<LazyClip> BinClip::getContentAt(int index) const
{
    if (index < 0 || index >= m_contents.size())
        return {};
    return m_contents.at(index);
}

// A position outside the entries leaves the list as it was; QList::removeAt itself requires a
// valid index.
void BinClip::removeClipAt(int index)
{
    if (index >= 0 && index < m_contents.size())
        m_contents.removeAt(index);
}

int BinClip::getBinsColorVersion() const
{
    return m_projectSettings ? ClipHooks::colorScienceVersion(*m_projectSettings, DefaultBinColorVersion)
                             : DefaultBinColorVersion;
}

} // namespace TOVA
