/*
 * Turns drop-downs, check boxes and number boxes into one framing and back. update() writes a
 * framing into the controls without setting off their slots. A user's edit goes to its slot; for
 * the crop rectangle and the aspect ratio that slot first lets validateInputs() correct the other
 * boxes, then onFramingDelta() emits the framing last shown together with one freshly read from
 * the controls. The controls themselves hold the current state, and only lastShown is kept beside
 * them. Item data, not list position, carries the meaning of a choice, since guide entries come
 * and go.
 */
#include "ui/tools/framing/ClipFramingWidget.h"

#include "decode/ClipFramingSettings.h"
#include "decode/ZarnImage.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListView>
#include <QSize>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace {

// Fit types are cast from 0 to 15 to fill the list, so the number has to match the values
// FitTypeToString() can name. A fit type of 16 or above is shown by update() as the first entry.
constexpr int FitTypeCount = 16;
// Crop settings 8 and 9 have no entry in the crop list; update() and updateCrop() drop a framing
// that carries either and leave the controls as they were.
constexpr int SuppressedCropSettingA = 8;
constexpr int SuppressedCropSettingB = 9;

// Both entries carry the data QSize(-1, -1), so their text is the only thing that tells them
// apart. Changing a text here changes the label and the comparisons together.
QLatin1String const CustomText("Custom");
QLatin1String const ClipText("Clip");

// Each size becomes both the label and the data of an entry. update() looks for the whole QSize,
// so 2560 x 1340 and 2560 x 1280 stay distinct.
QSize const ResolutionSizes[] = {
    {640, 480},   {1280, 480},  {1280, 720},  {1408, 1152}, {1920, 1080}, {1920, 1280}, {1920, 1440},
    {1920, 1536}, {2048, 864},  {2048, 1024}, {2048, 1080}, {2048, 1152}, {2112, 1728}, {2400, 1340},
    {2400, 1600}, {2400, 1800}, {2400, 1920}, {2560, 1340}, {2560, 1280}, {2560, 1080}, {2816, 2304},
    {2880, 1620}, {2880, 1920}, {2880, 2160}, {2880, 2304}, {3072, 1296}, {3072, 1536}, {3072, 1620},
    {3072, 1728}, {3296, 2700}, {3360, 1876}, {3360, 2240}, {3360, 2520}, {3360, 2688}, {3584, 1876},
    {3584, 1792}, {3584, 1512}, {3840, 1664}, {3840, 2160}, {3840, 2560}, {3840, 2880}, {3840, 3072},
    {4096, 1728}, {4096, 2048}, {4096, 2160}, {4096, 2304}, {4320, 2432}, {4320, 2880}, {4480, 1920},
    {4608, 2432}, {4608, 2304}, {4608, 1944}, {4800, 2700}, {5120, 2160}, {5120, 2134}, {5120, 2560},
    {5120, 2700}, {5280, 2960}, {5568, 3132}, {5600, 2960}, {5600, 2800}, {5600, 2360}, {5664, 3186},
    {6144, 2592}, {6144, 3072}, {6144, 3160}, {6144, 3240}, {7168, 3024}, {7168, 3780}, {8192, 3456},
    {8192, 4320}};

// An entry's label and the integer stored as its item data. The text must be Latin-1, because
// addItems() converts it that way.
struct NamedValue
{
    char const* text;
    int value;
};

// The values are compared with and cast to ClipFramingSettings::CropSetting, so they must agree
// with that enum. Positions do not follow values: User Action has 6 but stands at index 5, and
// User Title has 5 but stands at index 6.
NamedValue const CropItems[] = {{"No Crop", 0}, {"Left Crop", 1},   {"Center Crop", 2}, {"Right Crop", 3},
                                {"Custom", 4},  {"User Action", 6}, {"User Title", 5},  {"Frame Guide", 7}};
// Whole degrees, clockwise positive. update() cuts a framing's rotation to an int before the
// lookup, so 90.0 finds 90, while 180 has no entry and is shown as None.
NamedValue const RotationItems[] = {
    {"None", 0}, {"90 Degrees Clockwise", 90}, {"90 Degrees Counter Clockwise", -90}};
// The values are codes cast to ClipFramingSettings::FramingAspect, not ratios; validateInputs()
// gets the number to calculate with from toAspectRatio().
NamedValue const AspectItems[] = {{"4:3", 0},    {"3:2", 1},   {"2:1", 2},   {"16:9", 3},
                                  {"1.85:1", 4}, {"1.9:1", 5}, {"2.39:1", 6}};

// Taking the array by reference lets the compiler deduce N, so a table can grow without a separate
// count to keep in step.
template <std::size_t N> void addItems(TovaDropDown* box, NamedValue const (&items)[N])
{
    for (NamedValue const& item : items)
        box->addItem(QString::fromLatin1(item.text), item.value);
}

// A value from code reports no delta and becomes the box's committed value: the next edit's old value is
// what the box showed, so a refused size goes back to the size on screen.
void setSuppressed(TovaSpinBox* box, int value)
{
    box->setBlockUpdate(true);
    box->setSpinValue(value);
    box->setBlockUpdate(false);
}

// Selects by item data; the fallback is an index, not a value. The result of the lookup is
// returned, not the fallback, so a negative return means the data was not in the list.
int selectData(TovaDropDown* box, QVariant const& data, int fallback)
{
    int const index = box->findData(data);
    box->setCurrentIndex(index >= 0 ? index : fallback);
    return index;
}

// The range is set before the value, so the starting value is judged against this box's own
// maximum.
TovaSpinBox* newBox(QWidget* parent, int maximum, int value)
{
    auto* box = new TovaSpinBox(parent, true, false);
    box->setSingleStep(1);
    box->setRange(0, maximum);
    setSuppressed(box, value);
    return box;
}

// The null test must stay first, since the other tests dereference the pointer.
bool ignored(ClipFramingSettingsPtr const& settings)
{
    return !settings || settings->getCropSetting() == SuppressedCropSettingA ||
           settings->getCropSetting() == SuppressedCropSettingB;
}

} // namespace

// Keeps the controls out of the header. The widgets are plain pointers because Qt's parent tree
// deletes them; buildControls() has to fill them before anything reads them.
struct ClipFramingWidget::Private
{
    TovaDropDown* crop = nullptr;
    TovaSpinBox* originX = nullptr;
    TovaSpinBox* originY = nullptr;
    TovaSpinBox* width = nullptr;
    TovaSpinBox* height = nullptr;
    TovaDropDown* resolution = nullptr;
    TovaSpinBox* sourceWidth = nullptr;
    TovaSpinBox* sourceHeight = nullptr;
    TovaDropDown* fit = nullptr;
    QCheckBox* flipVertical = nullptr;
    QCheckBox* flipHorizontal = nullptr;
    TovaDropDown* rotation = nullptr;
    QCheckBox* lockAspect = nullptr;
    TovaDropDown* aspect = nullptr;
    // The framing that update() displayed last, used as the before state of a delta. A user edit
    // does not replace it, only update() does. It starts as a default framing so that a delta sent
    // before the first update() has something to copy.
    ClipFramingSettingsPtr lastShown = boost::make_shared<ClipFramingSettings>();

    int cropData() const { return crop->currentData().toInt(); }
    // The text test excludes the Clip entry, whose data is negative as well; a listed size such as
    // 1920 x 1080 fails the width test.
    bool resolutionIsCustom() const
    {
        return resolution->currentText() != ClipText && resolution->currentData().toSize().width() < 0;
    }
};

ClipFramingWidget::ClipFramingWidget(QWidget* parent) : QWidget(parent), d(std::make_shared<Private>())
{
    FramingTypes::registerMetaTypes();
    // Has to precede the enabling step, which reads the drop-downs created here.
    buildControls();
    updateCropControlsEnabled();
}

ClipFramingWidget::~ClipFramingWidget() = default;

void ClipFramingWidget::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 5, 5, 5);

    auto* fitGroup = new QGroupBox(QStringLiteral("Fit"), this);
    auto* fitLayout = new QHBoxLayout(fitGroup);
    d->fit = new TovaDropDown(fitGroup);
    for (int type = 0; type < FitTypeCount; ++type)
        d->fit->addItem(ZarnImage::FitTypeToString(static_cast<ZarnImage::FitType>(type)), type);
    fitLayout->addWidget(d->fit, 0, Qt::AlignHCenter);
    layout->addWidget(fitGroup);

    auto* row = new QHBoxLayout;
    // The drop-down is passed as a reference to the pointer so that the lambda can set the member
    // in Private. Group and form are returned so that the number boxes can be created with the
    // group as parent and then added as rows.
    auto makeGroup = [this, row](QString const& title, TovaDropDown*& drop) {
        auto* group = new QGroupBox(title, this);
        auto* groupLayout = new QVBoxLayout(group);
        drop = new TovaDropDown(group);
        groupLayout->addWidget(drop, 0, Qt::AlignHCenter);
        auto* formRow = new QHBoxLayout;
        auto* form = new QFormLayout;
        formRow->addStretch();
        formRow->addLayout(form);
        formRow->addStretch();
        groupLayout->addLayout(formRow);
        row->addWidget(group);
        return std::make_pair(group, form);
    };
    auto const [cropGroup, cropForm] = makeGroup(QStringLiteral("Crop"), d->crop);
    addItems(d->crop, CropItems);
    // These limits and starting values hold until the first accepted update(), which sets the
    // ranges to the source size of the framing shown.
    d->originX = newBox(cropGroup, 4096, 0);
    d->originY = newBox(cropGroup, 2048, 0);
    d->width = newBox(cropGroup, 4096, 4096);
    d->height = newBox(cropGroup, 2048, 2048);
    cropForm->addRow(QStringLiteral("Origin X"), d->originX);
    cropForm->addRow(QStringLiteral("Origin Y"), d->originY);
    cropForm->addRow(QStringLiteral("Width"), d->width);
    cropForm->addRow(QStringLiteral("Height"), d->height);

    auto const [sourceGroup, sourceForm] = makeGroup(QStringLiteral("Source Resolution"), d->resolution);
    for (QSize const& size : ResolutionSizes)
        d->resolution->addItem(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()), size);
    d->resolution->addItem(CustomText, QSize(-1, -1));
    d->resolution->addItem(ClipText, QSize(-1, -1));
    // The source boxes keep this range of 0 to 100000; update() changes the ranges of the crop
    // boxes alone.
    d->sourceWidth = newBox(sourceGroup, 100000, 4096);
    d->sourceHeight = newBox(sourceGroup, 100000, 2048);
    sourceForm->addRow(QStringLiteral("Width"), d->sourceWidth);
    sourceForm->addRow(QStringLiteral("Height"), d->sourceHeight);
    layout->addLayout(row);

    auto* flipGroup = new QGroupBox(QStringLiteral("Flip"), this);
    auto* flipLayout = new QHBoxLayout(flipGroup);
    d->flipVertical = new QCheckBox(QStringLiteral("Flip Vertical"), flipGroup);
    d->flipHorizontal = new QCheckBox(QStringLiteral("Flip Horizontal"), flipGroup);
    flipLayout->addWidget(d->flipVertical);
    flipLayout->addWidget(d->flipHorizontal);
    layout->addWidget(flipGroup);

    auto* rotationGroup = new QGroupBox(QStringLiteral("Rotation"), this);
    auto* rotationLayout = new QHBoxLayout(rotationGroup);
    d->rotation = new TovaDropDown(rotationGroup);
    d->rotation->setView(new QListView(d->rotation));
    d->rotation->setMaxVisibleItems(4);
    addItems(d->rotation, RotationItems);
    rotationLayout->addWidget(d->rotation);
    layout->addWidget(rotationGroup);

    auto* aspectGroup = new QGroupBox(QStringLiteral("Aspect Ratio"), this);
    auto* aspectLayout = new QHBoxLayout(aspectGroup);
    d->lockAspect = new QCheckBox(QStringLiteral("Lock Aspect Ratio"), aspectGroup);
    d->aspect = new TovaDropDown(aspectGroup);
    addItems(d->aspect, AspectItems);
    // Matches the unchecked lock box: the ratio list is usable only while the lock is on.
    d->aspect->setEnabled(false);
    aspectLayout->addWidget(d->lockAspect);
    aspectLayout->addWidget(d->aspect);
    layout->addWidget(aspectGroup);

    // Named for the style sheet and for whoever drives the tool.
    std::pair<QWidget*, char const*> const names[] = {{d->crop, "crop"},
                                                      {d->originX, "originX"},
                                                      {d->originY, "originY"},
                                                      {d->width, "width"},
                                                      {d->height, "height"},
                                                      {d->resolution, "resolution"},
                                                      {d->sourceWidth, "sourceWidth"},
                                                      {d->sourceHeight, "sourceHeight"},
                                                      {d->fit, "fit"},
                                                      {d->flipVertical, "flipVertical"},
                                                      {d->flipHorizontal, "flipHorizontal"},
                                                      {d->rotation, "rotation"},
                                                      {d->lockAspect, "lockAspect"},
                                                      {d->aspect, "aspect"}};
    for (auto const& [control, name] : names)
        control->setObjectName(QLatin1String(name));

    // QComboBox::activated and QCheckBox::clicked come from the user and not from
    // setCurrentIndex() or setChecked(), so code can fill these controls without setting off an
    // edit. For the number boxes setSuppressed() does that job.
    auto const activated = QOverload<int>::of(&QComboBox::activated);
    auto const delta = QOverload<int, int>::of(&TovaSpinBox::valueDelta);
    // The crop boxes use the overload with the old value, because their slots may have to restore
    // it; the source boxes are not checked and need only the notice.
    auto const committed = QOverload<>::of(&TovaSpinBox::valueDelta);
    connect(d->crop, activated, this, &ClipFramingWidget::updateCropPreset);
    connect(d->originX, delta, this, &ClipFramingWidget::onOriginXDelta);
    connect(d->originY, delta, this, &ClipFramingWidget::onOriginYDelta);
    connect(d->width, delta, this, &ClipFramingWidget::onWidthDelta);
    connect(d->height, delta, this, &ClipFramingWidget::onHeightDelta);
    connect(d->resolution, activated, this, &ClipFramingWidget::updateResolution);
    connect(d->sourceWidth, committed, this, &ClipFramingWidget::updateSourceWidth);
    connect(d->sourceHeight, committed, this, &ClipFramingWidget::updateSourceHeight);
    connect(d->fit, activated, this, &ClipFramingWidget::updateFit);
    connect(d->flipVertical, &QCheckBox::clicked, this, &ClipFramingWidget::updateFlipVertical);
    connect(d->flipHorizontal, &QCheckBox::clicked, this, &ClipFramingWidget::updateFlipHorizontal);
    connect(d->rotation, activated, this, &ClipFramingWidget::updateRotation);
    connect(d->lockAspect, &QCheckBox::clicked, this, &ClipFramingWidget::updateAspectLocked);
    connect(d->aspect, activated, this, &ClipFramingWidget::updateAspectRatio);
}

// Reads everything from the controls into a new object, so a caller may keep or change it without
// touching the widget. The aspect ratio is stored even while the lock is off.
ClipFramingSettingsPtr ClipFramingWidget::getFramingSettings() const
{
    auto settings = boost::make_shared<ClipFramingSettings>();
    settings->setCropSetting(static_cast<ClipFramingSettings::CropSetting>(getCropSetting()));
    settings->setCropEnabled(isCropEnabled());
    settings->setCropOriginX(getOriginX());
    settings->setCropOriginY(getOriginY());
    settings->setCropSourceWidth(getCropSourceWidth());
    settings->setCropSourceHeight(getCropSourceHeight());
    settings->setUseClipSourceSize(getUseClipSourceSize());
    settings->setCropWidth(getWidth());
    settings->setCropHeight(getHeight());
    settings->setFitType(getFitType());
    settings->setFlipHorizontally(getFlipHorizontal());
    settings->setFlipVertically(getFlipVertical());
    settings->setRotation(getRotation());
    settings->setAspectLocked(getAspectLocked());
    settings->setAspectRatio(static_cast<ClipFramingSettings::FramingAspect>(getAspectRatio()));
    return settings;
}

int ClipFramingWidget::getCropSetting() const
{
    return d->cropData();
}
// Derived from the choice in the crop list and unrelated to setCropEnabled(), which greys out the
// list itself.
bool ClipFramingWidget::isCropEnabled() const
{
    return getCropSetting() != ClipFramingSettings::NoCrop;
}
int ClipFramingWidget::getOriginX() const
{
    return d->originX->value();
}
int ClipFramingWidget::getOriginY() const
{
    return d->originY->value();
}
int ClipFramingWidget::getWidth() const
{
    return d->width->value();
}
int ClipFramingWidget::getHeight() const
{
    return d->height->value();
}
int ClipFramingWidget::getCropSourceWidth() const
{
    return d->sourceWidth->value();
}
int ClipFramingWidget::getCropSourceHeight() const
{
    return d->sourceHeight->value();
}
// While this is true the source boxes still hold numbers, and getFramingSettings() passes on both
// the flag and the numbers.
bool ClipFramingWidget::getUseClipSourceSize() const
{
    return d->resolution->currentText() == ClipText;
}
int ClipFramingWidget::getFitType() const
{
    return d->fit->currentData().toInt();
}
bool ClipFramingWidget::getFlipHorizontal() const
{
    return d->flipHorizontal->isChecked();
}
bool ClipFramingWidget::getFlipVertical() const
{
    return d->flipVertical->isChecked();
}
float ClipFramingWidget::getRotation() const
{
    return static_cast<float>(d->rotation->currentData().toInt());
}
bool ClipFramingWidget::getAspectLocked() const
{
    return d->lockAspect->isChecked();
}
// A FramingAspect code, for example 3 for 16:9, and not the ratio itself; getAspectSetting()
// returns the same value.
int ClipFramingWidget::getAspectRatio() const
{
    return d->aspect->currentData().toInt();
}
int ClipFramingWidget::getAspectSetting() const
{
    return d->aspect->currentData().toInt();
}
bool ClipFramingWidget::isNoCropSetting() const
{
    return getCropSetting() == ClipFramingSettings::NoCrop;
}
bool ClipFramingWidget::isFitWidthSetting() const
{
    return getFitType() == 0;
}
bool ClipFramingWidget::isNoRotation() const
{
    return d->rotation->currentData().toInt() == 0;
}
bool ClipFramingWidget::isNoFlip() const
{
    return !getFlipHorizontal() && !getFlipVertical();
}

// Affects the drop-down only; the origin, size and source controls are governed by
// setControlsDisabled().
void ClipFramingWidget::setCropEnabled(bool enabled)
{
    d->crop->setEnabled(enabled);
}
void ClipFramingWidget::setFitEnabled(bool enabled)
{
    d->fit->setEnabled(enabled);
}

void ClipFramingWidget::setFlipEnabled(bool enabled)
{
    d->flipVertical->setEnabled(enabled);
    d->flipHorizontal->setEnabled(enabled);
}

void ClipFramingWidget::setRotationEnabled(bool enabled)
{
    d->rotation->setEnabled(enabled);
}

// Passing false enables the source boxes too, so updateCropControlsEnabled() narrows those again
// right afterwards. The casts give the braced list a single element type, which it needs because
// the controls are of different classes.
void ClipFramingWidget::setControlsDisabled(bool disabled)
{
    for (QWidget* control : {static_cast<QWidget*>(d->originX), static_cast<QWidget*>(d->originY),
                             static_cast<QWidget*>(d->width), static_cast<QWidget*>(d->height),
                             static_cast<QWidget*>(d->resolution), static_cast<QWidget*>(d->sourceWidth),
                             static_cast<QWidget*>(d->sourceHeight)})
        control->setEnabled(!disabled);
}

// The before state is copied, so a listener that keeps it holds an object of its own. The after
// state is read at this moment, so a correction of the boxes has to be finished before the call.
void ClipFramingWidget::onFramingDelta(const QString& name, bool notify, bool undoredo)
{
    emit framingDelta(name, d->lastShown->copy(), getFramingSettings(), notify, undoredo);
}

// An ignored framing returns at once: lastShown keeps the previous one, and no delta is emitted
// even if notifyObservers is set.
void ClipFramingWidget::update(ClipFramingSettingsPtr settings, bool notifyObservers)
{
    if (ignored(settings))
        return;
    // Index 2 is Center Crop, so a setting missing from the list, such as a guide removed by
    // updateActions(), is shown as a centre crop.
    selectData(d->crop, int(settings->getCropSetting()), 2);
    int const sw = settings->getCropSourceWidth();
    int const sh = settings->getCropSourceHeight();
    // Ranges come before values: a crop 3840 wide that follows a source 1920 wide has to meet the
    // new limit, not the old one. An origin may reach the full source size here; the tighter check
    // against the rectangle is made in validateInputs() when the user edits.
    d->originX->setRange(0, sw);
    d->width->setRange(0, sw);
    d->originY->setRange(0, sh);
    d->height->setRange(0, sh);
    setSuppressed(d->originX, settings->getCropOriginX());
    setSuppressed(d->originY, settings->getCropOriginY());
    setSuppressed(d->width, settings->getCropWidth());
    setSuppressed(d->height, settings->getCropHeight());
    // A size the list does not hold (a 320 x 180 still sequence) is shown as the custom size it is, not as
    // the list's first entry.
    selectData(d->resolution, QSize(sw, sh), std::max(0, d->resolution->findText(CustomText)));
    setSuppressed(d->sourceWidth, sw);
    setSuppressed(d->sourceHeight, sh);
    d->flipVertical->setChecked(settings->getFlipVertically());
    d->flipHorizontal->setChecked(settings->getFlipHorizontally());
    selectData(d->rotation, static_cast<int>(settings->getRotation()), 0);
    selectData(d->fit, settings->getFitType(), 0);
    // Reads the crop and resolution selections, so it has to follow both.
    updateCropControlsEnabled();
    d->lockAspect->setChecked(settings->getAspectLocked());
    d->aspect->setEnabled(settings->getAspectLocked());
    selectData(d->aspect, int(settings->getAspectRatio()), 0);
    // The delta goes out before lastShown moves on; the other way round, its before state would be
    // a copy of the new framing. The undo flag is false here, whereas the slots for user edits
    // pass true.
    if (notifyObservers)
        onFramingDelta(QStringLiteral("Framing Preset"), true, false);
    d->lastShown = settings;
}

// Takes over the crop choice and the rectangle alone. Ranges, enabled states and lastShown stay,
// and no delta is sent, so the next edit still reports the framing of the last update() as its
// before state. A setting missing from the list falls back to No Crop here, not to Center Crop.
void ClipFramingWidget::updateCrop(ClipFramingSettingsPtr settings)
{
    if (ignored(settings))
        return;
    selectData(d->crop, int(settings->getCropSetting()), 0);
    setSuppressed(d->originX, settings->getCropOriginX());
    setSuppressed(d->originY, settings->getCropOriginY());
    setSuppressed(d->width, settings->getCropWidth());
    setSuppressed(d->height, settings->getCropHeight());
}

// Looking up each guide first means that a repeated call adds no second entry. A guide that
// returns goes to the end of the list, so positions shift and only the data identifies it.
void ClipFramingWidget::updateActions(bool userAction, bool titleAction, bool frameGuide)
{
    NamedValue const guides[] = {{"User Action", ClipFramingSettings::UserAction},
                                 {"User Title", ClipFramingSettings::UserTitle},
                                 {"Frame Guide", ClipFramingSettings::FrameGuide}};
    // Must keep the order of guides, since one index walks both arrays.
    bool const wanted[] = {userAction, titleAction, frameGuide};
    for (int i = 0; i < 3; ++i) {
        int const index = d->crop->findData(guides[i].value);
        if (wanted[i] && index < 0)
            d->crop->addItem(QString::fromLatin1(guides[i].text), guides[i].value);
        else if (!wanted[i] && index >= 0)
            d->crop->removeItem(index);
    }
}

// Edge crops return early: they switch on the boxes they need and leave the rest as found, and
// updateCropPreset() sets the others when the user picks such a crop. For the remaining crops the
// resolution decides about the source boxes: with 1920 x 1080 selected they are closed, with
// Custom they are open.
void ClipFramingWidget::updateCropControlsEnabled()
{
    int const c = d->cropData();
    if (c == ClipFramingSettings::RightCrop) {
        d->originX->setEnabled(true);
        d->width->setEnabled(true);
        return;
    }
    if (c == ClipFramingSettings::LeftCrop) {
        d->width->setEnabled(true);
        return;
    }
    setControlsDisabled(c == ClipFramingSettings::NoCrop);
    if (c != ClipFramingSettings::NoCrop) {
        bool const custom = d->resolutionIsCustom();
        d->sourceWidth->setEnabled(custom);
        d->sourceHeight->setEnabled(custom);
    }
}

void ClipFramingWidget::updateCropPreset(int)
{
    updateCropControlsEnabled();
    int const c = d->cropData();
    // An edge crop covers the full source height: with a 1920 x 1080 source, origin Y becomes 0
    // and the height 1080. Origin X and width keep their numbers here; a later width edit places
    // the rectangle at its edge.
    if (c == ClipFramingSettings::LeftCrop || c == ClipFramingSettings::RightCrop) {
        d->originX->setEnabled(c == ClipFramingSettings::RightCrop);
        d->width->setEnabled(true);
        d->originY->setEnabled(false);
        setSuppressed(d->originY, 0);
        d->height->setEnabled(false);
        setSuppressed(d->height, d->sourceHeight->value());
        onFramingDelta(QStringLiteral("Framing Crop Preset"), true, true);
        return;
    }
    // "No Crop" keeps its boxes disabled.
    if (c != ClipFramingSettings::NoCrop) {
        for (QWidget* control : {static_cast<QWidget*>(d->originX), static_cast<QWidget*>(d->width),
                                 static_cast<QWidget*>(d->originY), static_cast<QWidget*>(d->height)})
            control->setEnabled(true);
    }
    // The guides' rectangles are not known here, so these three cases emit a request and no delta;
    // a receiver can fill the boxes through updateCrop(). The default case reports the boxes as
    // they stand.
    switch (c) {
    case ClipFramingSettings::UserTitle:
        emit setFramingToUserTitle();
        return;
    case ClipFramingSettings::FrameGuide:
        emit setFramingToFrameGuide();
        return;
    case ClipFramingSettings::UserAction:
        emit setFramingToUserAction();
        return;
    default:
        onFramingDelta(QStringLiteral("Framing Crop Preset"), true, true);
        return;
    }
}

// The correction comes first so that the delta carries the corrected rectangle; the other
// rectangle slots keep the same order. The new value is left unnamed because validateInputs()
// reads it from the box.
void ClipFramingWidget::onOriginXDelta(int oldValue, int)
{
    validateInputs(SourceOriginX, oldValue);
    onFramingDelta(QStringLiteral("Framing Origin X"), true, true);
}

void ClipFramingWidget::onOriginYDelta(int oldValue, int)
{
    validateInputs(SourceOriginY, oldValue);
    onFramingDelta(QStringLiteral("Framing Origin Y"), true, true);
}

// The old value matters here: a width that does not fit is put back to it, and the delta that
// follows then carries the old width.
void ClipFramingWidget::onWidthDelta(int oldValue, int)
{
    validateInputs(SourceWidth, oldValue);
    onFramingDelta(QStringLiteral("Framing Width"), true, true);
}

void ClipFramingWidget::onHeightDelta(int oldValue, int)
{
    validateInputs(SourceHeight, oldValue);
    onFramingDelta(QStringLiteral("Framing Height"), true, true);
}

// Clip leaves the source boxes alone and reports the changed choice. A listed size is written into
// both boxes. Custom changes no number and sends no delta; it just opens the source boxes through
// the call at the end.
void ClipFramingWidget::updateResolution(int index)
{
    QSize const size = d->resolution->itemData(index).toSize();
    QString const text = d->resolution->itemText(index);
    if (text == ClipText) {
        onFramingDelta(QStringLiteral("Framing Resolution"), true, true);
    } else if (size.width() >= 0) {
        // Not suppressed: each box reports its own edit once it settles.
        d->sourceWidth->setValue(size.width());
        d->sourceHeight->setValue(size.height());
        onFramingDelta(QStringLiteral("Framing Resolution"), true, true);
    }
    updateCropControlsEnabled();
}

// Reports the size and leaves the crop boxes and their ranges as they are; those ranges follow the
// source size in update().
void ClipFramingWidget::updateSourceWidth()
{
    onFramingDelta(QStringLiteral("Framing Source Width"), true, true);
}

void ClipFramingWidget::updateSourceHeight()
{
    onFramingDelta(QStringLiteral("Framing Source Height"), true, true);
}

void ClipFramingWidget::updateFit(int)
{
    onFramingDelta(QStringLiteral("Framing Fit"), true, true);
}

void ClipFramingWidget::updateFlipHorizontal(bool)
{
    onFramingDelta(QStringLiteral("Framing Flip Horizontal"), true, true);
}

void ClipFramingWidget::updateFlipVertical(bool)
{
    onFramingDelta(QStringLiteral("Framing Flip Vertical"), true, true);
}

void ClipFramingWidget::updateRotation(int)
{
    onFramingDelta(QStringLiteral("Framing Rotation"), true, true);
}

// Switching the lock on reshapes the rectangle at once, switching it off keeps its numbers. The 0
// is a filler, as the aspect cases do not restore an old value.
void ClipFramingWidget::updateAspectLocked(bool checked)
{
    d->aspect->setEnabled(checked);
    validateInputs(SourceAspectLock, 0);
    onFramingDelta(QStringLiteral("Framing Lock Aspect Ratio"), true, true);
}

void ClipFramingWidget::updateAspectRatio(int)
{
    validateInputs(SourceAspectRatio, 0);
    onFramingDelta(QStringLiteral("Framing Aspect Ratio"), true, true);
}

// Adapts the other boxes to the control named by source and emits nothing itself. A centre crop is
// kept symmetrical, a width edit of an edge crop moves the origin to suit the edge, and other
// crops keep their origin and may refuse a size. The early returns belong to centre and edge
// crops, so a guide crop always gets to the step after the switch.
void ClipFramingWidget::validateInputs(InputSource source, int oldValue)
{
    int const c = d->cropData();
    bool const locked = d->lockAspect->isChecked();
    // Width divided by height. The 1.0 stands in while the lock is off and enters no result, since
    // each use of r below is behind a test of locked.
    float const r =
        locked ? ClipFramingSettings::toAspectRatio(
                     static_cast<ClipFramingSettings::FramingAspect>(d->aspect->currentData().toInt()))
               : 1.0f;
    // Copies taken before any correction. Once a box is rewritten its copy is stale, which is why
    // w and h are read again below after a refused size.
    int ox = d->originX->value(), oy = d->originY->value();
    int w = d->width->value(), h = d->height->value();
    int const sw = d->sourceWidth->value(), sh = d->sourceHeight->value();
    // Both conversions cut off the fraction, so they are not exact inverses: at a ratio of 2.0 a
    // width of 1001 gives a height of 500, and that height gives 1000.
    auto byRatio = [r](int value) { return static_cast<int>(static_cast<float>(value) / r); };
    auto timesRatio = [r](int value) { return static_cast<int>(static_cast<float>(value) * r); };
    bool const centre = c == ClipFramingSettings::CenterCrop;

    switch (source) {
    case SourceOriginX:
    case SourceOriginY:
        if (centre) {
            if (source == SourceOriginX) {
                // Equal margins mean that the origin fixes the size: in a 1920 wide source an
                // origin of 100 gives a width of 1720. With the lock on at 2.0 the height becomes
                // 860 and, in a 1080 high source, origin Y becomes (1080 - 860) / 2 = 110.
                setSuppressed(d->width, sw - 2 * ox);
                if (locked) {
                    int const nh = byRatio(d->width->value());
                    setSuppressed(d->height, nh);
                    setSuppressed(d->originY, (sh - nh) / 2);
                }
            } else {
                // The same with the axes swapped: in a 1080 high source an origin of 90 gives a
                // height of 900, and at 2.0 a width of 1800, which a 1920 wide source centres at
                // 60.
                setSuppressed(d->height, sh - 2 * oy);
                if (locked) {
                    int const nw = timesRatio(d->height->value());
                    setSuppressed(d->width, nw);
                    setSuppressed(d->originX, (sw - nw) / 2);
                }
            }
            return;
        }
        // Any other crop: the origin gives way, so the rectangle keeps its size and stays inside the source.
        if (source == SourceOriginX)
            setSuppressed(d->originX, std::clamp(ox, 0, std::max(0, sw - w)));
        else
            setSuppressed(d->originY, std::clamp(oy, 0, std::max(0, sh - h)));
        // With a 1920 wide source and a width of 1600, an origin of 500 has become 320. The
        // std::max above keeps the upper bound from dropping below 0, as std::clamp requires
        // ordered bounds.
        break;
    case SourceWidth:
        if (centre && locked) {
            // The pair is tested before anything is written. Take a width of 1920 at 2.0, which
            // asks for a height of 960. A 1080 high source takes it at origin 60. In an 800 high
            // source the origin would be -80 and the end 880, past 800, so the old width returns.
            int const nh = byRatio(w);
            int const noy = (sh - nh) / 2;
            if (noy + nh <= sh) {
                setSuppressed(d->originX, (sw - w) / 2);
                setSuppressed(d->height, nh);
                setSuppressed(d->originY, noy);
            } else {
                setSuppressed(d->width, oldValue);
            }
            return;
        }
        if (centre) {
            // An odd remainder is cut: 1920 - 1281 = 639 gives 319, which leaves the extra pixel
            // on the right.
            setSuppressed(d->originX, (sw - w) / 2);
            return;
        }
        if (c == ClipFramingSettings::RightCrop) {
            // The right edge stays put: a width of 1200 in a 1920 wide source starts at 720.
            setSuppressed(d->originX, sw - w);
            return;
        }
        if (c == ClipFramingSettings::LeftCrop) {
            setSuppressed(d->originX, 0);
            return;
        }
        // Here the origin stays and the size gives way: from origin 400 in a 1920 wide source, a
        // width of 1600 would end at 2000 and is refused.
        if (ox + w > sw) {
            setSuppressed(d->width, oldValue);
            // Read back, or the ratio step would calculate with the refused width.
            w = d->width->value();
        }
        // The height follows only if it still ends inside the source from the present origin Y;
        // otherwise the width stands and the height stays as it was.
        if (locked && oy + byRatio(w) <= sh)
            setSuppressed(d->height, byRatio(w));
        break;
    case SourceHeight:
        if (centre && locked) {
            // Mirrors the width case: a height of 1080 at 2.0 asks for a width of 2160. In a 1920
            // wide source that gives an origin of -120 and an end of 2040, so the old height comes
            // back.
            int const nw = timesRatio(h);
            int const nox = (sw - nw) / 2;
            if (nox + nw <= sw) {
                setSuppressed(d->width, nw);
                setSuppressed(d->originY, (sh - h) / 2);
                setSuppressed(d->originX, nox);
            } else {
                setSuppressed(d->height, oldValue);
            }
            return;
        }
        if (centre) {
            setSuppressed(d->originY, (sh - h) / 2);
            return;
        }
        if (c == ClipFramingSettings::LeftCrop || c == ClipFramingSettings::RightCrop) {
            // Edge crops start at the top whatever the height.
            setSuppressed(d->originY, 0);
            return;
        }
        // The same refusal as for the width, measured at the bottom edge.
        if (oy + h > sh) {
            setSuppressed(d->height, oldValue);
            h = d->height->value();
        }
        if (locked && ox + timesRatio(h) <= sw)
            setSuppressed(d->width, timesRatio(h));
        break;
    case SourceAspectRatio:
    case SourceAspectLock:
        if (locked) {
            // The width leads, and both sides shrink only if the bottom would leave the source.
            // With a 1080 high source, origin Y 200, width 1900 and ratio 2.0, a height of 950
            // would end at 1150, so the height becomes 880 and the width 1760. The width can only
            // get smaller this way, so the right edge is not pushed outwards.
            int nh = byRatio(w);
            int nw = w;
            if (oy + nh > sh) {
                nh = sh - oy;
                nw = timesRatio(sh - oy);
            }
            // Placement waits until the size is final: 1760 x 880 centred in 1920 x 1080 gets the
            // origins 80 and 100. Custom and guide crops keep the origin they had.
            if (centre) {
                ox = (sw - nw) / 2;
                oy = (sh - nh) / 2;
            } else if (c == ClipFramingSettings::LeftCrop) {
                ox = 0;
                oy = 0;
            } else if (c == ClipFramingSettings::RightCrop) {
                ox = sw - nw;
                oy = 0;
            }
            setSuppressed(d->originX, ox);
            setSuppressed(d->originY, oy);
            setSuppressed(d->width, nw);
            setSuppressed(d->height, nh);
        }
        break;
    }
    // After an edit the numbers need no longer match the guide, so the choice becomes Custom.
    // setCurrentIndex() does not emit activated, so updateCropPreset() is not run, and the
    // caller's delta, sent after this, already carries Custom. Unlocking the ratio passes through
    // here as well, though it changes no box.
    if (c == ClipFramingSettings::UserTitle || c == ClipFramingSettings::UserAction ||
        c == ClipFramingSettings::FrameGuide) {
        int const custom = d->crop->findData(int(ClipFramingSettings::CustomCrop));
        d->crop->setCurrentIndex(custom >= 0 ? custom : 0);
    }
}
