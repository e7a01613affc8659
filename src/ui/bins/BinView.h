#pragma once

#include <QString>

class QKeyEvent;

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
