#pragma once

#include "platform/metal/MetalLayer.h"

#include <QObject>

#include <atomic>
#include <memory>

class QBackingStore;
class QWindow;

namespace CA {

// The native view of a window, holding its Metal layer. The window gets a raster surface and a backing
// store; each image presented to the layer is painted, from the GUI thread, as the window's picture
// (BGRA bytes read in place as ARGB32), flushed, and given back to the layer. Works under any Qt platform,
// offscreen included.
class MetalView : public QObject
{
    Q_OBJECT

public:
    // The window's view, made on first use as a child of the window.
    static MetalView* forWindow(QWindow* window);
    ~MetalView() override;

    QWindow* window() const { return m_window; }
    const MetalLayerPtr& layer() const { return m_layer; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MetalView(QWindow* window);
    void updateDrawableSize();
    void paintPresented();

    QWindow* m_window;
    std::unique_ptr<QBackingStore> m_backingStore;
    MetalLayerPtr m_layer;
    std::atomic<bool> m_framePosted{false};
};

} // namespace CA
