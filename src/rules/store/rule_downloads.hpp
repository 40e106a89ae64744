#pragma once

#include <memory>

#include "settings/settings.hpp"

namespace VORNSDK {

// The files that the rules of one engine take from static hosts. Used by one thread at a time.
class RuleDownloads {
public:
    RuleDownloads();
    ~RuleDownloads();

    // Keeps the two named local rule files in step with the URLs of these settings: a URL that is new is downloaded at
    // once, and from then on by a thread of its own.
    void FollowLocalRuleFiles(const CSettings& settings);

    // Asks for a newer free-mail configuration, now.
    void UpdateFreemail(const CSettings& settings);

    void Stop() noexcept;

private:
    class LocalRuleFile;
    class Freemail;

    std::unique_ptr<LocalRuleFile> systemWideRules_;
    std::unique_ptr<LocalRuleFile> customRules_;
    std::unique_ptr<Freemail> freemail_;
};

}  // namespace VORNSDK
