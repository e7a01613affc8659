// Look presets as whole looks: every field of a graded look survives save, load and apply and a paste from
// a look memory, and a damaged preset file changes nothing through any of the ways a user applies one.
#include "clip/Clip.h"
#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "grading/ColorCorrection.h"
#include "grading/LookSettingsSource.h"
#include "look/ClipLookProperty.h"
#include "sidecar/VmkLookPresetSidecar.h"
#include "support/ModalScript.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/presets/PresetTreeModel.h"
#include "ui/presets/PresetTreeView.h"
#include "ui/tools/LookToolsTestSupport.h"
#include "ui/tools/look/LookClipSource.h"
#include "ui/tools/look/LookMemoryBank.h"
#include "ui/tools/look/LookPresetFiles.h"
#include "ui/tools/look/LookPresetWidget.h"

#include <QFile>
#include <QMap>

using namespace looktools;

namespace {

using Snapshot = QMap<QString, QStringList>;

// Every property of the look in its text form, and the effect stack's effects with their settings.
Snapshot lookSnapshot(ClipLookSettings& look)
{
    Snapshot all;
    for (ClipLookProperty::Property* property : look.getProperties())
        all.insert(QString::fromLatin1(property->name().c_str()), property->getAsString());
    if (auto const stack = look.getEffectStack())
        for (ZarnImageEffectPtr const& effect : stack->getEffects())
            all.insert(QStringLiteral("effect ") + QString::fromLatin1(effect->getClassID().c_str()),
                       {QString::fromLatin1(effect->getSessionData().toBase64())});
    return all;
}

QStringList differingFields(Snapshot const& a, Snapshot const& b)
{
    QStringList names;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (b.value(it.key()) != it.value())
            names << it.key();
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key()))
            names << it.key();
    return names;
}

// Moves each property that has a value of its own off where it is: floats to a point inside their range,
// flags flipped, texts renamed, curves bent. The name and id stay: a preset never carries them over.
void moveEveryLookProperty(ClipLookSettings& look)
{
    using namespace ClipLookProperty;
    for (Property* property : look.getProperties()) {
        QString const name = QString::fromLatin1(property->name().c_str());
        if (!property->isSupported() || name == QLatin1String("Name") || name == QLatin1String("Id"))
            continue;
        if (auto* const value = dynamic_cast<PrimitiveProperty<float>*>(property)) {
            float const low = value->min(), high = value->max();
            float const moved = low + 0.37f * (high - low);
            value->set(moved != value->get() ? moved : low + 0.61f * (high - low));
        } else if (auto* const flag = dynamic_cast<BarePrimitiveProperty<bool>*>(property)) {
            flag->set(!flag->get());
        } else if (auto* const text = dynamic_cast<BarePrimitiveProperty<QString>*>(property)) {
            text->set(QStringLiteral("moved ") + name);
        } else if (auto* const curve = dynamic_cast<CurveProperty*>(property)) {
            // The inner points move up a little; the ends stay, so the curve stays a curve.
            for (int i = 3; i + 2 < curve->getCount(); i += 2)
                curve->set(i, std::min(1.0f, curve->get(i) + 0.05f));
        }
    }
}

// Two effects with settings of their own on the look's stack.
void addGradingEffects(ClipLookSettings& look)
{
    auto const stack = look.getEffectStack();
    ASSERT_TRUE(stack);
    for (char const* classId : {"com.zarn.effect.saturation", "com.zarn.effect.cdl"}) {
        ZarnImageEffectPtr const effect = ZarnImageEffectFactory::createImageEffect(QLatin1String(classId));
        ASSERT_TRUE(effect) << classId;
        for (auto const& property : effect->getProperties()) {
            QVariant const value = property->getValue();
            if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Float)
                property->setValue(value.toDouble() * 0.5 + 0.25);
        }
        stack->addEffect(effect);
    }
}

class ViewerClips : public LookClipSource
{
public:
    ClipptrList getClipsFromFocusedView(Source* source) const override
    {
        if (source)
            *source = Viewer;
        return clips;
    }
    ClipptrList clips;
};

class PanelLookSource : public LookSettingsSource
{
public:
    ClipLookSettingsPtr getLookSettings() const override { return look; }
    ClipLookSettingsPtr look;
};

class LookPresetWholeTest : public LookToolsTest
{
protected:
    static void SetUpTestSuite()
    {
        LookToolsTest::SetUpTestSuite();
        pellix::test::startSharedTimelineContext();
    }
    void SetUp() override
    {
        LookToolsTest::SetUp();
        VmkLookPresetSidecar::install();
    }

    // A generated raw clip graded in the current colour version, whose presets carry the CDL too.
    Clipptr_t qlm2Clip()
    {
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.clip = ++m_clips;
        std::string const folder = m_dir.path() + "/q" + std::to_string(m_clips);
        Clipptr_t const clip = ClipFactory::clipWithoutVmk(
            QString::fromStdString(pellix::test::makeK7QClip(folder, format, 1)), 3);
        EXPECT_TRUE(clip && clip->is_loaded());
        EXPECT_EQ(clip->getLookSettings()->ColorVersion().get(), ClipLookTypes::ColorVersionQlm2);
        return clip;
    }

    // A clip whose look has every property moved and two effects.
    Clipptr_t gradedClip()
    {
        Clipptr_t const clip = qlm2Clip();
        moveEveryLookProperty(*clip->getLookSettings());
        addGradingEffects(*clip->getLookSettings());
        return clip;
    }

    // The damaged forms of a whole preset file, as a full disk, a bad copy or another program leaves them.
    static std::vector<std::pair<char const*, QByteArray>> damagedPresetForms(QByteArray const& whole)
    {
        QByteArray rooted = whole;
        rooted.replace("<sidecar", "<looklist").replace("</sidecar>", "</looklist>");
        return {{"cut at a tenth", whole.left(whole.size() / 10)},
                {"cut at half", whole.left(whole.size() / 2)},
                {"cut 10 bytes short", whole.left(whole.size() - 10)},
                {"garbage", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR garbage", 24)},
                {"wrong root", rooted},
                {"empty", QByteArray()}};
    }
};

} // namespace

TEST_F(LookPresetWholeTest, EveryFieldSurvivesSaveLoadApplyAndAPasteFromALookMemory)
{
    Clipptr_t const source = gradedClip();
    Snapshot const graded = lookSnapshot(*source->getLookSettings());
    Clipptr_t const plain = qlm2Clip();
    ASSERT_GE(differingFields(graded, lookSnapshot(*plain->getLookSettings())).size(), 40)
        << "the fixture moves most of the look";

    // Save to a preset file, read it back as the look panel does, apply it to a look of the defaults.
    QString const file = m_data + QStringLiteral("/graded preset");
    LookPresetFileDataPersister writer{source->getLookSettings()};
    ASSERT_TRUE(writer.saveData(file));
    auto const read = boost::make_shared<ClipLookPreset>();
    LookPresetFileDataPersister reader(read);
    ASSERT_TRUE(reader.loadData(file)) << reader.errorText().toStdString();
    ClipLookSettingsPtr const target = plain->getLookSettings();
    ASSERT_TRUE(read->applyTo(target, plain->getVmkPath(QString())));
    Snapshot applied = lookSnapshot(*target);
    Snapshot expected = graded;
    // A preset keeps the target's name and id; the HDR blending and the restricted range are the clip's
    // and the export's, never a look file's.
    for (char const* kept : {"Name", "Id", "Blendlite", "RestrictColorRange"}) {
        expected.remove(QLatin1String(kept));
        applied.remove(QLatin1String(kept));
    }
    EXPECT_EQ(differingFields(expected, applied), QStringList());

    // Stored in a look memory and pasted onto another clip on the viewer: one undo step, the whole look.
    ColorCorrection controller;
    ViewerClips clips;
    LookMemoryBank bank(&controller, &clips);
    Clipptr_t const other = qlm2Clip();
    Snapshot otherBefore = lookSnapshot(*other->getLookSettings());
    otherBefore.remove(QStringLiteral("Name"));
    otherBefore.remove(QStringLiteral("Id"));
    clips.clips = {other};
    bank.storeLook(2, source->getLookSettings());
    bank.loadLook(2);
    ASSERT_EQ(stack().count(), 1);
    Snapshot pasted = lookSnapshot(*other->getLookSettings());
    for (char const* kept : {"Name", "Id", "Blendlite", "RestrictColorRange"})
        pasted.remove(QLatin1String(kept));
    EXPECT_EQ(differingFields(expected, pasted), QStringList());
    stack().undo();
    // The look's name and id are the pasting's own business; every grading field comes back.
    Snapshot undone = lookSnapshot(*other->getLookSettings());
    undone.remove(QStringLiteral("Name"));
    undone.remove(QStringLiteral("Id"));
    EXPECT_EQ(differingFields(otherBefore, undone), QStringList()) << "undo gives the clip's own look back";
}

TEST_F(LookPresetWholeTest, ADamagedPresetChangesNothingThroughAnyWayOfApplyingIt)
{
    QByteArray const whole = ClipLookPreset(qlm2Clip()->getLookSettings()).getXml();
    ASSERT_GT(whole.size(), 1000);

    ColorCorrection controller;
    Clipptr_t const clip = gradedClip();
    clip->setLookPresetName(QStringLiteral("Graded"));
    controller.onClipChanged(clip);
    ViewerClips clips;
    clips.clips = {clip};
    LookMemoryBank bank(&controller, &clips);

    PanelLookSource looks;
    looks.look = clip->getLookSettings();
    LookPresetWidget panel;
    panel.setSource(&looks);
    panel.show();
    ASSERT_TRUE(waitFor([&] { return rowNamed(panel.model(), QStringLiteral("Meta")).isValid(); }));
    QStringList const shown = rowNames(panel.model());
    panel.addLook();
    QString added;
    for (QString const& name : rowNames(panel.model()))
        if (!shown.contains(name))
            added = name;
    QModelIndex const row = rowNamed(panel.model(), added);
    ASSERT_TRUE(row.isValid()) << rowNames(panel.model()).join(',').toStdString();
    QString const file = panel.model()->getDataFile(row);
    QObject::connect(&panel, &LookPresetWidget::applyLookToViewer, &controller, &ColorCorrection::loadLook);

    Snapshot const before = lookSnapshot(*clip->getLookSettings());
    auto unchanged = [&](char const* path) {
        EXPECT_EQ(differingFields(before, lookSnapshot(*clip->getLookSettings())), QStringList()) << path;
        EXPECT_EQ(clip->getLookPresetName(), QStringLiteral("Graded")) << path;
        EXPECT_EQ(stack().count(), 0) << path;
    };
    for (auto const& [what, bytes] : damagedPresetForms(whole)) {
        SCOPED_TRACE(what);
        auto const preset = boost::make_shared<ClipLookPreset>();
        preset->setName(QStringLiteral("Damaged"));
        preset->setXml(bytes);
        EXPECT_FALSE(preset->documentError().isEmpty());

        // Pasted onto the viewer (a drop of the preset).
        controller.loadLook(preset);
        unchanged("viewer");

        // A look memory: refused when stored, and refused when pasted if it went bad in the slot.
        {
            pellix::test::ModalScript script;
            script.answer(QStringLiteral("Look Memory"), QStringLiteral("OK"));
            bank.storeLook(0, preset);
            EXPECT_TRUE(script.done());
        }
        EXPECT_FALSE(bank.lookAt(0));
        bank.storeLook(1, clip->getLookSettings());
        ASSERT_TRUE(bank.lookAt(1));
        bank.lookAt(1)->setXml(bytes);
        {
            pellix::test::ModalScript script;
            script.answer(QStringLiteral("Look Memory"), QStringLiteral("OK"));
            bank.loadLook(1);
            EXPECT_TRUE(script.done());
            EXPECT_EQ(script.seen().size(), 1u);
            if (!script.seen().empty()) {
                EXPECT_TRUE(script.seen()[0].text.contains(QStringLiteral("Memory 2")));
            }
        }
        unchanged("look memory");

        // The look panel's Apply on the preset file, which now holds the damaged bytes.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        panel.view()->setCurrentIndex(row);
        {
            pellix::test::ModalScript script;
            script.answer(QStringLiteral("Look Preset"), QStringLiteral("OK"));
            panel.applyLook();
            EXPECT_TRUE(script.done());
            EXPECT_EQ(script.seen().size(), 1u);
            if (!script.seen().empty()) {
                EXPECT_TRUE(script.seen()[0].text.contains(QDir::toNativeSeparators(file)));
            }
        }
        unchanged("look panel");
    }
}
