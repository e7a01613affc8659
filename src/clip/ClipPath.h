#pragma once

#include <QString>
#include <QStringList>

namespace TOVA {

// Builds and takes apart the pseudo paths of stills and 3D pairs ("|"-separated fields ending in a kind
// suffix) and turns any clip path into the name shown to the user.
class ClipPath
{
public:
    static QString make3dPath(QString const& left, QString const& right, int offset);
    static QString makeShort3dPath(QString const& left, QString const& right, bool withOffset, int offset);
    static QStringList parse3dPath(QString const& path);
    static QStringList parseShort3dPath(QString const& path);

    static QString getStillPathK7qPath(QString const& path);
    static QString getStillPathStillId(QString const& path);
    static QString getStillPathStartFrame(QString const& path);
    static QString getStillPathEndFrame(QString const& path);
    static QString makeStillPath(QString const& k7qPath, QString const& stillId, QString const& start,
                                 QString const& end);
    static bool isCameraStill(QString const& path);

    static QString parseFileName(QString const& path);
};

} // namespace TOVA

// The name that every numbered segment file of one camera clip shares; also the base of sidecar names.
QString extractK7QBaseFilename(QString const& name);
