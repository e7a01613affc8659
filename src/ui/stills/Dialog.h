#pragma once

#include "clip/kinds/StillSequenceClip.h"
#include "core/BoostConnectionList.h"
#include "look/ClipLookTypes.h"

#include <QDialog>
#include <QPixmap>

#include <boost/shared_ptr.hpp>

class QComboBox;

namespace plx::still_sequence {

class Editor;
class NotifyResizeLabel;

// The "Still Sequence Editor" window over one still-sequence clip: its gamma, colour space and frame rate,
// and the frame editor. Frame edits stay in a file-map transaction that only Accept commits.
class Dialog : public QDialog
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;
    using Transaction = boost::shared_ptr<TOVA::StillSequenceClip::FileMapTransaction>;

    Dialog(boost::shared_ptr<TOVA::Clip> clip, QWidget* parent = nullptr);
    ~Dialog() override;

    void populateAndShow();
    TOVA::StillSequenceClip* clip() const;

    int colorSpaceToIndex(ClipLookTypes::ColorSpaceType space) const;
    int gammaCurveToIndex(ClipLookTypes::GammaCurveType curve) const;
    int frameRateToIndex(TOVA::framerate_t const& rate) const;
    ClipLookTypes::ColorSpaceType getSelectedColorSpace() const;
    ClipLookTypes::GammaCurveType getSelectedGammaCurve() const;

    Editor* editor() const { return m_editor; }
    QComboBox* colorSpaceBox() const { return m_colorSpace; }
    QComboBox* gammaBox() const { return m_gamma; }
    QComboBox* frameRateBox() const { return m_frameRate; }
    NotifyResizeLabel* miniView() const { return m_miniView; }
    Transaction transaction() const { return m_transaction; }

signals:
    void sigFramesReordered(Clipptr_t clip);

public slots:
    void handleThumbnailUpdate(QPixmap const& thumbnail);
    void handleAcceptClicked(bool checked = false);
    void handleCancelClicked(bool checked = false);
    void onMiniViewSizeChanged(int width, int height);
    void onGamutChanged(int index);
    void onGammaChanged(int index);
    void onVmkLoaded();

private:
    void buildUi();
    void selectLookValues();
    void showMiniView();

    boost::shared_ptr<TOVA::Clip> m_clip;
    TOVA::StillSequenceClip* m_stills = nullptr;
    Transaction m_transaction;
    ClipLookTypes::ColorSpaceType m_openingColorSpace = ClipLookTypes::ColorSpaceUndefined;
    ClipLookTypes::GammaCurveType m_openingGamma = ClipLookTypes::GammaUndefined;
    QComboBox* m_colorSpace = nullptr;
    QComboBox* m_gamma = nullptr;
    QComboBox* m_frameRate = nullptr;
    Editor* m_editor = nullptr;
    NotifyResizeLabel* m_miniView = nullptr;
    QPixmap m_miniViewImage;
    int m_miniViewH = 220;
    bool m_populated = false;
    BoostConnectionList m_connections;
};

} // namespace plx::still_sequence
