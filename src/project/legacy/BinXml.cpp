/*
 * Rebuilds the bin hierarchy of a legacy project and writes it back. Loading takes two passes:
 * each "Bin" element first becomes a bin filled with its clips and sequences, then TreeBuilder
 * follows the "BinNode" elements and hangs the bins into each other. Clips and timelines are only
 * looked up by their ids, so both maps must be filled before load() runs. Saving walks the live
 * tree once and fills both sections in the same recursion.
 */
#include "project/legacy/BinXml.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "core/ZarnUuid.h"
#include "project/ProjectNames.h"
#include "project/legacy/XmlHelpers.h"
#include "timeline/SequenceClip.h"

#include <QDomDocument>
#include <QSet>

namespace BinXml {

namespace {

// Joins the table column names into one attribute and splits them again on load, so a column name
// must not contain it.
const QString kSeparator = QStringLiteral("|");

typedef boost::shared_ptr<TOVA::BinClip> BinPtr;

LazyClipPtr makeBin(QString const& name)
{
    return LazyClipPtr(new TOVA::LazyClip(BinPtr(new TOVA::BinClip(name)), 0));
}

// Links both ways: the bin lists the entry, and the entry points back to the wrapper of the bin,
// not to the bin itself. The callers pass a wrapper and a bin that belong together.
void appendTo(LazyClipPtr const& parent, BinPtr const& bin, LazyClipPtr const& entry)
{
    bin->appendClip(entry);
    entry->setParent(parent);
}

// Ids count from 0 and names from 1, so id "0" gives "Bin 1". An id that is no number converts to
// 0 and gives "Bin 1" as well. Widening before the addition keeps the largest int from
// overflowing.
QString defaultName(QString const& id)
{
    return QStringLiteral("Bin %1").arg(qint64(id.toInt(nullptr, 10)) + 1);
}

// The fallback stands in only for a missing element; one that is present without a "value"
// attribute yields an empty string.
QString firstValue(QDomElement const& parent, QString const& tag, QString const& fallback)
{
    const QDomElement element = XmlHelpers::firstElementOf(parent, tag);
    return element.isNull() ? fallback : element.attribute(QStringLiteral("value"));
}

// Items of type "bin_reference" match neither branch, because nesting is taken from "BinTree"
// alone. A reference that the maps don't know gives a null pointer, and the item is dropped. Each
// sequence reference gets its own new SequenceClip, so a timeline listed in two bins has two
// wrappers around the same timeline.
void loadContents(QDomElement const& binElement, LazyClipPtr const& lazy, BinPtr const& bin,
                  QMap<QString, boost::shared_ptr<TOVA::Clip>> const& clips,
                  QMap<QString, boost::shared_ptr<TIMELINE::TimeLine_Core>> const& timelines)
{
    const QDomElement contents = XmlHelpers::firstElementOf(binElement, QStringLiteral("BinContents"));
    if (contents.isNull())
        return;
    for (QDomElement const& item :
         XmlHelpers::toElements(contents.elementsByTagName(QStringLiteral("BinItem")))) {
        const QString type = item.attribute(QStringLiteral("type"));
        const QString ref = item.attribute(QStringLiteral("ref"));
        if (type == QLatin1String("clip_reference")) {
            if (auto clip = clips.value(ref))
                appendTo(lazy, bin, LazyClipPtr(new TOVA::LazyClip(clip, 0)));
        } else if (type == QLatin1String("sequence_reference")) {
            if (auto timeline = timelines.value(ref))
                appendTo(lazy, bin,
                         LazyClipPtr(new TOVA::LazyClip(
                             boost::shared_ptr<TOVA::Clip>(new TOVA::SequenceClip(timeline)), 0)));
        }
    }
}

LazyClipPtr loadBin(QDomElement const& element, QMap<QString, boost::shared_ptr<TOVA::Clip>> const& clips,
                    QMap<QString, boost::shared_ptr<TIMELINE::TimeLine_Core>> const& timelines)
{
    // The "name" attribute carries the id; the name shown to the user is the "Name" value in the
    // metadata.
    const QString id = element.attribute(QStringLiteral("name"));
    const QDomElement metadata = XmlHelpers::firstElementOf(element, QStringLiteral("BinMetadata"));
    BinPtr bin(new TOVA::BinClip(firstValue(metadata, QStringLiteral("Name"), defaultName(id))));
    LazyClipPtr lazy(new TOVA::LazyClip(bin, 0));
    // A reference into the bin, so the assignments below change the bin's own settings.
    TOVA::BinClip::BinViewSettings& view = bin->viewSettings();
    view.viewType = firstValue(metadata, QStringLiteral("View"), QStringLiteral("icon"));
    view.tableColumns = firstValue(metadata, QStringLiteral("TableColumns"), QString()).split(kSeparator);
    view.restrictedTableColumns =
        firstValue(metadata, QStringLiteral("TableColumnsRestricted"), QString()).split(kSeparator);
    loadContents(element, lazy, bin, clips, timelines);
    // A bin's id names its folder in a project bundle.
    QString kept = id;
    // Only the objects get the new id. load() still files the bin under the name found in the
    // document, so the "BinNode" elements that use the old id keep finding it.
    if (!ZarnProject::isPlainName(id)) {
        kept = ZarnUuid::generateUuid();
        Logger::Instance().log(Logger::LevelInfo, "Bin id '%s' can't name a folder, the bin gets the id %s",
                               id.toLocal8Bit().constData(), kept.toLocal8Bit().constData());
    }
    // Wrapper and bin must carry the same id; saveNode() reads it from the wrapper.
    lazy->setId(kept);
    bin->setId(kept);
    return lazy;
}

// The second pass of loading. One builder serves the whole walk, so a bin placed in one branch is
// also known as placed in all the others.
struct TreeBuilder
{
    // Only a reference: the map has to outlive the builder, and it also keeps alive the bins whose
    // raw pointers are in the set below.
    QMap<QString, LazyClipPtr> const& bins;
    QSet<TOVA::LazyClip const*> placed;

    // The node's bin with its sub-bins, or empty when the node names no bin or one already placed.
    LazyClipPtr build(QDomElement const& node)
    {
        const QString id = node.attribute(QStringLiteral("id"));
        const LazyClipPtr lazy = bins.value(id);
        if (!lazy)
            return lazy;
        if (placed.contains(lazy.get())) {
            Logger::Instance().log(
                Logger::LevelWarning,
                "Bin %s is placed more than once in the bin tree; the later place is skipped",
                id.toLocal8Bit().constData());
            return LazyClipPtr();
        }
        // Marked before the children are visited, so that a node for the same bin inside its own
        // subtree is refused. With A holding B holding A, the inner A is skipped and the result is
        // A with B; marking afterwards would recurse through the inner node and make A its own
        // descendant.
        placed.insert(lazy.get());
        const BinPtr bin = lazy->toBinClip();
        // Steps through direct children only. A search by tag name would also return the deeper
        // nodes and flatten the nesting.
        for (QDomElement child = node.firstChildElement(QStringLiteral("BinNode")); !child.isNull();
             child = child.nextSiblingElement(QStringLiteral("BinNode"))) {
            if (LazyClipPtr sub = build(child))
                appendTo(lazy, bin, sub);
        }
        return lazy;
    }
};

// Puts all bins side by side, then adds an entry for each non-null timeline, even one that a bin
// already refers to. The maps are walked in key order, and the keys are strings, so bin "10" comes
// before bin "2".
LazyClipPtr untitledRoot(QMap<QString, LazyClipPtr> const& bins,
                         QMap<QString, boost::shared_ptr<TIMELINE::TimeLine_Core>> const& timelines)
{
    LazyClipPtr root = makeBin(QStringLiteral("Untitled"));
    const BinPtr bin = root->toBinClip();
    for (LazyClipPtr const& sub : bins)
        appendTo(root, bin, sub);
    for (auto const& timeline : timelines) {
        if (timeline)
            appendTo(root, bin,
                     LazyClipPtr(new TOVA::LazyClip(
                         boost::shared_ptr<TOVA::Clip>(new TOVA::SequenceClip(timeline)), 0)));
    }
    return root;
}

// Writes a bin into both sections: its data as an element of the flat bin list, its place as a
// node under the parent's node. The bin element is appended after the recursion, so sub-bins
// precede their parent in "Bins"; loading looks bins up by id and doesn't depend on that order.
void saveNode(QDomDocument& document, QDomElement& binList, QDomElement& parentNode, LazyClipPtr const& lazy,
              QMap<boost::shared_ptr<TOVA::Clip>, QString> const& clips,
              QMap<boost::shared_ptr<TIMELINE::TimeLine_Core>, QString> const& timelines)
{
    const BinPtr bin = lazy ? lazy->toBinClip() : BinPtr();
    if (!bin)
        return;
    const QString id = lazy->getId();
    QDomElement binElement = document.createElement(QStringLiteral("Bin"));
    binElement.setAttribute(QStringLiteral("name"), id);
    QDomElement node = document.createElement(QStringLiteral("BinNode"));
    node.setAttribute(QStringLiteral("id"), id);
    parentNode.appendChild(node);
    QDomElement contents = document.createElement(QStringLiteral("BinContents"));
    for (LazyClipPtr const& entry : bin->getContents()) {
        if (!entry)
            continue;
        QDomElement item = document.createElement(QStringLiteral("BinItem"));
        if (entry->toBinClip()) {
            // Keeps a sub-bin's position among the contents on record, while the nesting that
            // load() uses comes from the node written by the recursive call.
            item.setAttribute(QStringLiteral("type"), QStringLiteral("bin_reference"));
            item.setAttribute(QStringLiteral("ref"), entry->getId());
            saveNode(document, binList, node, entry, clips, timelines);
        } else if (auto sequence = entry->toSequenceClip()) {
            if (auto timeline = sequence->getSequence()) {
                item.setAttribute(QStringLiteral("type"), QStringLiteral("sequence_reference"));
                item.setAttribute(QStringLiteral("ref"), timelines.value(timeline));
            }
        } else {
            item.setAttribute(QStringLiteral("type"), QStringLiteral("clip_reference"));
            item.setAttribute(QStringLiteral("ref"), clips.value(entry->getClip()));
        }
        contents.appendChild(item);
    }
    QDomElement metadata = document.createElement(QStringLiteral("BinMetadata"));
    auto valueElement = [&](QString const& tag, QString const& value) {
        QDomElement element = document.createElement(tag);
        element.setAttribute(QStringLiteral("value"), value);
        metadata.appendChild(element);
    };
    TOVA::BinClip::BinViewSettings const& view = bin->getViewSettings();
    valueElement(QStringLiteral("Name"), bin->name());
    valueElement(QStringLiteral("View"), view.viewType);
    valueElement(QStringLiteral("TableColumns"), view.tableColumns.join(kSeparator));
    valueElement(QStringLiteral("TableColumnsRestricted"), view.restrictedTableColumns.join(kSeparator));
    binElement.appendChild(metadata);
    binElement.appendChild(contents);
    binList.appendChild(binElement);
}

} // namespace

LazyClipPtr load(QDomDocument const& document, QMap<QString, boost::shared_ptr<TOVA::Clip>> const& clips,
                 QMap<QString, boost::shared_ptr<TIMELINE::TimeLine_Core>> const& timelines)
{
    const QDomElement root = document.documentElement();
    QMap<QString, LazyClipPtr> bins;
    const QDomElement binSection = XmlHelpers::firstElementOf(root, QStringLiteral("Bins"));
    if (!binSection.isNull()) {
        // Keyed by the id as the document has it, before any replacement in loadBin(). If two
        // elements share an id, the later one replaces the earlier.
        for (QDomElement const& element :
             XmlHelpers::toElements(binSection.elementsByTagName(QStringLiteral("Bin"))))
            bins.insert(element.attribute(QStringLiteral("name")), loadBin(element, clips, timelines));
    }
    const QDomElement tree = XmlHelpers::firstElementOf(root, QStringLiteral("BinTree"));
    if (tree.isNull() || !tree.hasChildNodes())
        return untitledRoot(bins, timelines);
    TreeBuilder builder{bins, {}};
    // Only the first node becomes the root, and a bin that no node under it names is not part of
    // the result.
    return builder.build(XmlHelpers::firstElementOf(tree, QStringLiteral("BinNode")));
}

void save(QDomDocument& document, LazyClipPtr const& root,
          QMap<boost::shared_ptr<TOVA::Clip>, QString> const& clips,
          QMap<boost::shared_ptr<TIMELINE::TimeLine_Core>, QString> const& timelines)
{
    if (!root)
        return;
    QDomElement binList = document.createElement(QStringLiteral("Bins"));
    QDomElement tree = document.createElement(QStringLiteral("BinTree"));
    // Both elements are filled while still detached from the document and attached once the walk
    // is done.
    saveNode(document, binList, tree, root, clips, timelines);
    document.documentElement().appendChild(binList);
    document.documentElement().appendChild(tree);
}

} // namespace BinXml
