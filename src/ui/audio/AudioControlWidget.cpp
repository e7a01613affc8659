/*
 * Shows the external audio of the current clip and turns button clicks into requests. A clip
 * change stores the clip, refreshes the fields and then listens to that clip's audioChanged
 * signal, so later changes run the same refresh. The refresh compares the field texts before and
 * after and reports a difference, unless the clip change itself caused it. Attaching and re-timing
 * are only requested by signal, while clearing runs an undoable command directly; in both cases
 * the fields are updated by the refresh and not by the click.
 */
#include "ui/audio/AudioControlWidget.h"

#include "audio/ClipBaseAudio.h"
#include "ui/audio/AudioMatchCommands.h"
#include "clip/Clip.h"
#include "core/Application.h"
#include "core/BoostConnectionList.h"
#include "ui/widgets/ReadOnlyFieldKeys.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

#include <utility>

namespace {

// onClipChanged turns clips of this type away, so they never become m_clip.
constexpr int audioClipType = 4;

// The widgets may come without a parent: adding the row to a layout that is already installed on a
// panel gives them that panel as parent, and with it their owner. The trailing stretch keeps the
// row packed to the left.
QHBoxLayout* addLabelledRow(QVBoxLayout* box, QString const& label, std::initializer_list<QWidget*> widgets)
{
    auto* line = new QHBoxLayout;
    line->addWidget(TovaWidgetFactory::newLabel(label));
    for (QWidget* widget : widgets)
        line->addWidget(widget);
    line->addStretch();
    box->addLayout(line);
    return line;
}

} // namespace

AudioControlWidget::AudioControlWidget(QWidget* parent)
    : QWidget(parent), m_file(new QLineEdit), m_timeCode(TovaWidgetFactory::newLabel(QString())),
      m_frequency(TovaWidgetFactory::newLabel(QString())),
      m_tcFrequency(TovaWidgetFactory::newLabel(QString())),
      m_channels(TovaWidgetFactory::newLabel(QString())),
      m_attach(TovaWidgetFactory::newPushButton(QStringLiteral("..."))),
      m_clear(TovaWidgetFactory::newPushButton(QStringLiteral("X"))),
      m_change(TovaWidgetFactory::newPushButton(tr("Change"))), m_mute(TovaWidgetFactory::newPushButton()),
      m_connections(boost::make_shared<BoostConnectionList>())
{
    m_file->setReadOnly(true);
    ReadOnlyFieldKeys::install(m_file);
    m_attach->setFixedSize(25, 20);
    m_attach->setToolTip(tr("Open External Audio"));
    m_clear->setFixedSize(25, 20);
    m_clear->setToolTip(tr("Remove External Audio"));
    m_change->setFixedSize(50, 20);
    m_mute->setObjectName(QStringLiteral("muteButton"));
    m_mute->setFixedSize(19, 17);
    m_mute->setCheckable(true);
    m_mute->setToolTip(tr("Mute/Unmute"));
    m_mute->setFocusPolicy(Qt::NoFocus);

    auto* box = new QVBoxLayout(this);
    addLabelledRow(box, tr("External Audio File:"), {m_file, m_attach, m_clear});
    addLabelledRow(box, tr("Timecode:"), {m_timeCode});
    addLabelledRow(box, tr("Frequency:"), {m_frequency});
    addLabelledRow(box, tr("TC Frequency:"), {m_tcFrequency, m_change});
    addLabelledRow(box, tr("Channels:"), {m_channels});
    addLabelledRow(box, tr("Playback:"), {m_mute});

    connect(m_mute, &QPushButton::clicked, this, &AudioControlWidget::onMuteClicked);
    connect(m_attach, &QPushButton::clicked, this, &AudioControlWidget::onAttachExternalAudioClicked);
    connect(m_clear, &QPushButton::clicked, this, &AudioControlWidget::onClearExternalAudioClicked);
    connect(m_change, &QPushButton::clicked, this,
            &AudioControlWidget::onChangeTCRateOverrideExternalAudioClicked);
}

AudioControlWidget::~AudioControlWidget() = default;

// A rejected clip leaves the panel as it was, so after a null clip or one without audio the former
// clip stays shown and stays the target of the buttons. The audio check also means that the
// refresh below gets past its own null check and consumes m_suppress.
void AudioControlWidget::onClipChanged(Clipptr_t const& clip)
{
    if (!clip || clip == m_clip || clip->getClipType() == audioClipType || !clip->getBaseAudio())
        return;
    m_clip = clip;
    m_suppress = true;
    onExternalAudioChanged();
    // The former clip's connection has to go first, or changes to a clip no longer shown would
    // keep refreshing this panel.
    m_connections->removeAll();
    m_connections->add(clip->getBaseAudio()->audioChanged.connect([this] { onExternalAudioChanged(); }));
}

void AudioControlWidget::onExternalAudioChanged()
{
    boost::shared_ptr<ClipBaseAudio> const audio = m_clip ? m_clip->getBaseAudio() : nullptr;
    if (!audio)
        return;
    // Each refresh consumes the flag: a clip change whose file reads the same must not swallow the next
    // real change of that clip.
    bool const suppress = std::exchange(m_suppress, false);
    // The old texts must be read before the fields are filled, since they are the only record of
    // the former state. A rate going from "None" to "48000" with the same file still counts as a
    // change.
    QString const fileBefore = m_file->text();
    QString const rateBefore = m_tcFrequency->text();
    if (audio->audioDataExists()) {
        m_timeCode->setText(audio->getAudioTimeCode());
        m_frequency->setText(QString::number(audio->audio_sample_rate()));
        int const override = audio->getAudioTCFrequencyOverride();
        // An override of 0 means that no rate is forced, hence the word instead of a number.
        m_tcFrequency->setText(override == 0 ? tr("None") : QString::number(override));
        m_channels->setText(QString::number(audio->audio_channel_count()));
        m_file->setText(audio->getFileName());
    } else {
        m_file->clear();
        m_timeCode->clear();
        m_frequency->clear();
        m_channels->clear();
    }
    // A new file, a cleared one or a new time-code rate changes what the viewer's slugs play.
    if (!suppress && (m_file->text() != fileBefore || m_tcFrequency->text() != rateBefore))
        emit externalAudioChanged(m_clip, true);
}

void AudioControlWidget::onMuteClicked(bool on)
{
    // This is a boost signal and is called like a function, without emit. QPushButton::clicked
    // comes from clicks and not from setChecked, so setting the button from code does not get
    // here.
    muteToggled(on);
}

void AudioControlWidget::onAttachExternalAudioClicked()
{
    if (m_clip)
        emit attachAudioRequested(m_clip);
}

void AudioControlWidget::onClearExternalAudioClicked()
{
    Application* app = Application::get();
    // The command's redo fires the clip's audioChanged, which empties the fields through
    // onExternalAudioChanged. Undo refreshes them the same way.
    if (m_clip && app)
        app->executeCommand(AudioMatchCommands::makeClearAudioCommand(m_clip, nullptr));
}

void AudioControlWidget::onChangeTCRateOverrideExternalAudioClicked()
{
    if (m_clip)
        emit updateAttachedAudioTCRateOverride(m_clip);
}
