/*
 * Builds an effect's editing panel at run time: each property's possible values pick a control, a
 * handler from DynamicEffectsWidgetPrivate and a place in one shared grid. The grid keeps enable
 * boxes in column 0, controls from column 1, names in column 3 and reset buttons in column 4. Rows
 * are built once; each later setEffect binds the same handlers to the new effect's properties by
 * id, then has them reload their controls. Handlers report back through two callbacks, live for a
 * value still being changed and refresh for a settled one, which become the editor's
 * scheduleDecodeRequested and batchUpdateRequested signals. LUT files get an extra check whose
 * verdict appears in a note below the rows.
 */
#include "ui/effects/DynamicEffectsWidget.h"

#include "effects/ZarnEffectPropertyPossibleValues.h"
#include "imaging/core/Context.h"
#include "imaging/core/DemosaicCache.h"
#include "lut/LUTLoader.h"
#include "ui/effects/DynamicEffectsWidgetPrivate.h"
#include "ui/effects/EffectPresetManager.h"
#include "ui/effects/GridLayoutMinWidth.h"
#include "ui/widgets/ReadOnlyFieldKeys.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaResetButtons.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

using namespace DynamicEffectsWidgetPrivate;
using Values = ZarnEffectPropertyPossibleValues;

namespace {

// Maps the style number of a property's possible values to a slider look. Numbers outside 1 to 9,
// 0 included, give the flat slider, so an unknown style still yields a usable control.
SliderTypes::SliderType sliderKind(int style)
{
    switch (style) {
    case 1:
        return SliderTypes::Red;
    case 2:
        return SliderTypes::Green;
    case 3:
        return SliderTypes::Blue;
    case 4:
        return SliderTypes::Left;
    case 5:
        return SliderTypes::Right;
    case 6:
        return SliderTypes::Kelvin;
    case 7:
        return SliderTypes::Tint;
    case 8:
        return SliderTypes::Grey;
    case 9:
        return SliderTypes::Short;
    default:
        return SliderTypes::Flat;
    }
}

// The name drawn in its colour on a transparent strip, for drop-down entries that carry a colour.
QIcon colouredName(QString const& name, Values::Color const& colour, QFont const& font)
{
    // The strip has the same 78 by 16 size that addProperty sets as the drop-down's icon size, so
    // the two must change together. A name wider than 78 pixels is cut off at the right.
    QImage image(78, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(colour.r, colour.g, colour.b, colour.a));
    QFontMetrics const metrics(font);
    // drawText takes the baseline, not the top, as its y. With a text height of 14 and a descent
    // of 3 the baseline lies at 11, which leaves room below it for letters such as g.
    painter.drawText(0, metrics.boundingRect(name).height() - metrics.descent(), name);
    // The painter must let go of the image before its pixels are copied into the pixmap.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

// A 1D LUT reader's refusal in a user's words, a clause for "Not used: ...": the fault the reader found
// when it names one, else what the code says.
QString lut1DRefusal(LUTLoader::LUTLoaderError code, std::string const& fault)
{
    // These two codes have sentences of their own that say more to a user than "it is not a 1D
    // LUT", so they win over the reader's text. With any other code a fault of "x" gives "it is
    // not a 1D LUT: x."
    if (!fault.empty() && code != LUTLoader::LUTLoaderErrorFileDoesNotExist &&
        code != LUTLoader::LUTLoaderErrorUnsupportedFileType)
        return DynamicEffectsWidget::tr("it is not a 1D LUT: %1.").arg(QString::fromStdString(fault));
    switch (code) {
    case LUTLoader::LUTLoaderErrorFileDoesNotExist:
        return DynamicEffectsWidget::tr("the file does not exist.");
    case LUTLoader::LUTLoaderErrorUnsupportedFileType:
        return DynamicEffectsWidget::tr("the 1D LUT effect reads .cube, .lut, .ilut and .txt files only.");
    case LUTLoader::LUTLoaderErrorCouldNotLoad:
        return DynamicEffectsWidget::tr("the file cannot be opened.");
    case LUTLoader::LUTLoaderErrorInvalidLUTSize:
        return DynamicEffectsWidget::tr("it gives no table size from 1 to 65536 before its values.");
    case LUTLoader::LUTLoaderErrorInvalidFile:
    default:
        return DynamicEffectsWidget::tr("it is not a 1D LUT.");
    }
}

// Why the LUT file of a LUT effect gives the render no table, as the render reads it, as a clause for
// "Not used: ..."; empty when it gives one. Other effects' files are not checked.
boost::function<QString(QString const&)> lutFileProblem(int effectKind)
{
    // An empty function, not one that returns an empty string: FileChooserHandler tests for it and
    // then takes a chosen file at once, without a check.
    if (effectKind != ZarnImageEffect::Lut3D && effectKind != ZarnImageEffect::Lut1D)
        return {};
    // The handler runs this on a pool thread, so it captures just the effect kind and makes its
    // own context for each call. It must not touch widgets or the editor.
    return [effectKind](QString const& path) -> QString {
        std::string const file = path.toUtf8().toStdString();
        if (!QFileInfo::exists(path))
            return DynamicEffectsWidget::tr("the file does not exist.");
        ZarnImageProcessing::Context context{0};
        std::string fault;
        if (effectKind == ZarnImageEffect::Lut3D) {
            if (LUTLoader::load3DLUT(&context, file, 2, false, &fault))
                return QString();
            return fault.empty() ? DynamicEffectsWidget::tr("it is not a 3D LUT file.")
                                 : DynamicEffectsWidget::tr("it is not a 3D LUT file: %1.")
                                       .arg(QString::fromStdString(fault));
        }
        boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> store;
        LUTLoader::LUTLoaderError const code = LUTLoader::load1DLUT(store, &context, file, &fault);
        // Success needs both the code and a table. If the code reports no error but the store is
        // null, the refusal falls to the default clause, or to the fault if one was given.
        return code == LUTLoader::LUTLoaderErrorNone && store ? QString() : lut1DRefusal(code, fault);
    };
}

} // namespace

DynamicEffectsWidget::DynamicEffectsWidget(QWidget* parent) : EffectsWidget(parent) {}

// The order matters. The base class takes the effect first because the later steps fetch it with
// getEffect; the rows must exist before their handlers can be bound, and the handlers must be
// bound before they can load values into the controls.
void DynamicEffectsWidget::setEffect(boost::shared_ptr<ZarnImageEffect> const& effect)
{
    EffectsWidget::setEffect(effect);
    initUi();
    bindProperties();
    updateWidgets();
}

bool DynamicEffectsWidget::event(QEvent* event)
{
    bool const handled = EffectsWidget::event(event);
    // A folding panel places its body by hand, at the height the editor had when it was added; a note
    // shown later (why a file is not used) would then be cut and the rows above it squeezed. The editor
    // takes the height its rows now need, and the panel follows its resize.
    if (event->type() == QEvent::LayoutRequest && layout() != nullptr && parentWidget() != nullptr &&
        parentWidget()->layout() == nullptr) {
        // A word-wrapped note makes the height depend on the width, so the plain size hint would
        // be wrong once such a note is visible. The result is kept within the editor's limits: a
        // need of 180 with a maximum of 150 gives 150.
        int const needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                         : layout()->totalSizeHint().height();
        int const height = std::clamp(needed, minimumHeight(), maximumHeight());
        if (height > 0 && height != this->height())
            resize(width(), height);
    }
    return handled;
}

// The preset manager is made in initUi, so this is null until the first setEffect has run.
QWidget* DynamicEffectsWidget::getTitleBarWidget()
{
    return m_presetManager ? m_presetManager->getButton() : nullptr;
}

void DynamicEffectsWidget::initUi()
{
    // Runs its body once in the editor's life. A subclass that builds its own rows can call
    // markBuilt to keep this from adding others.
    if (m_built)
        return;
    // Set before the effect is looked at, so a call without an effect also counts as the build and
    // later calls add no rows. This is why the first effect must not be null.
    m_built = true;
    auto* layout = new QHBoxLayout(this);
    m_grid = new GridLayoutMinWidth;
    layout->addLayout(m_grid, 0);
    layout->addStretch(1);
    m_grid->setContentsMargins(0, 10, 5, 5);
    m_grid->setSpacing(2);
    m_grid->setVerticalSpacing(0);

    ZarnImageEffectPtr const effect = getEffect();
    if (!effect)
        return;
    if (effect->supportsPresets()) {
        m_presetManager = new EffectPresetManager(effect->getClassID().toQString(), this);
        EffectPresetManager* manager = m_presetManager;
        // The handler takes functions rather than the effect itself, because the editor can be
        // given another effect later and a preset must go to the one shown at that time.
        auto* handler = new PresetHandler(
            [this] { return getEffect(); }, [manager](ZarnImageEffectPtr const& e) { manager->setEffect(e); },
            [this] { updateWidgets(); }, [this] { emit batchUpdateRequested(); }, this);
        connect(m_presetManager, &EffectPresetManager::applyPresetRequested, handler,
                &PresetHandler::applyPreset);
        // Being in the list, the handler is called by updateWidgets too, which is how the preset
        // manager learns of a new effect.
        m_handlers.append(handler);
    }
    addProperties(effect);
}

// Gives each property the grid row of its position in the effect's list. Notes collected by
// addProperty go in last, below the rows: with 6 properties and 2 notes they take rows 6 and 7,
// across columns 1 to 4.
void DynamicEffectsWidget::addProperties(boost::shared_ptr<ZarnImageEffect> const& effect)
{
    QList<boost::shared_ptr<ZarnEffectProperty>> const properties = effect->getProperties();
    for (int row = 0; row < properties.size(); ++row)
        addProperty(properties[row], row);
    for (int note = 0; note < m_notesBelow.size(); ++note)
        m_grid->addWidget(m_notesBelow[note], int(properties.size()) + note, 1, 1, 4);
    // The labels stay children of the editor; emptying the list just keeps a second call from
    // placing them again.
    m_notesBelow.clear();
}

// Creates the controls for one property. Nothing is bound here: handlers get the property's id,
// and bindProperties later joins them to the property itself. Static text, line edits and file
// fields take their first text straight from the property.
void DynamicEffectsWidget::addProperty(boost::shared_ptr<ZarnEffectProperty> const& property, int row)
{
    if (!property)
        return;
    Values const values = property->getPossibleValues();
    Callback const live = [this] { emit scheduleDecodeRequested(); };
    Callback const refresh = [this] { emit batchUpdateRequested(); };
    int const id = property->getId();
    QString const name = property->getName();

    // The enable box has its own handler with the same id as the value's handler, so one property
    // can have two handlers and both are bound to it.
    if (property->canBeEnabled()) {
        auto* box = new QCheckBox;
        box->setFixedSize(20, 20);
        customizeWidget(box, property);
        m_handlers.append(new CheckBoxHandler(id, refresh, box, this));
        m_grid->addWidget(box, row, 0);
    }

    auto addLabel = [&](int columns) {
        QLabel* label = TovaWidgetFactory::newLabel(name);
        customizeWidget(label, property);
        m_grid->addWidget(label, row, 3, 1, columns);
    };
    auto addDefaultButton = [&](QObject* handler) {
        if (!values.needsDefaultButton())
            return;
        TovaPushButton* button = TovaResetButtons::newDefaultResetButton();
        customizeWidget(button, property);
        // The string form of connect lets this helper take the handler as a plain QObject. A
        // handler passed here must declare resetValue as a slot, since a name that does not match
        // shows up at run time and not when compiling.
        connect(button, SIGNAL(clicked()), handler, SLOT(resetValue()));
        m_grid->addWidget(button, row, 4);
    };
    auto forwardEditing = [this](auto* control) {
        using Control = std::remove_pointer_t<decltype(control)>;
        connect(control, &Control::editingStarted, this, &EffectsWidget::editingStarted);
        connect(control, &Control::editingFinished, this, &EffectsWidget::editingFinished);
    };
    // Bit 0 of the hints turns the slider round: hints of 3 do, hints of 2 do not.
    bool const inverted = values.crHints() & 1;

    switch (values.type()) {
    case Values::ContinuousRange:
    case Values::MappedContinuousRange:
    case Values::IntegerList: {
        auto* control = new TovaCorrectionControl(sliderKind(values.sliderStyle()));
        // A list hands the control its allowed numbers in place of a minimum and maximum. It gets
        // no reset button below, but optionClicked still resets it.
        if (values.type() == Values::IntegerList) {
            QList<double> list;
            for (QVariant const& v : values.values())
                list.append(v.toInt());
            control->setRanges(list, 0);
            control->setReadOnly(true);
        } else {
            if (values.type() == Values::MappedContinuousRange)
                control->setExpMappedRange(true);
            float const precision = values.precision().toFloat();
            // Slider positions are whole numbers, so the slider's range is scaled by the precision
            // while the value's own limits are not. A precision of 100 and a slider range of -1.5
            // to 1.5 give positions -150 to 150 and a reciprocal of 0.01. The precision must not
            // be zero.
            control->setRanges(static_cast<int>(values.sliderMinimum().toFloat() * precision),
                               static_cast<int>(values.sliderMaximum().toFloat() * precision),
                               values.minimum().toDouble(), values.maximum().toDouble(), 1.0 / precision,
                               precision, values.decimals().toInt());
        }
        control->setSliderInvertedAppearance(inverted);
        customizeWidget(control, property);
        auto* handler = new FloatSliderHandler(name, id, control, live, refresh, this);
        m_handlers.append(handler);
        forwardEditing(control);
        connect(control, &TovaCorrectionControl::optionClicked, handler, &FloatSliderHandler::resetValue);
        // valueChanged leads to a direct write of the property and the live callback; valueDelta,
        // with the old and new value, leads to an undoable command. Both are needed: without the
        // first the picture would not follow the control, without the second there would be
        // nothing to undo.
        connect(control, &TovaCorrectionControl::valueChanged, handler, &FloatSliderHandler::onWidgetChanged);
        connect(control, &TovaCorrectionControl::valueDelta, handler, &FloatSliderHandler::onWidgetDelta);
        m_grid->addWidget(control, row, 1, 1, 2);
        addLabel(1);
        if (values.type() != Values::IntegerList)
            addDefaultButton(handler);
        break;
    }
    case Values::IntegerRange: {
        auto* control = new TovaIntegerCorrectionControl(sliderKind(values.sliderStyle()));
        control->setRanges(values.sliderMinimum().toInt(), values.sliderMaximum().toInt(),
                           values.minimum().toInt(), values.maximum().toInt(), 1);
        control->setSliderInvertedAppearance(inverted);
        customizeWidget(control, property);
        auto* handler = new IntSliderHandler(name, id, control, live, refresh, this);
        m_handlers.append(handler);
        forwardEditing(control);
        connect(control, &TovaIntegerCorrectionControl::optionClicked, handler,
                &IntSliderHandler::resetValue);
        connect(control, &TovaIntegerCorrectionControl::valueChanged, handler,
                &IntSliderHandler::onWidgetChanged);
        connect(control, &TovaIntegerCorrectionControl::valueDelta, handler,
                &IntSliderHandler::onWidgetDelta);
        m_grid->addWidget(control, row, 1, 1, 2);
        addLabel(1);
        addDefaultButton(handler);
        break;
    }
    case Values::Enum: {
        auto* dropDown = new TovaDropDown;
        dropDown->setMaxVisibleItems(20);
        dropDown->setIconSize(QSize(78, 16));
        QList<QVariant> const names = values.enumNames();
        QList<QVariant> const data = values.enumValues();
        QMap<int, Values::Color> const colours = values.enumColors();
        // Names and values are paired by position, and the loop stops at the shorter list, so a
        // name without a value is not offered.
        for (int k = 0; k < names.size() && k < data.size(); ++k) {
            Values::Color const colour = colours.value(data[k].toInt());
            // A coloured entry has an empty text because its name is already drawn in the icon; a
            // text as well would show the name twice.
            if (colour.isValid())
                dropDown->addItem(colouredName(names[k].toString(), colour, dropDown->font()), QString(),
                                  data[k]);
            else
                dropDown->addItem(names[k].toString(), data[k]);
        }
        customizeWidget(dropDown, property);
        auto* handler = new EnumComboBoxHandler(id, dropDown, refresh, this);
        m_handlers.append(handler);
        connect(dropDown, &TovaDropDown::optionClicked, handler, &EnumComboBoxHandler::resetValue);
        connect(dropDown, qOverload<int, int>(&TovaDropDown::valueDelta), handler,
                &EnumComboBoxHandler::onWidgetDelta);
        m_grid->addWidget(dropDown, row, 1, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
        addLabel(1);
        break;
    }
    case Values::StaticLabel: {
        // The text is read once, here. The label has no handler, so updateWidgets leaves it as it
        // is.
        QLabel* label = TovaWidgetFactory::newLabel(property->getValue().toString());
        customizeWidget(label, property);
        m_grid->addWidget(label, row, 1, 1, 5);
        break;
    }
    case Values::Function: {
        TovaPushButton* button = TovaWidgetFactory::newPushButton(name);
        customizeWidget(button, property);
        auto* handler = new PushButtonHandler(id, button, refresh, this);
        m_handlers.append(handler);
        connect(button, &QPushButton::clicked, handler, &PushButtonHandler::onClicked);
        m_grid->addWidget(button, row, 1, 1, 2);
        break;
    }
    case Values::Checkbox: {
        auto* box = new QCheckBox(name);
        customizeWidget(box, property);
        m_handlers.append(new BoolCheckBoxHandler(id, refresh, box, this));
        m_grid->addWidget(box, row, 1, 1, 5);
        break;
    }
    case Values::EditableString: {
        auto* edit = new QLineEdit(property->getValue().toString());
        edit->setToolTip(edit->text());
        edit->setFixedWidth(145);
        m_handlers.append(new EditableStringHandler(id, edit, this));
        m_grid->addWidget(edit, row, 1, 1, 1);
        // A 40 pixel spacer holds column 2 open, the column where a file row has its Load button.
        auto* spacing = new QHBoxLayout;
        spacing->addSpacing(40);
        m_grid->addLayout(spacing, row, 2);
        addLabel(1);
        break;
    }
    case Values::FileChooser: {
        QString const text = property->getValue().toString();
        // The placeholder is for display and is not written to the property, which stays empty
        // until a file is taken.
        auto* edit = new QLineEdit(text.isEmpty() ? FileChooserHandler::NoFileChosen : text);
        edit->setReadOnly(true);
        ReadOnlyFieldKeys::install(edit);
        edit->setToolTip(edit->text());
        edit->setFixedWidth(145);
        TovaPushButton* load = TovaWidgetFactory::newPushButton(tr("Load"));
        // Narrow, but never narrower than the style's padding around the text needs.
        load->ensurePolished();
        // The size hint counts the style's padding once the button is polished, hence the call
        // above. A hint of 33 gives a limit of 40, a hint of 58 gives 58.
        load->setMaximumWidth(std::max(40, load->sizeHint().width()));
        auto* const handler = new FileChooserHandler(id, refresh, load, edit, this);
        // Set before setEffect reaches updateWidgets, so the first path shown is already checked.
        // The kind is that of the effect the editor is built from, so later effects must be of the
        // same kind.
        if (ZarnImageEffectPtr const effect = getEffect())
            handler->whyUnusable = lutFileProblem(effect->getEffectId());
        auto* const reason = new QLabel(this);
        reason->setWordWrap(true);
        reason->setMaximumWidth(320);
        reason->setStyleSheet(QStringLiteral("QLabel { color: rgb(230, 80, 80); }"));
        reason->hide();
        handler->setReasonLabel(reason);
        // Not placed in the grid yet: its row depends on the number of properties, which
        // addProperties knows.
        m_notesBelow.append(reason);
        m_handlers.append(handler);
        m_grid->addWidget(edit, row, 1, 1, 1);
        m_grid->addWidget(load, row, 2);
        addLabel(1);
        auto* stretch = new QHBoxLayout;
        stretch->addStretch();
        m_grid->addLayout(stretch, row, 4);
        break;
    }
    default:
        break;
    }
}

// Loads the controls from the effect through their handlers. Call it after bindProperties, or the
// handlers still read the properties they were bound to before.
void DynamicEffectsWidget::updateWidgets()
{
    for (WidgetHandler* handler : m_handlers)
        handler->updateWidget();
}

// Compares each property with each handler and does not stop at the first match, so that the
// enable box and the value control of one property are both bound.
void DynamicEffectsWidget::bindProperties()
{
    ZarnImageEffectPtr const effect = getEffect();
    if (!effect)
        return;
    for (boost::shared_ptr<ZarnEffectProperty> const& property : effect->getProperties())
        for (WidgetHandler* handler : m_handlers)
            if (handler->getPropertyId() == property->getId())
                handler->bindToProperty(property);
}

// A hook for subclasses. addProperty calls it for labels, reset buttons and most controls before
// they enter the grid, but not for line edits or the Load button. One property can come several
// times with different widgets, so an override has to tell them apart by the widget.
void DynamicEffectsWidget::customizeWidget(QWidget*, boost::shared_ptr<ZarnEffectProperty> const&) {}
