/*
 * Edits a pattern of text and tokens, with a menu button beside the edit and a read-only preview
 * below it. A pick from the menu or the full list ends in insertToken, which records the name as
 * recent and puts the token into the edit; the text change then refreshes the preview. Recent
 * names live in the settings and unused default names in a static list, so editors in one process
 * share both. Each editor has its own menu actions, which updateMenuItems fills.
 */
#include "ui/export/settings/MetadataEditorWidget.h"

#include "clip/kinds/PhonyClip.h"
#include "core/TovaSettings.h"
#include "frames/FrameRequest.h"
#include "ui/export/settings/MetadataList.h"
#include "ui/export/settings/SingleLineTextEdit.h"
#include "ui/widgets/TovaIconTable.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

char const* const MetadataEditorWidget::RecentTagsKey = "recent_metadata_tags";

namespace {

// Shared by every editor of the process; names inserted anywhere leave it, and the next editor built
// after it ran empty fills it again.
QStringList& defaultMenuEntries()
{
    static QStringList entries;
    return entries;
}

// The names are written without delimiters, the form tagActionTriggered passes to getTokenNumber.
// Their order is the order in which they fill the menu.
void fillDefaultEntries()
{
    if (!defaultMenuEntries().isEmpty())
        return;
    defaultMenuEntries() = QStringList{QStringLiteral("clip name"),
                                       QStringLiteral("reel ID"),
                                       QStringLiteral("camera"),
                                       QStringLiteral("FPS"),
                                       QStringLiteral("clip #"),
                                       QStringLiteral("preferred timecode"),
                                       QStringLiteral("timestamp"),
                                       QStringLiteral("frame #"),
                                       QStringLiteral("export batch frame #"),
                                       QStringLiteral("export batch frame count")};
}

} // namespace

// The menu has no parent and is deleted through its unique_ptr, while the tag actions belong to
// the widget. The body must use m_provider, because the parameter has already been moved from.
MetadataEditorWidget::MetadataEditorWidget(MetadataProviderPtr provider, QWidget* parent)
    : QWidget(parent), m_menu(std::make_unique<QMenu>()), m_provider(std::move(provider)),
      m_previewClip(new PhonyClip), m_previewFrame(std::make_unique<TIMELINE::frame_t>())
{
    fillDefaultEntries();
    m_menu->setObjectName(QStringLiteral("MetadataButtonMenu"));
    for (auto& action : m_tagActions) {
        action = new QAction(this);
        m_menu->addAction(action);
        connect(action, &QAction::triggered, this, &MetadataEditorWidget::tagActionTriggered);
    }
    m_menu->addSeparator();
    m_otherAction = m_menu->addAction(tr("Other..."));
    connect(m_otherAction, &QAction::triggered, this, &MetadataEditorWidget::otherActionTriggered);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_edit = new SingleLineTextEdit(m_provider, this);
    m_edit->setObjectName(QStringLiteral("MetadataEditorWidgetLineEdit"));
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("MetadataEditorWidgetMenuButton"));
    TovaIconTable::apply(m_button);
    m_button->setFlat(true);
    m_button->setCheckable(true);
    m_button->setIconSize(QSize(16, 16));
    m_button->setFixedSize(22, 22);
    // A click on the button must not take the focus from the edit, since insertToken uses the
    // focus to decide where the token goes.
    m_button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_edit);
    row->addWidget(m_button);
    column->addLayout(row);
    m_preview = new QLineEdit(this);
    m_preview->setObjectName(QStringLiteral("MetadataPreview"));
    m_preview->setReadOnly(true);
    column->addWidget(m_preview);

    connect(m_edit, &QPlainTextEdit::textChanged, this, &MetadataEditorWidget::editorTextChanged);
    connect(m_button, &QPushButton::toggled, this, &MetadataEditorWidget::showMenu);
    updateMenuItems();
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
MetadataEditorWidget::~MetadataEditorWidget() = default;

QString MetadataEditorWidget::getMetadataString() const
{
    return m_edit->toPlainText();
}

// Drops each empty-choice token, so "a|(none)|b" becomes "ab". Setting the text also refreshes the
// preview through textChanged.
void MetadataEditorWidget::setMetadataString(QString const& text)
{
    QString cleaned = text;
    cleaned.remove(QStringLiteral("|(none)|"));
    m_edit->setPlainText(cleaned);
}

QStringList MetadataEditorWidget::recentTags()
{
    TovaSettings settings;
    return settings.value(QLatin1String(RecentTagsKey)).toStringList();
}

// Recent names take the first slots and defaults fill the rest: with 3 recent names, slots 0 to 2
// show them and slots 3 to 9 show the first 7 defaults. Ten recent names leave no room for
// defaults.
void MetadataEditorWidget::updateMenuItems()
{
    QStringList const recent = recentTags();
    int const n = std::min<int>(recent.size(), TagActionCount);
    for (int i = 0; i < n; ++i) {
        m_tagActions[i]->setText(recent.at(i));
        m_tagActions[i]->setData(recent.at(i));
    }
    if (recent.size() <= TagActionCount - 1) {
        QStringList const& defaults = defaultMenuEntries();
        for (int i = n, d = 0; i < TagActionCount && d < defaults.size(); ++i, ++d) {
            m_tagActions[i]->setText(defaults.at(d));
            m_tagActions[i]->setData(defaults.at(d));
        }
    }
}

// One slot serves the ten tag actions and finds the chosen one through sender(), so a direct call
// does nothing.
void MetadataEditorWidget::tagActionTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !m_provider)
        return;
    // A copy is needed: insertToken refills the menu and thereby changes this action's data.
    QString const name = action->data().toString();
    int const number = m_provider->getTokenNumber(name);
    if (number != -1)
        insertToken(name, number);
}

void MetadataEditorWidget::otherActionTriggered()
{
    MetadataList list(m_provider, this);
    if (list.exec() != QDialog::Accepted || !m_provider)
        return;
    QString const name = list.getSelectedMetadataToken();
    int const number = m_provider->getTokenNumber(name);
    // -1 means that the provider does not know the name; then nothing is inserted or recorded.
    if (number != -1)
        insertToken(name, number);
}

void MetadataEditorWidget::showMenu(bool checked)
{
    if (!checked)
        return;
    m_menu->setMinimumWidth(m_edit->width() + m_button->width());
    // exec blocks until the menu closes, so the button stays down while it is open. Releasing the
    // button emits toggled(false), which enters this slot again and returns at the first test.
    m_menu->exec(m_edit->mapToGlobal(QPoint(0, m_edit->height())));
    m_button->setChecked(false);
}

// Needs a provider, which both callers check. With the focus in the edit the token replaces the
// selection or lands at the caret; otherwise it goes after the existing text.
void MetadataEditorWidget::insertToken(QString const& name, int number)
{
    recordRecentTag(name);
    QString const token = m_provider->getTokenString(number, true);
    if (m_edit->hasFocus()) {
        m_edit->textCursor().insertText(token);
    } else {
        m_edit->appendPlainText(token);
    }
}

void MetadataEditorWidget::recordRecentTag(QString const& name)
{
    // A used name leaves the defaults so that the menu does not offer it a second time beside its
    // recent entry.
    defaultMenuEntries().removeAll(name);
    QStringList recent = recentTags();
    // Removing before prepending moves a repeated name to the front: FPS added to [camera, FPS]
    // gives [FPS, camera].
    recent.removeAll(name);
    recent.prepend(name);
    while (recent.size() > TagActionCount)
        recent.removeLast();
    {
        TovaSettings settings;
        settings.setValue(QLatin1String(RecentTagsKey), recent);
    }
    // The new list must already be in the settings, because updateMenuItems reads it from there.
    // Other editors' menus are not touched here; the signal announces the change.
    updateMenuItems();
    emit recentTagsChanged();
}

// Expands the pattern with the demonstration clip and zero for the three frame numbers. Without a
// provider the preview keeps its text.
void MetadataEditorWidget::editorTextChanged()
{
    if (!m_provider)
        return;
    m_preview->setText(m_provider->expandString(getMetadataString(), *m_previewFrame, m_previewClip, 0, 0, 0));
}

// A plain QWidget subclass has to draw PE_Widget itself for style sheet backgrounds and borders to
// appear.
void MetadataEditorWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
