#pragma once

#include <string>
#include <string_view>

#include "engine/engine_context.hpp"
#include "rules/descriptions/static_rules_engine.hpp"

namespace VORNSDK {

// The descriptions of the Center's rules. While local view is off, every answer is one blank.
class RuleDescriptionService {
public:
    explicit RuleDescriptionService(EngineContext& context) : context_(context) {}

    std::string GetQVRuleDefinition(std::string_view tag);
    std::string GetQVRulesDefinitionList();

    void Stop() noexcept { engine_.Shutdown(); }

private:
    bool StartIfEnabled();

    EngineContext& context_;
    CVORNStaticRulesEngine engine_;
};

}  // namespace VORNSDK
