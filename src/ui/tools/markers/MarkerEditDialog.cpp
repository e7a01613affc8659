/*
 * Runs a modal dialog over one marker and turns an accepted edit into a single modify command.
 * Each run rebuilds the widgets, fills them from the marker and waits for the user; the marker
 * itself is not written here, since the new values travel in a copy. The member pointers to the
 * fields are valid only from the first run on, and each run replaces them.
 */
#include "ui/tools/markers/MarkerEditDialog.h"

#include "clip/K7QMarker.h"
#include "ui/tools/markers/MarkerCommands.h"
#include "ui/widgets/StarRatingWidget.h"
#include "ui/widgets/TovaSpinBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAbstractTextDocumentLayout>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <climits>

MarkerEditDialog::MarkerEditDialog(QWidget* parent) : TovaDialog(parent) {}

bool MarkerEditDialog::exec(boost::shared_ptr<K7QMarker> const& marker, Clipptr_t const& clip,
                            MarkerListModel* model)
{
    if (!marker)
        return false;
    m_marker = marker;
    // Must come before setMarker, which writes into the widgets made here.
    initUi();
    setMarker();
    bool const accepted = QDialog::exec() == QDialog::Accepted;
    if (accepted) {
        // The command gets the untouched marker and a copy with the new values, so both states are
        // at hand. The frame number is not read back from its field.
        boost::shared_ptr<K7QMarker> const values = m_marker->copy();
        values->setName(m_name->text());
        values->setComment(m_comment->toPlainText());
        values->setRating(m_rating->starCount());
        MarkerCommands::executeCommand(MarkerCommands::makeModifyCommand(model, m_marker, values, clip, nullptr));
    }
    m_marker.reset();
    return accepted;
}

void MarkerEditDialog::initUi()
{
    // The old layout goes first, because a widget that still has one does not take another.
    // Deleting the children leaves the field pointers of the last run dangling until they are
    // assigned again below.
    delete layout();
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    setWindowTitle(tr("Edit Marker"));

    m_name = new QLineEdit(this);
    m_comment = new QPlainTextEdit(this);
    m_comment->setTabChangesFocus(true);
    m_comment->setFixedWidth(200);
    QTextDocument* document = m_comment->document();
    // The document is still empty, so its first block is one line high; 15 pixels would give a
    // field of 60.
    int const lineHeight =
        int(document->documentLayout()->blockBoundingRect(document->firstBlock()).height());
    m_comment->setFixedHeight(4 * lineHeight);
    m_frame = TovaWidgetFactory::newSpinBox(this);
    m_frame->setReadOnly(true);
    // A spin box clamps setValue to its range, so the range has to be wide before setMarker runs:
    // with QSpinBox's default of 0 to 99, frame 1500 would show as 99.
    m_frame->setRange(0, INT_MAX);
    m_rating = new StarRatingWidget(this);

    auto* grid = new QGridLayout;
    auto label = [this](QString const& text, Qt::Alignment alignment) {
        QLabel* l = TovaWidgetFactory::newLabel(text, this);
        l->setAlignment(alignment);
        return l;
    };
    grid->addWidget(label(tr("Name:"), Qt::AlignRight | Qt::AlignVCenter), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(label(tr("Comment:"), Qt::AlignRight | Qt::AlignTop), 1, 0);
    grid->addWidget(m_comment, 1, 1);
    grid->addWidget(label(tr("Frame Number:"), Qt::AlignRight | Qt::AlignVCenter), 2, 0);
    grid->addWidget(m_frame, 2, 1);
    grid->addWidget(label(tr("Rating:"), Qt::AlignRight | Qt::AlignVCenter), 3, 0);
    grid->addWidget(m_rating, 3, 1);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(10, 10, 10, 10);
    inner->addLayout(grid);
    inner->addSpacing(10);
    inner->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(inner);
    setFixedSize();
}

void MarkerEditDialog::setMarker()
{
    m_name->setText(m_marker->getName());
    m_name->selectAll();
    m_comment->setPlainText(m_marker->getComment());
    m_frame->setValue(int(m_marker->getFrameNumber()));
    m_rating->setStarCount(m_marker->getRating());
}
