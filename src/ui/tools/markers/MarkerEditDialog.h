#pragma once

#include "ui/tools/framing/FramingTypes.h"
#include "ui/widgets/TovaDialog.h"

#include <boost/shared_ptr.hpp>

class K7QMarker;
class MarkerListModel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class StarRatingWidget;

// Edits a marker's name, comment and rating; the frame is shown only.
class MarkerEditDialog : public TovaDialog
{
    Q_OBJECT
public:
    explicit MarkerEditDialog(QWidget* parent = nullptr);

    // True when the user accepted and a "Modify Marker" command was executed.
    bool exec(boost::shared_ptr<K7QMarker> const& marker, Clipptr_t const& clip, MarkerListModel* model);

    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* commentField() const { return m_comment; }
    QSpinBox* frameField() const { return m_frame; }
    StarRatingWidget* ratingField() const { return m_rating; }

private:
    void initUi();
    void setMarker();

    boost::shared_ptr<K7QMarker> m_marker;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QSpinBox* m_frame = nullptr;
    StarRatingWidget* m_rating = nullptr;
};
