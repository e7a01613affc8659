#pragma once

#include "decode/ZarnImage.h"
#include "export/jobs/BatchJob.h"

#include <QColor>
#include <QMutex>

#include <atomic>
#include <cstdint>
#include <memory>

class ZarnImageProcessorList;

// The base of every export job kind: crop and burn-in settings, the fit type, the exporter chain it owns,
// and the default run that frames a kind's startJob.
class ExportJob : public BatchJob
{
    Q_OBJECT

public:
    // On which frames burn-in text is drawn, and its font; the job only stores them.
    using DrawTextOnFrames = int;
    using DrawTextFont = int;

    explicit ExportJob(QObject* parent = nullptr);
    ~ExportJob() override;

    void run() override;
    float getProgress() const override { return mProgress.load(); }

    virtual bool startJob() { return true; }
    virtual void setFitType(ZarnImage::FitType type) { mFitType = type; }
    // Takes ownership of the chain and tells it its job.
    virtual void setExportStack(ZarnImageProcessorList* stack);
    virtual void processingComplete(int, bool) {}
    virtual void bufferComplete(int, bool) {}
    virtual void enableBurnIn(DrawTextOnFrames onFrames, std::uint64_t onFramesCount, float height,
                              float location, QColor const& textColor, QColor const& boxColor,
                              DrawTextFont font, QString const& lowerLeft, QString const& upperLeft,
                              QString const& lowerRight, QString const& upperRight);
    virtual bool isBurnInEnabled() const { return mBurnInEnabled; }
    // Cancels the chain of an aborted or failed job, which waits for its writers, then frees it.
    virtual void exportClipFinished();

    void enableCrop(std::uint64_t originX, std::uint64_t originY, std::uint64_t sourceResX,
                    std::uint64_t sourceResY, std::uint64_t cropX, std::uint64_t cropY);

    ZarnImageProcessorList* exportStack() const;

protected:
    void setProgress(float progress) { mProgress.store(progress); }

    ZarnImage::FitType mFitType{};
    bool mBurnInEnabled = false;
    float mBurnInHeight = 0.05f;
    float mBurnInLocation = 0.1f;
    DrawTextOnFrames mBurnInOnFrames = 0;
    std::uint64_t mBurnInOnFramesCount = 0;
    QString mLowerLeftText, mUpperLeftText, mLowerRightText, mUpperRightText;
    DrawTextFont mBurnInFont = 6;
    QColor mBurnInTextColor{255, 255, 255, 255};
    QColor mBurnInBoxColor{64, 64, 64, 128};
    bool mCropEnabled = false;
    std::uint64_t mCropOriginX = 0, mCropOriginY = 0, mCropSourceResX = 0, mCropSourceResY = 0, mCropX = 0,
                  mCropY = 0;

private:
    // Frees the chain, after its writers are done when `cancel`, and detached from the job.
    void releaseExportStack(bool cancel);

    mutable QMutex mStackMutex;
    std::unique_ptr<ZarnImageProcessorList> mExportStack;
    std::atomic<float> mProgress{0.0f};
};

using ExportJobPtr = boost::shared_ptr<ExportJob>;
