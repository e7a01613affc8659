#pragma once

#include <QByteArray>

#include <boost/shared_ptr.hpp>

class ZarnImageEffectStack;

// The three effect stacks of a look. Render threads read the pointers while the GUI thread replaces them,
// so each pointer is loaded and stored atomically.
class LookEffectStacks
{
public:
    using StackPtr = boost::shared_ptr<ZarnImageEffectStack>;

    // Three new empty stacks.
    LookEffectStacks();

    StackPtr effects() const { return boost::atomic_load(&m_effects); }
    StackPtr builtIn() const { return boost::atomic_load(&m_builtIn); }
    StackPtr builtInPost() const { return boost::atomic_load(&m_builtInPost); }
    void setEffects(StackPtr const& stack) { boost::atomic_store(&m_effects, stack); }
    void setBuiltIn(StackPtr const& stack) { boost::atomic_store(&m_builtIn, stack); }
    void setBuiltInPost(StackPtr const& stack) { boost::atomic_store(&m_builtInPost, stack); }

    // The keys in look order: built-in, effects, built-in post.
    QByteArray key() const;
    QByteArray keyUpTo(int kind) const;
    // Deep copies of all three into the target.
    void copyInto(LookEffectStacks& target) const;

private:
    StackPtr m_effects;
    StackPtr m_builtIn;
    StackPtr m_builtInPost;
};
