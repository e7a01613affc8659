#pragma once

#include "clip/kinds/ClipBase.h"

namespace TOVA {

// Any other file shown next to clips in bins and the browser. Known by its path followed by ".file".
class GenericFileClip : public ClipBase
{
public:
    explicit GenericFileClip(QString const& filePath);
    // A file that is listed but cannot be opened, and why: it is not loaded and says why as its error.
    static boost::shared_ptr<GenericFileClip> unreadable(QString const& shownPath, QString const& reason);
    QString getFilePath() const { return Clip::path(); }
    QString path() const override;
    QString name() const override;
    boost::shared_ptr<Clip> copy(bool, bool) override;
    int getClipType() const override { return 14; }
};

} // namespace TOVA
