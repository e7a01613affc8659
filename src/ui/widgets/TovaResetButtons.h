#pragma once

#include <QString>

class QFrame;
class QHBoxLayout;
class QObject;
class TovaPushButton;

// The reset-to-metadata and reset-to-default buttons of the grading panels and the rows that hold them.
// Slots are given in the string form of Qt's string-based connect (SLOT(...)); a null slot leaves its
// button out of a title-bar row, a null or empty one leaves it unconnected in a separator row.
class TovaResetButtons
{
public:
    static TovaPushButton* newResetTypeButton(QString const& objectName);
    static TovaPushButton* newMetaResetButton();
    static TovaPushButton* newDefaultResetButton();
    static QFrame* newHLine(int width);

    static QHBoxLayout* createTitleBarLayout(QObject* receiver, char const* metaSlot,
                                             char const* defaultSlot);
    static QHBoxLayout* createTitleBarLayout(QObject* receiver, TovaPushButton* metaButton,
                                             char const* metaSlot, TovaPushButton* defaultButton,
                                             char const* defaultSlot);
    static QHBoxLayout* createTitleBarResetLayout(QObject* receiver, char const* defaultSlot);
    static QHBoxLayout* createTitleBarResetLayout(QObject* receiver, TovaPushButton* defaultButton,
                                                  char const* defaultSlot);
    static QHBoxLayout* createSeparatorLayout(QObject* receiver, char const* metaSlot,
                                              char const* defaultSlot, int width);
    static QHBoxLayout* createSeparatorLayout(QObject* receiver, TovaPushButton* metaButton,
                                              char const* metaSlot, TovaPushButton* defaultButton,
                                              char const* defaultSlot, int width);
    static QHBoxLayout* createSeparatorLayout(int width);
    static void setEnabled(bool enabled);
};
