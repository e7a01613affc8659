/*
 * Besides declaring the plain builders, supplies templates that turn clip lists and timelines into
 * statements for the target's script engine. folderImportScript opens the script, lets
 * prepareAllClips recurse through the bins and closes it again; clipPaths flattens a list to paths
 * instead. prepareTimeline appends one composition per track to a script begun by its caller. The
 * statements share engine variables such as footageItem, so their order matters.
 */
#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

// Text builders for the scripts handed to outside applications. They only compose strings.
namespace AppleScriptHelpers {

// Escapes for an AppleScript string literal: backslash and double quote.
QString escapeForAppleScript(QString const& value);
// Escapes for a single-quoted literal of the target's script engine that itself stands inside an
// AppleScript string literal.
QString escapeForEngineLiteral(QString const& value);

// The script text leaves its answer in the variable appExists, for the lines that follow it.
QString testForApplicationExistence(QString const& id);
QString openFilesWithAppleScript(QString const& id, QStringList const& files);
QString openFilesWithAppleScript(QString const& id1, QString const& id2, QString const& id3,
                                 QStringList const& files);
QString openFilesWithExtendScript(QString const& id, QStringList const& files);

QString openInPhotoshop(QStringList const& files);
QString openInLightroom(QStringList const& files);
QString openInAfterEffects(QStringList const& files);
QString openInPremiere(QStringList const& files);

// Statement pieces shared by the clip-list and timeline builders below.
QString folderImportHead(QString const& id);
// Closes the literal and the blocks that folderImportHead opened; the two belong together.
QString folderImportTail();
// The statement leaves the imported item in footageItem, and each further import overwrites it, so
// statements about an item must directly follow its import.
QString importFootageStatement(QString const& path);
QString formatNumber(float value);

// Clip lists and timelines are walked through the names their own modules give them (LazyClip,
// TOVA::BinClip, TIMELINE::TimeLine_Core); the builders are templates so that this library does not
// depend on the model library above it.
template <class LazyClipT>
void prepareAllClips(QList<boost::shared_ptr<LazyClipT>> const& clips, QString& script,
                     QString const& collection, QString const& folder)
{
    // `collection` and `folder` are engine expressions, not values. Each bin level adds a suffix
    // to both: below the root the folder is "folderRoot.folderItem", one bin deeper
    // "folderRoot.folderItem.folderItem". Bins side by side reuse the same names, which works
    // because a bin's contents are written out completely before the next bin assigns them anew.
    for (auto const& clip : clips) {
        if (!clip)
            continue;
        if (clip->isBinClip()) {
            QString const folder2 = folder + ".folderItem";
            QString const collection2 = collection + ".collection";
            auto bin = clip->toBinClip();
            QString const name = bin ? bin->name() : QString();
            script += folder2 + " = " + collection + ".addFolder('" + escapeForEngineLiteral(name) + "');\n";
            script += collection2 + " = " + folder2 + ".items;\n";
            // A clip that calls itself a bin but yields no bin object still gets a folder, with an
            // empty name and no contents.
            if (bin)
                prepareAllClips(bin->getContents(), script, collection2, folder2);
        } else if (clip->isSequenceClip()) {
            continue;
        } else {
            script += importFootageStatement(clip->getPath()) + "\n";
            // An import is given no target folder, so the item is moved into its bin's folder
            // afterwards.
            script += "footageItem.parentFolder = " + folder + ";\n";
        }
    }
}

template <class LazyClipT>
QString folderImportScript(QString const& id, QList<boost::shared_ptr<LazyClipT>> const& clips)
{
    QString script = folderImportHead(id);
    script += "var collectionRoot = app.project.items;\n";
    script += "var folderRoot = app.project.rootFolder;\n";
    // The last two arguments name the engine variables declared just above; the spelling has to
    // agree.
    prepareAllClips(clips, script, "collectionRoot", "folderRoot");
    return script + folderImportTail();
}

template <class LazyClipT> QString openInAfterEffects(QList<boost::shared_ptr<LazyClipT>> const& clips)
{
    return folderImportScript("com.adobe.AfterEffects", clips);
}

template <class LazyClipT> QString openInPremiere(QList<boost::shared_ptr<LazyClipT>> const& clips)
{
    return folderImportScript("com.adobe.AdobePremierePro", clips);
}

// Bins and sequences contribute nothing; other clips their paths, in list order.
template <class LazyClipT> QStringList clipPaths(QList<boost::shared_ptr<LazyClipT>> const& clips)
{
    // Null entries are skipped too. A bin is not opened, so the clips inside it do not appear.
    QStringList paths;
    for (auto const& clip : clips) {
        if (clip && !clip->isBinClip() && !clip->isSequenceClip())
            paths << clip->getPath();
    }
    return paths;
}

// Passes over null and empty slugs and slugs without a clip, and answers a null clip when nothing
// is left. The return type comes from an unevaluated expression, so an empty list is fine.
template <class SlugT>
auto getFirstClip(QList<boost::shared_ptr<SlugT>> const& slugs) -> decltype(slugs.front()->getClip())
{
    for (auto const& slug : slugs) {
        if (!slug || slug->isEmpty())
            continue;
        if (auto clip = slug->getClip())
            return clip;
    }
    return {};
}

// Writes one composition for each track that holds at least one clip; tracks with nothing but gaps
// are left out. A null timeline adds nothing.
template <class TimeLineT>
void prepareTimeline(boost::shared_ptr<TimeLineT> timeline, QString& script, QString const& collection,
                     QString const& /*folder*/)
{
    if (!timeline)
        return;
    for (auto const& track : timeline->getTracks()) {
        auto const slugs = track->getSlugs();
        if (slugs.isEmpty())
            continue;
        auto const first = getFirstClip(slugs);
        if (!first)
            continue;
        // The track's first clip sets the size and frame rate for the whole composition, and that
        // one rate converts all frame counts of the track to seconds.
        QSize const size = first->source_size();
        float const rate = first->frame_rate();
        float const total = static_cast<float>(track->Total());
        // Name, width, height, pixel aspect, duration in seconds and frame rate, in the order
        // addComp takes them. Track 1 with 250 frames of 1920x1080 at 25 gives
        // 'V1',1920,1080,1.0,10,25.
        QString const args = QString("%1,%2,%3,%4,%5,%6")
                                 .arg("'V" + QString::number(timeline->indexOfTrack(track)) + "'")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg("1.0")
                                 .arg(formatNumber(total / rate))
                                 .arg(formatNumber(rate));
        script += "var compItem = " + collection + ".addComp(" + args + ");\n";
        script += "compItem.displayStartTime = 0.0;\n";
        script += "var compLayers = compItem.layers;\n";
        for (auto const& slug : slugs) {
            // A slug that starts at frame 50 and lasts 100 frames at 25 gets an in point of 2 and
            // an out point of 6 seconds.
            float const d = static_cast<float>(slug->Duration()) / rate;
            float const s = static_cast<float>(slug->Start()) / rate;
            if (slug->isEmpty()) {
                // A gap becomes a null layer of the same length, so each slug has its layer.
                script += "var layer = compLayers.addNull(" + formatNumber(d) + ");\n";
            } else {
                auto const clip = slug->getClip();
                script += importFootageStatement(clip ? clip->path() : QString()) + "\n";
                script += "var layer = compLayers.add(footageItem);\n";
            }
            script += "layer.inPoint = " + formatNumber(s) + ";\n";
            script += "layer.outPoint = " + formatNumber(s + d) + ";\n";
            script += "layer.startTime = 0.0;\n";
            // New layers are put on top; moving each to the end keeps the layers in slug order
            // from top to bottom.
            script += "layer.moveToEnd();\n";
        }
    }
}

} // namespace AppleScriptHelpers
