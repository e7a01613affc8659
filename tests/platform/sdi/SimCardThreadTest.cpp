// A transfer thread and a GUI thread on one card at once, as the SDI upload thread and the viewer's
// settings meet. Run under ThreadSanitizer too (a build with -fsanitize=thread); results are checked after
// the threads have ended.
#include "SdiTestSupport.h"

#include "platform/sdi/decklink/DeckLinkAPI.h"
#include "platform/sdi/ntv2/CNTV2Card.h"
#include "platform/sdi/ntv2/NTV2Formats.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

TEST(SimCardThreads, TransfersGoOnWhileAnotherThreadChangesFormatsAndRestartsOutput)
{
    // Both threads get the card from this one configuration. The upload thread makes a fixed 400
    // attempts, while the GUI thread has no count of its own and runs until the upload is over, so
    // changes keep coming as long as transfers do.
    sditest::configure(R"({"cards": [{"family": "aja", "serial": "A1"}], "interrupt": "wait",
                           "keepFrameBytes": false})");
    auto const sim = sditest::card("A1");
    CNTV2Card card;
    ASSERT_TRUE(card.Open(0));
    ASSERT_TRUE(card.SetMode(NTV2_CHANNEL1, NTV2_MODE_DISPLAY));
    ASSERT_TRUE(card.AutoCirculateInitForOutput(NTV2_CHANNEL1, 0, NTV2_AUDIOSYSTEM_INVALID, 15, 1, 0, 65535));
    ASSERT_TRUE(card.AutoCirculateStart(NTV2_CHANNEL1));

    std::atomic<bool> done{false};
    // A plain int is enough here: the upload thread alone writes it, and the test reads it after
    // join, which orders the two accesses.
    int transferred = 0;
    std::thread upload([&] {
        std::vector<uint8_t> const frame(4096, 3);
        for (int i = 0; i < 400; ++i) {
            AUTOCIRCULATE_STATUS status;
            // Holds the queue below eight frames: a level of 8 waits for another interrupt, 7 goes
            // on to transfer. A failed status call also ends the wait, so the attempt is still
            // made and counted.
            while (card.AutoCirculateGetStatus(NTV2_CHANNEL1, status) && status.bufferLevel >= 8) {
                card.WaitForOutputVerticalInterrupt(NTV2_CHANNEL1, 1);
            }
            AUTOCIRCULATE_TRANSFER transfer;
            transfer.SetVideoBuffer(frame.data(), uint32_t(frame.size()));
            RP188_STRUCT reg;
            // The remainder keeps the frame field within 0 to 23, as 24 fps timecode needs; i = 25
            // gives frame 1. If the conversion fails, the frame is sent without a timecode.
            if (CRP188(uint32_t(i % 24), 0, 0, 1, TimecodeFormat24fps).GetRP188Reg(reg)) {
                transfer.SetOutputTimeCode(reg, NTV2ChannelToTimecodeIndex(NTV2_CHANNEL1));
            }
            // A transfer that fails, as one may while the other thread has the output stopped,
            // adds nothing and is not retried.
            transferred += card.AutoCirculateTransfer(NTV2_CHANNEL1, transfer) ? 1 : 0;
        }
        done = true;
    });
    std::thread gui([&] {
        NTV2VideoFormat const formats[] = {NTV2_FORMAT_1080p_2398, NTV2_FORMAT_720p_5000,
                                           NTV2_FORMAT_1080p_2500};
        NTV2FrameBufferFormat const buffers[] = {NTV2_FBF_10BIT_YCBCR, NTV2_FBF_10BIT_DPX,
                                                 NTV2_FBF_8BIT_YCBCR};
        for (int i = 0; !done; ++i) {
            card.SetVideoFormat(formats[i % 3]);
            card.SetFrameBufferFormat(NTV2_CHANNEL1, buffers[i % 3]);
            // Restarts on passes 0, 10, 20 and so on, so even a short run meets at least the one
            // on the first pass if the loop is entered at all.
            if (i % 10 == 0) {
                card.AutoCirculateStop(NTV2_CHANNEL1);
                card.AutoCirculateInitForOutput(NTV2_CHANNEL1, 0, NTV2_AUDIOSYSTEM_INVALID, 15, 1, 0, 65535);
                card.AutoCirculateStart(NTV2_CHANNEL1);
            }
            // The result is dropped on purpose: the call reads the simulator's frames while the
            // other thread may be adding to them.
            sim->frames();
            SdiSim::SdiSimulation::instance().tick();
            // At a user's pace rather than a spin, which could keep the output stopped for every
            // transfer on a loaded machine.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    upload.join();
    gui.join();

    // Without this, a run in which every transfer failed would satisfy the next check as 0 == 0.
    EXPECT_GT(transferred, 0);
    EXPECT_EQ(sim->frameCount(), uint64_t(transferred));
    // Calls are recorded whether or not they succeed, so this is the full 400 even when fewer
    // frames were accepted.
    EXPECT_EQ(sim->callsNamed("AutoCirculateTransfer").size(), 400u);
}

TEST(SimCardThreads, FramesAreShownWhileAnotherThreadReconfiguresTheOutput)
{
    sditest::configure(R"({"cards": [{"family": "decklink", "serial": "D1"}], "interrupt": "wait",
                           "keepFrameBytes": false})");
    auto const sim = sditest::card("D1");
    IDeckLinkIterator* iterator = CreateDeckLinkIteratorInstance();
    ASSERT_TRUE(iterator);
    IDeckLink* deckLink = nullptr;
    ASSERT_EQ(iterator->Next(&deckLink), S_OK);
    iterator->Release();
    IDeckLinkOutput* output = nullptr;
    IDeckLinkConfiguration* configuration = nullptr;
    ASSERT_EQ(deckLink->QueryInterface(IID_IDeckLinkOutput, reinterpret_cast<void**>(&output)), S_OK);
    ASSERT_EQ(deckLink->QueryInterface(IID_IDeckLinkConfiguration, reinterpret_cast<void**>(&configuration)),
              S_OK);
    // The two interfaces obtained above hold their own references, so the device pointer can go
    // before they are used.
    deckLink->Release();
    ASSERT_EQ(output->EnableVideoOutput(DeckLinkMode720p50, 6), S_OK);
    IDeckLinkMutableVideoFrame* frame = nullptr;
    // A row is 2560 bytes because 8-bit YUV takes two bytes a pixel: 1280 * 2. The upload thread's
    // picture, 2560 * 720 bytes, must match this size for its copy to fit.
    ASSERT_EQ(output->CreateVideoFrame(1280, 720, 2560, DeckLinkPixelFormat8BitYUV, 0, &frame), S_OK);

    std::atomic<bool> done{false};
    int shown = 0;
    std::thread upload([&] {
        std::vector<uint8_t> const picture(2560 * 720, 9);
        for (int i = 0; i < 300; ++i) {
            // One frame object serves all 300 passes, with its timecode and bytes rewritten before
            // each display. The frame field runs from 0 to 24.
            frame->SetTimecodeFromComponents(DeckLinkTimecodeRP188, 1, 0, 0, uint8_t(i % 25), 0);
            void* bytes = nullptr;
            if (SUCCEEDED(frame->GetBytes(&bytes))) {
                std::memcpy(bytes, picture.data(), picture.size());
            }
            // Only S_OK counts; a display that falls between the other thread's disable and enable
            // may be refused.
            shown += output->DisplayVideoFrameSync(frame) == S_OK ? 1 : 0;
        }
        done = true;
    });
    std::thread gui([&] {
        for (int i = 0; !done; ++i) {
            output->DisableVideoOutput();
            output->EnableVideoOutput(DeckLinkMode720p50, 6);
            // Odd passes select SDI and even passes write 0, so the setting changes on each pass.
            configuration->SetInt(DeckLinkConfigVideoOutputConnection,
                                  i % 2 ? DeckLinkVideoConnectionSDI : 0);
            IDeckLinkMutableVideoFrame* other = nullptr;
            // Creates and frees a second frame while the first is in use, so buffers are added and
            // removed during the upload. Releasing it at once matters to the empty-buffer check at
            // the end.
            if (output->CreateVideoFrame(1280, 720, 2560, DeckLinkPixelFormat8BitYUV, 0, &other) == S_OK) {
                other->Release();
            }
            sim->calls();
        }
    });
    upload.join();
    gui.join();
    // The frame must go before the last check, since it would otherwise still own its buffer, and
    // after both joins, since the upload thread writes to it.
    frame->Release();
    configuration->Release();
    output->Release();

    EXPECT_GT(shown, 0);
    EXPECT_EQ(sim->frameCount(), uint64_t(shown));
    EXPECT_TRUE(sim->deckLinkState().frameBuffers.empty()); // every frame gave its buffer back
}

TEST(SimCardThreads, RealTimeInterruptsStartAndStopWithWaitersAround)
{
    sditest::configure(R"({"cards": [{"family": "aja", "serial": "A1"}], "interrupt": "realtime",
                           "waitTimeoutMs": 200})");
    auto const sim = sditest::card("A1");
    CNTV2Card card;
    ASSERT_TRUE(card.Open(0));
    ASSERT_TRUE(card.SetVideoFormat(NTV2_FORMAT_720p_6000));
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        while (!done) {
            card.WaitForOutputVerticalInterrupt(NTV2_CHANNEL1, 1);
        }
    });
    for (int i = 0; i < 20; ++i) {
        // Even passes choose Tick and odd ones RealTime, so the source is switched back and forth
        // while the waiter may be inside a wait.
        sim->setInterruptSource(i % 2 ? SdiSim::InterruptSource::RealTime : SdiSim::InterruptSource::Tick);
        sim->tick();
    }
    sim->setInterruptSource(SdiSim::InterruptSource::RealTime);
    // Interrupts come on their own now.
    uint64_t const before = sim->interruptCount();
    // The count was taken after the last manual tick, so two more interrupts can only come from
    // the real-time source.
    while (sim->interruptCount() < before + 2) {
        std::this_thread::yield();
    }
    done = true;
    // The source is still running here, so an interrupt can end the waiter's last wait; it is
    // turned off only after the join.
    waiter.join();
    sim->setInterruptSource(SdiSim::InterruptSource::None);
    SUCCEED();
}
