#pragma once

// What the bin tab asks of each of its views.
class BinView
{
public:
    virtual ~BinView() = default;
    virtual void selectAllClips() = 0;
};
