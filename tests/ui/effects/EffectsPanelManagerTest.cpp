/*
 * Checks the object that makes the effect editors and places them in an accordion. The fixture
 * creates the panels up front, and the tests then bind looks, send histogram data or change the
 * decode mode through the manager's own signals. Throughout, a guard collects connection warnings,
 * and a test fails at its end if there were any.
 */
#include "ui/effects/EffectsPanelManager.h"

#include "EffectsTestSupport.h"

#include "effects/PreloadedEffects.h"
#include "look/DummyClipLookSettings.h"
#include "support/ConnectWarningGuard.h"
#include "ui/effects/EffectsWidget.h"
#include "ui/effects/LevelsEffectWidget.h"
#include "ui/effects/LevelsHistogram.h"
#include "ui/widgets/AccordionPanel.h"

#include <QSignalSpy>

#include <cstdint>
#include <vector>

namespace {

class EffectsPanelManagerTest : public EffectsTest
{
protected:
    EffectsPanelManagerTest()
    {
        m_manager = new EffectsPanelManager(&m_accordion, &m_accordion);
        m_manager->createEffectWidgets();
    }
    // This body runs while the members still exist, so it covers the setup and the test, not the
    // destruction of the accordion.
    ~EffectsPanelManagerTest() override
    {
        EXPECT_TRUE(m_connects.lines().isEmpty()) << m_connects.lines().join(QLatin1Char('\n')).toStdString();
    }

    // A look of the colour version that carries levels, CDL and saturation.
    static boost::shared_ptr<DummyClipLookSettings> lookOf(int colorVersion)
    {
        auto look = boost::make_shared<DummyClipLookSettings>();
        look->ColorVersion().set(ClipLookTypes::ColorVersionType(colorVersion));
        ZarnImageEffectStackPtr const stack = look->getEffectStack();
        for (char const* id :
             {"com.zarn.effect.levels.v1", "com.zarn.effect.cdl", "com.zarn.effect.saturation"}) {
            ZarnImageEffectPtr effect = stack->getEffectWithClassId(QString::fromLatin1(id));
            if (!effect) {
                // The class name is needed because the local variable effect hides the inherited
                // helper of the same name.
                effect = EffectsTest::effect(id);
                stack->addEffect(effect);
            }
            // Enabled whether found or added, so the test can tell if binding the look switches it
            // off.
            effect->setEnabled(true);
        }
        return look;
    }

    // Declared first, so it is collecting before the accordion exists and before the constructor
    // makes the manager and its panels.
    ConnectWarningGuard m_connects{ConnectWarningGuard::Mode::Collect};
    AccordionPanel m_accordion;
    EffectsPanelManager* m_manager;
};

TEST_F(EffectsPanelManagerTest, PanelsFollowTheStandardOrderAndAreTitledByKind)
{
    // The expected order comes from a stack filled by PreloadedEffects, so a change to the
    // standard effects needs no second list here.
    ZarnImageEffectStack standard;
    PreloadedEffects::addTo(standard, false);
    QStringList expected;
    for (ZarnImageEffectPtr const& effect : standard.getEffects())
        expected << QStringLiteral("Image : Effect : ") + effect->getName().toQString();
    QStringList titles;
    for (QWidget* widget : m_accordion.getWidgets())
        titles << widget->windowTitle();
    EXPECT_EQ(titles, expected);
    // A fixed title as an anchor: the comparison above would also pass if both lists were empty.
    EXPECT_EQ(titles.value(0), QStringLiteral("Image : Effect : Levels"));
    EXPECT_TRUE(
        dynamic_cast<LevelsEffectWidget*>(m_manager->getEffect(ShortString("com.zarn.effect.levels.v1"))));
    EXPECT_FALSE(m_manager->getEffect(ShortString("com.example.none")));
}

TEST_F(EffectsPanelManagerTest, ALookOfTheNewColourScienceMarksCdlAndSaturationNotAvailable)
{
    struct Case
    {
        int colorVersion;
        bool allowAll;
        bool available;
    };
    // Versions 0 and 2 leave both effects available, and so does version 3 with allowAll; version
    // 3 without it does not. The same manager is bound again for each case, so the third must
    // clear nothing and the fourth must mark panels that were available a moment before.
    for (Case const& c :
         {Case{0, false, true}, Case{2, false, true}, Case{3, true, true}, Case{3, false, false}}) {
        auto const look = lookOf(c.colorVersion);
        m_manager->bindEffectWidgets(look, c.allowAll);
        for (char const* id : {"com.zarn.effect.cdl", "com.zarn.effect.saturation"}) {
            AccordionPanel* panel = m_manager->panelOf(QString::fromLatin1(id));
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->isAvailable(), c.available) << id << c.colorVersion;
            auto* titleBar = panel->findChild<AccordionTitleBar*>();
            ASSERT_TRUE(titleBar);
            // The suffix must be there exactly when the panel is unavailable; rebinding may not
            // leave an old one behind.
            EXPECT_EQ(titleBar->titleText().endsWith(QLatin1String(" -- Not Available")), !c.available) << id;
            EXPECT_TRUE(look->getEffectStack()->getEffectWithClassId(QString::fromLatin1(id))->isEnabled())
                << "binding the look switched its effect off";
        }
        EXPECT_TRUE(m_manager->panelOf(QStringLiteral("com.zarn.effect.levels.v1"))->isAvailable());
        // The editor must hold the look's very own effect, as pointers are compared; a copy with
        // equal values would fail.
        EXPECT_EQ(m_manager->getEffect(ShortString("com.zarn.effect.levels.v1"))->getEffect(),
                  look->getEffectStack()->getEffectWithClassId(QStringLiteral("com.zarn.effect.levels.v1")));
    }
}

TEST_F(EffectsPanelManagerTest, HistogramsReachTheLevelsEditorAndANewEditorGetsTheDecodeMode)
{
    auto* levelsEditor =
        dynamic_cast<LevelsEffectWidget*>(m_manager->getEffect(ShortString("com.zarn.effect.levels.v1")));
    ASSERT_TRUE(levelsEditor);
    auto counts = boost::make_shared<std::vector<std::uint32_t>>(3 * LevelsHistogram::Bins, 10u);
    // The pointer passed on addresses the first count but shares ownership of the vector, so the
    // data stays alive for as long as a receiver keeps a copy.
    emit m_manager->updateLevels(true, boost::shared_ptr<void>(counts, counts->data()));
    EXPECT_TRUE(levelsEditor->histogram()->hasData());

    emit m_manager->decodeModeChanged(3);
    // The spy starts after the mode was sent, so the one call it may record is the manager telling
    // the mode again when it makes the saturation editor.
    QSignalSpy modes(m_manager, &EffectsPanelManager::decodeModeChanged);
    m_manager->createEffectWidget(saturation());
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes.at(0).at(0).toInt(), 3);
    EXPECT_EQ(m_manager->decodeMode(), 3);
}

} // namespace
