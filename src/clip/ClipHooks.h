#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

#include <functional>
#include <string>

class QIODevice;

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace TOVA {
class Clip;
} // namespace TOVA

namespace ZarnProject {
class ProjectSettings;
} // namespace ZarnProject

// The sidecar reader and writer, the project's file bundle and settings and the metadata token engine stand
// above the clips. They hand the clip kinds and the folder scanner these hooks while statics start up; a
// hook that is not set fails, with its reason in `error` where the call has one.
class ClipHooks
{
public:
    using NamedFiles = QList<QPair<QString, QByteArray>>;

    struct Sidecar
    {
        std::function<bool(TOVA::Clip&, QString&)> loadOwn;
        std::function<bool(TOVA::Clip&, QString const&, QString&)> loadFile;
        std::function<bool(TOVA::Clip&, QByteArray const&, QString&)> loadBytes;
        std::function<bool(TOVA::Clip&, QString&)> saveOwn;
        std::function<bool(TOVA::Clip&, QString const&, QString&)> saveFile;
        std::function<bool(TOVA::Clip&, QByteArray&, QString&)> saveBytes;
        // The part of a stills sidecar that belongs to the still with this id.
        std::function<QByteArray(QIODevice*, QString const&)> stillPortion;
        // The element of a sidecar document that holds the camera's own user information, or null.
        std::function<tinyxml2::XMLElement const*(tinyxml2::XMLDocument const&)> zarnInfo;
        // One document of named files: false when the bytes do not read as one; `files` gets those of
        // `names` it holds.
        std::function<bool(QByteArray const&, QStringList const&, QMap<QString, QByteArray>&)> readBundle;
        std::function<bool(NamedFiles const&, QByteArray&)> writeBundle;
        std::function<int(ZarnProject::ProjectSettings const&)> colorScienceVersion;
    };

    // Fills a pattern's metadata tokens for a clip at a frame (pattern, clip, frame, batch start, batch
    // count).
    using MetadataExpander = std::function<std::string(std::string const&, boost::shared_ptr<TOVA::Clip>,
                                                       unsigned long, unsigned long, unsigned long)>;

    ClipHooks() = delete;

    static void setSidecar(Sidecar hooks);
    static void setMetadataExpander(MetadataExpander expander);

    static bool load(TOVA::Clip& clip, QString& error);
    static bool load(TOVA::Clip& clip, QString const& path, QString& error);
    static bool load(TOVA::Clip& clip, QByteArray const& bytes, QString& error);
    static bool save(TOVA::Clip& clip, QString& error);
    static bool save(TOVA::Clip& clip, QString const& path, QString& error);
    static bool save(TOVA::Clip& clip, QByteArray& bytes, QString& error);

    static QByteArray stillPortion(QIODevice* device, QString const& id);
    static tinyxml2::XMLElement const* zarnInfo(tinyxml2::XMLDocument const& document);
    static bool readBundle(QByteArray const& bytes, QStringList const& names,
                           QMap<QString, QByteArray>& files);
    // `bytes` is left as it was when the bundle cannot be made.
    static bool writeBundle(NamedFiles const& files, QByteArray& bytes);
    // The project's colour science version, `otherwise` when the route is not set.
    static int colorScienceVersion(ZarnProject::ProjectSettings const& settings, int otherwise);
    // Empty text when no expander is set.
    static std::string expandMetadata(std::string const& pattern, boost::shared_ptr<TOVA::Clip> const& clip,
                                      unsigned long frame, unsigned long batchStart,
                                      unsigned long batchCount);
};
