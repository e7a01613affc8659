/*
 * Turns the methods of the client classes into calls on one C function found in a library loaded
 * at run time, and routes that library's callbacks back to processor objects. A method passes its
 * operation name, integers and text through EuObject::call, which adds the object's handle, to
 * callRuntime. EuConManager::Initialize has to load the library first; until then callRuntime
 * answers -1. Events travel the other way through deliver, which looks up the processor by handle
 * in a map that the EuProcessor constructor and destructor maintain. The library pointers and the
 * processor map are process-wide and have a lock each.
 */
#include "EuConSdk.h"

#include "EuConRuntimeAbi.h"

#include <QByteArray>
#include <QString>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// The loaded runtime, and the processors its callbacks may reach.
struct Runtime
{
    std::mutex mutex;
    // Set and cleared together with the three function pointers below, under the mutex: outside
    // that lock either all four are set or all are null.
    void* library = nullptr;
    EuRuntimeCallFn call = nullptr;
    EuRuntimeSetCallbackFn setCallback = nullptr;
    EuRuntimeVersionFn version = nullptr;
    // Apart from the library's lock: a callback calls back into the runtime.
    std::mutex processorMutex;
    // Keyed by handle and not owning: each processor enters itself on construction and removes
    // itself on destruction.
    std::map<unsigned long long, EuProcessor*> processors;
};

Runtime& runtime()
{
    static Runtime instance;
    return instance;
}

// An empty variable counts as unset, so both cases fall back to the default path.
std::string runtimePath()
{
    char const* path = std::getenv("EUCON_RUNTIME_PATH");
    return path && *path ? path : "/usr/local/lib/libEuCon2.so";
}

// Runs on the thread that the runtime delivers from. The primitive pointer handed on is null, so a
// processor has to tell its primitives apart by the control, member and primitive numbers. The
// processor lock is not recursive, so a callback must not create or destroy an EuProcessor.
void deliver(void*, unsigned long long processorHandle, int confirm, int event, unsigned int control,
             unsigned int member, unsigned int primitive, unsigned short* value, unsigned char const* record)
{
    Runtime& rt = runtime();
    // Held during the callback so a processor cannot go away under it.
    std::lock_guard<std::mutex> lock(rt.processorMutex);
    auto const it = rt.processors.find(processorHandle);
    // An event may still arrive for a processor that has been destroyed; it is dropped here.
    if (it == rt.processors.end() || !value)
        return;
    // A confirmation passes the runtime's own variable by reference, so what the override assigns
    // is what the runtime reads afterwards. An applied event passes a copy.
    if (confirm)
        it->second->OnConfirmValueCallback(0, control, member, primitive, nullptr, *value);
    else
        it->second->OnPrimitiveCallback(event, 0, control, member, primitive, nullptr, *value,
                                        const_cast<unsigned char*>(record));
}

// Copies the function pointer under the lock and calls it after releasing the lock, so a long
// call, or one made from a callback, does not block other threads here. Returns -1 when no runtime
// is loaded.
int callRuntime(char const* operation, unsigned long long object, std::vector<long long> const& args,
                std::string const& text)
{
    EuRuntimeCallFn fn;
    {
        std::lock_guard<std::mutex> lock(runtime().mutex);
        fn = runtime().call;
    }
    if (!fn)
        return -1;
    return fn(operation, object, args.data(), int(args.size()), text.c_str());
}

// Starts at 1 because 0 stands for no object in manager calls and for null nodes, cells and keys.
std::atomic<unsigned long long> nextHandle{1};

} // namespace

tEuString::tEuString(char const* text) : m_text(QString::fromUtf8(text ? text : "").toStdWString()) {}

std::string tEuString::utf8() const
{
    return QString::fromStdWString(m_text).toUtf8().toStdString();
}

// Returns -1 when the library does not open, -2 when one of its three functions is missing, and
// otherwise the runtime's own code. If the library is already loaded, the loading is skipped and
// the runtime is simply asked again.
int EuConManager::Initialize(tThreadPriority priority, unsigned long queueSize)
{
    Runtime& rt = runtime();
    {
        std::lock_guard<std::mutex> lock(rt.mutex);
        if (!rt.library) {
            rt.library = ::dlopen(runtimePath().c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!rt.library)
                return -1;
            rt.call = reinterpret_cast<EuRuntimeCallFn>(::dlsym(rt.library, EU_RUNTIME_CALL));
            rt.setCallback = reinterpret_cast<EuRuntimeSetCallbackFn>(::dlsym(rt.library, EU_RUNTIME_SET_CALLBACK));
            rt.version = reinterpret_cast<EuRuntimeVersionFn>(::dlsym(rt.library, EU_RUNTIME_VERSION));
            if (!rt.call || !rt.setCallback || !rt.version) {
                ::dlclose(rt.library);
                // Everything goes back to null so that the next Initialize tries to load again
                // instead of taking a half-usable library for a loaded one.
                rt.library = nullptr;
                rt.call = nullptr;
                rt.setCallback = nullptr;
                rt.version = nullptr;
                return -2;
            }
        }
    }
    // Set before the runtime is started, so that its first event already finds a receiver.
    rt.setCallback(&deliver, nullptr);
    return callRuntime("EuConManager::Initialize", 0, {priority, (long long)queueSize}, {});
}

int EuConManager::GetInitializationStatus()
{
    return callRuntime("EuConManager::GetInitializationStatus", 0, {}, {});
}

// The four numbers and the text are written only on success; on an error the caller's variables
// keep their values.
int EuConManager::GetVersionInfo(tEuString& text, int& a, unsigned int& b, unsigned int& c, unsigned int& d)
{
    int const result = callRuntime("EuConManager::GetVersionInfo", 0, {}, {});
    EuRuntimeVersionFn fn;
    {
        std::lock_guard<std::mutex> lock(runtime().mutex);
        fn = runtime().version;
    }
    if (result != 0 || !fn)
        return result != 0 ? result : -1;
    // Zeroed, and offered as one byte shorter than it is, so the text stays terminated even if the
    // runtime fills all the space offered.
    char buffer[256] = {};
    int numbers[4] = {};
    fn(buffer, sizeof buffer - 1, numbers);
    text = tEuString(buffer);
    a = numbers[0];
    b = unsigned(numbers[1]);
    c = unsigned(numbers[2]);
    d = unsigned(numbers[3]);
    return 0;
}

// The runtime is told to stop while its code is still loaded; only then is the callback removed
// and the library closed.
void EuConManager::Destroy()
{
    callRuntime("EuConManager::Destroy", 0, {}, {});
    Runtime& rt = runtime();
    // Taken after the call above, because callRuntime locks the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(rt.mutex);
    // The runtime's thread has ended; the next start loads the library afresh from the setting.
    if (rt.setCallback)
        rt.setCallback(nullptr, nullptr);
    if (rt.library)
        ::dlclose(rt.library);
    rt.library = nullptr;
    rt.call = nullptr;
    rt.setCallback = nullptr;
    rt.version = nullptr;
}

// The counter is atomic, so objects made on different threads get different handles.
EuObject::EuObject() : m_handle(nextHandle++) {}

int EuObject::call(char const* operation, std::initializer_list<long long> args, std::string const& text) const
{
    return callRuntime(operation, m_handle, std::vector<long long>(args), text);
}

int EuCommon::SetAttribute(int attribute, int value, unsigned int flags)
{
    return call("SetAttribute", {attribute, value, flags});
}

// Text attributes travel under an operation name of their own, with the attribute and flags as
// integers and the value as UTF-8.
int EuCommon::SetAttribute(int attribute, tEuString const& value, unsigned int flags)
{
    return call("SetAttributeText", {attribute, flags}, value.utf8());
}

int EuPrimitiveControl::Initialize(tTYP kind, unsigned short count)
{
    // Kept here because the runtime's call returns only an error code; GetValueTableSize reports
    // this copy.
    m_count = count;
    return call("Initialize", {kind, count});
}

int EuPrimitiveControl::LoadValueAt(unsigned short index, tEuString const& text1, tEuString const& text2,
                                    tEuString const& text3)
{
    // The interface carries one text per call, so the three are joined: "On", "Off" and an empty
    // text go out as "On|Off|".
    return call("LoadValueAt", {index}, text1.utf8() + "|" + text2.utf8() + "|" + text3.utf8());
}

int EuPrimitiveControl::LoadValueTableInterpolated(double from, double to, int curve)
{
    return call("LoadValueTableInterpolated", {(long long)from, (long long)to, curve});
}

int EuPrimitiveControl::ChangeText(tEuString const& text, unsigned short index)
{
    return call("ChangeText", {index}, text.utf8());
}

int EuPrimitiveControl::ChangeAlgorithmicTextAt(tEuString const& text, unsigned short index)
{
    return call("ChangeAlgorithmicTextAt", {index}, text.utf8());
}

int EuPrimitiveControl::MakeConfirmationCallback(bool on)
{
    return call("MakeConfirmationCallback", {on ? 1 : 0});
}

int EuPrimitiveControl::SetCurrentIndex(unsigned short index, unsigned int flags)
{
    int const result = call("SetCurrentIndex", {index, flags});
    // The copy follows only a successful call, so after a refusal GetCurrentIndex still reports
    // the last accepted index.
    if (result == 0)
        m_index = index;
    return result;
}

int EuPrimitiveControl::GetCurrentIndex(unsigned short& index) const
{
    // The runtime supplies only the error code; the index itself comes from the copy, and on
    // failure the caller's variable is left alone.
    int const result = call("GetCurrentIndex");
    if (result == 0)
        index = m_index;
    return result;
}

int EuPrimitiveControl::GetValueTableSize(unsigned short& size) const
{
    int const result = call("GetValueTableSize");
    if (result == 0)
        size = m_count;
    return result;
}

int EuPrimitiveSwitch::SetSwitchMode(tSWITCH mode)
{
    return call("SetSwitchMode", {mode});
}

int EuControl::SetId(unsigned int id)
{
    return call("SetId", {id});
}

int EuControl::SetPersistenceID(tEuString const& id)
{
    return call("SetPersistenceID", {}, id.utf8());
}

int EuControl::GetPrimitive(unsigned int index, EuPrimitiveControl** primitive)
{
    // A reference into the map, so the primitive made below is stored in the control and the next
    // call with this index finds it.
    auto& slot = m_primitives[index];
    if (!slot)
        slot = std::make_unique<EuPrimitiveSwitch>();
    if (primitive)
        *primitive = slot.get();
    // Sends the primitive's handle along, which lets the runtime link later calls on that
    // primitive to this control.
    return call("GetPrimitive", {index, (long long)slot->handle()});
}

// Member numbers count up from 0 in the order of the calls: the first cell is told to the runtime
// as 0 and the second as 1, and the caller gets the same number back. Events name the cell by it.
int EuControlKnobCellArray::PushBack(EuControlKnobCell* cell, unsigned int& member)
{
    int const result = call("PushBack", {cell ? (long long)cell->handle() : 0, m_members});
    member = m_members++;
    return result;
}

int EuControlSwitchArray::PushBack(EuControlSwitch* key, unsigned int& member)
{
    int const result = call("PushBack", {key ? (long long)key->handle() : 0, m_members});
    member = m_members++;
    return result;
}

EuProcessor::EuProcessor()
{
    std::lock_guard<std::mutex> lock(runtime().processorMutex);
    runtime().processors[handle()] = this;
}

// Waits for a callback in progress, since deliver holds this lock while it runs.
EuProcessor::~EuProcessor()
{
    std::lock_guard<std::mutex> lock(runtime().processorMutex);
    runtime().processors.erase(handle());
}

int EuProcessor::AddControl(EuControl& control)
{
    return call("AddControl", {(long long)control.handle()});
}

int EuProcessor::RemoveControl(EuControl& control)
{
    return call("RemoveControl", {(long long)control.handle()});
}

int EuProcessor::SetPersistenceID(tEuString const& id)
{
    return call("SetPersistenceID", {}, id.utf8());
}

void EuProcessor::OnPrimitiveCallback(tEVT, unsigned int, unsigned int, unsigned int, unsigned int,
                                      EuPrimitiveControl*, unsigned short, void*)
{
}

void EuProcessor::OnConfirmValueCallback(unsigned int, unsigned int, unsigned int, unsigned int,
                                         EuPrimitiveControl*, unsigned short&)
{
}

int EuNode::Freeze()
{
    int const result = call("Freeze");
    if (result == 0)
        m_frozen = true;
    return result;
}

int EuNode::Thaw()
{
    int const result = call("Thaw");
    if (result == 0)
        m_frozen = false;
    return result;
}

bool EuNode::NodeIsFrozen()
{
    // The call can return only an error code, so the answer is the flag kept by Freeze and Thaw.
    call("NodeIsFrozen");
    return m_frozen;
}

int EuNode::SetPersistenceID(tEuString const& id)
{
    return call("SetPersistenceID", {}, id.utf8());
}

int EuNode::SetAttribute(int attribute, tEuString const& value, unsigned int flags)
{
    return call("SetAttributeText", {attribute, flags}, value.utf8());
}

int EuNode::RegisterProcessor(EuProcessor& processor)
{
    return call("RegisterProcessor", {(long long)processor.handle()});
}

int EuNode::UnregisterProcessor(EuProcessor& processor)
{
    return call("UnregisterProcessor", {(long long)processor.handle()});
}

int EuNode::SetAppsetForSurface(tSurfaceID const& surface, tEuString const& path)
{
    // Both halves of the surface id and the path share one text: the pair "A" and "B" with the
    // path "/x" goes out as "A|B|/x".
    return call("SetAppsetForSurface", {}, surface.first + "|" + surface.second + "|" + path.utf8());
}

EuCon* EuCon::GetInstance()
{
    static EuCon instance;
    return &instance;
}

int EuCon::RegisterNode(EuNode* node, tEuString const& name)
{
    // The node's handle goes in the object position, not among the arguments; a null node is sent
    // as 0, a handle no object has.
    return callRuntime("EuCon::RegisterNode", node ? node->handle() : 0, {}, name.utf8());
}

int EuCon::UnregisterNode(EuNode& node)
{
    return callRuntime("EuCon::UnregisterNode", node.handle(), {}, {});
}
