/*
 * Forwards sidecar, bundle, settings and metadata-token work to functions that other code installs
 * at run time. The setters replace a whole set of hooks, and the remaining methods look up the
 * current one and pass their arguments on. Load and save go through `call`, which reports an unset
 * hook as an error text; the others fall back to a neutral result. Nothing here locks, so the
 * setters must not run while another thread uses a hook.
 */
#include "clip/ClipHooks.h"

namespace {

ClipHooks::Sidecar& routes()
{
    // Built on first use, so a static initialiser elsewhere may call the setter before this file's
    // own statics exist.
    static ClipHooks::Sidecar instance;
    return instance;
}

ClipHooks::MetadataExpander& expander()
{
    static ClipHooks::MetadataExpander instance;
    return instance;
}

QString const kNoSidecar = QStringLiteral("No sidecar reader or writer is available");

template <typename Route, typename... Args> bool call(Route const& route, QString& error, Args&&... args)
{
    // Calling an empty std::function would throw std::bad_function_call, so the unset case becomes
    // an ordinary failure. `error` comes first here because the argument pack must be last, but
    // the route takes it last.
    if (!route) {
        error = kNoSidecar;
        return false;
    }
    return route(std::forward<Args>(args)..., error);
}

} // namespace

void ClipHooks::setSidecar(Sidecar hooks)
{
    routes() = std::move(hooks);
}

void ClipHooks::setMetadataExpander(MetadataExpander set)
{
    expander() = std::move(set);
}

bool ClipHooks::load(TOVA::Clip& clip, QString& error)
{
    return call(routes().loadOwn, error, clip);
}

bool ClipHooks::load(TOVA::Clip& clip, QString const& path, QString& error)
{
    return call(routes().loadFile, error, clip, path);
}

bool ClipHooks::load(TOVA::Clip& clip, QByteArray const& bytes, QString& error)
{
    return call(routes().loadBytes, error, clip, bytes);
}

bool ClipHooks::save(TOVA::Clip& clip, QString& error)
{
    return call(routes().saveOwn, error, clip);
}

bool ClipHooks::save(TOVA::Clip& clip, QString const& path, QString& error)
{
    return call(routes().saveFile, error, clip, path);
}

bool ClipHooks::save(TOVA::Clip& clip, QByteArray& bytes, QString& error)
{
    return call(routes().saveBytes, error, clip, bytes);
}

QByteArray ClipHooks::stillPortion(QIODevice* device, QString const& id)
{
    return routes().stillPortion ? routes().stillPortion(device, id) : QByteArray();
}

tinyxml2::XMLElement const* ClipHooks::zarnInfo(tinyxml2::XMLDocument const& document)
{
    return routes().zarnInfo ? routes().zarnInfo(document) : nullptr;
}

bool ClipHooks::readBundle(QByteArray const& bytes, QStringList const& names,
                           QMap<QString, QByteArray>& files)
{
    return routes().readBundle && routes().readBundle(bytes, names, files);
}

bool ClipHooks::writeBundle(NamedFiles const& files, QByteArray& bytes)
{
    // Short-circuits when the route is unset, so `bytes` is not touched.
    return routes().writeBundle && routes().writeBundle(files, bytes);
}

int ClipHooks::colorScienceVersion(ZarnProject::ProjectSettings const& settings, int otherwise)
{
    return routes().colorScienceVersion ? routes().colorScienceVersion(settings) : otherwise;
}

std::string ClipHooks::expandMetadata(std::string const& pattern, boost::shared_ptr<TOVA::Clip> const& clip,
                                      unsigned long frame, unsigned long batchStart, unsigned long batchCount)
{
    return expander() ? expander()(pattern, clip, frame, batchStart, batchCount) : std::string();
}
