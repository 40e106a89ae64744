/*
 * Reads the switch of the statistics server first, and its port and address only if the server is
 * not disabled.
 */
#include "settings/config/stat_server_config.hpp"

#include "settings/config/group_readers.hpp"

namespace VORNSDK {

StatServerConfig ReadStatServer(const kwb::CKeyValueList& keys, const FolderConfig& folders) {
    StatServerConfig config;
    ReadKey(keys, {"StatServerDisabled", &config.disabled});
    if (config.disabled) return config;

    // Must come before ReadKeys, so that a given StatServerPort replaces this default.
    config.port = folders.temp + "dravik_stats";
    const KeyRow rows[] = {
        {"StatServerPort", &config.port},
        {"StatsServerBindingAddress", &config.bindingAddress},
    };
    ReadKeys(keys, rows);
    return config;
}

}  // namespace VORNSDK
