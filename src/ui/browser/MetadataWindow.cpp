#include "ui/browser/MetadataWindow.h"

#include "clip/kinds/LazyClip.h"
#include "ui/bins/BinMetadataFilterModel.h"
#include "ui/bins/BinMetadataTableView.h"
#include "ui/bins/BrowserTableColumnsDialog.h"
#include "ui/browser/MetadataWindowTableModel.h"
#include "ui/widgets/TovaContextMenuButton.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaNoFocusItemDelegate.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The file name up to its first dot.
QString baseName(QString const& path)
{
    return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
}

} // namespace

MetadataWindow::MetadataWindow(bool restricted, QWidget* parent)
    : MetadataTableDialog(parent), m_model(new MetadataWindowMultiClipTableModel(restricted, this))
{
}

void MetadataWindow::showClips(QStringList const& paths)
{
    QList<LazyClipPtr> clips;
    for (QString const& path : paths)
        clips.append(LazyClipPtr(new TOVA::LazyClip(path, 0, __FILE__, __LINE__)));
    showClips(clips);
}

void MetadataWindow::showClips(QList<LazyClipPtr> const& clips)
{
    if (clips.isEmpty() || m_view)
        return;
    m_clips = clips;
    initUi(m_clips);
    m_model->setClip(m_clips);
    show();
    TovaWidgetFactory::centerOnScreen(this);
}

void MetadataWindow::setClip(Clipptr_t const& clip)
{
    if (!m_view) {
        initUi({});
        // A window that follows the current clip survives being closed.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    LazyClipPtr const lazy(clip ? new TOVA::LazyClip(clip, 0, __FILE__, __LINE__) : nullptr);
    m_clips = {lazy};
    m_chooser->clear();
    m_chooser->addItem(lazy ? baseName(lazy->getPath()) : QString(), 0);
    m_model->setClip(lazy);
}

void MetadataWindow::initUi(QList<LazyClipPtr> const& clips)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Metadata"));

    TovaMenu* menu = TovaWidgetFactory::newMenu(this);
    menu->addAction(tr("Edit Rows..."), this, &MetadataWindow::filterRows);
    TovaPushButton* menuButton = TovaContextMenuButton::create(menu, this);
    menuButton->setFocusPolicy(Qt::NoFocus);

    m_chooser = new QComboBox(this);
    if (clips.size() > 1)
        m_chooser->addItem(tr("Multiple Clips (see below)"), -1);
    for (int i = 0; i < clips.size(); ++i)
        m_chooser->addItem(clips[i] ? baseName(clips[i]->getPath()) : QString(), i);
    connect(m_chooser, qOverload<int>(&QComboBox::activated), this, &MetadataWindow::onClipChanged);

    buildTable(m_model, m_model->getRows(), QStringLiteral("MetadataWindowView"));
    m_view->horizontalHeader()->hide();

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_chooser, 1);
    top->addWidget(menuButton);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 10);
    body->addWidget(m_search);
    body->addWidget(m_view);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body);
    m_search->setFocus();
}

void MetadataWindow::filterRows()
{
    BrowserTableColumnsDialog dialog(m_model->getRows());
    if (dialog.exec() == QDialog::Accepted)
        updateRowVisibility();
}

void MetadataWindow::onClipChanged(int entry)
{
    int const chosen = m_chooser->itemData(entry).toInt();
    if (chosen < 0) {
        if (m_clips.size() == 1)
            m_model->setClip(m_clips.first());
        else
            m_model->setClip(m_clips);
    } else if (chosen < m_clips.size()) {
        m_model->setClip(m_clips[chosen]);
    }
}
