#pragma once

#include <QAbstractProxyModel>
#include <QKeyEvent>
#include <QString>

// What the bin tab asks of each of its views.
class BinView
{
public:
    virtual ~BinView() = default;
    virtual void selectAllClips() = 0;

    // What a key press means to every bin view: 0 to 5 rate (the digit from the key's text), Delete and
    // Backspace delete, Return and Enter rename, or open with Ctrl.
    struct Key
    {
        enum Kind
        {
            Other,
            Rating,
            Delete,
            Rename,
            Open
        };
        Kind kind = Other;
        int rating = 0;
    };
    static Key keyOf(QKeyEvent const& event);

    // The style sheet that shows or hides the picture behind an empty bin's items.
    static QString importBackgroundStyle(QString const& viewClass, bool shown);
};

// A bin key on a list or icon view becomes the view's rating, delete or rename request, or a double click
// on the current item; false for any other key.
template <typename View>
bool emitBinKeyRequest(View& view, QKeyEvent const& event, QAbstractProxyModel const* proxy)
{
    BinView::Key const key = BinView::keyOf(event);
    switch (key.kind) {
    case BinView::Key::Rating:
        emit view.ratingRequested(key.rating);
        return true;
    case BinView::Key::Delete:
        emit view.deleteRequested();
        return true;
    case BinView::Key::Open:
        emit view.doubleClicked(view.currentIndex());
        return true;
    case BinView::Key::Rename:
        emit view.renameRequested(proxy ? proxy->mapToSource(view.currentIndex()) : QModelIndex());
        return true;
    case BinView::Key::Other:
        break;
    }
    return false;
}
