/*
 * Edits the colour space, gamma, frame rate and frame order of a still sequence clip in a modal
 * dialog with a small preview. Colour choices go to the clip as soon as they are made and reset
 * the editor, while the frame rate is written only on Accept. The dialog and the editor share one
 * file map transaction: Accept commits it, and the destructor reverts it if that has not happened.
 * The combo boxes work by text, which is turned back into a value when a selection is read.
 */
#include "ui/stills/Dialog.h"

#include "core/Logger.h"
#include "imaging/core/ColorSpace.h"
#include "look/ClipLookTypeConversions.h"
#include "ui/stills/Editor.h"
#include "ui/stills/NotifyResizeLabel.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

#include <array>

namespace plx::still_sequence {

namespace {

// The order here is the order in the combo box. An entry added here also needs its text in
// colorSpaceFromText, or selecting it reads back as undefined; the same goes for gammaCurves and
// gammaFromText.
constexpr std::array colorSpaces{ClipLookTypes::ColorSpaceRec709, ClipLookTypes::ColorSpaceDCIP3,
                                 ClipLookTypes::ColorSpaceDCIP3D65, ClipLookTypes::ColorSpaceXYZ,
                                 ClipLookTypes::ColorSpaceSRGB};
constexpr std::array gammaCurves{ClipLookTypes::GammaRec709, ClipLookTypes::GammaHybridLogGamma,
                                 ClipLookTypes::Gamma2_2, ClipLookTypes::Gamma2_6,
                                 ClipLookTypes::GammaLinear};

// A frame rate as an exact fraction with its label. The label is also the key by which Accept
// finds the fraction again, so no two entries may share one.
struct Rate
{
    char const* text;
    std::uint64_t numerator;
    std::uint64_t denominator;
};
// The labels are rounded and the fractions are not: 24000/1001 is about 23.976 and is shown as
// "23.98".
constexpr std::array frameRates{
    Rate{"23.98", 24000, 1001}, Rate{"24", 24000, 1000}, Rate{"25", 25000, 1000}, Rate{"29.97", 30000, 1001},
    Rate{"47.95", 48000, 1001}, Rate{"48", 48000, 1000}, Rate{"50", 50000, 1000}, Rate{"59.94", 60000, 1001}};

// Only what the colour conversion can show on the display is offered: a choice it has no curve or gamut
// of would leave the clip without frames.
bool shown(ClipLookTypes::ColorSpaceType space, ClipLookTypes::GammaCurveType curve)
{
    return pixel::isConversionSupported(TOVA::StillSequenceClip::pixelColorSpace(space, curve),
                                        pixel::displayColorSpace());
}

QStringList colorSpaceTexts()
{
    QStringList texts;
    // Each space is tested with the Rec. 709 curve, and gammaTexts tests each curve with the Rec.
    // 709 space. The two lists therefore do not depend on what is selected in the other box.
    for (auto const space : colorSpaces)
        if (shown(space, ClipLookTypes::GammaRec709))
            texts << ClipLookTypeConversions::getColorSpaceText(space);
    return texts;
}

QStringList gammaTexts()
{
    QStringList texts;
    for (auto const curve : gammaCurves)
        if (shown(ClipLookTypes::ColorSpaceRec709, curve))
            texts << ClipLookTypeConversions::getGammaSpaceText(curve);
    return texts;
}

// Turns a combo box text back into its value. Two spellings are accepted for each P3 variant; any
// other text, including the empty text of a box without a selection, gives ColorSpaceUndefined.
ClipLookTypes::ColorSpaceType colorSpaceFromText(QString const& text)
{
    if (text == QLatin1String("REC 709"))
        return ClipLookTypes::ColorSpaceRec709;
    if (text == QLatin1String("P3") || text == QLatin1String("DCI-P3"))
        return ClipLookTypes::ColorSpaceDCIP3;
    if (text == QLatin1String("P3 D65") || text == QLatin1String("DCI-P3 D65"))
        return ClipLookTypes::ColorSpaceDCIP3D65;
    if (text == QLatin1String("XYZ"))
        return ClipLookTypes::ColorSpaceXYZ;
    if (text == QLatin1String("sRGB"))
        return ClipLookTypes::ColorSpaceSRGB;
    return ClipLookTypes::ColorSpaceUndefined;
}

// Kept apart from colorSpaceFromText because "REC 709" names both a colour space and a curve, so
// the text alone does not tell which is meant.
ClipLookTypes::GammaCurveType gammaFromText(QString const& text)
{
    if (text == QLatin1String("REC 709"))
        return ClipLookTypes::GammaRec709;
    if (text == QLatin1String("Hybrid Log-Gamma"))
        return ClipLookTypes::GammaHybridLogGamma;
    if (text == QLatin1String("Gamma 2.2"))
        return ClipLookTypes::Gamma2_2;
    if (text == QLatin1String("Gamma 2.6"))
        return ClipLookTypes::Gamma2_6;
    if (text == QLatin1String("Linear"))
        return ClipLookTypes::GammaLinear;
    return ClipLookTypes::GammaUndefined;
}

void logCastFailed()
{
    Logger::Instance().log(8, "Error: Can't open Still Sequence Editor Model. Cast Failed.");
}

void logClipNotSet()
{
    Logger::Instance().log(8, "populate failed: 'clip' not set on StillSequence Dialog.");
}

} // namespace

// The parameter is moved into m_clip, so the cast reads m_clip, which must be declared before
// m_stills. m_stills is null for any other kind of clip; it owns nothing and stays valid because
// m_clip holds the object.
Dialog::Dialog(boost::shared_ptr<TOVA::Clip> clip, QWidget* parent)
    : QDialog(parent), m_clip(std::move(clip)), m_stills(dynamic_cast<TOVA::StillSequenceClip*>(m_clip.get()))
{
    setWindowTitle(QStringLiteral("Still Sequence Editor"));
    if (m_stills) {
        m_transaction = boost::make_shared<TOVA::StillSequenceClip::FileMapTransaction>(
            m_stills->getFileMapTransaction());
        // Noted before the user can change anything, since colour choices are applied to the clip
        // at once and Cancel has to put these values back.
        m_openingColorSpace = m_stills->colorSpace();
        m_openingGamma = m_stills->gammaCurve();
    } else {
        // The editor is handed a transaction object in either case, so buildUi needs no separate
        // path for other clips.
        m_transaction = boost::make_shared<TOVA::StillSequenceClip::FileMapTransaction>();
    }
    buildUi();
    setModal(true);
    TovaWidgetFactory::centerOnScreen(this);
    // The lambda holds a bare this, so the connection must not outlive the dialog; it is kept in
    // m_connections for that reason.
    if (m_clip)
        m_connections.add(m_clip->vmkLoadFinished.connect([this] { onVmkLoaded(); }));
}

Dialog::~Dialog()
{
    // The editor shares the transaction, so it is deleted before the file map is reverted. Left to
    // Qt, it would go with the other child widgets, after this body has run. Deleting it here also
    // takes it off the parent's child list, so it is not deleted twice.
    delete m_editor;
    m_editor = nullptr;
    // Only Accept sets committed, so Cancel, Escape and closing the window all end in this revert.
    // It happens when the dialog is destroyed, not when it is closed.
    if (m_transaction && m_transaction->clip && !m_transaction->committed) {
        m_transaction->clip->revertFileMapTransaction();
        m_transaction->modified = false;
    }
}

TOVA::StillSequenceClip* Dialog::clip() const
{
    return m_stills;
}

void Dialog::buildUi()
{
    m_editor = new Editor(m_clip, m_transaction, this);
    connect(m_editor, &Editor::selectedRowThumbnailChanged, this, &Dialog::handleThumbnailUpdate);

    QStringList rateTexts;
    for (Rate const& rate : frameRates)
        rateTexts << QString::fromLatin1(rate.text);

    auto makeBox = [this](QStringList const& texts) {
        QComboBox* const box = TovaWidgetFactory::newComboBox(this);
        box->setMaximumWidth(100);
        box->addItems(texts);
        return box;
    };
    auto makeLabel = [this](QString const& text) {
        QLabel* const label = TovaWidgetFactory::newLabel(text, this);
        label->setMaximumWidth(100);
        return label;
    };
    QLabel* const colorSpaceLabel = makeLabel(QStringLiteral("Color Space:"));
    m_colorSpace = makeBox(colorSpaceTexts());
    QLabel* const gammaLabel = makeLabel(QStringLiteral("Gamma:"));
    m_gamma = makeBox(gammaTexts());
    QLabel* const rateLabel = makeLabel(QStringLiteral("Frame Rate: "));
    m_frameRate = makeBox(rateTexts);
    // Connected after the boxes are filled: adding the first item to an empty box moves its index
    // from -1 to 0, and the slot would then write the first entry into the clip.
    connect(m_colorSpace, qOverload<int>(&QComboBox::currentIndexChanged), this, &Dialog::onGamutChanged);
    connect(m_gamma, qOverload<int>(&QComboBox::currentIndexChanged), this, &Dialog::onGammaChanged);

    m_miniView = new NotifyResizeLabel(QStringLiteral("MiniView"), this);
    connect(m_miniView, &NotifyResizeLabel::sizeChanged, this, &Dialog::onMiniViewSizeChanged);
    m_miniView->setMinimumHeight(220);
    m_miniView->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    auto* const buttons = new QHBoxLayout;
    buttons->setAlignment(Qt::AlignRight);
    buttons->addSpacing(448);
    QPushButton* const cancel = TovaWidgetFactory::newPushButton(QStringLiteral("Cancel"), this);
    QPushButton* const accept = TovaWidgetFactory::newPushButton(QStringLiteral("Accept"), this);
    for (QPushButton* const button : {cancel, accept}) {
        button->setFixedSize(90, 28);
        buttons->addWidget(button, 0, Qt::AlignRight);
    }
    connect(cancel, &QPushButton::clicked, this, &Dialog::handleCancelClicked);
    connect(accept, &QPushButton::clicked, this, &Dialog::handleAcceptClicked);

    auto* const metadata = new QGroupBox(QStringLiteral("Metadata"), this);
    metadata->setAlignment(Qt::AlignLeft);
    metadata->setMaximumSize(360, 160);
    auto* const form = new QFormLayout(metadata);
    form->addRow(gammaLabel, m_gamma);
    form->addRow(colorSpaceLabel, m_colorSpace);
    form->addRow(rateLabel, m_frameRate);
    auto* const metadataColumn = new QVBoxLayout;
    metadataColumn->addWidget(metadata);
    metadataColumn->addStretch(10);

    auto* const slider = new TovaSlider(this);
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(15, 120);
    slider->setTickInterval(5);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setValue(30);
    // The starting value is set before this connection, so the editor hears only of later changes.
    connect(slider, &QSlider::valueChanged, m_editor, &Editor::onThumbnailHeightChanged);

    auto* const reordering = new QGroupBox(QStringLiteral("Frame Reordering"), this);
    reordering->setAlignment(Qt::AlignLeft);
    auto* const reorderingBox = new QVBoxLayout(reordering);
    reorderingBox->addWidget(slider);
    reorderingBox->addWidget(m_editor);

    auto* const mini = new QGroupBox(QStringLiteral("Mini View"), this);
    mini->setAlignment(Qt::AlignLeft);
    mini->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* const miniBox = new QVBoxLayout(mini);
    miniBox->addWidget(m_miniView);

    auto* const top = new QGroupBox(this);
    auto* const topBox = new QHBoxLayout(top);
    topBox->addLayout(metadataColumn);
    topBox->addWidget(mini);

    auto* const splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(top);
    splitter->addWidget(reordering);

    auto* const grid = new QGridLayout(this);
    grid->addWidget(splitter, 0, 0, 8, 4);
    grid->addLayout(buttons, 8, 0, 1, 4);
    grid->setRowStretch(8, 100);
}

// The index is looked up in the filtered texts, not in the table, because a hidden entry shifts
// those after it: without DCIP3, DCIP3D65 moves from 2 to 1. A text that is not offered gives -1
// from indexOf, which becomes 0.
int Dialog::colorSpaceToIndex(ClipLookTypes::ColorSpaceType space) const
{
    return std::max(colorSpaceTexts().indexOf(ClipLookTypeConversions::getColorSpaceText(space)), 0);
}

int Dialog::gammaCurveToIndex(ClipLookTypes::GammaCurveType curve) const
{
    return std::max(gammaTexts().indexOf(ClipLookTypeConversions::getGammaSpaceText(curve)), 0);
}

int Dialog::frameRateToIndex(TOVA::framerate_t const& rate) const
{
    // Numerator and denominator are compared as stored, without reducing: 25000/1000 gives index
    // 2. A pair that is not in the table gives 0.
    for (std::size_t i = 0; i < frameRates.size(); ++i)
        if (frameRates[i].numerator == rate.numerator && frameRates[i].denominator == rate.denominator)
            return int(i);
    return 0;
}

ClipLookTypes::ColorSpaceType Dialog::getSelectedColorSpace() const
{
    return colorSpaceFromText(m_colorSpace->currentText());
}

ClipLookTypes::GammaCurveType Dialog::getSelectedGammaCurve() const
{
    return gammaFromText(m_gamma->currentText());
}

// Needs m_stills to be set; both callers check it. An index that changes here fires onGamutChanged
// or onGammaChanged, just as a choice by the user does, while an unchanged index fires nothing.
void Dialog::selectLookValues()
{
    m_colorSpace->setCurrentIndex(colorSpaceToIndex(m_stills->colorSpace()));
    m_gamma->setCurrentIndex(gammaCurveToIndex(m_stills->gammaCurve()));
}

void Dialog::populateAndShow()
{
    // Later calls only show the dialog again, so selections made in the meantime are kept.
    if (m_populated) {
        show();
        return;
    }
    if (!m_stills) {
        logCastFailed();
        return;
    }
    selectLookValues();
    // No slot hangs on this box, so setting it does not touch the clip.
    m_frameRate->setCurrentIndex(frameRateToIndex(m_stills->frame_rate_ex()));
    show();
    m_populated = true;
}

// The look values are read again when the clip reports its load finished; the frame rate box keeps
// its selection.
void Dialog::onVmkLoaded()
{
    if (!m_stills) {
        logCastFailed();
        return;
    }
    selectLookValues();
}

// The index is ignored because its meaning depends on which entries are shown; the text is read
// instead. The editor is reset after the clip has its new value, not before.
void Dialog::onGamutChanged(int)
{
    if (!m_stills)
        return;
    m_stills->setColorSpace(getSelectedColorSpace());
    m_editor->reset();
}

void Dialog::onGammaChanged(int)
{
    if (!m_stills)
        return;
    m_stills->setGammaCurve(getSelectedGammaCurve());
    m_editor->reset();
}

void Dialog::handleAcceptClicked(bool)
{
    if (!m_stills) {
        logClipNotSet();
        return;
    }
    // Written again although the slots write each change, because a box that never left its first
    // entry has fired no signal.
    m_stills->setColorSpace(getSelectedColorSpace());
    m_stills->setGammaCurve(getSelectedGammaCurve());
    QString const rateText = m_frameRate->currentText();
    for (Rate const& rate : frameRates) {
        if (rateText == QLatin1String(rate.text)) {
            // The cast comes before the division: "29.97" passes 30000, 1001 and about 29.97,
            // where integer division would give 29.
            m_stills->set_frame_rate(
                {rate.numerator, rate.denominator, double(rate.numerator) / rate.denominator});
            break;
        }
    }
    if (m_transaction && m_transaction->clip) {
        m_transaction->clip->commitFileMapTransaction();
        // Keeps the destructor from reverting the frame order that was just committed.
        m_transaction->committed = true;
        m_transaction->modified = false;
    }
    // Emitted after the commit, so listeners that look at the clip find the accepted order and
    // settings.
    emit sigFramesReordered(m_clip);
    m_clip->currentLookChanged();
    close();
}

// Puts back only the two colour values. The frame rate was never written, and the frame order is
// reverted by the destructor because the transaction stays uncommitted.
void Dialog::handleCancelClicked(bool)
{
    if (!m_stills) {
        logClipNotSet();
        return;
    }
    m_stills->setColorSpace(m_openingColorSpace);
    m_stills->setGammaCurve(m_openingGamma);
    close();
}

void Dialog::handleThumbnailUpdate(QPixmap const& thumbnail)
{
    m_miniViewImage = thumbnail;
    showMiniView();
}

void Dialog::onMiniViewSizeChanged(int width, int height)
{
    // Finds the height of the largest 2:1 picture that fits the label. At 300 by 220 the width
    // limits it, giving 150 and a picture of 300 by 150; at 600 by 220 the height does, giving 440
    // by 220.
    m_miniViewH = width < 2 * height ? width / 2 : height;
    showMiniView();
}

// Scales from the stored thumbnail every time, so repeated resizing does not add up losses. The
// picture is stretched to 2:1 whatever its own shape, and a null thumbnail leaves the label as it
// was.
void Dialog::showMiniView()
{
    if (m_miniViewImage.isNull())
        return;
    m_miniView->setPixmap(
        m_miniViewImage.scaled(2 * m_miniViewH, m_miniViewH, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

} // namespace plx::still_sequence
