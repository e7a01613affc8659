#pragma once

class ColorCorrection;

namespace ClipLookProperty {
class CurveProperty;
}
class ClipLookSettings;

// Opens a batch update of the controller for its lifetime.
class BatchUpdate
{
public:
    explicit BatchUpdate(ColorCorrection* controller);
    ~BatchUpdate();
    BatchUpdate(BatchUpdate const&) = delete;
    BatchUpdate& operator=(BatchUpdate const&) = delete;

private:
    ColorCorrection* m_controller;
};

// The look's curve of a curve type (0 luma … 3 blue); null for any other type.
ClipLookProperty::CurveProperty* curveOf(ClipLookSettings& look, int type);
