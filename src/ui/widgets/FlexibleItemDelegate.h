#pragma once

#include <QFont>
#include <QHash>
#include <QItemDelegate>

#include <memory>

class QTextLayout;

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

    // How many names this delegate has laid out: a paint of names laid out before lays out none again.
    int nameLayouts() const { return m_nameLayouts; }

protected:
    // Draws the name from a layout kept by its text, width and font, as the item delegate would draw it.
    void drawDisplay(QPainter* painter, QStyleOptionViewItem const& option, QRect const& rect,
                     QString const& text) const override;

    // `text` elided to `width` in `metrics`, the metrics of `font`; kept like the names.
    QString elidedText(QString const& text, QFontMetrics const& metrics, QFont const& font, int width) const;

    // Called last with the full item rectangle in option and the laid-out part rectangles.
    virtual void drawExtra(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index,
                           QRect const& checkRect, QRect const& decorationRect, QRect const& textRect) const;
    // The decoration's size for the size hint; by default the decoration role's own.
    virtual QRect decorationHintRect(QStyleOptionViewItem const& option, QModelIndex const& index) const;

private:
    struct NameKey
    {
        QString text;
        QFont font;
        int width = 0;
        int height = 0;
        int flags = 0;
        bool operator==(NameKey const& other) const
        {
            return width == other.width && height == other.height && flags == other.flags &&
                   text == other.text && font == other.font;
        }
        friend uint qHash(NameKey const& key, uint seed = 0)
        {
            return ::qHash(key.text, seed) ^ ::qHash(key.font, seed) ^ ::qHash(key.width, seed) ^
                   ::qHash((key.height << 8) ^ key.flags, seed);
        }
    };
    struct LaidOutName
    {
        std::shared_ptr<QTextLayout> layout;
        QSizeF size;
    };

    // The name's bounds for the layout of the item, kept as the text layout behind them costs far more
    // than the paint of the item.
    QRect nameRectangle(QPainter* painter, QRect const& bounds, QFont const& font, QString const& text) const;
    LaidOutName laidOutName(QStyleOptionViewItem const& option, QRect const& textRect,
                                   QString const& text) const;
    template <typename Value> void keep(QHash<NameKey, Value>& cache, NameKey const& key, Value const& value) const;

    bool m_decorationEnabled = true;
    bool m_textEnabled = true;
    bool m_checkboxEnabled = true;
    int m_decorationRole = Qt::DecorationRole;
    int m_textRole = Qt::DisplayRole;
    int m_checkStateRole = Qt::CheckStateRole;
    QSize m_extraSize{0, 0};
    mutable QHash<NameKey, QRect> m_nameRectangles;
    mutable QHash<NameKey, LaidOutName> m_laidOutNames;
    mutable QHash<NameKey, QString> m_elidedTexts;
    mutable int m_nameLayouts = 0;
};
