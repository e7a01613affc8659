/*
 * Builds a two-row grid of pre and post frame counts in the constructor and then just reacts to
 * the camera. The constructor asks the camera which count parameters it supports, pairs a control
 * with a label for each, and places those labels beside an editor. From then on each control's
 * valueChanged signal reaches one of the four slots, which writes the number into the matching
 * label. The editors carry their own controls, so no slot here handles them.
 */
#include "ui/tether/RecordCountPage.h"

#include "camera/stream/Camera.h"
#include "ui/tether/CameraControl.h"
#include "ui/tether/CameraController.h"
#include "ui/tether/UIntEditor.h"

#include <QGridLayout>
#include <QLabel>

#include <climits>

namespace {

// The editor is made without a parent; adding it to the page's grid later gives it one, and with
// that an owner.
UIntEditor* countEditor(boost::shared_ptr<K7QStreamServer::Camera> const& camera, QString const& name)
{
    UIntEditor* const editor = new UIntEditor(camera, name, nullptr);
    // A QSpinBox stops at 99 by default and would clamp larger counts from the camera.
    editor->setRange(0, INT_MAX);
    editor->setMinimumWidth(80);
    return editor;
}

} // namespace

RecordCountPage::RecordCountPage(CameraController* controller, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    boost::shared_ptr<K7QStreamServer::Camera> const camera = controller->camera;
    m_preCount = countEditor(camera, QStringLiteral("MVN_PARAM_RECORD_PRE_FRAME_COUNT"));
    m_postCount = countEditor(camera, QStringLiteral("MVN_PARAM_RECORD_POST_FRAME_COUNT"));

    // Without a camera each query answers false, so the page still builds, with a title and an
    // editor in each row.
    auto const supports = [&](char const* name) { return camera && camera->supportsCommand(name); };
    bool const preAvailable = supports("MVN_PARAM_RECORD_PRE_FRAME_COUNT_AVAILABLE");
    bool const preActual = supports("MVN_PARAM_RECORD_PRE_FRAME_COUNT_ACTUAL");
    bool const postAvailable = supports("MVN_PARAM_RECORD_POST_FRAME_COUNT_AVAILABLE");
    bool const postActual = supports("MVN_PARAM_RECORD_POST_FRAME_COUNT_ACTUAL");

    using Slot = void (RecordCountPage::*)(unsigned int, unsigned int, QString const&);
    // The label is stored through the reference before the signal is connected and the value
    // requested, because the slots use the label without a null check.
    auto const bind = [&](UIntControl* control, QLabel*& label, Slot slot) {
        label = new QLabel(QStringLiteral("0"));
        connect(control, &UIntControl::valueChanged, this, slot);
        control->requestValue();
        return control;
    };
    // Where a count is unsupported its label stays null, which row() below takes as a column to
    // leave out.
    if (preAvailable)
        m_preAvailableControl =
            bind(new UIntControl(camera, "MVN_PARAM_RECORD_PRE_FRAME_COUNT_AVAILABLE", this), m_preAvailable,
                 &RecordCountPage::onPreCountAvailableChanged);
    if (preActual)
        m_preActualControl = bind(new UIntControl(camera, "MVN_PARAM_RECORD_PRE_FRAME_COUNT_ACTUAL", this),
                                  m_preActual, &RecordCountPage::onPreCountActualChanged);
    if (postAvailable)
        m_postAvailableControl =
            bind(new UIntControl(camera, "MVN_PARAM_RECORD_POST_FRAME_COUNT_AVAILABLE", this),
                 m_postAvailable, &RecordCountPage::onPostCountAvailableChanged);
    // Since this label exists even when unsupported, row() needs the separate hasActual flag and
    // cannot go by a null pointer.
    m_postActualControl.reset(
        bind(new UIntControl(camera, "MVN_PARAM_RECORD_POST_FRAME_COUNT_ACTUAL", nullptr), m_postActual,
             &RecordCountPage::onPostCountActualChanged));

    m_grid = new QGridLayout(this);
    m_grid->addWidget(new QLabel(QString()), 0, 0);
    int column = 1;
    // A heading appears when both rows have the column. With all four counts supported, Available,
    // Actual and Desired land in columns 1, 2 and 3; with none, Desired is in column 1.
    if (preAvailable && postAvailable)
        m_grid->addWidget(new QLabel(QStringLiteral("Available")), 0, column++);
    if (preActual && postActual)
        m_grid->addWidget(new QLabel(QStringLiteral("Actual")), 0, column++);
    m_grid->addWidget(new QLabel(QStringLiteral("Desired")), 0, column);

    // Each row counts its own columns, so a row supported differently from the header shifts its editor.
    auto const row = [&](int index, QString const& title, QLabel* available, QLabel* actual, bool hasActual,
                         UIntEditor* editor) {
        m_grid->addWidget(new QLabel(title), index, 0);
        int next = 1;
        if (available != nullptr)
            m_grid->addWidget(available, index, next++);
        if (hasActual)
            m_grid->addWidget(actual, index, next++);
        m_grid->addWidget(editor, index, next++);
        // One past the editor's column, hence the number of columns used: 4 with both labels, 2
        // with title and editor alone.
        return next;
    };
    row(1, QStringLiteral("Pre Count:"), m_preAvailable, m_preActual, preActual, m_preCount);
    m_postColumns =
        row(2, QStringLiteral("Post Count:"), m_postAvailable, m_postActual, postActual, m_postCount);
    if (!postActual) {
        m_postActual->setParent(this); // not laid out, but owned, and kept out of sight
        m_postActual->hide();
    }
}

// Defined here because the unique_ptr needs the complete UIntControl, which the header just
// declares.
RecordCountPage::~RecordCountPage() = default;

// Like the other three slots, this shows the current value and ignores the target value and
// display text.
void RecordCountPage::onPreCountAvailableChanged(unsigned int value, unsigned int, QString const&)
{
    m_preAvailable->setText(QString("%1").arg(value));
}

void RecordCountPage::onPreCountActualChanged(unsigned int value, unsigned int, QString const&)
{
    m_preActual->setText(QString("%1").arg(value));
}

void RecordCountPage::onPostCountAvailableChanged(unsigned int value, unsigned int, QString const&)
{
    m_postAvailable->setText(QString("%1").arg(value));
}

void RecordCountPage::onPostCountActualChanged(unsigned int value, unsigned int, QString const&)
{
    m_postActual->setText(QString("%1").arg(value));
}
