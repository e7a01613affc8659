#pragma once

#include "ui/prefs/ZarnTovaPreferencesPage.h"

#include <QWidget>

class QPushButton;

// The "Cache" page: clears the on-disk cache folder (thumbnails, the clip metadata database, compiled GPU
// programs) after asking, and reports how it went. It holds no settings.
class ZarnTovaPreferencesCachePage : public QWidget, public ZarnTovaPreferencesPage
{
    Q_OBJECT

public:
    explicit ZarnTovaPreferencesCachePage(QWidget* parent = nullptr);

    QWidget* getWidget() override { return this; }
    QString getName() override { return QStringLiteral("Cache"); }
    void createWidgets() override;
    bool areWidgetsCreated() const override { return layout() != nullptr; }
    void setupWidgets(ZarnTovaPreferences const&) override {}
    void apply(ZarnTovaPreferences&) override {}

    QPushButton* clearButton() const { return mClear; }

    // Whether a path may be deleted whole as the cache folder: absolute, below a non-root folder.
    static bool isDeletableCacheFolder(QString const& folder);

public slots:
    void clearCache();

private:
    QPushButton* mClear = nullptr;
};
