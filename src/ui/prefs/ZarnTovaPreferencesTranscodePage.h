/*
 * Declares a preferences page that keeps each of its two numbers in a slider and a linked number
 * box, and its one switch in a check box.
 */
#pragma once

#include "ui/prefs/ZarnTovaPreferencesPage.h"

#include <QWidget>

class QCheckBox;
class TovaSliderFlat;
class TovaTextBox;

// The "Transcode" page: default handle frames, simultaneous export jobs and immediate rendering.
class ZarnTovaPreferencesTranscodePage : public QWidget, public ZarnTovaPreferencesPage
{
    Q_OBJECT

public:
    explicit ZarnTovaPreferencesTranscodePage(QWidget* parent = nullptr);

    QWidget* getWidget() override { return this; }
    QString getName() override { return QStringLiteral("Transcode"); }
    void createWidgets() override;
    // The layout is set last in createWidgets, so once it is there the widget pointers below are
    // set too.
    bool areWidgetsCreated() const override { return layout() != nullptr; }
    void setupWidgets(ZarnTovaPreferences const& preferences) override;
    void apply(ZarnTovaPreferences& preferences) override;

    // The accessors return null before createWidgets. Setting either half of a slider and box pair
    // moves the other.
    TovaSliderFlat* handlesSlider() const { return mHandles; }
    TovaTextBox* handlesBox() const { return mHandlesBox; }
    TovaSliderFlat* jobsSlider() const { return mJobs; }
    TovaTextBox* jobsBox() const { return mJobsBox; }
    QCheckBox* renderImmediatelyCheckBox() const { return mRenderImmediately; }

private:
    // Ranges from 0 to 100 frames; apply reads this slider, not its box.
    TovaSliderFlat* mHandles = nullptr;
    TovaTextBox* mHandlesBox = nullptr;
    // Ranges from 1 to 6, so at least one job is allowed.
    TovaSliderFlat* mJobs = nullptr;
    TovaTextBox* mJobsBox = nullptr;
    QCheckBox* mRenderImmediately = nullptr;
};
