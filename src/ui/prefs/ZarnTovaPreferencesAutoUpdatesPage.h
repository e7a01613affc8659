#pragma once

#include "ui/prefs/ZarnTovaPreferencesPage.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class TovaDropDown;

// The "Updates" page, present only with an update feed: whether and how often the program looks for
// updates by itself.
class ZarnTovaPreferencesAutoUpdatesPage : public QWidget, public ZarnTovaPreferencesPage
{
    Q_OBJECT

public:
    explicit ZarnTovaPreferencesAutoUpdatesPage(QWidget* parent = nullptr);
    ~ZarnTovaPreferencesAutoUpdatesPage() override;

    QWidget* getWidget() override { return this; }
    QString getName() override { return tr("Updates"); }
    void createWidgets() override;
    bool areWidgetsCreated() const override { return layout() != nullptr; }
    void setupWidgets(ZarnTovaPreferences const& preferences) override;
    void apply(ZarnTovaPreferences& preferences) override;

    QCheckBox* automaticCheckBox() const;
    TovaDropDown* intervalBox() const;

private:
    struct Controls;
    std::unique_ptr<Controls> d;
};
