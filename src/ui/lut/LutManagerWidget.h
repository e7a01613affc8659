/*
 * Declares a frame that lets the user pick one creative LUT from two lists and tells the rest of
 * the program by signals. Outside code hands in a clip with setClip() and the current LUT with
 * setCreativeLut(), and connectTo() links the signals to a receiver. Selection is kept in the
 * views and checks in the models, while this class holds the clip and the preview state.
 */
#pragma once

#include "ui/lut/LutEntry.h"

#include <QFrame>
#include <QString>

#include <boost/shared_ptr.hpp>

class LutManagerListView;
class LutManagerListsWidget;
class LutManagerTableModel;
class QAction;
class QMenu;
class QModelIndex;
class QPushButton;
class TovaCollapseButton;
class TovaPushButton;
namespace TOVA {
class Clip;
}

// The grading panel's 3D LUT manager: the clip's sidecar LUTs above the LUT library.
class LutManagerWidget : public QFrame
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

    explicit LutManagerWidget(QWidget* parent = nullptr);

    void connectTo(QObject* target);
    QString getCheckedLut() const;
    LutEntry getSelectedLut() const;
    bool isSelectedButNotChecked() const;
    bool canRemove() const;
    Clipptr_t getClip() const { return m_clip; }
    QSize sizeHint() const override;

    // The accessors below hand out pointers to parts that stay owned by the widget tree; callers
    // must not delete them.
    LutManagerListView* localView() const { return m_localView; }
    LutManagerListView* globalView() const { return m_globalView; }
    LutManagerTableModel* localModel() const { return m_localModel; }
    LutManagerTableModel* globalModel() const { return m_globalModel; }
    TovaPushButton* previewButton() const { return m_previewButton; }
    QPushButton* applyButton() const { return m_applyButton; }
    QPushButton* refreshButton() const { return m_refreshButton; }
    QMenu* editMenu() const { return m_editMenu; }
    TovaCollapseButton* collapseButton() const { return m_collapseButton; }
    LutManagerListsWidget* listsWidget() const { return m_lists; }
    static QString libraryFolder();

public slots:
    void setClip(Clipptr_t const& clip);
    // Shows a LUT that was set elsewhere, without emitting creativeLutChanged. setCheckedLut()
    // does the same search with signals left on.
    void setCreativeLut(QString const& lut);
    void setCheckedLut(QString const& lut);
    void loadLut(QString const& file);
    void setQlm2Advanced(bool advanced) { m_qlm2Advanced = advanced; }
    void enableCreativeLut(bool) {}
    void onCreativeLutManagerChecksReset();
    void refresh();
    void apply();
    void importLuts(QStringList const& files);
    void removeSelected();
    void copyAsSidecar();
    void copyToLibrary();
    void browseLibrary();

signals:
    // Carries a bare file name for a sidecar beside the clip, a path for other LUTs, and an empty
    // string when the check is gone.
    void creativeLutChanged(QString const& lut);
    // A preview begins with startPreviewLut, may be followed by changePreviewLut in continuous
    // mode, and closes with endPreviewLut. The paths are those of the list entries, not shortened
    // as in creativeLutChanged.
    void startPreviewLut(QString const& path);
    void changePreviewLut(QString const& path);
    void endPreviewLut();

private:
    void buildEditMenu();
    void onImport();
    void selectionChangedIn(LutManagerListView* view);
    void onModelChecked(LutManagerTableModel* model, QVector<int> const& roles);
    // What the grading model is told for a sidecar LUT: its file name beside the clip, else its path.
    QString sidecarLutName(QString const& path) const;
    void onPreviewPressed(Qt::KeyboardModifiers modifiers);
    void onPreviewReleased();
    void disableContinuousPreviewMode(bool endPreview);
    void endPreview();
    void updateButtons();
    void updateSizes();
    void showCheckedQuietly(QString const& lut);
    // Copies one file into the library; why it is not there afterwards, or empty when it is.
    QString copyToLibraryFile(QString const& path);
    void addSidecarFile(QString const& path, bool select);
    void removeRow(LutManagerTableModel* model, int row, char const* list);

    LutManagerListView* m_localView;
    LutManagerListView* m_globalView;
    LutManagerTableModel* m_localModel;
    LutManagerTableModel* m_globalModel;
    // Null until the constructor body creates them, which disableContinuousPreviewMode() and
    // updateButtons() test on the preview button.
    LutManagerListsWidget* m_lists = nullptr;
    TovaCollapseButton* m_collapseButton = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QPushButton* m_editButton = nullptr;
    TovaPushButton* m_previewButton = nullptr;
    QPushButton* m_applyButton = nullptr;
    QMenu* m_editMenu;
    QAction* m_importAction;
    QAction* m_removeAction;
    QAction* m_copyAsSidecarAction;
    QAction* m_copyToLibraryAction;
    QAction* m_browseAction;
    // Empty until the first setClip() with a real clip; later null clips do not reset it.
    Clipptr_t m_clip;
    bool m_continuousPreview = false;
    // The last path sent to the viewer, used to drop repeated changes. It is kept after a preview
    // ends and overwritten by the next start.
    QString m_previewPath;
    bool m_qlm2Advanced = false;
};
