#include "stats/mib_walk.hpp"

#include "kwb/base/numbers.hpp"

namespace VORNSDK {
namespace {

// A host's node that lies too deep for an OID to name it points back at its parent, and would be found for ever.
std::optional<CSnmpValue> ScalarAfter(const CSnmpRootNode& root, const Oid& oid) {
    std::optional<CSnmpValue> next = root.GetNext(oid);
    if (next && !(oid < next->oid)) next.reset();
    return next;
}

bool Is32BitNumber(SnmpType type) {
    using enum SnmpType;
    return type == Integer || type == Counter || type == Gauge || type == TimeTicks;
}

}  // namespace

std::vector<CSnmpValue> ReadAllScalars(const CSnmpRootNode& root) {
    std::vector<CSnmpValue> scalars;
    for (auto scalar = root.GetFirst(); scalar; scalar = ScalarAfter(root, scalar->oid)) scalars.push_back(*scalar);
    return scalars;
}

std::optional<int32_t> ReadCounter(const CSnmpRootNode& root, std::string_view name) {
    std::optional<CSnmpValue> scalar = root.GetFirst();
    while (scalar && scalar->name != name) scalar = ScalarAfter(root, scalar->oid);
    if (!scalar || !Is32BitNumber(scalar->type)) return std::nullopt;
    return kwb::ParseInt32(scalar->value);
}

}  // namespace VORNSDK
