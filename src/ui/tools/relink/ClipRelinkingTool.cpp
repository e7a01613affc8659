/*
 * Runs the relinking as a modal dialog around a ClipRelinkingModel. A load slot fills the model
 * and shows the dialog only if there are rows. Double clicks and the search button then change the
 * new paths in the model alone, and accept writes them to the references before the dialog closes.
 * After an accepted run the notes of the references are shown; cancelling writes none of the
 * chosen paths.
 */
#include "ui/tools/relink/ClipRelinkingTool.h"

#include "ui/tools/relink/ClipRelinkingModel.h"
#include "ui/tools/relink/RelinkerSearchDialog.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

ClipRelinkingTool::ClipRelinkingTool(QWidget* parent)
    : TovaDialog(parent), m_model(new ClipRelinkingModel), m_table(new QTableView(this)),
      m_help(new QLabel(this))
{
    // The table does not own its model, so the dialog becomes the parent and deletes it.
    m_model->setParent(this);
    setWindowTitle(tr("Clip Relinker"));
    setMinimumSize(640, 480);

    m_table->setModel(m_model);
    m_table->setAutoFillBackground(false);
    m_table->setFrameShape(QFrame::StyledPanel);
    m_table->setFrameShadow(QFrame::Sunken);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setDragEnabled(false);
    m_table->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setIconSize(QSize(64, 64));
    m_table->setShowGrid(false);
    // A click on a row already selected edits the path in place, which leaves the double click
    // free for the file dialog.
    m_table->setEditTriggers(QAbstractItemView::SelectedClicked);
    m_table->horizontalHeader()->setSectionsClickable(false);
    m_table->verticalHeader()->setSectionsClickable(false);
    m_table->verticalHeader()->hide();
    // Both columns share the full width, so resizing the dialog resizes them.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A row that stays open says why in its cell: the text wraps and the row grows to hold it whole.
    m_table->setWordWrap(true);
    m_table->setTextElideMode(Qt::ElideNone);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A new column width wraps the text differently, so the row heights have to be worked out
    // again.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, m_table,
            [this] { m_table->resizeRowsToContents(); });
    connect(m_table, &QAbstractItemView::doubleClicked, this, &ClipRelinkingTool::onTableDoubleClick);

    m_help->setText(
        tr("Double click on an entry to select a file.\nIf the filenames match, the relinker will "
           "attempt to update all Original paths below the selected \nuntil no further matches are "
           "found."));
    // At the dialog's least width the long line would run behind the Search... button: it wraps instead.
    m_help->setWordWrap(true);
    TovaPushButton* search = TovaWidgetFactory::newPushButton(tr("Search..."), this);
    search->setFixedSize(90, 28);
    connect(search, &QPushButton::clicked, this, &ClipRelinkingTool::onSearchClicked);

    auto* top = new QHBoxLayout;
    top->addWidget(m_help, 1);
    top->addWidget(search);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(10, 10, 10, 0);
    content->addLayout(top);
    content->addSpacing(10);
    content->addWidget(m_table);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content);
    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this));
}

ClipRelinkingTool::~ClipRelinkingTool() = default;

void ClipRelinkingTool::onProjectLoadFileMap(ZarnProject::RelinkItemList const& items)
{
    // Reset first, so that a run without rows or a cancelled one leaves 0 rather than the count of
    // an earlier run.
    m_written = 0;
    // exec returns after accept has written the paths, so the notes read next belong to this
    // relink.
    if (m_model->setProjectFileMap(items) && exec() == QDialog::Accepted)
        showResultNotes();
}

void ClipRelinkingTool::showResultNotes()
{
    // Once the relinker is closed: what a relink changed beyond the path (a clip of another rate).
    QStringList const notes = m_model->resultNotes();
    if (notes.isEmpty())
        return;
    TovaMessageBox box(notes.join(QLatin1Char('\n')), windowTitle(), nullptr);
    box.exec();
}

void ClipRelinkingTool::onImportLoadEditEntries(import::EditEntryList* entries)
{
    m_written = 0;
    // Same course as for a project. A null list gives no rows, and the dialog stays closed.
    if (m_model->setImportEditEntries(entries) && exec() == QDialog::Accepted)
        showResultNotes();
}

void ClipRelinkingTool::onTableDoubleClick(QModelIndex const& index)
{
    // The dialog starts from the file chosen last. The pattern names the same six endings that the
    // model's folder search accepts; a type added to one needs adding to the other, or it could be
    // picked by hand but not found by a search.
    QString const chosen = TovaWidgetFactory::getOpenFileName(
        tr("Select File"), m_lastFile,
        QStringLiteral("PELLIX Clip File (*.K7Q *.DPX *.TIF *.TIFF *.WAV *.MP3)"));
    if (chosen.isEmpty())
        return;
    // A double click in either column sets the new path, since the model takes edits for column 1
    // alone. With several rows this also searches the chosen file's folder for the rest.
    m_model->setData(m_model->index(index.row(), 1), chosen, Qt::EditRole);
    m_lastFile = chosen;
}

void ClipRelinkingTool::onSearchClicked()
{
    RelinkerSearchDialog dialog;
    // The search runs to its end before this returns. It changes the table only; the references
    // wait for accept.
    if (dialog.exec() == QDialog::Accepted)
        m_model->relinkFrom(dialog.getSearchDirectories());
}

void ClipRelinkingTool::accept()
{
    // Must come before the base call, which ends exec and lets the load slot go on to the notes.
    m_written = m_model->updateFileReferences();
    TovaDialog::accept();
}
