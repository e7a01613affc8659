/*
 * Declares a preferences page with a single combo box, whose index apply compares with the stored
 * style.
 */
#pragma once

#include "ui/prefs/ZarnTovaPreferencesPage.h"

#include <QWidget>

class QComboBox;

// The "Timeline" page: the timeline window's thumbnail style.
class ZarnTovaPreferencesTimelinePage : public QWidget, public ZarnTovaPreferencesPage
{
    Q_OBJECT

public:
    explicit ZarnTovaPreferencesTimelinePage(QWidget* parent = nullptr);

    QWidget* getWidget() override { return this; }
    QString getName() override { return QStringLiteral("Timeline"); }
    void createWidgets() override;
    // True from the setLayout call that ends createWidgets, so it also tells that mThumbnailStyle
    // is set.
    bool areWidgetsCreated() const override { return layout() != nullptr; }
    void setupWidgets(ZarnTovaPreferences const& preferences) override;
    // Announces a changed style only.
    void apply(ZarnTovaPreferences& preferences) override;

    // Null until createWidgets has run.
    QComboBox* thumbnailStyleBox() const { return mThumbnailStyle; }

private:
    QComboBox* mThumbnailStyle = nullptr;
};
