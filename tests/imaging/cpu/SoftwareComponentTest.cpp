/*
 * Tests the base class of the CPU components through a small subclass that records the sub-tasks
 * it receives. process() picks one input image and hands the work to parallelProcess(), which
 * leads to calls of doMultithreadedSubtask() with an index and a count, possibly on several
 * threads. Those calls share the recorded lines and thread ids under a mutex, and the tests read
 * them once process() has returned.
 */
#include "imaging/cpu/SoftwareComponent.h"
#include "imaging/core/Context.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <mutex>
#include <set>
#include <thread>

using namespace ZarnImageProcessing;

namespace {

// Records which lines each sub-task was given and on which thread it ran.
class LineRecorder : public SoftwareComponent
{
public:
    explicit LineRecorder(Context* context) : SoftwareComponent(context) { requiredInputs = 1; }

    bool process() override
    {
        auto input = getOneImageParameter();
        if (!input)
            return false;
        // The recorded lines are read without the lock after process(), so this call has to return
        // only when all sub-tasks are done.
        parallelProcess(subtasks, true);
        results.push_back(input);
        return true;
    }

    void doMultithreadedSubtask(int index, int count, int threads, int thread) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // A sub-task takes every count-th line: index 1 of 4 gets 1, 5 and 9. A count of 0
            // would never advance, so a request for 0 sub-tasks has to arrive here with a count of
            // at least 1.
            for (int line = index; line < 10; line += count)
                lines.insert(line);
            threadIds.insert(std::this_thread::get_id());
        }
        SoftwareComponent::doMultithreadedSubtask(index, count, threads, thread);
    }

    int subtasks = 0;
    std::mutex mutex;
    // A multiset, so a line given to two sub-tasks shows up twice instead of vanishing.
    std::multiset<int> lines;
    std::set<std::thread::id> threadIds;
};

boost::shared_ptr<HostImageParameter> hostImage(bool withBuffer)
{
    auto parameter = boost::make_shared<HostImageParameter>("img");
    // The memory comes from new[] but is held as void, so the deleter casts back to char before
    // delete[].
    if (withBuffer)
        parameter->buffer =
            boost::shared_ptr<void>(new char[4], [](void* p) { delete[] static_cast<char*>(p); });
    return parameter;
}

} // namespace

TEST(SoftwareComponentTest, NamesAndDefaults)
{
    Context context(0);
    auto component = boost::make_shared<SoftwareComponent>(&context);
    EXPECT_EQ(component->classId(), "com.zarn.SoftwareComponent");
    EXPECT_EQ(component->friendlyName(), "Image Processing (CPU)");
    EXPECT_EQ(component->details(), "");
    EXPECT_EQ(component->getStatusMajor(), -1);
    EXPECT_EQ(component->getStatusMinor(), -1);
    // Nothing required: the base's process() is ready and clears what it was given.
    component->addParameter(hostImage(true));
    ResourceList in, out;
    EXPECT_TRUE(component->process(in, out));
    EXPECT_TRUE(component->parameterSets.empty());
}

TEST(SoftwareComponentTest, FirstSetWithAHostImageDecides)
{
    Context context(0);
    auto component = boost::make_shared<LineRecorder>(&context);
    EXPECT_FALSE(component->getOneImageParameter()) << "not ready";

    // Other parameter kinds and empty entries before the image are skipped.
    auto good = hostImage(true);
    component->addParameters({nullptr, boost::make_shared<Parameter>("other"), good});
    EXPECT_EQ(component->getOneImageParameter(), good);
    component->clearParameters();

    // An image without pixels in the first set hides a valid one in a later set.
    component->requiredInputs = 2;
    component->addParameter(hostImage(false));
    component->addParameter(hostImage(true));
    EXPECT_FALSE(component->getOneImageParameter());
    EXPECT_FALSE(component->process());
    component->clearParameters();

    // A set without any image passes the choice to the next set.
    auto later = hostImage(true);
    // requiredInputs is still 2 from the case above, so this set without an image is also needed
    // to make the component ready.
    component->addParameters({boost::make_shared<Parameter>("other")});
    component->addParameter(later);
    EXPECT_EQ(component->getOneImageParameter(), later);
}

TEST(SoftwareComponentTest, SubtasksCoverEveryLineOnce)
{
    for (int subtaskThreads : {0, 1, 3}) {
        for (int count : {0, 1, 4}) {
            Context context(subtaskThreads);
            auto component = boost::make_shared<LineRecorder>(&context);
            component->subtasks = count;
            component->addParameter(hostImage(true));
            ASSERT_TRUE(component->process());
            EXPECT_EQ(component->lines, (std::multiset<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}))
                << subtaskThreads << " threads, " << count << " sub-tasks";
            // A single sub-task runs on the calling thread, even when the context was given three
            // threads.
            if (count == 1) {
                EXPECT_EQ(component->threadIds, std::set<std::thread::id>{std::this_thread::get_id()});
            }
        }
    }
}

TEST(SoftwareComponentTest, OutsideASharedPointerCannotQueueSubtasks)
{
    Context context(2);
    // The component lives on the stack, so no shared pointer owns it, and asking for one to itself
    // throws boost::bad_weak_ptr.
    LineRecorder component(&context);
    component.subtasks = 3;
    component.addParameter(hostImage(true));
    EXPECT_THROW(component.process(), boost::bad_weak_ptr);
}
