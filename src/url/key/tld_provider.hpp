#pragma once

#include <optional>
#include <string>

#include "kwb/base/sharded_ref.hpp"
#include "kwb/base/singleton.hpp"
#include "kwb/threads/mutex.hpp"
#include "url/key/effective_tld.hpp"

namespace VORNSDK {

class CSettings;

// Holds the one list of public suffixes that all engines of the process use: the built-in one, or the one that the
// Center names. Thread-safe. A list that cannot be had leaves the one in use. A child that fork() made has a provider
// of its own, since a thread of the parent may have held the lock of a load, which waits for a download.
class CWebSecTldServiceProvider : public kwb::KWBForkSingleton<CWebSecTldServiceProvider> {
public:
    CWebSecTldServiceProvider();

    // Never empty.
    kwb::CRefCount<const CEffectiveTldService> GetService() const { return service_.Get(); }

    // Like LoadTldList, unless the list that these settings name has been asked for already.
    void Init(const CSettings& settings);
    // Downloads the list on the calling thread, or goes back to the built-in one if the settings name none.
    void LoadTldList(const CSettings& settings);

private:
    struct Source {
        std::string urls;
        std::string storedCopy;

        bool operator==(const Source&) const = default;
    };

    static std::optional<Source> SourceOf(const CSettings& settings);
    void Download(const Source& source, const CSettings& settings);

    const kwb::CRefCount<const CEffectiveTldService> builtIn_;
    kwb::CShardedRef<const CEffectiveTldService> service_;

    kwb::KWBMutex loadLock_;  // Also guards the two members below.
    std::optional<Source> source_;
    std::string lastModified_;
};

}  // namespace VORNSDK
