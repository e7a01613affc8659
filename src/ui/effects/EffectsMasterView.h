#pragma once

#include <QWidget>

#include <boost/shared_ptr.hpp>

class ClipLookSettings;
class ColorCorrection;
class EffectSettingsView;
class EffectsLibraryView;
class EffectsStackView;

// The three-pane effects editor: the library, the current look's stack and one editor per stacked effect.
class EffectsMasterView : public QWidget
{
    Q_OBJECT
public:
    explicit EffectsMasterView(QWidget* parent = nullptr);

    // The viewer is reached by its signal only (it lives above this module).
    void connectTo(ColorCorrection* colorCorrection, QObject* viewer);
    EffectsLibraryView* libraryView() const { return m_library; }
    EffectsStackView* stackView() const { return m_stack; }
    EffectSettingsView* settingsView() const { return m_settings; }

public slots:
    void setLook(boost::shared_ptr<ClipLookSettings> const& look);

private:
    EffectsLibraryView* m_library;
    EffectsStackView* m_stack;
    EffectSettingsView* m_settings;
};
