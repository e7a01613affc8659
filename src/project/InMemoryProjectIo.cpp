/*
 * Turns a bin into bytes and back by running the project saver and loader on a memory bundle
 * instead of a folder on disk. Both directions use the same root folder name, so bytes stored here
 * are found again on loading. Errors go to the log, and the caller sees only an empty result.
 */
#include "project/InMemoryProjectIo.h"

#include "core/Logger.h"
#include "project/ProjectLoader.h"
#include "project/ProjectMemoryBundle.h"
#include "project/ProjectSaver.h"

namespace ZarnProject {

namespace {

QString const RootFolder = QStringLiteral("root");

} // namespace

QByteArray InMemoryProjectIo::storeBinInMemory(LazyClipPtr const& bin)
{
    boost::shared_ptr<ProjectMemoryBundle> const bundle(new ProjectMemoryBundle);
    ProjectSaver saver;
    saver.save(bundle, RootFolder, bin);
    if (saver.foundError()) {
        Logger::Instance().log(1, "Error saving in-memory project: %s",
                               saver.getErrorMessages().join("\n").toLocal8Bit().constData());
        // The bundle may be partly filled by now; it is dropped so that no incomplete project is
        // handed out.
        return QByteArray();
    }
    return bundle->toString();
}

LazyClipPtr InMemoryProjectIo::loadBinFromMemory(QByteArray const& bytes)
{
    boost::shared_ptr<ProjectMemoryBundle> const bundle(new ProjectMemoryBundle);
    // Bytes that are no bundle leave it empty; the load then finds no root index.
    bundle->loadFromString(bytes);
    ProjectLoader loader;
    loader.load(bundle, RootFolder);
    if (loader.foundError()) {
        Logger::Instance().log(1, "Error loading memory project: %s",
                               loader.getErrorMessages().join("\n").toLocal8Bit().constData());
        return LazyClipPtr();
    }
    return loader.getProjectRoot();
}

} // namespace ZarnProject
