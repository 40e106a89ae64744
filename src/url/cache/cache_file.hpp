#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "url/cache/websec_cache.hpp"

// The cache as a file: the line "<format>,<version>,<time>,<sync point>,", then the compressed families, the least
// recently used first. Both functions throw CWebSecCacheException.
namespace VORNSDK {

// Replaces the file only by a complete one. Pending entries are left out. With a time to live it writes the preloaded
// format, whose entries start afresh when they are loaded, and therefore leaves out the deleted ones too.
void SaveCache(CWebSecCache& cache, const std::string& path, const std::string& syncPoint,
               std::optional<int32_t> preloadedTtl);

// Adds the file's entries; those before a fault stay. The sync point, if the file has one, is handed over before them.
// A file of the version before this one is passed over without an error.
void LoadCache(CWebSecCache& cache, const std::string& path, const std::function<void(std::string)>& takeSyncPoint);

}  // namespace VORNSDK
