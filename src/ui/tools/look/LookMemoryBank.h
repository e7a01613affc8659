#pragma once

#include "look/ClipLookPreset.h"
#include "look/ClipLookSettings.h"

#include <QObject>

#include <boost/signals2/signal.hpp>

#include <vector>

class LookClipSource;
class ColorCorrection;

// The six look memories of a session: a look is stored from the clip being graded, a drop or a control
// surface, and pasted onto the clips of the focused view as one undo entry. Nothing is saved.
class LookMemoryBank : public QObject
{
    Q_OBJECT
public:
    static constexpr int SlotCount = 6;

    LookMemoryBank(ColorCorrection* controller, LookClipSource* clipSource, QObject* parent = nullptr);

    boost::signals2::signal<void(int)> lookStored;
    boost::signals2::signal<void(int)> lookCleared;

    void storeLook(int slot, const ClipLookSettingsPtr& look);
    // Keeps a copy: the caller's preset (a drop, another memory) is neither shared nor renamed.
    void storeLook(int slot, const ClipLookPresetPtr& preset);
    void clearLook(int slot);
    int size() const { return SlotCount; }
    ClipLookPresetPtr lookAt(int slot) const;

public slots:
    void storeLook(int slot);
    void loadLook(int slot);
    void storeLookFromAction();
    void loadLookFromAction();

private:
    static bool inRange(int slot) { return slot >= 0 && slot < SlotCount; }

    ColorCorrection* m_controller;
    LookClipSource* m_clipSource;
    std::vector<ClipLookPresetPtr> m_slots;
};
