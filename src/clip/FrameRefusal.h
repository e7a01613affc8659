#pragma once

#include <QString>

#include <mutex>
#include <set>

namespace TOVA {

// Why a clip's last frame graph was not made (a conversion it has none of), for the front ends to show:
// decode threads write it, the window and the renders read it.
class FrameRefusal
{
public:
    // Records the reason; true, and logged under the clip's name, only the first time for that reason, so
    // that a refused clip does not log every frame it is asked for.
    bool refuse(QString const& clipName, QString const& reason);
    // A graph made again ends the refusal (a reason stays remembered, so it logs no more).
    void clear();
    QString text() const;

private:
    mutable std::mutex m_lock;
    std::set<QString> m_logged;
    QString m_text;
};

} // namespace TOVA
