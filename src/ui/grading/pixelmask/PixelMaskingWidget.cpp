/*
 * Builds the pixel masking panel and joins the scene widget, the table model and the table view by
 * signals. Checking the edit button does not itself start masking: the toggle goes to the scene,
 * whose answer arrives in checkEnablePixelMasking, and that slot emits enablePixelMasking with the
 * verdict. setClipViewer hands a new clip to the model and refills the labels. List edits go from
 * the view or the buttons to the model, and its redraw requests are relayed to the scene, so
 * connectTo has to run before they can reach the viewer.
 */
#include "ui/grading/pixelmask/PixelMaskingWidget.h"

#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "ui/grading/pixelmask/PixelMaskingTableModel.h"
#include "ui/grading/pixelmask/PixelMaskingTableView.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>

#include <memory>

PixelMaskingWidget::PixelMaskingWidget(QWidget* parent)
    : QWidget(parent), m_editingButton(TovaWidgetFactory::newCheckablePushButton(tr("Enable Editing"), this)),
      m_position(new QLabel(this)), m_cameraPin(new QLabel(" ", this)), m_resolution(new QLabel(" ", this)),
      m_removeButton(TovaWidgetFactory::newPushButton("-", this)),
      m_storeButton(TovaWidgetFactory::newPushButton(tr("Store List"), this)),
      m_recallButton(TovaWidgetFactory::newPushButton(tr("Recall List"), this)),
      m_model(new PixelMaskingTableModel(this)), m_view(new PixelMaskingTableView(this))
{
    m_editingButton->setToolTip(tr("Double click pixel in player to add it to the list"));
    m_editingButton->setFixedSize(100, 25);
    m_removeButton->setFixedSize(20, 20);
    m_storeButton->setToolTip(
        tr("Stores the pixel masks for this PIN resolution combination in the preferences."));
    m_storeButton->setFixedSize(70, 20);
    m_recallButton->setToolTip(
        tr("Recalls the pixel masks stored in the preferences for this PIN resolution combination."));
    m_recallButton->setFixedSize(70, 20);
    m_recallButton->setEnabled(false);
    // The view gets the selection model for this list in setModel, so this has to come before the
    // connection to selectionModel() below; a later setModel would replace that object and lose
    // the connection.
    m_view->setModel(m_model);

    auto* group = new QGroupBox(tr("Add Pixel Masks"), this);
    group->setAlignment(Qt::AlignHCenter);
    auto* groupLayout = new QVBoxLayout(group);
    auto* editingRow = new QHBoxLayout();
    editingRow->addStretch();
    editingRow->addWidget(m_editingButton);
    editingRow->addStretch();
    groupLayout->addLayout(editingRow);
    auto* positionRow = new QHBoxLayout();
    positionRow->addWidget(new QLabel(tr("Pixel Location:"), group));
    positionRow->addWidget(m_position);
    positionRow->addStretch();
    groupLayout->addLayout(positionRow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 35, 10);
    layout->addWidget(group);
    layout->addSpacing(10);
    auto* listLayout = new QVBoxLayout();
    auto* resolutionRow = new QHBoxLayout();
    resolutionRow->addWidget(new QLabel(tr("Clip Resolution:"), this));
    resolutionRow->addWidget(m_resolution);
    resolutionRow->addStretch();
    listLayout->addLayout(resolutionRow);
    auto* pinRow = new QHBoxLayout();
    pinRow->addWidget(new QLabel(tr("Camera Pin:"), this));
    pinRow->addWidget(m_cameraPin);
    pinRow->addStretch();
    listLayout->addLayout(pinRow);
    listLayout->addWidget(m_view);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addWidget(m_removeButton);
    buttonRow->addStretch();
    buttonRow->addWidget(m_storeButton);
    buttonRow->addWidget(m_recallButton);
    listLayout->addLayout(buttonRow);
    layout->addLayout(listLayout);

    // Signal to signal: the toggle's bool is dropped and the redraw request goes on to the scene
    // attached in connectTo.
    connect(m_editingButton, &QAbstractButton::toggled, this,
            &PixelMaskingWidget::refreshCurrentVideoWindowFrame);
    connect(m_model, &PixelMaskingTableModel::refreshCurrentVideoWindowFrame, this,
            &PixelMaskingWidget::refreshCurrentVideoWindowFrame);
    connect(m_model, &PixelMaskingTableModel::enableLoadPresetButton, m_recallButton, &QWidget::setEnabled);
    connect(m_view, &PixelMaskingTableView::pixelMaskChecked, m_model,
            &PixelMaskingTableModel::enablePixelMaskChecked);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PixelMaskingWidget::onSelectionChanged);
    connect(m_removeButton, &QAbstractButton::clicked, this, &PixelMaskingWidget::removeSelectedPixelMasks);
    connect(m_storeButton, &QAbstractButton::clicked, m_model, &PixelMaskingTableModel::saveCameraPixelMasks);
    connect(m_recallButton, &QAbstractButton::clicked, m_model,
            &PixelMaskingTableModel::loadCameraPixelMasks);
    setButtonsEnabled();
}

// The scene widget is known here only as a QObject, so the connections use signature strings,
// which Qt matches at run time: a renamed signal or slot still compiles but no longer connects. A
// second call with the same scene would double the connections. A null scene widget connects
// nothing.
void PixelMaskingWidget::connectTo(QObject*, QObject* sceneWidget)
{
    if (!sceneWidget)
        return;
    // The toggle is a question to the scene; checkedEnablePixelMasking2 carries back the state and
    // nine conditions, and enablePixelMasking returns the verdict.
    connect(m_editingButton, SIGNAL(toggled(bool)), sceneWidget, SIGNAL(checkEnablePixelMasking(bool)));
    connect(sceneWidget, SIGNAL(pixelMaskingPositionUpdated(const QPointF&)), this,
            SLOT(updateCurrentPosition(const QPointF&)));
    connect(sceneWidget, SIGNAL(setPixelMaskingCheckboxEnabled(bool)), this,
            SLOT(onSetPixelMaskingCheckboxEnabled(bool)));
    connect(sceneWidget,
            SIGNAL(checkedEnablePixelMasking2(bool, bool, bool, bool, bool, bool, bool, bool, bool, bool)),
            this, SLOT(checkEnablePixelMasking(bool, bool, bool, bool, bool, bool, bool, bool, bool, bool)));
    connect(this, SIGNAL(enablePixelMasking(bool)), sceneWidget, SLOT(onPixelMaskingEnabled(bool)));
    // The signature picks the QPointF overload of the model's two addPixelMask slots; the point
    // does not pass through this widget.
    connect(sceneWidget, SIGNAL(addPixelMask(const QPointF&)), m_model, SLOT(addPixelMask(const QPointF&)));
    connect(sceneWidget, SIGNAL(turnOffPixelMaskEditing()), this, SLOT(turnOffPixelMaskEditing()));
    connect(this, SIGNAL(refreshCurrentVideoWindowFrame()), sceneWidget, SLOT(redrawCurrentFrame()));
}

void PixelMaskingWidget::updateCurrentPosition(QPointF const& pos)
{
    // At most six significant digits: 1023.5 and 88 show as "1023.5 88".
    m_position->setText(QString("%1 %2").arg(pos.x(), 0, 'g', 6).arg(pos.y(), 0, 'g', 6));
}

void PixelMaskingWidget::onSetPixelMaskingCheckboxEnabled(bool enable)
{
    // Unchecking emits toggled(false) if the button was checked, so the scene hears of it as it
    // does after a click, and editing is not left on behind a button that cannot be clicked.
    if (!enable)
        m_editingButton->setChecked(false);
    m_editingButton->setEnabled(enable);
}

void PixelMaskingWidget::setClipViewer(Clipptr_t const& viewerClip)
{
    m_model->setViewerClip(viewerClip);
    // A model reset clears the selection without emitting selectionChanged, so the remove button
    // is updated by hand.
    setButtonsEnabled();
    QString pin = " ";
    QString resolution = " ";
    boost::shared_ptr<ClipMetadataStore> const store = viewerClip ? viewerClip->getMetadata() : nullptr;
    if (store) {
        if (store->items.contains(ClipMetadata::CameraPin))
            pin = store->getItem(ClipMetadata::CameraPin).value.toString();
        // Both sizes are needed: 4096 and 2160 give "4096x2160", while one alone leaves the blank.
        if (store->items.contains(ClipMetadata::ImageWidth) &&
            store->items.contains(ClipMetadata::ImageHeight))
            resolution = store->getItem(ClipMetadata::ImageWidth).value.toString() + "x" +
                         store->getItem(ClipMetadata::ImageHeight).value.toString();
        m_recallButton->setEnabled(m_model->pixelMaskPresetExists(viewerClip));
    }
    m_cameraPin->setText(pin);
    m_resolution->setText(resolution);
}

void PixelMaskingWidget::turnOffPixelMaskEditing()
{
    m_editingButton->setChecked(false);
}

void PixelMaskingWidget::checkEnablePixelMasking(bool pmEnabled, bool k7qclipLoaded, bool isColor,
                                                 bool hasPin, bool validResolution, bool thrummIsOff,
                                                 bool validCrop, bool validFit, bool validFlip,
                                                 bool validRotation)
{
    if (!pmEnabled) {
        m_position->clear();
        emit enablePixelMasking(false);
        return;
    }
    struct Condition
    {
        bool met;
        char const* line;
    };
    // QT_TR_NOOP marks the texts for translation but leaves them as plain literals; tr()
    // translates them when the message is put together, in array order.
    Condition const conditions[] = {
        {k7qclipLoaded, QT_TR_NOOP("\n* No K7Q clip in viewer.")},
        {isColor, QT_TR_NOOP("\n* Only color clips may be used for pixel masking.")},
        {hasPin, QT_TR_NOOP("\n* Cameras must have a valid PIN to use pixel masking")},
        {validResolution, QT_TR_NOOP("\n* Debayer resolution must be set to full.")},
        {thrummIsOff, QT_TR_NOOP("\n* Disable ZARN Thrumm")},
        {validCrop, QT_TR_NOOP("\n* Crop must be set to \"No Crop\" in the Framing control panel.")},
        {validFit, QT_TR_NOOP("\n* Fit must be set to \"Fit Width\" in the Framing control panel.")},
        {validFlip, QT_TR_NOOP("\n* Horizontal and Vertical image flip must be disabled.")},
        {validRotation, QT_TR_NOOP("\n* Clip rotation must be disabled.")},
    };
    QString message = tr("Please correct the following issues before entering Pixel Masking mode: \n");
    bool allMet = true;
    // Does not stop at the first failure, so one message names everything to correct: a clip that
    // is not color and has a crop set gives two lines.
    for (Condition const& condition : conditions) {
        if (!condition.met) {
            allMet = false;
            message += tr(condition.line);
        }
    }
    if (allMet) {
        emit enablePixelMasking(true);
        return;
    }
    std::unique_ptr<TovaMessageBox> box(TovaWidgetFactory::newMessageBox(message, tr("Notification"), this));
    box->exec();
    box.reset();
    // If the button was checked, this emits toggled(false), which asks the scene again. The signal
    // after it goes out even when the button was already unchecked and setChecked stayed silent.
    m_editingButton->setChecked(false);
    emit enablePixelMasking(false);
}

void PixelMaskingWidget::onSelectionChanged(QItemSelection const&, QItemSelection const&)
{
    setButtonsEnabled();
}

void PixelMaskingWidget::setButtonsEnabled()
{
    // The selection model is null as long as the view has no model.
    m_removeButton->setEnabled(m_view->selectionModel() && m_view->selectionModel()->hasSelection());
}

void PixelMaskingWidget::removeSelectedPixelMasks()
{
    // Taken before the model changes, with one column 0 index for each fully selected row. The
    // selection is cleared afterwards so that it does not carry over to the rows that remain.
    QModelIndexList const rows = m_view->selectionModel()->selectedRows(0);
    m_model->removePixelMasks(rows);
    m_view->clearSelection();
    setButtonsEnabled();
}
