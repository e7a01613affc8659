#include "clip/kinds/GenericFileClip.h"

#include <QFileInfo>

namespace TOVA {

GenericFileClip::GenericFileClip(QString const& filePath) : ClipBase(filePath) {}

QString GenericFileClip::path() const
{
    return getFilePath() + QLatin1String(".file");
}

QString GenericFileClip::name() const
{
    return QFileInfo(getFilePath()).fileName();
}

boost::shared_ptr<Clip> GenericFileClip::copy(bool, bool)
{
    return boost::shared_ptr<Clip>(new GenericFileClip(getFilePath()));
}

} // namespace TOVA
