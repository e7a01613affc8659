/*
 * Builds the saved looks panel and links its list view, its two buttons and the table model. User
 * input goes to the model, which runs commands; the results come back as model signals that move
 * the selection, switch the remove button and notify clients. The widget never edits the clip's
 * looks itself. It also listens to the shown clip, so that a finished load refreshes the rows.
 */
#include "ui/tools/look/LookManagerWidget.h"

#include "clip/Clip.h"
#include "core/BoostConnectionList.h"
#include "ui/tools/look/LookManagerTableModel.h"
#include "ui/widgets/TovaNoFocusItemDelegate.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

LookManagerWidget::LookManagerWidget(QWidget* parent)
    : QWidget(parent), m_view(new QListView(this)), m_model(new LookManagerTableModel(this)),
      m_removeButton(nullptr), m_connections(boost::make_shared<BoostConnectionList>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 5, 5, 5);
    layout->setSpacing(0);
    layout->addSpacing(2);
    auto* title = new QLabel(QStringLiteral("Saved Looks"), this);
    title->setObjectName(QStringLiteral("BlackBackgroundLabel"));
    layout->addWidget(title);

    m_view->setAlternatingRowColors(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_view->setViewMode(QListView::ListMode);
    m_view->setMovement(QListView::Static);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setWordWrap(true);
    m_view->setItemDelegate(new TovaNoFocusItemDelegate(m_view));
    m_view->setDragEnabled(true);
    m_view->setDragDropMode(QAbstractItemView::DragOnly);
    m_view->setModel(m_model);
    layout->addWidget(m_view);
    layout->addSpacing(10);

    auto* buttons = new QHBoxLayout;
    QPushButton* add = TovaWidgetFactory::newPushButton(QStringLiteral("+"), this);
    m_removeButton = TovaWidgetFactory::newPushButton(QStringLiteral("-"), this);
    for (QPushButton* button : {add, m_removeButton}) {
        button->setFixedSize(20, 20);
        button->setToolTip(QString());
    }
    buttons->addWidget(add);
    buttons->addSpacing(2);
    buttons->addWidget(m_removeButton);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &LookManagerWidget::addLook);
    connect(m_removeButton, &QPushButton::clicked, this, &LookManagerWidget::removeLook);
    connect(m_model, &LookManagerTableModel::setLookRequested, this, &LookManagerWidget::setCurrentLook);
    connect(m_model, &QAbstractItemModel::modelReset, this, &LookManagerWidget::onModelReset);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &LookManagerWidget::onModelRowsInserted);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &LookManagerWidget::onModelRowsRemoved);
    // Joined signal to signal: the model's request leaves the panel as its own updateLookSettings.
    connect(m_model, &LookManagerTableModel::updateClientsRequested, this, &LookManagerWidget::updateLookSettings);
    connect(m_view, &QListView::clicked, this, &LookManagerWidget::onClicked);
    enableRemoveButton();
}

LookManagerWidget::~LookManagerWidget() = default;

// At least one look has to stay: with one row the button is off, with two it is on.
void LookManagerWidget::enableRemoveButton()
{
    m_removeButton->setEnabled(m_model->rowCount() > 1);
}

// A selected look that fits the clip is copied, and the copy's name is opened for editing. The row
// count is read after the copy, so with three looks the copy is row 3 of now four. A selected look
// of another colour version is not copied; a new look is added instead.
void LookManagerWidget::addLook()
{
    QModelIndex const current = m_view->currentIndex();
    if (!current.isValid() || m_model->clipsColorVersionMatchesLooksColorVersion(current)) {
        if (current.isValid())
            m_model->copyLook(current);
        m_view->edit(m_model->index(m_model->rowCount() - 1, 0));
        return;
    }
    m_model->addNewLook();
}

void LookManagerWidget::removeLook()
{
    m_model->removeLook(m_view->currentIndex());
}

// A null clip is ignored, so the panel keeps showing the last one. Setting the same clip again
// keeps the selection, unless its colour version has changed, since names and flags depend on it.
void LookManagerWidget::setClip(const Clipptr_t& clip)
{
    if (!clip)
        return;
    if (clip == m_clip && clip->getColorVersion() == m_model->getClipsColorVersion())
        return;
    m_clip = clip;
    m_model->setClip(clip);
    // The former clip's connection has to go first, or its load would still refresh this panel.
    m_connections->removeAll();
    m_connections->add(clip->vmkLoadFinished.connect([this] { onVmkLoaded(); }));
}

// Goes straight to the model, because the panel's own setClip would return early for the same
// clip.
void LookManagerWidget::onVmkLoaded()
{
    if (m_clip)
        m_model->setClip(m_clip);
}

// Moves the selection only. The view does not emit clicked for this, so no second command results.
void LookManagerWidget::setCurrentLook(const ClipLookSettingsPtr& look)
{
    m_view->setCurrentIndex(m_model->indexOfLook(look));
}

void LookManagerWidget::onClicked(const QModelIndex& index)
{
    m_model->setCurrentLook(index);
}

// A reset clears the view's current row, so the clip's active look is selected again.
void LookManagerWidget::onModelReset()
{
    m_view->setCurrentIndex(m_model->indexOfCurrentLook());
    enableRemoveButton();
}

// The selection is left alone here, as the command asks for it after the row is in.
void LookManagerWidget::onModelRowsInserted(QModelIndex, int, int)
{
    enableRemoveButton();
}

void LookManagerWidget::onModelRowsRemoved(QModelIndex, int, int)
{
    enableRemoveButton();
}
