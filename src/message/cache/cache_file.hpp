#pragma once

#include <string>

// The file of the anti-spam result cache, all of whose entries are CSpamClassInternal. Both throw CGeneralError 1.
namespace VORNSDK {

class CClassCache;

// Writes the entries that are still fresh. A failure leaves the old file as it was.
void SaveCacheFile(CClassCache& cache, const std::string& path);

// Replaces the cache's content. A file that cannot be opened changes nothing; a damaged one leaves the entries that
// came before the damage.
void LoadCacheFile(CClassCache& cache, const std::string& path);

}  // namespace VORNSDK
