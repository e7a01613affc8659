#pragma once

#include "ui/export/settings/MetadataProvider.h"

#include <QWidget>

#include <array>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class SingleLineTextEdit;

// A one-line editor of a pattern of text and metadata tokens, with a menu of recent and common tokens, the
// full token list and a preview of the pattern filled from a demonstration clip.
class MetadataEditorWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TagActionCount = 10;
    // The settings key of the most recently inserted token names, newest first.
    static char const* const RecentTagsKey;

    MetadataEditorWidget(MetadataProviderPtr provider, QWidget* parent = nullptr);
    ~MetadataEditorWidget() override;

    QString getMetadataString() const;
    void setMetadataString(QString const& text);

    SingleLineTextEdit* textEdit() const { return m_edit; }
    QPushButton* menuButton() const { return m_button; }
    QLineEdit* preview() const { return m_preview; }
    QMenu* menu() const { return m_menu.get(); }
    QAction* otherAction() const { return m_otherAction; }

    static QStringList recentTags();

signals:
    void recentTagsChanged();

public slots:
    void updateMenuItems();
    void tagActionTriggered();
    void showMenu(bool checked);
    void otherActionTriggered();
    void editorTextChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void insertToken(QString const& name, int number);
    void recordRecentTag(QString const& name);

    std::unique_ptr<QMenu> m_menu;
    QAction* m_otherAction = nullptr;
    std::array<QAction*, TagActionCount> m_tagActions{};
    MetadataProviderPtr m_provider;
    SingleLineTextEdit* m_edit = nullptr;
    QPushButton* m_button = nullptr;
    QLineEdit* m_preview = nullptr;
    boost::shared_ptr<TOVA::Clip> m_previewClip;
    std::unique_ptr<TIMELINE::frame_t> m_previewFrame;
};
