#pragma once

#include <QComboBox>

// The export pipeline chooser: primary development only, full graded, and ACES while it is enabled. Presets
// store the chosen item's mnemonic ("Primary", "Full", "ACES").
class OutputTransformComboBox : public QComboBox
{
    Q_OBJECT
public:
    enum Item : int
    {
        PrimaryItem = 0,
        FullItem = 1,
        AcesItem = 2,
    };

    explicit OutputTransformComboBox(bool acesEnabled, QWidget* parent = nullptr);

    void setOutputTransformItems(int index);
    // With true every item goes, and stays gone through later rebuilds until called with false.
    void UpdatePipelineSelectionOptions(bool clear);
    void mySetCurrentIndex(int index) { setItem(index); }
    void setEnabled(bool enabled) { QComboBox::setEnabled(enabled); }
    QWidget* getWidget() { return this; }
    int getNumItems() const { return count(); }
    int getItem() const { return currentIndex(); }
    QString getItemMnemonic() const { return itemNumberToMnemonic(currentIndex()); }
    bool getChecked() const { return currentIndex() == FullItem; }
    int getAcesItemNumber() const { return m_acesIndex; }

    static QString itemNumberToText(int number);
    static QString itemNumberToMnemonic(int number);
    // A mnemonic in any case or its digit; anything else is the full graded item.
    static int itemMnemonicToNumber(QString const& text);

signals:
    void toggled(bool fullGraded);
    void indexChanged(int index);

public slots:
    void setItem(int index);
    void setItem(QString const& mnemonic);
    void setChecked(bool) {}
    void enableAces(bool enabled);
    void selectAces(bool select);
    void enableAndSelectAces(bool enable);

private slots:
    void onCurrentIndexChanged(int index);

private:
    bool m_rebuilding = false;
    int m_acesIndex = -1;
    bool m_acesEnabled;
    bool m_cleared = false;
};
