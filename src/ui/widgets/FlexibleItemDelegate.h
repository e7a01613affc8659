#pragma once

#include <QItemDelegate>

// An item delegate whose check box, decoration and text can each be switched off and read from a role of
// the caller's choice. Subclasses draw their own overlay in drawExtra().
class FlexibleItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit FlexibleItemDelegate(QObject* parent = nullptr);

    void setDecorationEnabled(bool enabled) { m_decorationEnabled = enabled; }
    void setTextEnabled(bool enabled) { m_textEnabled = enabled; }
    void setCheckboxEnabled(bool enabled) { m_checkboxEnabled = enabled; }
    void setDecorationRole(int role) { m_decorationRole = role; }
    void setTextRole(int role) { m_textRole = role; }
    void setCheckStateRole(int role) { m_checkStateRole = role; }
    // Taken off both sides (and the bottom) when painting, added once to the size hint.
    void setExtraSize(QSize const& size) { m_extraSize = size; }

    void paint(QPainter* painter, QStyleOptionViewItem const& option,
               QModelIndex const& index) const override;
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;

    // The text shown for a value of the text role.
    static QString displayText(QVariant const& value, QLocale const& locale);

protected:
    // Called last with the full item rectangle in option and the laid-out part rectangles.
    virtual void drawExtra(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index,
                           QRect const& checkRect, QRect const& decorationRect, QRect const& textRect) const;
    // The decoration's size for the size hint; by default the decoration role's own.
    virtual QRect decorationHintRect(QStyleOptionViewItem const& option, QModelIndex const& index) const;

private:
    bool m_decorationEnabled = true;
    bool m_textEnabled = true;
    bool m_checkboxEnabled = true;
    int m_decorationRole = Qt::DecorationRole;
    int m_textRole = Qt::DisplayRole;
    int m_checkStateRole = Qt::CheckStateRole;
    QSize m_extraSize{0, 0};
};
