#pragma once
// The pre- and post-trigger frame counts of the burst and frame-trigger record modes: the desired counts
// as editors, and where the camera reports them, the available and actual counts as labels.
#include <QDialog>

#include <memory>

class CameraController;
class QGridLayout;
class QLabel;
class UIntControl;
class UIntEditor;

class RecordCountPage : public QDialog
{
    Q_OBJECT
public:
    ~RecordCountPage() override;

protected:
    RecordCountPage(CameraController* controller, QWidget* parent, Qt::WindowFlags flags);
    QGridLayout* grid() const { return m_grid; }
    // The columns of the post-count row, which the frame-trigger page's check box spans.
    int postRowColumns() const { return m_postColumns; }

private slots:
    void onPreCountAvailableChanged(unsigned int value, unsigned int targetValue,
                                    const QString& displayValue);
    void onPreCountActualChanged(unsigned int value, unsigned int targetValue, const QString& displayValue);
    void onPostCountAvailableChanged(unsigned int value, unsigned int targetValue,
                                     const QString& displayValue);
    void onPostCountActualChanged(unsigned int value, unsigned int targetValue, const QString& displayValue);

private:
    UIntEditor* m_preCount;
    QLabel* m_preAvailable = nullptr;
    QLabel* m_preActual = nullptr;
    QLabel* m_postAvailable = nullptr;
    QLabel* m_postActual = nullptr;
    UIntControl* m_preAvailableControl = nullptr;
    UIntControl* m_preActualControl = nullptr;
    UIntControl* m_postAvailableControl = nullptr;
    // Made whether or not the camera supports it, and without a Qt parent, so the page owns it here.
    std::unique_ptr<UIntControl> m_postActualControl;
    UIntEditor* m_postCount;
    QGridLayout* m_grid;
    int m_postColumns = 0;
};
