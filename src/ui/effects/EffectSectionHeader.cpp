/*
 * Builds a row of line, centred title and line.
 */
#include "ui/effects/EffectSectionHeader.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace {

QFrame* line()
{
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::HLine);
    // Qt reads a colour with four components only as rgba.
    frame->setStyleSheet(QStringLiteral("color: rgba(67,67,67,255);"));
    return frame;
}

} // namespace

QHBoxLayout* EffectSectionHeader::create(QString const& title)
{
    // The row and its widgets have no parent yet; the caller takes them over by adding the row to
    // a widget's layout.
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    row->addWidget(line());
    row->addWidget(new QLabel(title), 0, Qt::AlignCenter);
    row->addWidget(line());
    return row;
}
