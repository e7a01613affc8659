/*
 * Shows a clip's metadata as a form with one label and one editor per column of the current mode's
 * model. A mode change deletes the whole form and builds it anew; initLayout reads from the
 * settings which rows show, and updateLayout applies that and stores it. The setClip overloads
 * give the clip or clips to the current model. For a full clip, its change signals also reload the
 * editors through onClipPropertiesChanged.
 */
#include "ui/browser/MetadataPanel.h"

#include "clip/Clip.h"
#include "clip/kinds/LazyClip.h"
#include "core/BoostConnectionList.h"
#include "core/TovaSettings.h"
#include "ui/bins/BrowserTableColumnsDialog.h"
#include "ui/bins/model/BinTableColumns.h"
#include "ui/browser/MetadataField.h"
#include "ui/browser/MetadataTableModel.h"
#include "ui/widgets/PixmapCache.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/viewer/ModeSettings.h"

#include <QFormLayout>
#include <QLabel>

namespace {

QString const settingsGroup = QStringLiteral("visible_metadata");
QString const stillsSettingsGroup = QStringLiteral("visible_stills_metadata");
QString const visibleKey = QStringLiteral("visible");
int const defaultVisibleRows = 18;

// The editor is tied to its row for good: entry type 1 at row 3 gives a spin box that reads and
// writes cell (3, 1). It is made without a parent and gets one when the form layout takes it.
// Unknown types become read-only labels.
MetadataField* makeField(BrowserTableColumn const& column, MultiClipTableModel* model, int row)
{
    switch (column.entryType()) {
    case 0:
        return new LineEditField(model, row);
    case 1:
        return new SpinBoxEditField(model, row);
    case 2:
        return new DoubleSpinBoxEditField(model, row);
    case 3:
        return new CheckBoxEditField(model, row);
    case 4:
        return new ComboBoxEditField(model, row, column.enumNames(), column.enumValues());
    case 5:
        return new StarRatingEditField(model, row);
    default:
        return new LabelField(model, row);
    }
}

} // namespace

MetadataPanel::MetadataPanel(QWidget* parent)
    : QWidget(parent), m_fullModel(new MultiClipTableModel(nullptr, false)),
      m_restrictedModel(new MultiClipTableModel(nullptr, true)), m_connections(new BoostConnectionList)
{
    // Made without a parent so that a host can place it. It must not be a direct child of this
    // panel, since setModeSetting deletes all of those.
    m_gearButton = TovaWidgetFactory::newPushButton();
    m_gearButton->setObjectName(QStringLiteral("GearButtonIndexWidget"));
    m_gearButton->setFocusPolicy(Qt::NoFocus);
    m_gearButton->setIcon(
        QIcon(PixmapCache::get(QStringLiteral(":/images/file_browser/emblem_system"), QString())));
    TovaMenu* menu = TovaWidgetFactory::newMenu(m_gearButton);
    menu->addAction(tr("Properties..."), this, &MetadataPanel::onPropertiesClicked);
    m_gearButton->setMenu(menu);
    setEnabled(false);
    setModeSetting(ModeMotion);
}

MetadataPanel::~MetadataPanel()
{
    // The slots capture this panel, so they are disconnected before anything is torn down.
    m_connections->removeAll();
    // Editors hold the models; they go first.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    if (m_gearButton && !m_gearButton->parent())
        delete m_gearButton;
}

bool MetadataPanel::usesStillsGroup() const
{
    return m_mode == ModeStillsImport || m_mode == ModeStillsColor || m_mode == ModeStillsExport;
}

// Only ModeStillsColor uses the restricted columns, while usesStillsGroup covers three modes:
// ModeStillsImport, for example, has the full model but the stills settings group.
MultiClipTableModel* MetadataPanel::getModel(ModeSettings const& mode) const
{
    return mode == ModeStillsColor ? m_restrictedModel.get() : m_fullModel.get();
}

MultiClipTableModel* MetadataPanel::currentModel() const
{
    return getModel(ModeSettings(m_mode));
}

void MetadataPanel::setModeSetting(ModeSettings const& mode)
{
    // Set first, because initLayout picks the model and the settings group by it.
    m_mode = mode;
    // The rows point to labels and editors that are deleted just below.
    m_rows.clear();
    // A widget takes a new layout only once the old one is gone. Deleting a layout does not delete
    // the widgets in it, so the children are deleted separately.
    delete m_form;
    m_form = nullptr;
    qDeleteAll(findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly));
    m_form = new QFormLayout;
    m_form->setContentsMargins(25, 5, 5, 5);
    m_form->setSpacing(3);
    m_form->setLabelAlignment(Qt::AlignLeft);
    setLayout(m_form);
    initLayout();
}

void MetadataPanel::initLayout()
{
    m_rows.clear();
    MultiClipTableModel* const model = currentModel();
    boost::shared_ptr<BinTableColumns> const columns = model->getRows();
    TovaSettings settings;
    int const stored = settings.beginReadArray(usesStillsGroup() ? stillsSettingsGroup : settingsGroup);
    for (int i = 0; i < columns->size(); ++i) {
        boost::shared_ptr<BrowserTableColumn> const column = columns->get(i);
        // With nothing stored, rows 0 to 17 show and row 18 onwards are hidden.
        bool visible = i < defaultVisibleRows;
        if (stored != 0) {
            settings.setArrayIndex(i);
            // Once something is stored, a column without an entry is hidden: with 20 entries
            // stored, column 20 does not show.
            visible = settings.value(visibleKey, false).toBool();
        }
        MetadataField* const field = makeField(*column, model, i);
        QLabel* const label = TovaWidgetFactory::newLabel(column->name());
        m_form->addRow(label, field);
        m_rows.append(MetadataRow{i, label, field, visible});
        // Keeps the column's own flag equal to the row's visibility; onPropertiesClicked reads
        // that flag back after the dialog.
        column->setEnabled(visible);
    }
    settings.endArray();
    updateLayout();
}

void MetadataPanel::updateLayout()
{
    {
        TovaSettings settings;
        settings.beginWriteArray(usesStillsGroup() ? stillsSettingsGroup : settingsGroup);
        for (MetadataRow const& row : m_rows) {
            // The array position is the column's index, the same one initLayout reads by, so the
            // order of m_rows does not matter here.
            settings.setArrayIndex(row.index);
            settings.setValue(visibleKey, row.visible);
            row.label->setVisible(row.visible);
            row.field->setVisible(row.visible);
        }
        settings.endArray();
    }
    // Showing or hiding rows changes the form's size. The cached layout is dropped and recomputed
    // at once, so that adjustSize works with the new size.
    m_form->invalidate();
    m_form->activate();
    adjustSize();
}

void MetadataPanel::onPropertiesClicked()
{
    boost::shared_ptr<BinTableColumns> const columns = currentModel()->getRows();
    BrowserTableColumnsDialog dialog(columns, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Relies on m_rows having the order of the columns, as initLayout builds it. If the dialog is
    // cancelled, this is not reached and the rows stay as they were.
    for (int i = 0; i < m_rows.size(); ++i)
        if (boost::shared_ptr<BrowserTableColumn> const column = columns->get(i))
            m_rows[i].visible = column->isEnabled();
    updateLayout();
}

void MetadataPanel::setClip(Clipptr_t const& clip)
{
    m_clip = clip;
    // Drops the connections to the previous clip first, so its changes no longer reload this
    // panel.
    m_connections->removeAll();
    LazyClipPtr lazy;
    if (clip) {
        auto changed = [this] { onClipPropertiesChanged(); };
        m_connections->add(clip->zarnInfoChanged.connect(changed));
        m_connections->add(clip->boundsChanged.connect(changed));
        m_connections->add(clip->posterFrameChanged.connect(changed));
        m_connections->add(clip->colorCorrectionChanged.connect(changed));
        m_connections->add(clip->currentLookChanged.connect(changed));
        m_connections->add(clip->vmkLoadFinished.connect(changed));
        m_connections->add(clip->framingChanged.connect(changed));
        // The models take lazy clips, so the clip is wrapped in one. For a null clip the pointer
        // stays empty, which disables the panel and clears the model's clip.
        lazy.reset(new TOVA::LazyClip(clip, 0, __FILE__, __LINE__));
    }
    setEnabled(bool(lazy));
    currentModel()->setClip(lazy);
}

void MetadataPanel::setClip(LazyClipPtr const& clip)
{
    setEnabled(bool(clip));
    currentModel()->setClip(clip);
}

// An empty list clears the model's clip, and a single clip takes the path for one clip. Only two
// or more reach the model as a list.
void MetadataPanel::setClip(QList<LazyClipPtr> const& clips)
{
    if (clips.isEmpty()) {
        setEnabled(false);
        currentModel()->setClip(LazyClipPtr());
    } else if (clips.size() == 1) {
        setClip(clips.first());
    } else {
        currentModel()->setClip(clips);
    }
}

void MetadataPanel::onClipPropertiesChanged()
{
    if (!m_clip)
        return;
    // Loops over a copy, so a change to m_rows during a reload cannot disturb the loop.
    QList<MetadataRow> const rows = m_rows;
    for (MetadataRow const& row : rows) {
        if (!row.field)
            continue;
        // Each reload is bracketed on the editor's own model, in the same way as in refreshField.
        row.field->getModel()->beginUiUpdate();
        row.field->updateField();
        row.field->getModel()->endUiUpdate();
    }
}
