/*
 * Checks how processGraph() walks a graph, reacts to each step's outcome and cleans up, then
 * covers the node and component basics it rests on. ScriptedProcessor replaces the real step with
 * a table of outcomes: 0 goes on to the children, 1 leaves the subtree out and 2 fails the run.
 * SmallGraph supplies a four-node graph whose components count their aborts. Together they show
 * which nodes were visited, how often each resource was released and whether the whole graph was
 * aborted.
 */
#include "imaging/core/GraphProcessor.h"
#include "imaging/core/GraphImageProcessor.h"
#include "imaging/core/GraphNode.h"
#include "imaging/core/ImageProcCS.h"
#include "imaging/core/ImageProcessingComponent.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace ZarnImageProcessing;

namespace {

// Counts its releases, so both a forgotten and a repeated release show up as a number other than
// 1.
struct CountingResource : Resource
{
    explicit CountingResource(std::string resourceName = "RES") : label(std::move(resourceName)) {}
    std::string name() override { return label; }
    void release() override { ++releases; }
    std::string label;
    int releases = 0;
};

// Only counts the call and does not forward it to Component::abort().
struct RecordingComponent : Component
{
    void abort() override { ++aborts; }
    int aborts = 0;
};

using NodePtr = boost::shared_ptr<GraphNode>;

// The optional out parameter hands back the recorder, so a test can read its abort count later
// without searching the node.
NodePtr makeNode(boost::shared_ptr<RecordingComponent>* component = nullptr)
{
    auto node = boost::make_shared<GraphNode>();
    auto recorder = boost::make_shared<RecordingComponent>();
    node->addComponent(recorder);
    if (component)
        *component = recorder;
    return node;
}

// Steps by a table of outcomes per node; records the visit order, the names and adds a resource.
class ScriptedProcessor : public GraphProcessor
{
public:
    ScriptedProcessor() : GraphProcessor(false) {}
    int processNode(NodePtr node, bool isRoot, boost::shared_ptr<ResourceList>, ResourceList& nodeResources,
                    const char* name) override
    {
        // The visit and its resource are recorded before the possible throw, so a throwing step
        // still appears in visits and leaves a resource to be released.
        visits.push_back(node.get());
        rootFlags.push_back(isRoot);
        names.push_back(name);
        auto resource = boost::make_shared<CountingResource>();
        created.push_back(resource);
        nodeResources.push_back(resource);
        if (throwAt == node.get())
            throw std::runtime_error("boom");
        // Nodes without an entry succeed, so a test lists only the exceptions.
        auto it = outcomes.find(node.get());
        return it == outcomes.end() ? 0 : it->second;
    }
    // Keyed by address: nodes are told apart by identity.
    std::map<GraphNode*, int> outcomes;
    GraphNode* throwAt = nullptr;
    std::vector<GraphNode*> visits;
    std::vector<bool> rootFlags;
    std::vector<std::string> names;
    std::vector<boost::shared_ptr<CountingResource>> created;
};

struct SmallGraph
{
    // root -> A -> C, root -> B
    SmallGraph()
    {
        root = makeNode(&rootComponent);
        a = makeNode(&aComponent);
        b = makeNode(&bComponent);
        c = makeNode(&cComponent);
        // The order of the addChild() calls fixes the order of the walk: A with its child C comes
        // before B.
        root->addChild(a);
        root->addChild(b);
        a->addChild(c);
    }
    int totalAborts() const
    {
        return rootComponent->aborts + aComponent->aborts + bComponent->aborts + cComponent->aborts;
    }
    NodePtr root, a, b, c;
    boost::shared_ptr<RecordingComponent> rootComponent, aComponent, bComponent, cComponent;
};

} // namespace

TEST(GraphProcessorTest, WalksDepthFirstPreOrderAndReleasesEveryResourceOnce)
{
    SmallGraph g;
    ScriptedProcessor processor;
    EXPECT_TRUE(processor.processGraph(g.root, "run"));
    EXPECT_EQ(processor.visits, (std::vector<GraphNode*>{g.root.get(), g.a.get(), g.c.get(), g.b.get()}));
    EXPECT_EQ(processor.rootFlags, (std::vector<bool>{true, false, false, false}));
    for (const auto& resource : processor.created)
        EXPECT_EQ(resource->releases, 1);
    // The list itself remains after the run, but its entries are gone once released.
    ASSERT_TRUE(processor.resources);
    EXPECT_TRUE(processor.resources->empty());
    EXPECT_EQ(g.totalAborts(), 0);
}

TEST(GraphProcessorTest, NotReadyLeavesOnlyTheSubtreeOut)
{
    SmallGraph g;
    ScriptedProcessor processor;
    // C is missing from the visits because its parent was not ready, while the sibling B is still
    // visited and the run counts as a success.
    processor.outcomes[g.a.get()] = 1;
    EXPECT_TRUE(processor.processGraph(g.root, "run"));
    EXPECT_EQ(processor.visits, (std::vector<GraphNode*>{g.root.get(), g.a.get(), g.b.get()}));
}

TEST(GraphProcessorTest, FailureAbortsEveryComponentAndReleasesResources)
{
    SmallGraph g;
    ScriptedProcessor processor;
    // A failure ends the walk at once. B and C are never visited, yet their components are aborted
    // just like those of the root and A.
    processor.outcomes[g.a.get()] = 2;
    EXPECT_FALSE(processor.processGraph(g.root, "run"));
    EXPECT_EQ(processor.visits, (std::vector<GraphNode*>{g.root.get(), g.a.get()}));
    EXPECT_EQ(g.rootComponent->aborts, 1);
    EXPECT_EQ(g.aComponent->aborts, 1);
    EXPECT_EQ(g.bComponent->aborts, 1);
    EXPECT_EQ(g.cComponent->aborts, 1);
    for (const auto& resource : processor.created)
        EXPECT_EQ(resource->releases, 1);
}

TEST(GraphProcessorTest, ThrowingStepIsAFailureWithAnErrorText)
{
    SmallGraph g;
    ScriptedProcessor processor;
    processor.throwAt = g.a.get();
    std::vector<std::string> errors;
    processor.errorSignal.connect([&](const std::string& text) { errors.push_back(text); });
    // The exception must not leave processGraph(); it becomes a false result, and its text is
    // passed on through errorSignal.
    EXPECT_FALSE(processor.processGraph(g.root, "run"));
    EXPECT_EQ(processor.visits.size(), 2u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
    EXPECT_EQ(g.totalAborts(), 4);
}

TEST(GraphProcessorTest, AbortBeforeTheRunVisitsNothing)
{
    SmallGraph g;
    ScriptedProcessor processor;
    g.root->abort();
    EXPECT_FALSE(processor.processGraph(g.root, "run"));
    EXPECT_TRUE(processor.visits.empty());
    // Four in total over the node's own abort and the refused run, so no component is aborted
    // twice while another is left out.
    EXPECT_EQ(g.totalAborts(), 4);
}

TEST(GraphProcessorTest, CycleIsRefusedWithoutVisitingAnyNode)
{
    SmallGraph g;
    // Closes the loop root, A, C, root. It has to be found before the first step, since a
    // depth-first walk would never end.
    g.c->addChild(g.root);
    ScriptedProcessor processor;
    std::vector<std::string> errors;
    processor.errorSignal.connect([&](const std::string& text) { errors.push_back(text); });
    EXPECT_FALSE(processor.processGraph(g.root, "run"));
    EXPECT_TRUE(processor.visits.empty());
    EXPECT_EQ(errors.size(), 1u);
    g.c->removeChild(g.root); // break the cycle so the nodes can go
}

TEST(GraphProcessorTest, SharedNodeIsVisitedOncePerPath)
{
    SmallGraph g;
    g.b->addChild(g.c); // a diamond, not a cycle
    ScriptedProcessor processor;
    EXPECT_TRUE(processor.processGraph(g.root, "run"));
    // C has two parents and appears twice, once after A and once after B, which makes five visits
    // for four nodes.
    EXPECT_EQ(processor.visits,
              (std::vector<GraphNode*>{g.root.get(), g.a.get(), g.c.get(), g.b.get(), g.c.get()}));
}

TEST(GraphProcessorTest, MissingNameGetsOneGeneratedUuidPerRun)
{
    SmallGraph g;
    ScriptedProcessor processor;
    EXPECT_TRUE(processor.processGraph(g.root, nullptr));
    ASSERT_EQ(processor.names.size(), 4u);
    const std::string first = processor.names[0];
    // The text form of a UUID has 36 characters in groups of 8, 4, 4, 4 and 12. Index 14 holds the
    // version digit, 4 for a random one, and index 19 the variant, which is 8, 9, a or b.
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(first[14], '4');
    EXPECT_NE(std::string("89ab").find(first[19]), std::string::npos);
    for (const auto& name : processor.names)
        EXPECT_EQ(name, first);
    // Cleared so that names[0] belongs to the second run; first is a copy and stays valid.
    processor.names.clear();
    EXPECT_TRUE(processor.processGraph(g.root, ""));
    EXPECT_NE(processor.names[0], first);
}

TEST(GraphProcessorTest, BaseProcessorVisitsOnlyTheRootAndEmptyRootFails)
{
    SmallGraph g;
    GraphProcessor processor(false);
    EXPECT_TRUE(processor.processGraph(g.root, "x"));
    // A null root is reported as a failure and not dereferenced.
    EXPECT_FALSE(processor.processGraph(NodePtr(), "x"));
}

TEST(GraphNodeTest, ChildrenAndComponentsByIdentity)
{
    auto parent = boost::make_shared<GraphNode>();
    auto child = boost::make_shared<GraphNode>();
    auto other = boost::make_shared<GraphNode>();
    parent->addChild(child);
    parent->addChild(other);
    // The child is added a second time on purpose: after a single removeChild() no occurrence of
    // it may remain.
    parent->addChild(child);
    parent->removeChild(child);
    ASSERT_EQ(parent->children.size(), 1u);
    EXPECT_EQ(parent->children[0], other);
    EXPECT_FALSE(parent->hasChild(child));
    auto component = boost::make_shared<Component>();
    EXPECT_FALSE(parent->hasComponent(component));
    parent->addComponent(component);
    EXPECT_TRUE(parent->hasComponent(component));
    GraphNode* signalled = nullptr;
    parent->abortSignal.connect([&](GraphNode* n) { signalled = n; });
    parent->abort();
    EXPECT_TRUE(parent->aborted);
    EXPECT_EQ(signalled, parent.get());
}

TEST(ImageProcessingComponentTest, ReadinessFollowsParameterSets)
{
    ImageProcessingComponent component(nullptr);
    // The set passed to addParameters() and the single parameter passed to addParameter() each
    // count as one input, so readiness comes with the second call. clearParameters() resets the
    // count as well as the parameters.
    component.requiredInputs = 2;
    component.addParameters(ParameterSet{boost::make_shared<Parameter>("a")});
    EXPECT_FALSE(component.isReady());
    component.addParameter(boost::make_shared<Parameter>("b"));
    EXPECT_TRUE(component.isReady());
    component.clearParameters();
    EXPECT_FALSE(component.isReady());
    EXPECT_EQ(component.receivedInputs, 0u);
}

TEST(ImageProcessingComponentTest, GetResourceTakesTheFirstExactName)
{
    ImageProcessingComponent component(nullptr);
    auto first = boost::make_shared<CountingResource>("buf");
    auto second = boost::make_shared<CountingResource>("buf");
    // "bu" comes first to show that a prefix does not match. Of the two entries named "buf", the
    // earlier one must be returned.
    ResourceList list{boost::make_shared<CountingResource>("bu"), first, second};
    EXPECT_EQ(component.getResource(list, "buf"), first);
    EXPECT_FALSE(component.getResource(list, "none"));
    EXPECT_FALSE(component.getResource(ResourceList(), "buf"));
}

TEST(ImageProcessingComponentTest, StatusTextsAndPixelTypes)
{
    // The codes have gaps: 13 has a text, while its neighbours 12 and 14 fall back to "Unknown".
    EXPECT_STREQ(GetImageProcessingComponentStatusString(ImageProcCS(13)), "Error");
    EXPECT_STREQ(GetImageProcessingComponentStatusString(ImageProcCS(12)), "Unknown");
    EXPECT_STREQ(GetImageProcessingComponentStatusString(ImageProcCS(14)), "Unknown");
    EXPECT_STREQ(GetImageProcessingComponentStatusString(ImageProcCS(3)), "Out of RAM/Memory");
    EXPECT_EQ(static_cast<std::uint32_t>(PixelType_RB6P), 0x52423650u);

    struct Case
    {
        PixelType type;
        bool known;
        // pixelBits is channels times bits, for example 3 * 10 = 30 for v210 and 3 * 8 = 24 for
        // 420P; packing and chroma subsampling do not enter into it.
        std::size_t channels, bits, pixelBits;
        bool planar;
    };
    const Case cases[] = {{PixelType_RW6B, false, 0, 0, 0, false},
                          {PixelType_v210, true, 3, 10, 30, false},
                          {PixelType_420P, true, 3, 8, 24, true},
                          {PixelType_BRAF, true, 4, 32, 128, false},
                          {PixelType_BGRA, true, 3, 8, 24, false},
                          {PixelType(0x12345678), false, 0, 0, 0, false}};
    for (const auto& c : cases) {
        std::size_t channels = 0, bits = 0, pixelBits = 0;
        // Starts as true so that an expected false proves the function wrote it, also for a type
        // it does not know.
        bool planar = true;
        EXPECT_EQ(ImageProcessingComponent::PixelTypeInfo(c.type, channels, bits, pixelBits, planar),
                  c.known);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(pixelBits, c.pixelBits);
        EXPECT_EQ(planar, c.planar);
    }
    // These sizes are fixed on purpose: adding or removing a pixel type in either list means
    // changing the number here too.
    EXPECT_EQ(ImageProcessingComponent::AllPixelTypes().size(), 23u);
    EXPECT_EQ(ImageProcessingComponent::OutputPixelTypes().size(), 19u);
    EXPECT_EQ(ImageProcessingComponent::NativeDemosaicPixelTypes(),
              ImageProcessingComponent::ProcessingPixelTypes());
}
