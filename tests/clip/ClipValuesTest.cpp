/*
 * Checks the small value types around a clip: connection list, framing, label, HDR blend, markers,
 * key and value info, ids, metadata and drag data. Most of the tests build an object, change it
 * through its setters and compare its keys, texts and signals with literal expectations. Those
 * literals pin down how unknown names, values outside an enum and null sources are treated, which
 * differs from type to type. The tests share no objects; the clip id counter alone is
 * process-wide, so its test compares ids with one another and not with fixed numbers.
 */
#include "clip/ClipAuxiliaryMetadata.h"
#include "clip/ClipIdManager.h"
#include "clip/ClipLabel.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipMimeData.h"
#include "clip/ClipZarnInfo.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/LazyClip.h"
#include "core/BoostConnectionList.h"
#include "decode/ClipFramingSettings.h"
#include "effects/HdrBlendSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST(BoostConnectionListTest, GroupsAndDropsConnections)
{
    boost::signals2::signal<void()> signal;
    int calls = 0;
    BoostConnectionList list;
    // Clearing an empty list is allowed and leaves the count at 0.
    list.removeAll();
    EXPECT_EQ(list.count(), 0);
    list.add(signal.connect([&calls] { ++calls; }));
    list.add(signal.connect([&calls] { ++calls; }));
    EXPECT_EQ(list.count(), 2);
    // An index outside the list, on either side, yields an unconnected connection and no error, so
    // the disconnect() on get(2) below does nothing.
    EXPECT_FALSE(list.get(-1).connected());
    EXPECT_FALSE(list.get(2).connected());
    list.get(2).disconnect();
    // get() hands out a connection to the same slot, so this cuts the first one. The signal then
    // reaches the second slot alone, and removeAll() has to cope with an entry that is already
    // dead.
    list.get(0).disconnect(); // disconnected elsewhere before removeAll
    signal();
    EXPECT_EQ(calls, 1);
    list.removeAll();
    EXPECT_EQ(list.count(), 0);
    signal();
    EXPECT_EQ(calls, 1);
    // The list can be filled again after removeAll(). This slot stays connected to the end and
    // accounts for the later steps from 1 to 2 and from 2 to 3.
    list.add(signal.connect([&calls] { ++calls; }));
    signal();
    EXPECT_EQ(calls, 2);

    // A list outliving its signal, and one going before it.
    auto gone = std::make_unique<boost::signals2::signal<void()>>();
    {
        // The signal is destroyed while the list still holds its connection, so the list's
        // destructor meets a connection whose signal is gone.
        BoostConnectionList outliving;
        outliving.add(gone->connect([] {}));
        gone.reset();
    }
    {
        // Leaving the scope must disconnect the slot. It adds 10 and not 1, so a slot that
        // survived would show at once as 13 where 3 is expected.
        BoostConnectionList scoped;
        scoped.add(signal.connect([&calls] { calls += 10; }));
    }
    signal();
    EXPECT_EQ(calls, 3);
}

TEST(ClipFramingSettingsTest, SettersAlwaysAnnounce)
{
    ClipFramingSettings framing;
    int changes = 0;
    framing.framingChanged.connect([&changes] { ++changes; });
    // The width is 0 already, yet the setter announces a change: listeners cannot take
    // framingChanged as proof that a value differs.
    framing.setCropWidth(0);
    framing.setName("Preset");
    EXPECT_EQ(changes, 2);
    // The name was set to Preset but does not appear in the key, so renaming a framing leaves keys
    // built from it as they were.
    EXPECT_EQ(framing.getKey(), "CF-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0.000-ECF");
    framing.recalculate();
    EXPECT_EQ(changes, 2);
}

TEST(ClipFramingSettingsTest, SetFromPlacesTheOrigin)
{
    // The crop setting decides the origin. RightCrop takes the difference, 4096 - 3840 = 256.
    // CenterCrop takes half of it and drops the fraction: (4095 - 4000) / 2 = 47 and (2160 - 2001)
    // / 2 = 79. LeftCrop puts X at 0. Left and right leave Y as given, and CustomCrop leaves both.
    // A crop wider than its source gives a negative origin: (100 - 200) / 2 = -50.
    const struct
    {
        ClipFramingSettings::CropSetting setting;
        int sourceWidth, cropWidth, sourceHeight, cropHeight, originX, originY;
        int expectedX, expectedY;
    } cases[] = {
        {ClipFramingSettings::RightCrop, 4096, 3840, 2160, 2160, 9, 7, 256, 7},
        {ClipFramingSettings::CenterCrop, 4095, 4000, 2160, 2001, 9, 7, 47, 79},
        {ClipFramingSettings::LeftCrop, 4096, 3840, 2160, 2160, 9, 7, 0, 7},
        {ClipFramingSettings::CustomCrop, 4096, 3840, 2160, 2160, 9, 7, 9, 7},
        {ClipFramingSettings::CenterCrop, 100, 200, 100, 100, 0, 0, -50, 0},
    };
    for (auto const& c : cases) {
        boost::shared_ptr<ClipFramingSettings> other(new ClipFramingSettings);
        other->setCropSetting(c.setting);
        other->setCropSourceWidth(c.sourceWidth);
        other->setCropWidth(c.cropWidth);
        other->setCropSourceHeight(c.sourceHeight);
        other->setCropHeight(c.cropHeight);
        other->setCropOriginX(c.originX);
        other->setCropOriginY(c.originY);
        other->setRotation(90.0f);
        other->setName("theirs");
        ClipFramingSettings framing;
        framing.setName("mine");
        // Connected after setName(), so that the count holds the announcements of setFrom() alone.
        int changes = 0;
        framing.framingChanged.connect([&changes] { ++changes; });
        framing.setFrom(other);
        // One setFrom() announces sixteen times, not once, so a costly listener runs that often
        // for a single copy.
        EXPECT_EQ(changes, 16);
        EXPECT_EQ(framing.getCropOriginX(), c.expectedX) << c.setting;
        EXPECT_EQ(framing.getCropOriginY(), c.expectedY) << c.setting;
        // setFrom() takes over geometry and rotation but leaves the receiver its own name.
        EXPECT_EQ(framing.getName(), "mine");
        EXPECT_EQ(framing.getRotation(), 90.0f);
    }
    ClipFramingSettings framing;
    // A null source is accepted and changes nothing: the key is still that of a default framing.
    framing.setFrom({});
    EXPECT_EQ(framing.getKey(), ClipFramingSettings().getKey());
}

TEST(ClipFramingSettingsTest, EqualityCopiesAndTexts)
{
    boost::shared_ptr<ClipFramingSettings> a(new ClipFramingSettings);
    a->setFlipHorizontally(true);
    a->setRotation(12.5f);
    a->setCropSetting(ClipFramingSettings::UserAction);
    auto b = a->copy();
    EXPECT_TRUE(a->equal(b));
    EXPECT_FALSE(a->equal({}));
    // The key opens with the crop setting, 6 for UserAction, and ends with the rotation written to
    // three decimals. The 1 further along comes from the horizontal flip.
    EXPECT_EQ(b->getKey(), "CF-6-0-0-0-0-0-0-0-0-0-0-0-1-0-12.500-ECF");
    // equal() and getKey() do not compare the same things. equal() passes over both name and
    // aspect ratio, while the key passes over the name but holds the aspect ratio. Two framings
    // can thus be equal and still have different keys, until the ratio is back at its default of
    // 4:3.
    b->setName("other");
    b->setAspectRatio(ClipFramingSettings::AspectTwoToOne);
    EXPECT_TRUE(a->equal(b));
    EXPECT_NE(a->getKey(), b->getKey());
    b->setAspectRatio(ClipFramingSettings::AspectFourToThree);
    EXPECT_EQ(a->getKey(), b->getKey());

    // Names are matched with their case. A text that is a number is taken as that number, even 12,
    // which need not have a name, but a negative one falls back to 0 as an unknown name does.
    EXPECT_EQ(ClipFramingSettings::toCropSetting("CenterCrop"), 2);
    EXPECT_EQ(ClipFramingSettings::toCropSetting("centercrop"), 0);
    EXPECT_EQ(ClipFramingSettings::toCropSetting("12"), 12);
    EXPECT_EQ(ClipFramingSettings::toCropSetting("-3"), 0);
    EXPECT_EQ(ClipFramingSettings::toString(ClipFramingSettings::CropSetting(9)), "NoCrop");
    EXPECT_EQ(ClipFramingSettings::toString(ClipFramingSettings::FrameGuide), "FrameGuide");
    EXPECT_EQ(ClipFramingSettings::toAspectSetting("AspectSixteenByNine"), 3);
    EXPECT_EQ(ClipFramingSettings::toAspectSetting("16:9"), 0);
    EXPECT_EQ(ClipFramingSettings::toString(ClipFramingSettings::AspectTwoPointThreeNineToOne),
              "AspectTwoPointThreeNineToOne");
    // A value outside the enum gets the ratio 4:3, the same as a default framing.
    EXPECT_FLOAT_EQ(ClipFramingSettings::toAspectRatio(ClipFramingSettings::FramingAspect(9)), 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(ClipFramingSettings().getAspectRatioF(), 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(ClipFramingSettings::toAspectRatio(ClipFramingSettings::AspectSixteenByNine),
                    16.0f / 9.0f);
}

TEST(ClipLabelTest, SetMarkAndForms)
{
    ClipLabel label;
    EXPECT_EQ(label.getType(), ClipLabel::None);
    EXPECT_FALSE(label.isSet());
    // The label keeps a mark of having been set, apart from its value. The first call finds it
    // unset and stores Blue, the second finds it set and is ignored.
    label.setTypeIfNotSet(ClipLabel::Blue);
    label.setTypeIfNotSet(ClipLabel::Green);
    EXPECT_EQ(label.getType(), ClipLabel::Blue);

    ClipLabel zero;
    // Setting None explicitly raises that mark as well, so a label cleared on purpose is not
    // filled in by setTypeIfNotSet().
    zero.setType(ClipLabel::None);
    zero.setTypeIfNotSet(ClipLabel::Red);
    EXPECT_EQ(zero.getType(), ClipLabel::None);

    ClipLabel parsed;
    parsed.setType(ClipLabel::Red);
    // Unknown texts are treated differently by the forms. The key form replaces Red with None and
    // leaves the label set, whereas the FCPXML form below keeps the Orange it finds.
    parsed.setFromKeyString("Orange");
    EXPECT_EQ(parsed.getType(), ClipLabel::None);
    EXPECT_TRUE(parsed.isSet());
    // Each outside format has its own words for the colours: Yellow in XMP stands for Orange here,
    // and B Roll in FCPXML for Green.
    parsed.setFromXMPString("Yellow");
    EXPECT_EQ(parsed.getType(), ClipLabel::Orange);
    EXPECT_EQ(parsed.getAsString(), "Orange");
    parsed.setFromFCPXMLString("Nope");
    EXPECT_EQ(parsed.getType(), ClipLabel::Orange);
    parsed.setFromFCPXMLString("B Roll");
    EXPECT_EQ(parsed.getAsKeyString(), "green");
    auto copy = parsed.copy();
    EXPECT_EQ(copy->getType(), ClipLabel::Green);
    EXPECT_TRUE(copy->isSet());

    EXPECT_EQ(ClipLabel::toFCPXMLString(ClipLabel::None), "");
    EXPECT_EQ(ClipLabel::toXMPString(ClipLabel::None), "");
    // Grey has a colour but no name of its own: its text is that of None.
    EXPECT_EQ(ClipLabel::toString(ClipLabel::Grey), "None");
    EXPECT_EQ(ClipLabel::toColor(ClipLabel::None).alpha(), 0);
    EXPECT_EQ(ClipLabel::toColor(ClipLabel::Grey), QColor(70, 70, 70, 175));
    EXPECT_EQ(ClipLabel::toColor(ClipLabel::Purple), QColor(160, 32, 240, 80));
    // Values just beyond either end of the enum give a transparent colour, so the lookup has to
    // check both bounds.
    EXPECT_EQ(ClipLabel::toColor(ClipLabel::LabelType(7)).alpha(), 0);
    EXPECT_EQ(ClipLabel::toColor(ClipLabel::LabelType(-1)).alpha(), 0);
}

TEST(HdrBlendSettingsTest, NamesAndKeys)
{
    EXPECT_EQ(HdrBlendSettings::GetHdrSettingFromString("x frame"), HdrBlendSettings::XFrame);
    EXPECT_EQ(HdrBlendSettings::GetHdrSettingFromString("X FRAME"), HdrBlendSettings::XFrame);
    EXPECT_EQ(HdrBlendSettings::GetHdrSettingFromString("A Frame"), HdrBlendSettings::AFrame);
    HdrBlendSettings hdr;
    EXPECT_FALSE(hdr.isEnabled());
    hdr.setHdrSetting(HdrBlendSettings::Duospan);
    hdr.setBias(0.5f);
    EXPECT_TRUE(hdr.isEnabled());
    // The key of Duospan is the letter l followed by the four bytes of the float bias 0.5, lowest
    // byte first. The length 5 is passed explicitly because the zero bytes would otherwise end the
    // text after the letter.
    EXPECT_EQ(hdr.getKey(), QByteArray("l\x00\x00\x00\x3f", 5));
    hdr.setHdrSetting(HdrBlendSettings::XFrame);
    // The bias is still 0.5, but the XFrame key leaves it out, so a bias change does not alter the
    // key in this mode.
    EXPECT_EQ(hdr.getKey(), QByteArray("x"));
    hdr.setFrom({});
    EXPECT_EQ(hdr.getHdrSetting(), HdrBlendSettings::XFrame);
}

TEST(FrameMarkerTest, RatingsTypesAndIds)
{
    auto marker = MarkerFactory::makeMarker(12, 9, "Take", "good", "");
    // The factory keeps a rating of 9 as given. setRating() limits it to 0 to 5, so the same 9
    // becomes 5 and -2 becomes 0.
    EXPECT_EQ(marker->getRating(), 9);
    EXPECT_EQ(marker->getIn(), 12);
    EXPECT_EQ(marker->getOut(), 12);
    marker->setRating(9);
    EXPECT_EQ(marker->getRating(), 5);
    marker->setRating(-2);
    EXPECT_EQ(marker->getRating(), 0);

    // Types behave as a set: adding one twice stores it once, and removing one that is absent
    // changes nothing.
    marker->addType(MarkerK7qStill);
    marker->addType(MarkerK7qStill);
    EXPECT_EQ(marker->getTypes(), QList<MarkerType>{MarkerK7qStill});
    marker->removeType(MarkerGeneral);
    EXPECT_EQ(marker->getTypes().size(), 1);

    // The marker was made with an empty id, yet getId() supplies one and repeats it on later
    // calls. An id handed to the factory, such as kept below, is used as it is.
    const QString id = marker->getId();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(marker->getId(), id);
    marker->setThumbnailVisible(false);
    // A copy is a new marker: it gets its own id and its thumbnail is visible again, while types
    // and name carry over.
    auto copy = marker->copy();
    EXPECT_NE(copy->getId(), id);
    EXPECT_TRUE(copy->isThumbnailVisible());
    EXPECT_EQ(copy->getTypes(), marker->getTypes());
    EXPECT_EQ(copy->getName(), "Take");
    EXPECT_EQ(MarkerFactory::makeMarker(1, 0, "", "", "kept")->getId(), "kept");
}

TEST(FrameMarkerTest, Conversions)
{
    // An unknown key becomes MarkerType(-1) in its place and is not dropped, so the result lines
    // up index by index with the input. Callers have to filter such entries themselves.
    EXPECT_EQ(MarkerConversions::fromKeyStrings({"general", "bogus", "k7qstill"}),
              (QList<MarkerType>{MarkerGeneral, MarkerType(-1), MarkerK7qStill}));
    EXPECT_EQ(MarkerConversions::toDescriptiveString(MarkerType(5)), "Unknown");
    EXPECT_EQ(MarkerConversions::toKeyString(MarkerType(5)), "");
    EXPECT_EQ(MarkerConversions::toKeyStrings({MarkerK7qStill, MarkerType(5)}),
              QStringList({"k7qstill", ""}));
    EXPECT_EQ(MarkerConversions::toDescriptiveStrings({MarkerGeneral, MarkerK7qStill}),
              QStringList({"Marker", "K7Q Marker"}));
    // Keys are matched with their case: general is known, General is not.
    EXPECT_EQ(MarkerConversions::fromKeyString("General"), MarkerType(-1));
}

TEST(ClipZarnInfoTest, ValuesSignalsAndMerging)
{
    ClipZarnInfo info;
    int changed = 0;
    QStringList values;
    info.changed.connect([&changed] { ++changed; });
    info.valueChanged.connect([&values](QString key, QString value) { values << key + "=" + value; });
    // This silences the changed signal but not valueChanged, which still reports rating=3. A batch
    // of edits can so hold back the general notice without losing the single ones.
    info.disableChangedSignal();
    info.setValue("rating", "3", "int");
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(values, QStringList({"rating=3"}));
    info.enableChangedSignal();
    // Setting an existing key replaces both its value and its type and adds no second key.
    info.setValue("rating", "4", "text");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(info.getKeys(), QStringList({"rating"}));
    EXPECT_EQ(info.getString("rating"), "4");
    EXPECT_EQ(info.getType("rating"), "text");
    // A missing key reads as empty text, just as a stored empty value would, so contains() is the
    // way to tell them apart.
    EXPECT_EQ(info.getString("none"), "");
    EXPECT_EQ(info.getType("none"), "");
    EXPECT_FALSE(info.contains("none"));

    ClipZarnInfo source;
    source.setValue("A", "1", "int");
    ClipZarnInfo merged;
    merged.setValue("A", "0", "int");
    merged.setValue("B", "2", "int");
    // merge() overwrites A and keeps B, which the source lacks. copyFrom() below replaces the
    // whole content, so B disappears.
    merged.merge(source);
    EXPECT_EQ(merged.getString("A"), "1");
    EXPECT_EQ(merged.getString("B"), "2");
    merged.copyFrom(source);
    EXPECT_EQ(merged.getKeys(), QStringList({"A"}));

    // The copy is taken while the signal is off in the source. It gets the values but not that
    // state, and announces its own first change.
    info.disableChangedSignal();
    ClipZarnInfo copy(info);
    int copyChanged = 0;
    copy.changed.connect([&copyChanged] { ++copyChanged; });
    copy.setValue("x", "1", "int");
    EXPECT_EQ(copyChanged, 1);
    EXPECT_EQ(copy.getString("rating"), "4");
}

TEST(ClipMetadataTest, IdsStoresAuxiliaryAndDragData)
{
    // Ids never repeat, also across threads.
    std::vector<std::int64_t> ids(4000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&ids, t] {
            // Thread t fills the elements from t * 1000 to t * 1000 + 999, so no two threads write
            // the same one. A repeated id would make the set below smaller than the vector.
            for (int i = 0; i < 1000; ++i)
                ids[std::size_t(t * 1000 + i)] = ClipIdManager::getNextClipId();
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()).size(), ids.size());
    // The threads are joined by now and nothing else draws ids, so two calls in a row must differ
    // by exactly one.
    const std::int64_t next = ClipIdManager::getNextClipId();
    EXPECT_EQ(ClipIdManager::getNextClipId(), next + 1);

    ClipMetadataStore store;
    // Reading an item that was not stored gives an invalid QVariant, and no error.
    EXPECT_FALSE(store.getItem(ClipMetadata::ResolutionFormatName).value.isValid());
    store.items[ClipMetadata::ResolutionFormatName].value = QString("6K");
    EXPECT_EQ(store.getItem(ClipMetadata::ResolutionFormatName).value.toString(), "6K");

    ClipAuxiliaryMetadata auxiliary;
    auxiliary.appendAuxiliaryMetadata({});
    EXPECT_TRUE(auxiliary.getAuxiliaryMetadata().isEmpty());
    auxiliary.appendAuxiliaryMetadata({"a", "b"});
    auxiliary.appendAuxiliaryMetadata({"c"});
    EXPECT_EQ(auxiliary.getAuxiliaryMetadata(), (QList<QByteArray>{"a", "b", "c"}));

    ClipMimeData mime;
    EXPECT_FALSE(mime.hasClips());
    QList<boost::shared_ptr<TOVA::LazyClip>> two, one;
    for (int i = 0; i < 2; ++i)
        two << boost::shared_ptr<TOVA::LazyClip>(new TOVA::LazyClip(QString(), 0));
    one << boost::shared_ptr<TOVA::LazyClip>(new TOVA::LazyClip(QString(), 0));
    // A second addClips() appends to the first and keeps the order, and the list holds the same
    // clip objects that went in.
    mime.addClips(two);
    mime.addClips(one);
    ASSERT_EQ(mime.getClips().size(), 3);
    EXPECT_EQ(mime.getClips()[0], two[0]);
    EXPECT_EQ(mime.getClips()[2], one[0]);
    EXPECT_TRUE(mime.hasClips());
}
