#include <cstdlib>

#include "fuzz/fuzz_target.hpp"
#include "stats/engine_mib.hpp"
#include "stats/text_protocol.hpp"

using namespace VORNSDK;

namespace {

CPtr<CSnmpRootNode> BuildFullMib() {
    static const CStatsCollector stats;
    EngineMib mib(stats, [] { return UINT32_MAX; });
    mib.AddMib();
    return mib.Root();
}

}  // namespace

// A reply is either complete or exactly one error line.
void Fuzz(std::string_view input) {
    static const CPtr<CSnmpRootNode> root = BuildFullMib();
    const std::string reply = CSnmpTextProtocol(*root).Answer(input);
    const bool isErrorLine = reply.starts_with("err: ") && reply.find('\n') == reply.size() - 1;
    if (isErrorLine == reply.ends_with("\nend-of-mib\n")) std::abort();
}
