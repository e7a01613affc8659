/*
 * Lets the user edit three transcode settings, two of them through a slider paired with a number
 * box. linkedRow builds each pair and keeps its halves equal, so setupWidgets and apply deal with
 * the sliders alone. Both return early when the widgets or the settings are absent.
 */
#include "ui/prefs/ZarnTovaPreferencesTranscodePage.h"

#include "prefs/TranscodeGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaSpinBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A slider and a number box over one range, each driving the other.
QHBoxLayout* linkedRow(QWidget* parent, int minimum, int maximum, TovaSliderFlat*& slider, TovaTextBox*& box)
{
    // slider and box are out parameters: the caller's members receive the new widgets, which the
    // parent owns.
    slider = new TovaSliderFlat(parent);
    slider->setOrientation(Qt::Horizontal);
    box = new TovaTextBox(parent);
    // Both get the same range before they are connected. With 1 to 6, each moves from 0 to 1 by
    // itself, so they start out equal.
    slider->setRange(minimum, maximum);
    box->setRange(minimum, maximum);
    // The two connections don't loop, because valueChanged comes only with a new value: slider to
    // 4 sets the box to 4, which sets the slider to 4 again, and there it ends.
    QObject::connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
    QObject::connect(box, QOverload<int>::of(&QSpinBox::valueChanged), slider, &QSlider::setValue);
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    row->addWidget(slider, 0, Qt::AlignLeft);
    row->addWidget(box, 0, Qt::AlignLeft);
    return row;
}

} // namespace

ZarnTovaPreferencesTranscodePage::ZarnTovaPreferencesTranscodePage(QWidget* parent) : QWidget(parent) {}

void ZarnTovaPreferencesTranscodePage::createWidgets()
{
    if (areWidgetsCreated())
        return;
    auto* layout = new QVBoxLayout;
    layout->addWidget(TovaWidgetFactory::newLabel(tr("Default Handle Size (Frames):"), this));
    layout->addLayout(linkedRow(this, 0, 100, mHandles, mHandlesBox));
    layout->addWidget(TovaWidgetFactory::newLabel(tr("Max Simultaneous Export Jobs (VOLTRun, Snapshots):"), this));
    layout->addLayout(linkedRow(this, 1, 6, mJobs, mJobsBox));
    mRenderImmediately = new QCheckBox(tr("Render Immediately"), this);
    layout->addWidget(mRenderImmediately);
    layout->addStretch(1);
    setLayout(layout);
}

void ZarnTovaPreferencesTranscodePage::setupWidgets(ZarnTovaPreferences const& preferences)
{
    auto const settings = preferences.getTranscodeGuiSettings();
    if (!areWidgetsCreated() || !settings)
        return;
    // The number boxes follow through the connections. A stored value outside the range is pulled
    // to its edge: 9 export jobs show as 6, and the next apply stores 6.
    mHandles->setValue(settings->transcodeHandles);
    mJobs->setValue(settings->maxExportJobs);
    mRenderImmediately->setChecked(settings->renderImmediately);
}

void ZarnTovaPreferencesTranscodePage::apply(ZarnTovaPreferences& preferences)
{
    auto const settings = preferences.getTranscodeGuiSettings();
    if (!areWidgetsCreated() || !settings)
        return;
    settings->transcodeHandles = mHandles->value();
    settings->maxExportJobs = mJobs->value();
    settings->renderImmediately = mRenderImmediately->isChecked();
    // Sent on each apply that gets this far, whether or not a value changed.
    preferences.notifyTranscodeGuiSettingsChanged();
}
