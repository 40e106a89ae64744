#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "vornsdk/object.hpp"
#include "vornsdk/oid.hpp"

// The tree in which counters are published. A C++ host builds its own from these classes and hands the root to
// ZSDKMain_AddMib, so that one server and one report carry its counters along with the engine's:
//
//     CPtr<CSnmpRootNode> root = new CSnmpRootNode(*OidFromText("1.3.6.1.4.1.32473.9"));
//     root->_AddNode(*OidFromText("2.1"), new CSnmpScalarNode("pid", SnmpType::Integer,
//                                                             new CSnmpBindScalarFunction<pid_t>(getpid)));
//     ZSDKMain_AddMib(engine, root.Get());
//
// Nothing is cached: each lookup calls the getter. Any thread may look up while another inserts.
namespace VORNSDK {

// The numbers are SNMP's tags.
enum class SnmpType : int32_t {
    Other = 0,
    Boolean = 1,
    Integer = 2,
    String = 4,
    Counter = 0x41,
    Gauge = 0x42,
    TimeTicks = 0x43,
    Counter64 = 0x46,
};

constexpr const char* SnmpTypeName(SnmpType type) {
    switch (type) {
        case SnmpType::Other:
            return "other";
        case SnmpType::Boolean:
            return "boolean";
        case SnmpType::Integer:
            return "integer";
        case SnmpType::String:
            return "string";
        case SnmpType::Counter:
            return "counter";
        case SnmpType::Gauge:
            return "gauge";
        case SnmpType::TimeTicks:
            return "timeticks";
        case SnmpType::Counter64:
            return "counter64";
    }
    return "unknown";
}

// What a lookup finds.
struct CSnmpValue {
    std::string name;
    Oid oid;
    std::string value;
    SnmpType type = SnmpType::Other;
};

// A node cannot be inserted where it was asked to go.
class CSnmpExcep : public std::runtime_error {
public:
    static constexpr int32_t kEmptyOid = 2;
    static constexpr int32_t kBelowLeaf = 5;

    CSnmpExcep(const char* message, int32_t code) : std::runtime_error(message), code_(code) {}

    int32_t Code() const { return code_; }

private:
    int32_t code_;
};

// Ends a GetNext that asks for something below a leaf. It never leaves the root.
class CSnmpExcepNoSuchName {};

// Nodes and bindings are made with `new` and held by CPtr.
class CSnmpObject : public IObject {
public:
    CSnmpObject() = default;
    CSnmpObject(const CSnmpObject&) = delete;
    CSnmpObject& operator=(const CSnmpObject&) = delete;

    int32_t AddRef() const noexcept final { return VORNAtomicIncrement(&references_); }

    int32_t Release() const noexcept final {
        const int32_t left = VORNAtomicDecrement(&references_);
        if (left == 0) delete this;
        return left;
    }

private:
    mutable int32_t references_ = 0;
};

// Produces a scalar's value. It is called on the engine's threads too, under the tree's locks: be brief, do not throw.
class CSnmpBindScalar : public CSnmpObject {
public:
    virtual std::string GetValue() const = 0;
};

// The result is shown as a signed 32-bit number.
template <class Number>
class CSnmpBindScalarFunction : public CSnmpBindScalar {
public:
    explicit CSnmpBindScalarFunction(Number (*getter)()) : getter_(getter) {}

    std::string GetValue() const override { return std::to_string(static_cast<int32_t>(getter_())); }

private:
    Number (*const getter_)();
};

// The result is shown as an unsigned 32-bit number. The object must outlive the last lookup.
template <class T, class Number>
class CSnmpBindScalarConstMemberFunction : public CSnmpBindScalar {
public:
    CSnmpBindScalarConstMemberFunction(const T* object, Number (T::*getter)() const)
        : object_(object), getter_(getter) {}

    std::string GetValue() const override { return std::to_string(static_cast<uint32_t>((object_->*getter_)())); }

private:
    const T* const object_;
    Number (T::*const getter_)() const;
};

// OID arguments are relative to the node, except where the root says otherwise.
class CSnmpNode : public CSnmpObject {
public:
    // The scalar exactly at `oid`, the first one after it, and the first one of all.
    virtual std::optional<CSnmpValue> Get(const Oid& oid) const = 0;
    virtual std::optional<CSnmpValue> GetNext(const Oid& oid) const = 0;
    virtual std::optional<CSnmpValue> GetFirst() const = 0;

    // Puts a new, childless node at `oid` in the place of whatever is there, and makes the internal nodes on the way.
    // Throws CSnmpExcep when the OID is empty or leads through a leaf.
    virtual void _AddNode(const Oid& /*oid*/, const CPtr<CSnmpNode>& /*node*/) {
        throw CSnmpExcep("CSnmpNode::_AddNode () - invalid oid", CSnmpExcep::kBelowLeaf);
    }

    // Absolute. Empty until the node is inserted.
    const Oid& GetOid() const { return oid_; }

protected:
    explicit CSnmpNode(const Oid& oid = {}) : oid_(oid) {}

private:
    friend class CSnmpInternalNode;

    Oid oid_;
};

class CSnmpLeafNode : public CSnmpNode {
public:
    std::optional<CSnmpValue> Get(const Oid& oid) const override { return oid.IsEmpty() ? GetFirst() : std::nullopt; }

    std::optional<CSnmpValue> GetNext(const Oid& oid) const override {
        if (!oid.IsEmpty()) throw CSnmpExcepNoSuchName();
        return std::nullopt;
    }
};

class CSnmpScalarNode : public CSnmpLeafNode {
public:
    CSnmpScalarNode(std::string name, SnmpType type, CPtr<CSnmpBindScalar> binding)
        : name_(std::move(name)), type_(type), binding_(std::move(binding)) {}

    std::optional<CSnmpValue> GetFirst() const override {
        return CSnmpValue{name_, GetOid(), binding_->GetValue(), type_};
    }

private:
    const std::string name_;
    const SnmpType type_;
    const CPtr<CSnmpBindScalar> binding_;
};

// Holds its lock while it calls a child, so locks are always taken from the root down.
class CSnmpInternalNode : public CSnmpNode {
public:
    explicit CSnmpInternalNode(const Oid& oid = {}) : CSnmpNode(oid) {}

    std::optional<CSnmpValue> Get(const Oid& oid) const override {
        const std::lock_guard lock(mutex_);
        const auto child = oid.IsEmpty() ? children_.end() : children_.find(oid.Front());
        return child == children_.end() ? std::nullopt : child->second->Get(oid.WithoutFirst());
    }

    std::optional<CSnmpValue> GetNext(const Oid& oid) const override {
        if (oid.IsEmpty()) return GetFirst();
        const std::lock_guard lock(mutex_);
        if (const auto child = children_.find(oid.Front()); child != children_.end()) {
            if (auto found = child->second->GetNext(oid.WithoutFirst())) return found;
        }
        return FirstFrom(children_.upper_bound(oid.Front()));
    }

    std::optional<CSnmpValue> GetFirst() const override {
        const std::lock_guard lock(mutex_);
        return FirstFrom(children_.begin());
    }

    void _AddNode(const Oid& oid, const CPtr<CSnmpNode>& node) override {
        if (oid.IsEmpty()) throw CSnmpExcep("CSnmpInternalNode::_AddNode () - invalid oid", CSnmpExcep::kEmptyOid);
        const std::lock_guard lock(mutex_);
        if (oid.Size() == 1) return Adopt(oid.Front(), node);
        if (children_.count(oid.Front()) == 0) Adopt(oid.Front(), new CSnmpInternalNode);
        children_.at(oid.Front())->_AddNode(oid.WithoutFirst(), node);
    }

private:
    using Children = std::map<int32_t, CPtr<CSnmpNode>>;

    std::optional<CSnmpValue> FirstFrom(Children::const_iterator child) const {
        for (; child != children_.end(); ++child) {
            if (auto found = child->second->GetFirst()) return found;
        }
        return std::nullopt;
    }

    void Adopt(int32_t component, const CPtr<CSnmpNode>& node) {
        node->oid_ = OidConcat(GetOid(), {&component, &component + 1});
        children_[component] = node;
    }

    mutable std::recursive_mutex mutex_;
    Children children_;
};

// The top of a tree. Get and GetNext take absolute OIDs, and find nothing for one that does not begin with the root's.
class CSnmpRootNode : public CSnmpInternalNode {
public:
    explicit CSnmpRootNode(const Oid& oid) : CSnmpInternalNode(oid) {}

    std::optional<CSnmpValue> Get(const Oid& oid) const override {
        if (!oid.StartsWith(GetOid())) return std::nullopt;
        return CSnmpInternalNode::Get(oid.WithoutFirst(GetOid().Size()));
    }

    // An OID below a leaf finds nothing either, even though scalars follow it.
    std::optional<CSnmpValue> GetNext(const Oid& oid) const override {
        if (!oid.StartsWith(GetOid())) return std::nullopt;
        try {
            return CSnmpInternalNode::GetNext(oid.WithoutFirst(GetOid().Size()));
        } catch (const CSnmpExcepNoSuchName&) {
            return std::nullopt;
        }
    }
};

}  // namespace VORNSDK
