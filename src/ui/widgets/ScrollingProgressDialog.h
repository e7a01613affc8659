#pragma once

#include <QDialog>

#include <memory>

class QProgressBar;
class QPushButton;
class QTextEdit;

// A progress dialog whose label is a scrolling text area, for the output of a long task. Progress,
// timing and cancelling follow the toolkit's progress dialog. Text is shown as plain text; parts between
// <EXECUTE> and </EXECUTE> are shown underlined and italic, and a double-click on such a line starts it
// as a program (no shell).
class ScrollingProgressDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool wasCanceled READ wasCanceled)
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(bool autoReset READ autoReset WRITE setAutoReset)
    Q_PROPERTY(bool autoClose READ autoClose WRITE setAutoClose)
    Q_PROPERTY(int minimumDuration READ minimumDuration WRITE setMinimumDuration)
    Q_PROPERTY(QString labelText READ labelText WRITE setLabelText)
public:
    explicit ScrollingProgressDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ScrollingProgressDialog(QString const& labelText, QString const& cancelButtonText, int minimum,
                            int maximum, QWidget* parent = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags());
    ~ScrollingProgressDialog() override;

    void setLabel(QTextEdit* label);
    void setCancelButton(QPushButton* button);
    void setBar(QProgressBar* bar);

    bool wasCanceled() const;
    int minimum() const;
    int maximum() const;
    int value() const;
    QString labelText() const;
    int minimumDuration() const;
    void setAutoReset(bool reset);
    bool autoReset() const;
    void setAutoClose(bool close);
    bool autoClose() const;
    QSize sizeHint() const override;
    void open(QObject* receiver, char const* member);
    using QDialog::open;

    // The command lines that a double-click may start, in the order they were shown.
    QStringList executableLines() const;

signals:
    void canceled();

public slots:
    void cancel();
    void reset();
    void setMaximum(int maximum);
    void setMinimum(int minimum);
    void setRange(int minimum, int maximum);
    void setValue(int progress);
    void setLabelText(QString const& text);
    void setCancelButtonText(QString const& text);
    void setMinimumDuration(int ms);

protected slots:
    void forceShow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Private;
    void init(QString const& labelText, QString const& cancelText, int minimum, int maximum);
    void adoptChildWidget(QWidget* widget);
    void ensureSizeIsAtLeastSizeHint();
    void layout();

    std::unique_ptr<Private> d;
};
