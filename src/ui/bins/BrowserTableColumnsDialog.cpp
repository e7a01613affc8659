/*
 * Lets the user tick the columns to show, narrow the list by a search, and save or load the ticks
 * as named sets in an ini file. Box i stands for column i throughout, and accept() relies on that
 * pairing to copy the ticks into the columns' enabled flags. The load menu is filled from the file
 * each time it opens, with each entry carrying its field names. The OK button is switched through
 * internalEnableOkButton, so that unticking the last box turns it off.
 */
#include "ui/bins/BrowserTableColumnsDialog.h"

#include "core/SettingsFile.h"
#include "core/ZarnApplication.h"
#include "core/ZarnUuid.h"
#include "ui/bins/BrowserTableColumnsManageFieldsDialog.h"
#include "ui/bins/model/BrowserTableColumn.h"
#include "ui/widgets/TovaInputDialog.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaPlatformStyle.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

BrowserTableColumnsDialog::BrowserTableColumnsDialog(boost::shared_ptr<BrowserTableColumns> const& columns,
                                                     QWidget* parent)
    : TovaDialog(parent), m_columns(columns), m_loadMenu(TovaWidgetFactory::newMenu(this)),
      m_manageAction(new QAction(tr("Manage..."), this)), m_holder(new QWidget), m_search(new QLineEdit(this))
{
    setWindowTitle(tr("Edit Fields"));
    auto* boxes = new QVBoxLayout(m_holder);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(0);
    if (m_columns)
        for (boost::shared_ptr<BrowserTableColumn> const& column : m_columns->getAll()) {
            // A null column still gets a box, unnamed and unticked, because leaving it out would
            // shift each later box to the wrong column.
            auto* box = new QCheckBox(column ? column->name() : QString(), m_holder);
            box->setChecked(column && column->isEnabled());
            box->setStyle(TovaPlatformStyle::get());
            // clicked() comes from the user and not from setChecked(), so code that sets many
            // boxes does not run the slot for each of them.
            connect(box, &QCheckBox::clicked, this, &BrowserTableColumnsDialog::onItemToggled);
            boxes->addWidget(box);
            m_boxes.append(box);
        }
    // The list fills the scroll area's height: the room left over goes below the boxes, so that the few a
    // search leaves stand together at the top instead of spreading over the whole height.
    boxes->addStretch(1);
    auto* scroll = new QScrollArea(this);
    // The scroll area takes ownership of m_holder, which was made without a parent.
    scroll->setWidget(m_holder);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_search->setPlaceholderText(tr("Type to search"));
    connect(m_search, &QLineEdit::textChanged, this, &BrowserTableColumnsDialog::onSearchTextChanged);
    connect(m_loadMenu, &QMenu::aboutToShow, this, &BrowserTableColumnsDialog::onAboutToShowLoadMenu);
    connect(m_loadMenu, &QMenu::triggered, this, &BrowserTableColumnsDialog::onLoadMenuActionSelected);

    auto button = [this](QString const& text) {
        TovaPushButton* made = TovaWidgetFactory::newPushButton(text, this);
        made->setFixedSize(90, 28);
        return made;
    };
    TovaPushButton* load = button(tr("Load"));
    load->setMenu(m_loadMenu);
    TovaPushButton* save = button(tr("Save..."));
    connect(save, &QAbstractButton::clicked, this, &BrowserTableColumnsDialog::onSaveClicked);
    TovaPushButton* all = button(tr("Select All"));
    connect(all, &QAbstractButton::clicked, this, [this] { checkAll(); });
    TovaPushButton* none = button(tr("Select None"));
    connect(none, &QAbstractButton::clicked, this, [this] { checkNone(); });

    QDialogButtonBox* box = TovaWidgetFactory::newOkCancelConnectedButtonBox(this);
    if (QAbstractButton* ok = TovaWidgetFactory::getOkButton(box))
        connect(this, &BrowserTableColumnsDialog::internalEnableOkButton, ok, &QAbstractButton::setEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->addSpacing(5);
    auto* files = new QHBoxLayout;
    files->addStretch(1);
    files->addWidget(load);
    files->addWidget(save);
    files->addStretch(1);
    layout->addLayout(files);
    auto* checks = new QHBoxLayout;
    checks->addStretch(1);
    checks->addWidget(all);
    checks->addWidget(none);
    checks->addStretch(1);
    layout->addLayout(checks);
    layout->addWidget(m_search);
    layout->addWidget(scroll);
    layout->addSpacing(5);
    layout->addWidget(box);
    layout->addSpacing(10);
    m_search->setFocus();
}

QString BrowserTableColumnsDialog::fieldSetsPath()
{
    QString const folder = ZarnApplication::appSettingsPath() + QStringLiteral("/Presets");
    // mkpath() also succeeds when the folder is already there, so no check is needed first.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/FieldSets.ini");
}

QSize BrowserTableColumnsDialog::sizeHint() const
{
    QScreen const* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return QSize(270, 600);
    return QSize(270, 3 * screen->availableGeometry().height() / 2);
}

void BrowserTableColumnsDialog::accept()
{
    // Boxes hidden by a search are written too, so filtering the list does not lose a tick.
    if (m_columns)
        for (int i = 0; i < m_boxes.size(); ++i)
            if (boost::shared_ptr<BrowserTableColumn> const column = m_columns->get(i))
                column->setEnabled(m_boxes[i]->isChecked());
    TovaDialog::accept();
}

void BrowserTableColumnsDialog::onSearchTextChanged(QString const& text)
{
    // Only visibility changes, the ticks stay. An empty text is contained in every name and so
    // brings all boxes back.
    for (QCheckBox* box : m_boxes)
        box->setVisible(box->text().contains(text, Qt::CaseInsensitive));
    m_holder->adjustSize();
}

void BrowserTableColumnsDialog::checkAll(bool checked)
{
    for (QCheckBox* box : m_boxes)
        box->setChecked(checked);
    // Called once by hand, since setChecked() sends no clicked(). Boxes hidden by a search are set
    // as well.
    onItemToggled(checked);
}

void BrowserTableColumnsDialog::onItemToggled(bool checked)
{
    // A tick proves that one box is on, so OK can be enabled without looking further. After an
    // untick the others are scanned: with two of three still on, the loop leaves at the first of
    // them and OK stays as it was.
    if (checked) {
        emit internalEnableOkButton(true);
        return;
    }
    for (QCheckBox const* box : m_boxes)
        if (box->isChecked())
            return;
    emit internalEnableOkButton(false);
}

void BrowserTableColumnsDialog::onAboutToShowLoadMenu()
{
    // clear() deletes the actions that the menu owns. m_manageAction belongs to the dialog, so it
    // survives and can be added again at the end.
    m_loadMenu->clear();
    SettingsFile sets(fieldSetsPath());
    for (QString const& group : sets.childGroups()) {
        sets.beginGroup(group);
        QAction* action = m_loadMenu->addAction(sets.value(QStringLiteral("name")).toString());
        action->setData(sets.value(QStringLiteral("fields")).toStringList());
        sets.endGroup();
    }
    m_loadMenu->addSeparator();
    m_loadMenu->addAction(m_manageAction);
}

void BrowserTableColumnsDialog::onLoadMenuActionSelected(QAction* action)
{
    if (!action)
        return;
    // Tested first because this action carries no field names, and an empty list given to
    // enableColumnsByName() would enable every column.
    if (action == m_manageAction) {
        showManageFieldsDialog();
        return;
    }
    if (!m_columns)
        return;
    enableColumnsByName(m_columns->getAll(), action->data().toStringList());
    // The boxes are read back from the columns and not from the names, so they also show the case
    // where no name matched and all columns were enabled.
    for (int i = 0; i < m_boxes.size(); ++i) {
        boost::shared_ptr<BrowserTableColumn> const column = m_columns->get(i);
        m_boxes[i]->setChecked(column && column->isEnabled());
    }
}

void BrowserTableColumnsDialog::enableColumnsByName(QList<boost::shared_ptr<BrowserTableColumn>> const& columns,
                                                    QStringList const& names)
{
    bool any = false;
    for (boost::shared_ptr<BrowserTableColumn> const& column : columns) {
        bool const listed = column && names.contains(column->name());
        any = any || listed;
        if (column)
            column->setEnabled(listed);
    }
    // A set saved from another table may fit nothing here: with columns "Name" and "Codec" and
    // only "Reel" listed, the first loop disables both and this one enables both again.
    if (!any)
        for (boost::shared_ptr<BrowserTableColumn> const& column : columns)
            if (column)
                column->setEnabled(true);
}

void BrowserTableColumnsDialog::showManageFieldsDialog()
{
    BrowserTableColumnsManageFieldsDialog manager;
    // Nothing is reloaded afterwards, as the load menu reads the file at its next opening.
    manager.exec();
}

void BrowserTableColumnsDialog::onSaveClicked()
{
    bool ok = false;
    QString const name = TovaInputDialog::getText(this, tr("Save Field Set"), tr("Name"), QLineEdit::Normal,
                                                  tr("New Set"), &ok);
    if (!ok || name.isEmpty())
        return;
    QStringList fields;
    // Takes the ticks as they stand now, hidden boxes included, without waiting for OK. The box
    // text is the column's name, which is what enableColumnsByName() compares.
    for (QCheckBox const* box : m_boxes)
        if (box->isChecked())
            fields << box->text();
    SettingsFile sets(fieldSetsPath());
    // The group is keyed by a generated id and not by the name, so a second set of the same name
    // does not replace the first, and a rename leaves the key alone.
    sets.beginGroup(ZarnUuid::generateUuid());
    sets.setValue(QStringLiteral("name"), name);
    sets.setValue(QStringLiteral("fields"), fields);
    sets.endGroup();
}
