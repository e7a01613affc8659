/*
 * Presents a plain file as a clip whose path() has an ending added, while getFilePath() stays bare
 * for naming and copying.
 */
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

boost::shared_ptr<GenericFileClip> GenericFileClip::unreadable(QString const& shownPath,
                                                               QString const& reason)
{
    boost::shared_ptr<GenericFileClip> const clip(new GenericFileClip(shownPath));
    clip->m_loaded = false;
    clip->m_errorText = reason;
    return clip;
}

boost::shared_ptr<Clip> GenericFileClip::copy(bool, bool)
{
    // The constructor takes only a path, so a clip that is not loaded is rebuilt with its error
    // text.
    if (!is_loaded())
        return unreadable(getFilePath(), error_text());
    return boost::shared_ptr<Clip>(new GenericFileClip(getFilePath()));
}

} // namespace TOVA
