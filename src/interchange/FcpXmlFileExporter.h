#pragma once

#include "frames/Mode.h"
#include "interchange/FileExporter.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

#include <map>

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

namespace fileexport {

// Writes a Final Cut X interchange document ("fcpxml" 1.0 to 1.3) of one timeline, or of a list of bin
// entries with every sequence among them written beside it as a document of its own.
class FcpXmlFileExporter : public FileExporter
{
public:
    FcpXmlFileExporter();
    ~FcpXmlFileExporter() override;

    void setSequence(boost::shared_ptr<TIMELINE::TimeLine_Core> const& sequence);
    void setClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void setBasePath(QString const& path);
    void setFcpXmlVersion(int version);
    void useQtWrappers(std::map<boost::shared_ptr<TOVA::Clip>, QString> const& map, int mode);
    void useQuicktimes(std::map<boost::shared_ptr<TOVA::Clip>, QString> const& map, QSize const& size);

    bool save(QString const& path) override;
    // The documents of the sequences written beside the saved one, and those that could not be written.
    QStringList sideFiles() const;
    QStringList failedSideFiles() const;
    // The sound of clips of another rate than their sequence's, left out of it.
    QStringList leftOut() const override;

    class Private;

private:
    boost::shared_ptr<Private> d;
};

// A frame count as fcpxml time text at a rate: "count × denominator / numerator s", not reduced.
QString frameToTime(long long frames, TOVA::framerate_t const& rate);

// The metadata key naming a clip's group: the clips of one document that give the same value are one group.
inline constexpr char GroupMetadataKey[] = "com.pellix.group";

} // namespace fileexport
