#pragma once

#include <QMimeData>
#include <boost/shared_ptr.hpp>

class ClipLookPreset;

// Drag-and-drop payload for a look. The look travels as a pointer inside the object, so the payload
// only means something within this running application.
class LookMimeData : public QMimeData
{
    Q_OBJECT

public:
    static constexpr char const* kMimeType = "application/tova/look";

    LookMimeData();

    void setLook(boost::shared_ptr<ClipLookPreset> look);
    boost::shared_ptr<ClipLookPreset> getLook() const;

private:
    boost::shared_ptr<ClipLookPreset> m_look;
};
