/*
 * Builds two checkbox menus that filter the bin, one by clip type and one by rating and label, and
 * keeps their state in one layout file. Table rows become checkboxes inside menu actions, each
 * carrying its bit as the action's data. A click gathers the checked bits, saves them, then emits
 * the new mask and whether the filter counts as applied. Loading runs the other way, from file to
 * flags to boxes, and ends in the same two signals. The type filter is stored per workspace, the
 * rating and label filter once for all of them.
 */
#include "ui/bins/BinBrowserWidgetFilterMenu.h"

#include "core/SettingsFile.h"
#include "core/ZarnApplication.h"
#include "ui/viewer/ModeSettings.h"
#include "ui/widgets/BitFlagSettings.h"

#include <QCheckBox>
#include <QSettings>
#include <QSignalBlocker>
#include <QWidgetAction>

#include <boost/make_shared.hpp>

namespace {

struct Entry
{
    char const* text;
    // A single bit, unique within its table, since the checked boxes are ORed into one mask and
    // showKind finds a box by this value.
    int bit;
    char const* key;
    bool shown;
};

Entry const typeEntries[] = {
    {"2D Clips", 1, "clips2d", true},       {"TIFF/DPX", 512, "still_sequences", false},
    {"3D Clips", 2, "clips3d", true},       {"Still Clips", 256, "clipsStill", true},
    {"Audio Files", 128, "clipsWav", true}, {"Bins", 8, "bins", false},
    {"Sequences", 16, "sequences", false},
};

Entry const ratingEntries[] = {
    {"No Rating", 1, "0star", true}, {"1-star", 2, "1star", true},  {"2-star", 4, "2star", true},
    {"3-star", 8, "3star", true},    {"4-star", 16, "4star", true}, {"5-star", 32, "5star", true},
};

Entry const labelEntries[] = {
    {"No Label", 64, "NoLabel", true}, {"Orange", 128, "Orange", true},  {"Red", 256, "Red", true},
    {"Blue", 512, "Blue", true},       {"Purple", 1024, "Purple", true}, {"Green", 2048, "Green", true},
};

// The kinds whose hiding the "Show" button marks; bins, sequences and image sequences are hidden by default.
constexpr int markedTypeBits = 1 | 2 | 256 | 128;

QString layoutFile()
{
    return ZarnApplication::appPreferencesDir() + QStringLiteral("/Layout/BinPanel.ini");
}

QCheckBox* checkBox(QWidgetAction const* action)
{
    return qobject_cast<QCheckBox*>(action->defaultWidget());
}

// Receiver is a template parameter because both menus use this helper; it must have a
// notifyFlagsChanged that can be connected as a slot.
template <typename Receiver>
QWidgetAction* makeEntry(QMenu* menu, Entry const& entry, BitFlagSettings& flags, Receiver* receiver)
{
    auto* box = new QCheckBox(QString::fromLatin1(entry.text), menu);
    auto* action = new QWidgetAction(menu);
    // The action takes ownership of the box, and checkBox() later gets it back through
    // defaultWidget().
    action->setDefaultWidget(box);
    action->setData(entry.bit);
    // clicked fires for user clicks but not for setChecked, so filling the boxes from stored flags
    // does not save them again or emit a new mask.
    QObject::connect(box, &QCheckBox::clicked, receiver, &Receiver::notifyFlagsChanged);
    flags.addFlag(QString::fromLatin1(entry.key), entry.bit, entry.shown);
    return action;
}

int checkedBits(QList<QWidgetAction*> const& entries)
{
    int bits = 0;
    for (QWidgetAction* entry : entries)
        if (checkBox(entry)->isChecked())
            bits |= entry->data().toInt();
    return bits;
}

void showFlags(QList<QWidgetAction*> const& entries, BitFlagSettings const& flags)
{
    for (QWidgetAction* entry : entries) {
        QSignalBlocker const quiet(entry);
        checkBox(entry)->setChecked(flags.getFlagValue(entry->data().toInt()));
    }
}

// The workspaces that share one type filter: the two motion ones, the three stills ones, transcode alone.
QList<int> sharingWorkspaces(int workspace)
{
    // The comparisons rely on the order of ModeSettings: motion values lie below the stills ones,
    // and a value above ModeStillsExport shares its filter with no other workspace.
    if (workspace <= ModeMotionExport)
        return {ModeMotion, ModeMotionExport};
    if (workspace <= ModeStillsExport)
        return {ModeStillsImport, ModeStillsColor, ModeStillsExport};
    return {workspace};
}

} // namespace

BinBrowserWidgetFilterMenu::BinBrowserWidgetFilterMenu(QList<QString>* workspaceNames, QWidget* parent)
    : TovaMenu(parent), m_flags(boost::make_shared<BitFlagSettings>()), m_workspaceNames(workspaceNames)
{
    for (Entry const& entry : typeEntries)
        m_entries << makeEntry(this, entry, *m_flags, this);
    for (QWidgetAction* entry : m_entries)
        addAction(entry);
}

BinBrowserWidgetFilterMenu::~BinBrowserWidgetFilterMenu() = default;

// The union of the bits this menu can switch, 923 with the present table.
int BinBrowserWidgetFilterMenu::menuKinds()
{
    int kinds = 0;
    for (Entry const& entry : typeEntries)
        kinds |= entry.bit;
    return kinds;
}

bool BinBrowserWidgetFilterMenu::hidingFiles() const
{
    // True as soon as one marked kind is unchecked. With "Audio Files" off, the marked bits give
    // 259 instead of 387; unchecking "Bins" changes nothing here.
    return (checkedBits(m_entries) & markedTypeBits) != markedTypeBits;
}

void BinBrowserWidgetFilterMenu::loadSettings()
{
    // Without a name for the workspace there is no group to read, so the boxes stay as they are
    // and neither signal is sent.
    if (!m_workspaceNames || m_workspace >= m_workspaceNames->size())
        return;
    SettingsFile settings(layoutFile());
    settings.beginGroup(m_workspaceNames->at(m_workspace));
    settings.beginGroup(QStringLiteral("visibility"));
    settings.beginGroup(QStringLiteral("binbrowser"));
    m_flags->loadSettings(settings);
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
    showFlags(m_entries, *m_flags);
    // Loading marks the same kinds as a click does, "Still Clips" among them.
    bool const applied = hidingFiles();
    int mask = m_flags->getMask();
    if (m_workspace == ModeTranscode)
        mask |= TranscodeBinsBit;
    emit filterFlagsChanged(mask);
    emit showFilterAppliedSig(applied);
}

// Switches one kind on and never off. A bit without a box, or one already checked, leaves the
// filter and the file untouched.
void BinBrowserWidgetFilterMenu::showKind(int bit)
{
    for (QWidgetAction* entry : std::as_const(m_entries)) {
        if (entry->data().toInt() == bit && !checkBox(entry)->isChecked()) {
            checkBox(entry)->setChecked(true);
            // setChecked does not emit clicked, so the save and the signals have to be started by
            // hand.
            notifyFlagsChanged();
        }
    }
}

void BinBrowserWidgetFilterMenu::notifyFlagsChanged()
{
    int const bits = checkedBits(m_entries);
    bool const applied = hidingFiles();
    saveSettings(bits);
    emit filterFlagsChanged(bits);
    emit showFilterAppliedSig(applied);
}

void BinBrowserWidgetFilterMenu::saveSettings(int bits)
{
    // The flags follow the boxes even when the return below skips the file.
    m_flags->updateFlags(bits);
    if (!m_workspaceNames || m_workspace >= m_workspaceNames->size())
        return;
    SettingsFile settings(layoutFile());
    // Writes the same flags under every workspace of the group, so a change made in ModeMotion is
    // also found when ModeMotionExport loads. Members beyond the end of the name list are skipped.
    for (int workspace : sharingWorkspaces(m_workspace))
        if (workspace < m_workspaceNames->size())
            internalSaveSettings(settings, m_workspaceNames->at(workspace));
}

void BinBrowserWidgetFilterMenu::internalSaveSettings(QSettings& settings, QString const& workspace)
{
    // The group path must match the one loadSettings reads: workspace name, "visibility",
    // "binbrowser". Each beginGroup needs its endGroup, because the caller reuses the settings
    // object for the next workspace.
    settings.beginGroup(workspace);
    settings.beginGroup(QStringLiteral("visibility"));
    settings.beginGroup(QStringLiteral("binbrowser"));
    m_flags->saveSettings(settings);
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
}

void BinBrowserWidgetFilterMenu::setModeBinBrowserWidgetFilterMenu(ModeSettings const& mode)
{
    // Must run before m_workspace changes; otherwise the boxes of the workspace being left would
    // be stored under the one being entered.
    saveSettings(checkedBits(m_entries));
    m_workspace = int(mode);
    loadSettings();
}

BinBrowserWidgetFilterMetaMenu::BinBrowserWidgetFilterMetaMenu(QWidget* parent)
    : TovaMenu(parent), m_flags(boost::make_shared<BitFlagSettings>())
{
    // Ratings and labels share one flag set and one entry list, so the bits of the two tables must
    // not overlap: ratings use 1 to 32, labels 64 to 2048.
    for (Entry const& entry : ratingEntries) {
        m_entries << makeEntry(this, entry, *m_flags, this);
        addAction(m_entries.last());
    }
    addSeparator();
    for (Entry const& entry : labelEntries) {
        m_entries << makeEntry(this, entry, *m_flags, this);
        addAction(m_entries.last());
    }
}

BinBrowserWidgetFilterMetaMenu::~BinBrowserWidgetFilterMetaMenu() = default;

void BinBrowserWidgetFilterMetaMenu::loadSettings()
{
    {
        // The inner block destroys the settings object before the signals go out, so slots run
        // with no settings object from here still open on the file.
        SettingsFile settings(layoutFile());
        settings.beginGroup(QStringLiteral("filterMeta"));
        m_flags->loadSettings(settings);
        settings.endGroup();
    }
    showFlags(m_entries, *m_flags);
    // Twelve entries give 4095, the sum of all rating and label bits. This holds only while the
    // two tables together fill the lowest bits without a gap, so a new entry must take the next
    // free bit.
    int const all = (1 << m_entries.size()) - 1;
    emit filterFlagsChanged(m_flags->getMask());
    emit showFilterAppliedSig(checkedBits(m_entries) != all);
}

void BinBrowserWidgetFilterMetaMenu::notifyFlagsChanged()
{
    int const bits = checkedBits(m_entries);
    int const all = (1 << m_entries.size()) - 1;
    saveSettings(bits);
    emit filterFlagsChanged(bits);
    emit showFilterAppliedSig(bits != all);
}

void BinBrowserWidgetFilterMetaMenu::saveSettings(int bits)
{
    m_flags->updateFlags(bits);
    SettingsFile settings(layoutFile());
    settings.beginGroup(QStringLiteral("filterMeta"));
    m_flags->saveSettings(settings);
    settings.endGroup();
}
