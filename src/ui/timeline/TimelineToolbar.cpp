/*
 * Lines up the sliders, the tool selector and two buttons made here in one row, and passes the
 * buttons' clicks on as the toolbar's own signals. It keeps no pointers to the parts; what a click
 * leads to is decided by whoever is connected.
 */
#include "ui/timeline/TimelineToolbar.h"

#include "ui/timeline/DraggableSlugButton.h"
#include "ui/timeline/TimelineToolDropDown.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

namespace {

void makeToolButton(QPushButton* button, QString const& name, QString const& open, QString const& closed,
                    QString const& tip)
{
    button->setFlat(true);
    button->setObjectName(name);
    button->setFixedWidth(20);
    button->setFixedHeight(20);
    button->setToolTip(tip);
    // The name serves both as object name and as selector, so the rules match this button and not
    // its child widgets: for splitButton the sheet begins with #splitButton:open. Each state can
    // have its own picture, though both callers below pass one picture for the two.
    button->setStyleSheet(QStringLiteral("#") + name + QStringLiteral(":open { border-image: url(") + open +
                          QStringLiteral("); }#") + name + QStringLiteral(":closed { border-image: url(") +
                          closed + QStringLiteral("); }"));
}

QLabel* label(QString const& text)
{
    QLabel* const result = new QLabel(text);
    // Right-aligned, so the text stands next to the slider that follows it in the row.
    result->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return result;
}

} // namespace

TimelineToolbar::TimelineToolbar(TimelineToolDropDown* tools, QSlider* widthSlider, QSlider* heightSlider,
                                 QWidget* parent)
    : QWidget(parent)
{
    DraggableSlugButton* const slug =
        new DraggableSlugButton(QStringLiteral("application/tova-timeline/placeholder-slug"));
    QString const slugImage = QStringLiteral(":/images/timeline/icons/slug_regular");
    makeToolButton(slug, QStringLiteral("addSlugButton"), slugImage, slugImage,
                   QStringLiteral("Drag to create a slug"));
    TovaPushButton* const split = TovaWidgetFactory::newPushButton();
    QString const splitImage = QStringLiteral(":/images/timeline/icons/split_regular");
    makeToolButton(split, QStringLiteral("splitButton"), splitImage, splitImage,
                   QStringLiteral("Split a clip at the scrubber position"));
    connect(slug, &QPushButton::clicked, this, &TimelineToolbar::addSlugClicked);
    connect(split, &QPushButton::clicked, this, &TimelineToolbar::splitButtonClicked);

    QHBoxLayout* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first and takes the spare width, which pushes the row to the right end, 10
    // pixels short of the edge.
    layout->addStretch(1);
    layout->addWidget(label(QStringLiteral("H:")));
    layout->addWidget(heightSlider);
    layout->addWidget(label(QStringLiteral("W:")));
    layout->addWidget(widthSlider);
    layout->addWidget(slug);
    layout->addWidget(split);
    layout->addWidget(tools);
    layout->addSpacing(10);
}
