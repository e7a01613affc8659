/*
 * Builds the import controls once, copies the import settings into them and copies them back on
 * confirmation. The folder list lives in a string-list model made with the page, so it can be
 * filled and read before any control exists, and the add and remove buttons edit only that model.
 * The folders reach the settings object through apply(), or alone through saveDirectorySettings().
 * The source-out box needs extra state, because the page must tell a value the user picked from a
 * default it merely displays.
 */
#include "ui/prefs/ZarnTovaPreferencesImportPage.h"

#include "prefs/ImportGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/PreferencesPageControls.h"
#include "ui/widgets/DirectoryListModel.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

using namespace PreferencesPageControls;

namespace {

// Until the user chooses, an edit list's source outs count as the frame after the edit unless the list's
// records show otherwise, so the page shows them exclusive.
int shownSourceOut(ImportGuiSettings const& settings)
{
    // Index 1 is Exclusive in the box. An unchosen setting gives 1 whatever tcSourceOut holds,
    // while a chosen 0 gives 0, Inclusive.
    return settings.tcSourceOutChosen ? settings.tcSourceOut : 1;
}

} // namespace

ZarnTovaPreferencesImportPage::ZarnTovaPreferencesImportPage(QWidget* parent)
    : QWidget(parent), mFolders(new DirectoryListModel(this))
{
}

// The folder model is a child of the page, so Qt deletes it and nothing is freed by hand.
ZarnTovaPreferencesImportPage::~ZarnTovaPreferencesImportPage() = default;

void ZarnTovaPreferencesImportPage::createWidgets()
{
    // A second run would create a duplicate set of controls, and Qt does not replace a layout that
    // is already installed.
    if (areWidgetsCreated())
        return;
    // The settings keep plain indexes into these lists, so the order of the entries is part of the
    // stored meaning: fps 3 is "25". An entry inserted in the middle would shift the values
    // already stored.
    mFps = newComboBox({tr("Clip"), "23.98", "24", "25", "29.97", "30", "50", "59.94", "60"}, {}, this);
    mDestination = newComboBox({tr("Active Bin"), tr("Timeline"), tr("Export")}, {}, this);
    mTimecode = newComboBox({tr("Absolute"), tr("Edge")}, {}, this);
    mSourceOut = newComboBox({tr("Inclusive"), tr("Exclusive")}, {}, this);
    // activated is raised only by the user, even when the same entry is picked again.
    // currentIndexChanged would miss that case and would also fire while setupWidgets() fills the
    // box.
    connect(mSourceOut, QOverload<int>::of(&QComboBox::activated), this, [this] { mSourceOutPicked = true; });
    mCheck3d = new QCheckBox(tr("Check for 3D Clip on Single File Only"), this);

    mAdd = TovaWidgetFactory::newPushButton(QStringLiteral("+"), this);
    mRemove = TovaWidgetFactory::newPushButton(QStringLiteral("-"), this);
    mAdd->setFixedSize(20, 20);
    mRemove->setFixedSize(20, 20);
    connect(mAdd, &QPushButton::clicked, this, &ZarnTovaPreferencesImportPage::onAddDir);
    connect(mRemove, &QPushButton::clicked, this, &ZarnTovaPreferencesImportPage::onRemoveDir);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mAdd);
    buttons->addWidget(mRemove);
    buttons->addStretch();

    mFolderView = new QListView(this);
    mFolderView->setModel(mFolders);
    mFolderView->resize(mFolderView->width(), 50);
    auto* folders = new QGroupBox(tr("Original K7Q Directories"), this);
    auto* folderLayout = new QVBoxLayout(folders);
    folderLayout->addWidget(mFolderView);
    folderLayout->addLayout(buttons);

    auto* edl = new QGroupBox(tr("EDL"), this);
    QFormLayout* edlForm = newFormLayout(edl);
    edlForm->addRow(tr("Source Out TC"), mSourceOut);
    edlForm->addRow(tr("Destination"), mDestination);

    auto* relinking = new QGroupBox(tr("Relinking"), this);
    auto* relinkLayout = new QVBoxLayout(relinking);
    relinkLayout->addWidget(new QLabel(tr("If unable to auto-relink:"), relinking));
    mReplaceWithSlug = new QCheckBox(tr("Replace With Slug"), relinking);
    mManualRelink = new QCheckBox(tr("Manual Relink"), relinking);
    // Checked before it joins the group, because an exclusive group does not check a button on its
    // own.
    mManualRelink->setChecked(true);
    // The exclusive group makes the two check boxes act like radio buttons: checking one clears
    // the other, and the checked one cannot be cleared by a click. That is why apply() reads only
    // mManualRelink.
    auto* group = new QButtonGroup(relinking);
    group->setExclusive(true);
    group->addButton(mReplaceWithSlug);
    group->addButton(mManualRelink);
    relinkLayout->addWidget(mReplaceWithSlug);
    relinkLayout->addWidget(mManualRelink);

    auto* timecode = new QGroupBox(tr("TimeCode"), this);
    QFormLayout* timecodeForm = newFormLayout(timecode);
    timecodeForm->addRow(tr("FPS"), mFps);
    timecodeForm->addRow(tr("Type"), mTimecode);

    mPrompt = new QCheckBox(tr("Prompt on Import"), this);

    auto* layout = new QVBoxLayout;
    layout->addWidget(folders);
    layout->addWidget(edl);
    layout->addWidget(timecode);
    layout->addWidget(relinking);
    layout->addWidget(mCheck3d);
    layout->addWidget(mPrompt);
    layout->addStretch();
    // This makes areWidgetsCreated() true, so it comes after all the controls that setupWidgets()
    // and apply() use without a null check.
    setLayout(layout);
}

void ZarnTovaPreferencesImportPage::setupWidgets(ZarnTovaPreferences const& preferences)
{
    auto const settings = preferences.getImportGuiSettings();
    if (!areWidgetsCreated() || !settings)
        return;
    updateDirectories(settings->sources);
    mFps->setCurrentIndex(settings->fps);
    mDestination->setCurrentIndex(settings->destination);
    mTimecode->setCurrentIndex(settings->timecode);
    mSourceOut->setCurrentIndex(shownSourceOut(*settings));
    // Filling the page starts a new round, so a pick made before it no longer counts as a choice.
    mSourceOutPicked = false;
    mPrompt->setChecked(settings->prompt);
    mCheck3d->setChecked(settings->check3d);
    (settings->relink ? mManualRelink : mReplaceWithSlug)->setChecked(true);
}

void ZarnTovaPreferencesImportPage::apply(ZarnTovaPreferences& preferences)
{
    auto const settings = preferences.getImportGuiSettings();
    if (!areWidgetsCreated() || !settings)
        return;
    settings->fps = mFps->currentIndex();
    settings->destination = mDestination->currentIndex();
    settings->timecode = mTimecode->currentIndex();
    // Only a choice the user made stays: until then each edit list says how its source outs count, and a
    // list without record times counts them as shown.
    if (settings->tcSourceOutChosen || mSourceOutPicked ||
        mSourceOut->currentIndex() != shownSourceOut(*settings)) {
        // Reached after an earlier choice, a pick on this visit, or an index changed by code,
        // which raises no activated signal. An unchosen setting with an untouched box has 1 on
        // both sides, so it stays unchosen.
        settings->tcSourceOut = mSourceOut->currentIndex();
        settings->tcSourceOutChosen = true;
    }
    settings->relink = mManualRelink->isChecked();
    settings->prompt = mPrompt->isChecked();
    settings->check3d = mCheck3d->isChecked();
    settings->sources = mFolders->stringList();
}

// Works without created controls, unlike apply(), because it needs only the model.
void ZarnTovaPreferencesImportPage::saveDirectorySettings(ZarnTovaPreferences& preferences)
{
    if (auto const settings = preferences.getImportGuiSettings())
        settings->sources = mFolders->stringList();
}

void ZarnTovaPreferencesImportPage::updateDirectories(QStringList const& folders)
{
    mFolders->setStringList(folders);
}

QStringList ZarnTovaPreferencesImportPage::directories() const
{
    return mFolders->stringList();
}

void ZarnTovaPreferencesImportPage::onAddDir()
{
    QStringList const listed = mFolders->stringList();
    // The dialog starts at the folder added last, or in the home directory when the list is empty.
    QString const start = listed.isEmpty() ? QDir::homePath() : listed.last();
    QString const chosen = TovaWidgetFactory::getExistingDirectory(this, tr("Choose New Directory"), start,
                                                                   QFileDialog::Options());
    // An empty result means the dialog was cancelled, and the list stays as it was.
    if (chosen.isEmpty())
        return;
    // Taken before the insertion, so it is the index of the new last row: with three folders
    // listed, row 3 is inserted empty and then receives the path.
    int const row = mFolders->rowCount();
    mFolders->insertRows(row, 1);
    mFolders->setData(mFolders->index(row), chosen);
}

void ZarnTovaPreferencesImportPage::onRemoveDir()
{
    // Without a view or a current row the index is invalid, and nothing is removed.
    QModelIndex const current = mFolderView ? mFolderView->currentIndex() : QModelIndex();
    if (current.isValid())
        mFolders->removeRows(current.row(), 1);
}
