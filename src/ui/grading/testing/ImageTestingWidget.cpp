/*
 * Builds a panel that edits a crop rectangle, keeps a tree of crop presets and reports user edits
 * as framingDelta signals. An edit in a spin box first runs validateInputs, which corrects the
 * boxes quietly, and then onFramingDelta, which pairs d->current with a framing read fresh from
 * the controls. Framings from outside come in through update, which fills the controls and only
 * then replaces d->current, the base of the next delta. Presets travel between the tree model and
 * their files through a small persister that holds one framing. The drop-down's Off entry disables
 * everything except the drop-down itself.
 */
#include "ui/grading/testing/ImageTestingWidget.h"

#include "core/Logger.h"
#include "core/ZarnApplication.h"
#include "decode/ClipFramingSettings.h"
#include "sidecar/PresetFileDataPersister.h"
#include "sidecar/VmkLoader.h"
#include "sidecar/VmkSaver.h"
#include "ui/presets/PresetTreeModel.h"
#include "ui/presets/PresetTreeView.h"
#include "ui/grading/testing/ImageTestingWidgetPrivate.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSpinBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <boost/make_shared.hpp>

namespace {

// Plain int copies, because the drop-down stores the setting as item data and getCropSetting reads
// it back with toInt.
constexpr int TestingCropOff = ClipFramingSettings::TestingCropOff;
constexpr int TestingCropOn = ClipFramingSettings::TestingCropOn;

// Crop presets of this panel are framing-preset files.
class FramingPresetFileDataPersister : public PresetFileDataPersister
{
public:
    // The persister shares the framing with its creator: loadData fills the very object the caller
    // still holds, which is how loadPreset gets its result.
    explicit FramingPresetFileDataPersister(ClipFramingSettingsPtr framing) : m_framing(std::move(framing)) {}

    bool saveData(QString const& path) override { return VmkSaver().saveVmkFramingPreset(path, m_framing); }
    bool loadData(QString const& path) override
    {
        if (VmkLoader().loadVmkFramingPreset(path, m_framing))
            return true;
        Logger::Instance().log(1, "Error loading VMK file %s", qPrintable(path));
        return false;
    }

private:
    ClipFramingSettingsPtr m_framing;
};

// The range is set before the value, so the start value is judged against its own limits. The
// constructor calls this before it connects the box, so the start value reaches none of the
// panel's slots.
TovaSpinBox* newCropSpinBox(char const* name, int maximum, int value, QWidget* parent)
{
    auto* box = new TovaSpinBox(parent, true, false);
    box->setObjectName(name);
    box->setRange(0, maximum);
    box->setSpinValue(value);
    return box;
}

// A change from code, which reports no delta and moves the delta base along.
void quietSet(TovaSpinBox* box, int value)
{
    box->setBlockUpdate(true);
    box->setSpinValue(value);
    box->setBlockUpdate(false);
}

// Gate for update and updateCrop: a null framing, or one whose crop setting belongs to another
// kind of crop, leaves the panel as it is. NoCrop passes too, and update shows it as Off.
bool isTestingFraming(ClipFramingSettingsPtr const& settings)
{
    if (!settings)
        return false;
    int const crop = settings->getCropSetting();
    return crop == ClipFramingSettings::NoCrop || crop == TestingCropOff || crop == TestingCropOn;
}

} // namespace

ImageTestingWidget::ImageTestingWidget(QWidget* parent) : QWidget(parent), d(boost::make_shared<Private>())
{
    FramingTypes::registerMetaTypes();
    // Registered under the same spelling as the parameter of setStillImageTesting, since Qt looks
    // a queued argument's type up by name.
    qRegisterMetaType<TOVA::FrameList>("TOVA::FrameList");
    d->current = boost::make_shared<ClipFramingSettings>();
    d->view = new PresetTreeView(this);
    // Blocks the calling thread for at most ms milliseconds. It is kept as a function object so
    // that setProcessWait can put another wait in its place.
    d->wait = [](QProcess& process, int ms) { return process.waitForFinished(ms); };

    d->cropChoice = TovaWidgetFactory::newComboBox(this);
    d->cropChoice->setObjectName("cropChoice");
    // The first item added to an empty combo box becomes current, so the panel starts with the
    // testing crop off.
    d->cropChoice->addItem(tr("Off"), TestingCropOff);
    d->cropChoice->addItem(tr("On"), TestingCropOn);

    d->originX = newCropSpinBox("originX", 8192, 0, this);
    d->originY = newCropSpinBox("originY", 4320, 0, this);
    d->width = newCropSpinBox("width", 8192, 8192, this);
    d->height = newCropSpinBox("height", 4320, 4320, this);
    // activated fires only on a user's choice. With currentIndexChanged, the setCurrentIndex calls
    // in update and updateCrop would come back as new deltas.
    connect(d->cropChoice, QOverload<int>::of(&QComboBox::activated), this,
            &ImageTestingWidget::updateCropPreset);
    connect(d->originX, QOverload<int, int>::of(&TovaSpinBox::valueDelta), this,
            &ImageTestingWidget::onOriginXDelta);
    connect(d->originY, QOverload<int, int>::of(&TovaSpinBox::valueDelta), this,
            &ImageTestingWidget::onOriginYDelta);
    connect(d->width, QOverload<int, int>::of(&TovaSpinBox::valueDelta), this,
            &ImageTestingWidget::onWidthDelta);
    connect(d->height, QOverload<int, int>::of(&TovaSpinBox::valueDelta), this,
            &ImageTestingWidget::onHeightDelta);

    // The source size lives in two boxes that are never shown.
    d->sourceWidth = newCropSpinBox("sourceWidth", 100000, 8192, this);
    // These boxes act as storage for the source size: getFramingSettings and validateInputs read
    // them, and update fills them.
    d->sourceHeight = newCropSpinBox("sourceHeight", 100000, 4320, this);
    d->sourceWidth->hide();
    d->sourceHeight->hide();
    connect(d->sourceWidth, QOverload<>::of(&TovaSpinBox::valueDelta), this,
            &ImageTestingWidget::updateSourceWidth);
    connect(d->sourceHeight, QOverload<>::of(&TovaSpinBox::valueDelta), this,
            &ImageTestingWidget::updateSourceHeight);

    auto* group = new QGroupBox(tr("Region of Interest"), this);
    auto* groupLayout = new QVBoxLayout(group);
    // Adding the controls to the group's layouts makes the group their Qt parent, in place of the
    // panel given at creation.
    groupLayout->addWidget(d->cropChoice, 0, Qt::AlignHCenter);
    auto* formRow = new QHBoxLayout();
    formRow->addStretch();
    auto* form = new QFormLayout();
    form->addRow(tr("Origin X"), d->originX);
    form->addRow(tr("Origin Y"), d->originY);
    form->addRow(tr("Width"), d->width);
    form->addRow(tr("Height"), d->height);
    formRow->addLayout(form);
    formRow->addStretch();
    groupLayout->addLayout(formRow);

    d->model = new PresetTreeModel("Cropping", this);
    // Connected before setRootFolder, so a reset raised while the folder is read is not missed.
    // The slot only queues its work, which therefore runs after the view has received the model.
    connect(d->model, &QAbstractItemModel::modelReset, this, &ImageTestingWidget::onModelReset);
    connect(d->model, &PresetTreeModel::requestExpand, d->view, &QTreeView::expand);
    d->model->setRootFolder(ZarnApplication::appSettingsPath() + "/Presets/VURTestingTools");
    d->view->setModel(d->model);

    auto makeButton = [this](QString const& text, QString const& tip) {
        TovaPushButton* button = TovaWidgetFactory::newPushButton(text, this);
        button->setToolTip(tip);
        button->setFixedSize(70, 20);
        return button;
    };
    d->add = makeButton(tr("Add"), tr("Create a crop"));
    d->remove = makeButton(tr("Remove"), tr("Remove a crop"));
    d->apply = makeButton(tr("Apply"), tr("Apply a crop"));
    d->execute = makeButton(tr("Execute"), tr("Execute a test"));

    d->tests = TovaWidgetFactory::newComboBox(this);
    d->tests->setObjectName("tests");
    populateApplyToComboBox();
    connect(d->tests, QOverload<int>::of(&QComboBox::activated), this,
            &ImageTestingWidget::onTargetActivated);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 5, 5, 5);
    layout->setSpacing(10);
    auto* groupRow = new QHBoxLayout();
    groupRow->addWidget(group);
    layout->addLayout(groupRow);
    layout->addWidget(d->view);
    layout->addSpacing(10);
    auto* presetRow = new QHBoxLayout();
    presetRow->addWidget(d->add);
    presetRow->addWidget(d->remove);
    presetRow->addStretch();
    presetRow->addWidget(d->apply);
    presetRow->addSpacing(12);
    layout->addLayout(presetRow);
    layout->addSpacing(10);
    auto* testRow = new QHBoxLayout();
    testRow->addWidget(new QLabel(tr("Test to Execute:"), this));
    testRow->addSpacing(6);
    testRow->addWidget(d->tests);
    testRow->addStretch();
    testRow->addWidget(d->execute);
    testRow->addSpacing(12);
    layout->addLayout(testRow);

    // The selection model connected here is the one that setModel created. Calling setModel on the
    // view again would bring a new one, and this connection would have to be made again.
    connect(d->view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ImageTestingWidget::onRowChanged);
    connect(d->view, &QTreeView::expanded, d->model, &PresetTreeModel::onExpanded);
    connect(d->view, &QTreeView::collapsed, d->model, &PresetTreeModel::onCollapsed);
    connect(d->add, &QAbstractButton::clicked, this, &ImageTestingWidget::addPreset);
    connect(d->remove, &QAbstractButton::clicked, this, &ImageTestingWidget::removeSelectedPreset);
    connect(d->apply, &QAbstractButton::clicked, this, &ImageTestingWidget::applyPreset);
    connect(d->execute, &QAbstractButton::clicked, this, &ImageTestingWidget::executePreset);

    // Comes last because it walks over the view, the buttons and the test list, and may ask the
    // model about the current row.
    setControlsDisabled(d->cropChoice->currentData().toInt() == TestingCropOff);
}

ImageTestingWidget::~ImageTestingWidget() = default;

// Each call builds a new object from the controls, so a caller may change or keep the result
// without touching the panel or d->current. The crop counts as enabled for any setting other than
// TestingCropOff.
ClipFramingSettingsPtr ImageTestingWidget::getFramingSettings() const
{
    auto framing = boost::make_shared<ClipFramingSettings>();
    int const crop = getCropSetting();
    framing->setCropSetting(ClipFramingSettings::CropSetting(crop));
    framing->setCropEnabled(crop != TestingCropOff);
    framing->setCropOriginX(getOriginX());
    framing->setCropOriginY(getOriginY());
    framing->setCropSourceWidth(getCropSourceWidth());
    framing->setCropSourceHeight(getCropSourceHeight());
    framing->setCropWidth(getWidth());
    framing->setCropHeight(getHeight());
    return framing;
}

int ImageTestingWidget::getCropSetting() const
{
    return d->cropChoice->currentData().toInt();
}

bool ImageTestingWidget::isCropEnabled() const
{
    return getCropSetting() != TestingCropOff;
}

bool ImageTestingWidget::isNoCropSetting() const
{
    return getCropSetting() == TestingCropOff;
}

int ImageTestingWidget::getOriginX() const
{
    return d->originX->value();
}
int ImageTestingWidget::getOriginY() const
{
    return d->originY->value();
}
int ImageTestingWidget::getWidth() const
{
    return d->width->value();
}
int ImageTestingWidget::getHeight() const
{
    return d->height->value();
}
int ImageTestingWidget::getCropSourceWidth() const
{
    return d->sourceWidth->value();
}
int ImageTestingWidget::getCropSourceHeight() const
{
    return d->sourceHeight->value();
}

// Brings the controls in line with the drop-down and returns true when the crop is on.
bool ImageTestingWidget::updateCropControlsEnabled()
{
    bool const off = getCropSetting() == TestingCropOff;
    setControlsDisabled(off);
    return !off;
}

// The drop-down is left out of the list on purpose: it is the control that switches the others
// back on.
void ImageTestingWidget::setControlsDisabled(bool disabled)
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{d->originX, d->originY, d->width, d->height, d->view, d->add,
                                         d->remove, d->apply, d->execute, d->tests})
        control->setDisabled(disabled);
    // The loop has just enabled Remove, Apply and Execute regardless of the row, so the row's own
    // rule has to be applied after it.
    if (!disabled)
        onRowChanged(d->view->currentIndex(), QModelIndex());
}

// Remove, Apply and Execute need a row backed by a stored, writable preset. An invalid index, a
// temporary row or a read-only row turns all three off. The validity test comes first, so the
// model is not asked about an invalid index.
void ImageTestingWidget::onRowChanged(QModelIndex const& current, QModelIndex const&)
{
    bool const usable =
        current.isValid() && !d->model->isTemporary(current) && !d->model->isReadOnly(current);
    d->remove->setEnabled(usable);
    d->apply->setEnabled(usable);
    d->execute->setEnabled(usable);
}

void ImageTestingWidget::onPresetSelected()
{
    d->remove->setEnabled(true);
    d->apply->setEnabled(true);
    d->execute->setEnabled(true);
}

void ImageTestingWidget::onReadOnlyPresetSelected()
{
    d->remove->setEnabled(false);
    d->apply->setEnabled(false);
    d->execute->setEnabled(false);
}

// Shows a framing from outside. With the crop on, the rectangle comes from the framing; otherwise
// the whole source is shown, so a source of 4096 by 2160 gives origin 0, 0, width 4096 and height
// 2160. The boxes are set through quietSet, so the change leaves as at most one delta, the one
// notifyObservers asks for.
void ImageTestingWidget::update(ClipFramingSettingsPtr settings, bool notifyObservers)
{
    if (!isTestingFraming(settings))
        return;
    int const index = d->cropChoice->findData(settings->getCropSetting());
    // findData gives -1 for a setting that has no entry in the drop-down, and such a setting falls
    // back to entry 0, Off.
    d->cropChoice->setCurrentIndex(index >= 0 ? index : 0);
    int const w = settings->getCropSourceWidth();
    int const h = settings->getCropSourceHeight();
    // The ranges follow the new source size before the values are set, so the values are not held
    // to the limits of the previous clip.
    d->originX->setRange(0, w);
    d->originY->setRange(0, h);
    d->width->setRange(0, w);
    d->height->setRange(0, h);
    if (settings->getCropSetting() == TestingCropOn) {
        quietSet(d->originX, settings->getCropOriginX());
        quietSet(d->originY, settings->getCropOriginY());
        quietSet(d->width, settings->getCropWidth());
        quietSet(d->height, settings->getCropHeight());
    } else {
        quietSet(d->originX, 0);
        quietSet(d->originY, 0);
        quietSet(d->width, w);
        quietSet(d->height, h);
    }
    quietSet(d->sourceWidth, w);
    quietSet(d->sourceHeight, h);
    // Asks the drop-down, not the framing, so a setting that fell back to Off disables the
    // controls as well.
    setControlsDisabled(getCropSetting() == TestingCropOff);
    // The delta's old side is the framing shown until now.
    if (notifyObservers)
        onFramingDelta("Crop Preset", true, false);
    // The panel keeps the caller's pointer, not a copy. onFramingDelta copies it before handing it
    // out as the old side.
    d->current = settings;
}

// Narrower than update: only the choice and the four rectangle values change. The ranges, the
// source size, the enabled state and d->current stay as they were, and no delta is sent.
void ImageTestingWidget::updateCrop(ClipFramingSettingsPtr settings)
{
    if (!isTestingFraming(settings))
        return;
    int const index = d->cropChoice->findData(settings->getCropSetting());
    d->cropChoice->setCurrentIndex(index >= 0 ? index : 0);
    quietSet(d->originX, settings->getCropOriginX());
    quietSet(d->originY, settings->getCropOriginY());
    quietSet(d->width, settings->getCropWidth());
    quietSet(d->height, settings->getCropHeight());
}

void ImageTestingWidget::setCropEnabled(bool enable)
{
    d->cropChoice->setEnabled(enable);
}

void ImageTestingWidget::updateActions(bool, bool, bool) {}

// The index is not needed, as getCropSetting reads the data of the entry just chosen. The controls
// are switched before the delta goes out, so receivers find the panel in its new state.
void ImageTestingWidget::updateCropPreset(int)
{
    setControlsDisabled(getCropSetting() == TestingCropOff);
    onFramingDelta("Testing Crop Preset", true, true);
}

void ImageTestingWidget::validateInputs(InputSource source, int previous)
{
    int const x = getOriginX(), y = getOriginY(), w = getWidth(), h = getHeight();
    int const sw = getCropSourceWidth(), sh = getCropSourceHeight();
    switch (source) {
    case OriginX:
        if (w - 1 <= sw)
            quietSet(d->width, w - x - 1);
        else
            quietSet(d->originX, sw - (w - x - 1));
        break;
    case OriginY:
        if (h - 1 <= sh)
            quietSet(d->height, h - y - 1);
        else
            quietSet(d->originY, sh - (h - y - 1));
        break;
    // A width that would pass the right edge is taken back whole, not trimmed. With x = 100 and a
    // source width of 8192, 8092 is accepted because 100 + 8092 = 8192, while 8093 restores the
    // previous width. Height follows the same rule against the source height.
    case Width:
        if (x + w > sw)
            quietSet(d->width, previous);
        break;
    case Height:
        if (y + h > sh)
            quietSet(d->height, previous);
        break;
    }
}

// Validation runs first, so the framing in the delta already holds the corrected values. Its
// corrections go through quietSet, so one edit gives one framingDelta. The other three box slots
// keep this order too.
void ImageTestingWidget::onOriginXDelta(int previous, int)
{
    validateInputs(OriginX, previous);
    onFramingDelta("Framing Origin X", true, true);
}

void ImageTestingWidget::onOriginYDelta(int previous, int)
{
    validateInputs(OriginY, previous);
    onFramingDelta("Framing Origin Y", true, true);
}

void ImageTestingWidget::onWidthDelta(int previous, int)
{
    validateInputs(Width, previous);
    onFramingDelta("Framing Width", true, true);
}

void ImageTestingWidget::onHeightDelta(int previous, int)
{
    validateInputs(Height, previous);
    onFramingDelta("Framing Height", true, true);
}

void ImageTestingWidget::updateSourceWidth()
{
    onFramingDelta("Framing Source Width", true, true);
}

void ImageTestingWidget::updateSourceHeight()
{
    onFramingDelta("Framing Source Height", true, true);
}

// Emits the old and new framing side by side. d->current is not moved here, only in update: two
// edits of origin X from 0 to 10 and then to 20, with no update between them, both carry 0 as the
// old origin. The old side is a copy, so a receiver that keeps or changes it leaves d->current
// alone.
void ImageTestingWidget::onFramingDelta(QString name, bool notify, bool undoredo)
{
    ClipFramingSettingsPtr const next = getFramingSettings();
    ClipFramingSettingsPtr const old =
        d->current ? d->current->copy() : boost::make_shared<ClipFramingSettings>();
    emit framingDelta(name, old, next, notify, undoredo);
}

// The zero timer postpones the work until control is back in the event loop, when the reset has
// finished and the view has seen it. With the panel as context object, the call is dropped if the
// panel is destroyed first.
void ImageTestingWidget::onModelReset()
{
    QTimer::singleShot(0, this, &ImageTestingWidget::updateExpandedNodes);
}

// A reset clears the view's expansion and current row, so both are set up again each time.
// Repainting is held back meanwhile, which hides the steps in between. Making the new row current
// also runs onRowChanged, which sets the buttons.
void ImageTestingWidget::updateExpandedNodes()
{
    d->view->setUpdatesEnabled(false);
    d->model->restoreExpandedNodes();
    QModelIndex const meta = d->model->addDummyData("Meta", QModelIndex());
    d->view->setCurrentIndex(meta);
    d->view->setUpdatesEnabled(true);
}

// The persister takes the rectangle as the controls show it now. It lives on the stack, so the
// pointer given to addNewData is good only during that call. The new row has an empty name and
// opens for editing at once; an invalid index means that nothing was added.
void ImageTestingWidget::addPreset()
{
    FramingPresetFileDataPersister persister(getFramingSettings());
    QModelIndex const added = d->model->addNewData(&persister, d->view->currentIndex(), QString());
    if (added.isValid())
        d->view->edit(added);
}

void ImageTestingWidget::removeSelectedPreset()
{
    QModelIndex const current = d->view->currentIndex();
    // All three texts go in through one arg call, which replaces the markers in a single pass, so
    // a preset name that contains %3 is shown as typed.
    QString const question = QString("%1 \"%2\"?\n%3")
                                 .arg(tr("Are you sure you want to remove the crop rectangle"),
                                      d->model->getName(current), tr("This action cannot be undone."));
    TovaYesNoMessageBox ask(question, tr("Remove cropping"), this);
    // Only the answer 1 removes the preset; any other way of leaving the dialog keeps it.
    if (ask.exec() == 1)
        d->model->removeData(current);
}

// A temporary row has no file to read and yields a default framing named Meta. For other rows the
// file is read into the new framing, and a failed load gives null, which callers must test for.
ClipFramingSettingsPtr ImageTestingWidget::loadPreset(QModelIndex const& index)
{
    auto framing = boost::make_shared<ClipFramingSettings>();
    if (d->model->isTemporary(index)) {
        framing->setName("Meta");
        return framing;
    }
    FramingPresetFileDataPersister persister(framing);
    if (!d->model->loadData(&persister, index))
        return {};
    // Set after the load, so the name shown in the tree wins over one the file may have brought.
    framing->setName(d->model->getName(index));
    return framing;
}

ClipFramingSettingsPtr ImageTestingWidget::loadCurrentPreset()
{
    return loadPreset(d->view->currentIndex());
}

// Switches the loaded framing to TestingCropOn whatever setting the file held, so applying a
// preset turns the crop on. The framing only leaves through the signal; the panel's own controls
// are not changed here. A preset that fails to load ends the call without a signal.
void ImageTestingWidget::applyPreset()
{
    ClipFramingSettingsPtr const framing = loadCurrentPreset();
    if (!framing)
        return;
    framing->setCropSetting(ClipFramingSettings::CropSetting(TestingCropOn));
    emit applyToViewerRequested(framing);
}
