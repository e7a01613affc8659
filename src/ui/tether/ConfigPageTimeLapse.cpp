/*
 * Lays out two titled rows and hands each editor the controller's camera with the parameter name
 * it edits, so this page reads and writes nothing itself. The controller must be non-null when the
 * page is built.
 */
#include "ui/tether/ConfigPageTimeLapse.h"

#include "ui/tether/CameraController.h"
#include "ui/tether/UIntEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <climits>

ConfigPageTimeLapse::ConfigPageTimeLapse(CameraController* controller, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags),
      m_frames(
          new UIntEditor(controller->camera, QStringLiteral("MVN_PARAM_RECORD_TIMELAPSE_FRAMES"), nullptr)),
      m_interval(new FloatDisplayUIntEditor(controller->camera,
                                            QStringLiteral("MVN_PARAM_RECORD_TIMELAPSE_INTERVAL"), nullptr))
{
    m_frames->setRange(1, INT_MAX);
    m_frames->setMinimumWidth(80);
    // The interval may be zero while the frame count starts at 1. Both stop at INT_MAX.
    m_interval->setRange(0.0, double(INT_MAX));
    m_interval->setSingleStep(0.04);
    m_interval->setMinimumWidth(80);

    QVBoxLayout* const rows = new QVBoxLayout(this);
    // Both editors are created without a parent. The layout installed on this dialog adopts them,
    // so the dialog deletes them.
    auto const row = [&](QString const& title, QWidget* editor) {
        QHBoxLayout* const line = new QHBoxLayout;
        line->addWidget(new QLabel(title));
        line->addStretch();
        line->addWidget(editor);
        rows->addLayout(line);
    };
    row(QStringLiteral("Frame Count:"), m_frames);
    row(QStringLiteral("Interval:"), m_interval);
}
