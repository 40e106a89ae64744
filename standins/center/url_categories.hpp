#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "standins/center/center.hpp"

namespace standin {

using CategoryIds = std::vector<uint16_t>;

// What an update does with a child or a rule.
enum class UrlChange : uint8_t { Add = 1, Replace = 2, Delete = 4 };

struct UrlChild {
    std::string subDomain{};
    uint16_t port = 80;
    std::string path{};
    CategoryIds categories{};
    UrlChange change = UrlChange::Add;
};

struct UrlPattern {
    enum Type : uint8_t { kCategory = 1, kKey = 2, kEmbeddedUrl = 3 };

    Type type = kCategory;
    std::string pattern{};
    CategoryIds categories{};
    std::string text{};
    UrlChange change = UrlChange::Add;
};

struct UrlFamily {
    std::string key{};
    CategoryIds categories{};
    std::vector<UrlChild> children{};
    std::vector<UrlPattern> rules{};
    uint32_t ttlSeconds = 3600;
    uint32_t version = 1;  // the engine names it when it asks again
    bool isUpdate = false;

    // The body of a reply.
    std::string Encode() const;
};

// ClassifyUrl. Logged fields: "keyDigest", "key", "url", "heldVersion" and "domainOnly".
class UrlCategories {
public:
    explicit UrlCategories(Center& center);

    // The answer for its key from now on. All other keys get the category 0.
    void Set(UrlFamily family);

private:
    void Classify(Call& call) const;

    Center& center_;
    std::map<std::string, UrlFamily> families_;
};

}  // namespace standin
