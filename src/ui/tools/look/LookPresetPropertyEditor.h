#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QFrame;
class QScrollArea;
namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

// One check box per parameter of a look preset's image-processing module; each choice is written as the
// attribute enabled="true"/"false" on the parameter's element. Edits the caller's document in place, so
// it must not outlive it.
class LookPresetPropertyEditor : public QWidget
{
    Q_OBJECT
public:
    explicit LookPresetPropertyEditor(QWidget* parent = nullptr);

    void addLooksSettings(tinyxml2::XMLElement* look);
    void addItem(QString const& name, QString const& caption, tinyxml2::XMLElement& parent,
                 QString const& orderKey);
    void addItem(QStringList const& names, QString const& caption, tinyxml2::XMLElement& parent,
                 QString const& orderKey);
    void updateLookSettings();

    QList<QCheckBox*> checkBoxes() const { return m_boxes; }

public slots:
    void checkAll();
    void checkNone();
    void checkAll(bool checked);

private:
    QFrame* m_frame;
    QScrollArea* m_scroll;
    QList<QCheckBox*> m_boxes;
    QList<QStringList> m_names;
    QList<QList<tinyxml2::XMLElement*>> m_parents;
    QList<QString> m_orderKeys;
};

// The modal dialog around the editor; OK writes the boxes into the document, Cancel writes nothing.
class LookPresetPropertyEditorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LookPresetPropertyEditorDialog(QWidget* parent = nullptr);

    void addLooksSettings(tinyxml2::XMLElement* look);
    LookPresetPropertyEditor* editor() const { return m_editor; }

public slots:
    void accept() override;

private:
    LookPresetPropertyEditor* m_editor;
};
