#pragma once

#include <QString>
#include <QVariant>

namespace TOVA {
class LazyClip;
} // namespace TOVA

// One column of the bin and browser tables: its title, whether it is shown and its value for a clip.
class BrowserTableColumn
{
public:
    virtual ~BrowserTableColumn() = default;
    virtual QString name() const = 0;
    virtual bool isEnabled() const = 0;
    // Role 0 is the display text.
    virtual QVariant data(TOVA::LazyClip& clip, int role) = 0;
};
