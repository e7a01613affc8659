/*
 * Models a control surface as nodes, processors, controls and primitives, which the runtime knows
 * by numeric handles. EuConManager::Initialize comes first, as it loads the runtime. A client then
 * adds controls to a processor, registers the processor with a node and the node with EuCon. Texts
 * and values go out through the primitives of a control, and surface events come back through the
 * virtual callbacks of the processor. The runtime's calls return only error codes, so queries such
 * as the current index are answered from copies kept in the objects.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

// Our client interface to the EuCon runtime. Every operation is handed to the runtime library, loaded on
// first use, and returns its error code (0 for success); without a runtime, Initialize fails and every
// other operation answers an error.

using tThreadPriority = int;
using tEVT = int;
using tTYP = int;
using tSWITCH = int;
using tLEDColor = int;
using tSurfaceID = std::pair<std::string, std::string>;

// Holds wide text and converts it to UTF-8 when a call needs it. The converting constructors are
// not explicit, so literals can be passed straight to methods that take this type.
class tEuString
{
public:
    tEuString() = default;
    // A null pointer gives an empty text; building a std::wstring from null would be undefined.
    tEuString(wchar_t const* text) : m_text(text ? text : L"") {}
    tEuString(std::wstring text) : m_text(std::move(text)) {}
    tEuString(char const* text);
    std::wstring const& wide() const { return m_text; }
    std::string utf8() const;

private:
    std::wstring m_text;
};

// Has no state of its own: the loaded library is shared by the whole process, so one Destroy ends
// it for all users.
class EuConManager
{
public:
    static int Initialize(tThreadPriority priority, unsigned long queueSize);
    static int GetInitializationStatus();
    static int GetVersionInfo(tEuString& text, int& a, unsigned int& b, unsigned int& c, unsigned int& d);
    static void Destroy();
};

// Something the runtime knows by a handle.
class EuObject
{
public:
    EuObject();
    virtual ~EuObject() = default;
    // A copy would carry the same handle, and the runtime could not tell the two objects apart.
    EuObject(EuObject const&) = delete;
    EuObject& operator=(EuObject const&) = delete;
    unsigned long long handle() const { return m_handle; }

protected:
    int call(char const* operation, std::initializer_list<long long> args = {}, std::string const& text = {}) const;

private:
    // Fixed for the object's life, because the runtime and the processor map both identify the
    // object by it.
    unsigned long long const m_handle;
};

class EuCommon : public EuObject
{
public:
    int SetAttribute(int attribute, int value, unsigned int flags);
    int SetAttribute(int attribute, tEuString const& value, unsigned int flags);
};

// One settable part of a control, such as its text or its table of values. Clients get it from
// EuControl::GetPrimitive and do not delete it.
class EuPrimitiveControl : public EuCommon
{
public:
    int Initialize(tTYP kind, unsigned short count);
    int LoadValueAt(unsigned short index, tEuString const& text1, tEuString const& text2, tEuString const& text3);
    int LoadValueTableInterpolated(double from, double to, int curve = 0);
    int ChangeText(tEuString const& text, unsigned short index);
    int ChangeAlgorithmicTextAt(tEuString const& text, unsigned short index);
    int MakeConfirmationCallback(bool on);
    int SetCurrentIndex(unsigned short index, unsigned int flags);
    int GetCurrentIndex(unsigned short& index) const;
    int GetValueTableSize(unsigned short& size) const;

private:
    // What the client last set: the count from Initialize, and the index from the last
    // SetCurrentIndex that succeeded.
    unsigned short m_count = 0;
    unsigned short m_index = 0;
};

class EuPrimitiveSwitch : public EuPrimitiveControl
{
public:
    int SetSwitchMode(tSWITCH mode);
};

class EuControl : public EuCommon
{
public:
    int SetId(unsigned int id);
    int SetPersistenceID(tEuString const& id);
    // The primitive of that index, made on first use and owned by the control.
    int GetPrimitive(unsigned int index, EuPrimitiveControl** primitive);

private:
    // The primitives are held by pointer, so their addresses stay the same as the map grows. They
    // die with the control, and pointers obtained from GetPrimitive must not be used after that.
    std::map<unsigned int, std::unique_ptr<EuPrimitiveSwitch>> m_primitives;
};

// The types in this group add no behaviour; being distinct, they let each array's PushBack accept
// only its own kind of member.
class EuControlSwitch : public EuControl {};
class EuControlTrackball : public EuControl {};
class EuControlKnobCell : public EuControl {};
class EuControlTextDisplay : public EuControl {};
class EuControlWheel : public EuControl {};
class EuControlFader : public EuControl {};
class EuControlMultiMeter : public EuControl {};

class EuControlKnobCellArray : public EuControl
{
public:
    int PushBack(EuControlKnobCell* cell, unsigned int& member);

private:
    // The number the next cell will get, which is also how many PushBack calls have been made.
    unsigned int m_members = 0;
};

class EuControlSwitchArray : public EuControl
{
public:
    int PushBack(EuControlSwitch* key, unsigned int& member);

private:
    unsigned int m_members = 0;
};

// Derive from it to receive surface events. An object can be reached from its construction to its
// destruction, and the callbacks run on another thread, so data they share with the rest of the
// program needs its own protection.
class EuProcessor : public EuCommon
{
public:
    EuProcessor();
    ~EuProcessor() override;

    int AddControl(EuControl& control);
    int RemoveControl(EuControl& control);
    int SetPersistenceID(tEuString const& id);

    // Called on the runtime's thread.
    virtual void OnPrimitiveCallback(tEVT event, unsigned int, unsigned int control, unsigned int member,
                                     unsigned int primitiveIndex, EuPrimitiveControl* primitive,
                                     unsigned short value, void* record);
    // Called before a value is applied; what the override leaves in the reference is what the
    // runtime takes. The base version leaves it unchanged.
    virtual void OnConfirmValueCallback(unsigned int, unsigned int control, unsigned int member,
                                        unsigned int primitiveIndex, EuPrimitiveControl* primitive,
                                        unsigned short& value);
    virtual void OnControlCallback() {}
    virtual void OnProcessorCallback() {}
};

class EuNode : public EuObject
{
public:
    virtual ~EuNode() = default;
    int Freeze();
    int Thaw();
    bool NodeIsFrozen();
    int SetPersistenceID(tEuString const& id);
    int SetAttribute(int attribute, tEuString const& value, unsigned int flags);
    int RegisterProcessor(EuProcessor& processor);
    int UnregisterProcessor(EuProcessor& processor);
    int SetAppsetForSurface(tSurfaceID const& surface, tEuString const& path);
    virtual void OnCallback(tEVT, void*, void*, void*, int&) {}

private:
    // Changes only when the runtime accepts a Freeze or Thaw.
    bool m_frozen = false;
};

// The single entry point for attaching nodes to the runtime; use GetInstance to get the shared
// object.
class EuCon
{
public:
    static EuCon* GetInstance();
    int RegisterNode(EuNode* node, tEuString const& name);
    int UnregisterNode(EuNode& node);
};
