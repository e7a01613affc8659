/*
 * Shows two clips as left and right eye and builds a stereo clip from them. Each Eye holds a clip
 * with its thumbnail and name labels; the offset box decides which frames the two thumbnails show
 * and is passed on to the clip factory. A positive offset moves the left eye forward and a
 * negative one the right, and swapping the eyes negates it. Thumbnails are decoded while the
 * caller waits.
 */
#include "ui/bins/Make3dClipDialog.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/Clip3dMatching.h"
#include "frames/TovaZarnImage.h"
#include "ui/browser/model/ClipRenderJobs.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSpinBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

// The labels start without a parent; the dialog's layout adopts them. The first decode already
// runs here.
Make3dClipDialog::Eye::Eye(boost::shared_ptr<TOVA::Clip> const& clip, QObject* parent)
    : QObject(parent), m_clip(clip), m_thumbnail(new QLabel),
      m_name(new QLabel(clip ? clip->name() : QString()))
{
    updateThumbnail(0);
}

// Moves the pictures over as they are, without decoding again. This matters at offset 0, where the
// negation in swapEyes changes no value and so triggers no refresh.
void Make3dClipDialog::Eye::swapWith(Eye* other)
{
    if (!other || other == this)
        return;
    QPixmap const pixmap = m_thumbnail->pixmap(Qt::ReturnByValue);
    m_thumbnail->setPixmap(other->m_thumbnail->pixmap(Qt::ReturnByValue));
    other->m_thumbnail->setPixmap(pixmap);
    QString const name = m_name->text();
    m_name->setText(other->m_name->text());
    other->m_name->setText(name);
    std::swap(m_clip, other->m_clip);
}

void Make3dClipDialog::Eye::updateThumbnail(int frame)
{
    m_thumbnail->setPixmap(getThumbnail(m_clip, frame));
}

Make3dClipDialog::Make3dClipDialog(boost::shared_ptr<TOVA::Clip> const& left,
                                   boost::shared_ptr<TOVA::Clip> const& right, QWidget* parent)
    : TovaDialog(parent), m_left(new Eye(left, this)), m_right(new Eye(right, this)),
      m_offset(new TovaSpinBox(nullptr, true, false))
{
    setWindowTitle(QStringLiteral("Make 3d Clip"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Left Eye")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Right Eye")), 0, 1);
    grid->addWidget(m_left->getThumbnailLabel(), 1, 0);
    grid->addWidget(m_right->getThumbnailLabel(), 1, 1);
    grid->addWidget(m_left->getNameLabel(), 2, 0);
    grid->addWidget(m_right->getNameLabel(), 2, 1);

    TovaPushButton* swap = TovaWidgetFactory::newPushButton(QStringLiteral("Swap L/R"));
    swap->setFixedSize(90, 28);
    connect(swap, &QPushButton::clicked, this, &Make3dClipDialog::swapEyes);

    long const shorter = std::min(left ? left->frame_count() : 0L, right ? right->frame_count() : 0L);
    // Half the shorter length keeps both paired frames inside their clips: 100 and 61 frames give
    // -30 to 30. A missing clip counts as 0 frames and pins the offset to 0.
    int const half = int(std::max(shorter, 0L) / 2);
    m_offset->setRange(-half, half);
    // Set before the connection, so the first thumbnails are frame 0 of both clips.
    m_offset->setValue(Clip3dMatching::getOffsetFromTimecodes(left, right));
    connect(m_offset, qOverload<int>(&QSpinBox::valueChanged), this, &Make3dClipDialog::onOffsetChanged);

    auto* swapRow = new QHBoxLayout;
    swapRow->addStretch();
    swapRow->addWidget(swap);
    swapRow->addStretch();
    auto* offsetRow = new QHBoxLayout;
    offsetRow->addStretch();
    offsetRow->addWidget(new QLabel(QStringLiteral("Offset:")));
    offsetRow->addWidget(m_offset);
    offsetRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(grid);
    layout->addLayout(swapRow);
    layout->addLayout(offsetRow);
    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this));
    setFixedSize();
}

Make3dClipDialog::~Make3dClipDialog() = default;

boost::shared_ptr<TOVA::Clip> Make3dClipDialog::create3dClip()
{
    return ClipFactory::clip3dWithoutVmk(m_left->getClip(), m_right->getClip(), m_offset->value(), 0);
}

void Make3dClipDialog::swapEyes()
{
    m_left->swapWith(m_right);
    // The range is symmetric, so the negated value fits. With offset 5 the left eye showed frame 5
    // and the right frame 0; at -5 the same pictures appear with the sides exchanged.
    m_offset->setValue(-m_offset->value());
}

void Make3dClipDialog::onOffsetChanged(int offset)
{
    // At most one eye leaves frame 0: offset 3 pairs left frame 3 with right frame 0, offset -3
    // pairs left 0 with right 3.
    m_left->updateThumbnail(std::max(offset, 0));
    m_right->updateThumbnail(std::max(-offset, 0));
}

QPixmap Make3dClipDialog::getThumbnail(boost::shared_ptr<TOVA::Clip> const& clip, int frame)
{
    if (!clip || frame < 0 || frame >= clip->frame_count())
        return QPixmap();
    ThumbnailFrameDecode const decode = startThumbnailFrameDecode(clip, (unsigned long)frame);
    return thumbnailFromImage(decode.image, ThumbnailWaitMs);
}

QPixmap Make3dClipDialog::thumbnailFromImage(boost::shared_ptr<TOVA::TovaZarnImage> const& image, int waitMs)
{
    if (!image)
        return QPixmap();
    if (!image->waitForAsync(waitMs)) {
        image->abortDecode();
        return QPixmap();
    }
    if (!image->isDecodeOk())
        return QPixmap();
    // Scales to fit and keeps the shape: 4000 by 1000 becomes 256 by 64.
    return QPixmap::fromImage(
        image->toQImage().scaled(256, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
