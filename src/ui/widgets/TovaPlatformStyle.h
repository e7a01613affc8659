#pragma once

class QStyle;

// The one style shared by menus, tree views and some button boxes. The platform's own "macintosh" style
// when the style factory has it; here it has not, so one Fusion style made on first use stands in.
class TovaPlatformStyle
{
public:
    static QStyle* get();
};
