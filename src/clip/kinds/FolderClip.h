#pragma once

#include "clip/kinds/ClipBase.h"

namespace TOVA {

// A folder shown next to clips in bins and the browser. Known by its path followed by ".folder".
class FolderClip : public ClipBase
{
public:
    explicit FolderClip(QString const& folderPath);
    QString getFolderPath() const { return Clip::path(); }
    QString path() const override;
    QString name() const override;
    boost::shared_ptr<Clip> copy(bool, bool) override;
    int getClipType() const override { return 7; }
};

} // namespace TOVA
