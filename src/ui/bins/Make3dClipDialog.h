#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QObject>
#include <QPixmap>

#include <boost/shared_ptr.hpp>

class QLabel;
class TovaSpinBox;

namespace TOVA {
class Clip;
class TovaZarnImage;
} // namespace TOVA

// Makes one stereo clip of two: the left and right eye side by side, swappable, with the eye offset in
// frames; the thumbnails show the two frames the offset pairs.
class Make3dClipDialog : public TovaDialog
{
    Q_OBJECT
public:
    // How long a thumbnail's decode may take before the eye shows none.
    static constexpr int ThumbnailWaitMs = 10000;

    class Eye : public QObject
    {
    public:
        Eye(boost::shared_ptr<TOVA::Clip> const& clip, QObject* parent);
        boost::shared_ptr<TOVA::Clip> getClip() const { return m_clip; }
        QLabel* getThumbnailLabel() const { return m_thumbnail; }
        QLabel* getNameLabel() const { return m_name; }
        void swapWith(Eye* other);
        void updateThumbnail(int frame);

    private:
        boost::shared_ptr<TOVA::Clip> m_clip;
        QLabel* m_thumbnail;
        QLabel* m_name;
    };

    Make3dClipDialog(boost::shared_ptr<TOVA::Clip> const& left, boost::shared_ptr<TOVA::Clip> const& right,
                     QWidget* parent);
    ~Make3dClipDialog() override;

    // The caller adds the clip where it belongs.
    boost::shared_ptr<TOVA::Clip> create3dClip();

    // Frame `frame` of the clip fitted into 256 by 128; empty without the frame.
    static QPixmap getThumbnail(boost::shared_ptr<TOVA::Clip> const& clip, int frame);
    // The decoded picture once the decode ends within `waitMs`; else the decode is aborted and the
    // result is empty, so a stalled decoder cannot hang the dialog.
    static QPixmap thumbnailFromImage(boost::shared_ptr<TOVA::TovaZarnImage> const& image, int waitMs);

    Eye* leftEye() const { return m_left; }
    Eye* rightEye() const { return m_right; }
    TovaSpinBox* offsetBox() const { return m_offset; }

public slots:
    void swapEyes();
    void onOffsetChanged(int offset);

private:
    Eye* m_left;
    Eye* m_right;
    TovaSpinBox* m_offset;
};
