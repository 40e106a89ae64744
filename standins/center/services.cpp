#include "standins/center/cache_sync.hpp"
#include "standins/center/center.hpp"
#include "standins/center/ip_reputation.hpp"
#include "standins/center/login.hpp"
#include "standins/center/messages.hpp"
#include "standins/center/reports.hpp"
#include "standins/center/rule_sets.hpp"
#include "standins/center/url_categories.hpp"

namespace standin {

void Center::AddServices() {
    Add<Login>();
    Add<IpReputation>();
    Add<Messages>();
    Add<UrlCategories>();
    Add<CacheSync>();
    Add<Reports>();
    Add<RuleSets>();
}

}  // namespace standin
