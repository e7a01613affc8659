/*
 * Edits the audio matching preferences held in the AudioMatchSettings singleton and turns a button
 * click into a request for matching. A change in a control runs its handler, which writes the
 * field into the singleton and then calls saveSettings() to store it. loadSettings() goes the
 * other way, and because some controls signal on changes made by code too, loading can run
 * handlers as well. No matching is done here: the chosen folder travels with a signal to whoever
 * is connected.
 */
#include "ui/audio/AudioAutoMatchControlWidget.h"

#include "audio/AudioMatchSettings.h"
#include "core/TovaSettings.h"
#include "ui/bins/model/CopyAudioMetadataDialog.h"
#include "ui/widgets/ReadOnlyFieldKeys.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QPushButton* newFolderButton()
{
    QPushButton* button = TovaWidgetFactory::newPushButton(QStringLiteral("..."));
    button->setFixedSize(25, 20);
    return button;
}

// The user cannot type here, so the text changes only when code sets it after a load, a choice or
// a removal.
QLineEdit* newFolderField()
{
    auto* field = new QLineEdit;
    field->setReadOnly(true);
    ReadOnlyFieldKeys::install(field);
    return field;
}

// The item whose value is `value`, or none.
void selectValue(TovaDropDown* box, int value)
{
    // findData() gives -1 for a value that no item carries, and setting -1 clears the selection. A
    // stored rate of 44100, for example, leaves the rate box empty.
    box->setCurrentIndex(box->findData(value));
}

// An index of -1 reads as 0, which is also the real value of "Auto", so the rate and depth
// handlers test the index before calling this.
int valueAt(TovaDropDown* box, int index)
{
    return box->itemData(index).toInt();
}

} // namespace

AudioAutoMatchControlWidget::AudioAutoMatchControlWidget(QWidget* parent)
    : QWidget(parent), m_folder(newFolderField()), m_folderButton(newFolderButton()),
      m_rate(TovaWidgetFactory::newComboBox()), m_match(TovaWidgetFactory::newComboBox()),
      m_copy(new QCheckBox(tr("Copy Metadata"))), m_copyFields(newFolderButton()),
      m_autoMatch(TovaWidgetFactory::newPushButton(tr("Auto Match"))),
      m_preferred(new QGroupBox(tr("Preferred Auto Match Directory"))), m_preferredFolder(newFolderField()),
      m_preferredFolderButton(newFolderButton()), m_scanDepth(TovaWidgetFactory::newComboBox())
{
    // The number attached to an item is what gets stored, so labels can be translated without
    // touching saved settings.
    m_rate->addItem(tr("Auto"), 0);
    for (int rate : {47952, 48000, 48048, 96096})
        m_rate->addItem(QString::number(rate), rate);
    // Position and attached value must stay equal here: loading and onMatchToChanged() use the
    // position, while onAutoMatchClicked() switches on the value. Reordering the items would also
    // change the meaning of targets already stored.
    m_match->addItem(tr("Bin (all clips)"), 0);
    m_match->addItem(tr("Bin (selected clips)"), 1);
    m_match->addItem(tr("Clip in Viewer"), 2);
    for (int depth = 1; depth <= 9; ++depth)
        m_scanDepth->addItem(QString::number(depth), depth);
    m_autoMatch->setFixedSize(90, 20);
    // Unchecking a checkable group box also disables the folder and depth rows inside it.
    m_preferred->setCheckable(true);

    auto* preferredRows = new QVBoxLayout(m_preferred);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_preferredFolder);
    folderRow->addWidget(m_preferredFolderButton);
    preferredRows->addLayout(folderRow);
    auto* depthRow = new QHBoxLayout;
    depthRow->addWidget(TovaWidgetFactory::newLabel(tr("Scan Depth:")));
    depthRow->addWidget(m_scanDepth);
    depthRow->addStretch();
    preferredRows->addLayout(depthRow);

    // The grid and its rows start without a widget; adding the grid to the outer layout below
    // makes this widget the parent of their controls.
    auto* grid = new QGridLayout;
    grid->addWidget(TovaWidgetFactory::newLabel(tr("Folder:")), 0, 0);
    auto* matchFolderRow = new QHBoxLayout;
    matchFolderRow->addWidget(m_folder);
    matchFolderRow->addWidget(m_folderButton);
    grid->addLayout(matchFolderRow, 0, 1);
    grid->addWidget(TovaWidgetFactory::newLabel(tr("Rate:")), 1, 0);
    grid->addWidget(m_rate, 1, 1);
    grid->addWidget(TovaWidgetFactory::newLabel(tr("Match:")), 2, 0);
    grid->addWidget(m_match, 2, 1);
    auto* copyRow = new QHBoxLayout;
    copyRow->addStretch();
    copyRow->addWidget(m_copy);
    copyRow->addWidget(m_copyFields);
    grid->addLayout(copyRow, 3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_preferred);
    layout->addSpacing(10);
    layout->addLayout(grid);
    layout->addWidget(m_autoMatch);

    // activated comes only from the user's own choice, so loading a rate does not write it back.
    // The match and depth boxes use currentIndexChanged, which also fires when code moves the
    // selection.
    connect(m_rate, qOverload<int>(&QComboBox::activated), this,
            &AudioAutoMatchControlWidget::onRateOverrideChanged);
    connect(m_match, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AudioAutoMatchControlWidget::onMatchToChanged);
    connect(m_folderButton, &QPushButton::clicked, this, &AudioAutoMatchControlWidget::onChooseFolderClicked);
    // clicked is not sent by setChecked(), so loading leaves this handler alone; toggled, used for
    // the group box below, is sent in both cases.
    connect(m_copy, &QCheckBox::clicked, this,
            &AudioAutoMatchControlWidget::onCopyAudioMetadataCheckBoxClicked);
    connect(m_copyFields, &QPushButton::clicked, this,
            &AudioAutoMatchControlWidget::onCopyAudioMetadataButtonClicked);
    connect(m_autoMatch, &QPushButton::clicked, this, &AudioAutoMatchControlWidget::onAutoMatchClicked);
    connect(m_preferred, &QGroupBox::toggled, this,
            &AudioAutoMatchControlWidget::onPreferredAutoMatchToggled);
    connect(m_preferredFolderButton, &QPushButton::clicked, this,
            &AudioAutoMatchControlWidget::onChoosePreferredFolderClicked);
    m_scanDepth->setCurrentIndex(0);
    // Connected after the first depth is selected, so that starting value does not reach the
    // settings.
    connect(m_scanDepth, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AudioAutoMatchControlWidget::onPreferredScanDepthChanged);

    // Loading needs the items in place, and the button's state depends on the folder text that
    // loading sets, so these two calls come last and in this order.
    loadSettings();
    enableMatchButton();
}

void AudioAutoMatchControlWidget::loadSettings()
{
    AudioMatchSettings const& settings = AudioMatchSettings::instance();
    // Copies: setting a box can run a handler that writes the same field back.
    bool const enabled = settings.preferredMatchingEnabled;
    int const depth = settings.scanDepth;
    int const target = settings.matchTarget;
    m_folder->setText(settings.matchFolder);
    selectValue(m_rate, settings.matchRateOverride);
    // With 2 stored and position 0 showing, this runs onMatchToChanged(2) at once, which writes 2
    // back and saves.
    m_match->setCurrentIndex(target);
    m_copy->setChecked(settings.copyMetadata);
    m_preferredFolder->setText(settings.preferredMatchFolder);
    m_preferred->setChecked(enabled);
    // When the depth differs from the one shown, the handler also emits
    // preferredAutoMatchScanDepthChanged(), so listeners connected before a reload hear of it.
    selectValue(m_scanDepth, depth);
}

// Stores the singleton and not the controls, so a handler must write its field there before
// calling this.
void AudioAutoMatchControlWidget::saveSettings()
{
    boost::shared_ptr<TovaSettings> const settings = TovaWidgetFactory::newSettings(nullptr);
    AudioMatchSettings::instance().saveSettings(*settings);
}

// Has to run after each change of the folder text; loadSettings() leaves that to its caller.
void AudioAutoMatchControlWidget::enableMatchButton()
{
    m_autoMatch->setDisabled(m_folder->text().isEmpty());
}

// A box left without a selection (a stored value that matches no item) keeps the stored value.
void AudioAutoMatchControlWidget::onRateOverrideChanged(int index)
{
    if (index < 0)
        return;
    AudioMatchSettings::instance().matchRateOverride = valueAt(m_rate, index);
    saveSettings();
}

void AudioAutoMatchControlWidget::onMatchToChanged(int index)
{
    if (index < 0)
        return;
    AudioMatchSettings::instance().matchTarget = index;
    saveSettings();
}

void AudioAutoMatchControlWidget::onCopyAudioMetadataCheckBoxClicked(bool on)
{
    AudioMatchSettings::instance().copyMetadata = on;
    saveSettings();
}

void AudioAutoMatchControlWidget::onPreferredAutoMatchToggled(bool on)
{
    AudioMatchSettings::instance().preferredMatchingEnabled = on;
    saveSettings();
}

void AudioAutoMatchControlWidget::onPreferredScanDepthChanged(int index)
{
    if (index < 0)
        return;
    AudioMatchSettings::instance().scanDepth = valueAt(m_scanDepth, index);
    saveSettings();
    emit preferredAutoMatchScanDepthChanged();
}

void AudioAutoMatchControlWidget::onChooseFolderClicked()
{
    AudioMatchSettings& settings = AudioMatchSettings::instance();
    QString const start = settings.matchFolder.isEmpty() ? QDir::homePath() : settings.matchFolder;
    QString const folder =
        TovaWidgetFactory::getExistingDirectory(tr("Choose Audio Auto Match Folder"), start);
    // An empty answer changes nothing: field, setting and button stay as they were.
    if (folder.isEmpty())
        return;
    m_folder->setText(folder);
    settings.matchFolder = folder;
    // Reads the text of the field, so it must follow setText() above.
    enableMatchButton();
    saveSettings();
}

void AudioAutoMatchControlWidget::onChoosePreferredFolderClicked()
{
    AudioMatchSettings& settings = AudioMatchSettings::instance();
    QString const start =
        settings.preferredMatchFolder.isEmpty() ? QDir::homePath() : settings.preferredMatchFolder;
    QString const folder =
        TovaWidgetFactory::getExistingDirectory(tr("Choose Preferred Audio Auto Match Folder"), start);
    if (folder.isEmpty())
        return;
    m_preferredFolder->setText(folder);
    settings.preferredMatchFolder = folder;
    saveSettings();
    // Sent last, so a listener that looks in the singleton already finds the new folder there.
    emit preferredAutoMatchFolderChanged(folder);
}

void AudioAutoMatchControlWidget::onCopyAudioMetadataButtonClicked()
{
    CopyAudioMetadataDialog dialog;
    dialog.setModal(true);
    dialog.setSelectedFields(AudioMatchSettings::instance().copyMetadataFields);
    // The stored field selection is replaced only on acceptance; closing the dialog any other way
    // keeps it.
    if (dialog.exec() != QDialog::Accepted)
        return;
    AudioMatchSettings::instance().copyMetadataFields = dialog.getSelectedFields();
    saveSettings();
}

void AudioAutoMatchControlWidget::onAutoMatchClicked()
{
    // The button is disabled while this field is empty, so a click brings a folder; a direct call
    // of the slot has no such check.
    QString const folder = m_folder->text();
    switch (valueAt(m_match, m_match->currentIndex())) {
    case 0:
        emit autoMatchCurrentBinRequested(folder);
        break;
    case 1:
        emit autoMatchSelectedInCurrentBinRequested(folder);
        break;
    case 2:
        emit autoMatchClipInPlayerRequested(folder);
        break;
    default:
        break;
    }
}

void AudioAutoMatchControlWidget::onPreferredAudioMatchDirectoryRemoved()
{
    // If the box was checked, this runs onPreferredAutoMatchToggled(), which saves while the old
    // folder is still set. The save at the end stores the cleared folder, and the assignment below
    // covers a box that was already off.
    m_preferred->setChecked(false);
    m_preferredFolder->clear();
    AudioMatchSettings& settings = AudioMatchSettings::instance();
    settings.preferredMatchingEnabled = false;
    settings.preferredMatchFolder.clear();
    saveSettings();
}
