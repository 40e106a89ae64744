#include "standins/demo/scenario.hpp"

#include "standins/center/ip_reputation.hpp"
#include "standins/center/login.hpp"
#include "standins/center/messages.hpp"
#include "standins/center/rule_sets.hpp"
#include "standins/center/url_categories.hpp"

namespace standin {

Scenario::Scenario() {
    TeachMessages();
    PublishRules();
    TeachAddresses();
    PublishVirusDefinitions();
    TeachUrls();
}

std::string Scenario::Config() const {
    return center_.Config() + ';' + virusDefinitions_.Config() + ";AV-Enabled=1;AVWaitForUpdatedDefFiles=1";
}

void Scenario::TeachMessages() {
    auto& messages = center_.Service<Messages>();
    messages.Set(Feature::From, "ann@garden.example", {.spamClass = 0});
    messages.Set(Feature::Domain, "offers.example", {.spamClass = 3});
    messages.Set(Feature::Url, "pills.example", {.spamClass = 4});
}

void Scenario::PublishRules() {
    using Family = RuleSets::Family;
    center_.Service<Login>().Set("X-LocalViewEnabled", "1");
    auto& rules = center_.Service<RuleSets>();
    rules.Publish(Family::Scanner, "demo", ScannerSet("1", 1, {{"lottery", "LOTTERY,1,0,0,1.5"}}));
    rules.Publish(Family::Fixed, "demo", RecordSet("1", 1, {"handling fee,FEE,1,0,0,2.5"}));
    rules.Publish(Family::Eval, "demo",
                  RecordSet("1", 0, {"REGEX_HEADER_HANDLER,(?i)\\bwon\\b,Subject,WON,1,0,0,1,-"}));
    rules.Publish(Family::Compound, "demo", RecordSet("1", 1, {"(FEE && (LOTTERY || WON)),SCAM,4,0,0,5"}));
}

void Scenario::TeachAddresses() {
    auto& addresses = center_.Service<IpReputation>();
    addresses.Set("192.0.2.25", "risk=low");
    addresses.Set("203.0.113.66", "risk=high,tags=botnet");
}

void Scenario::PublishVirusDefinitions() {
    virusDefinitions_.Publish(FullAVArchive("100", "Demo.Marker 1 1 vornsdk-demo-marker\n"));
}

void Scenario::TeachUrls() {
    enum : uint16_t { kNews = 10, kSports, kShopping, kRedirector, kPhishing };
    downloads_.Publish("/categories.ini",
                       "[0]\nName=Unknown\n[10]\nName=News\n[11]\nName=Sports\n[12]\nName=Shopping\n"
                       "[13]\nName=Redirector\n[14]\nName=Phishing\n[174]\nName=Private address\n");
    center_.Service<Login>().Set("X-URLFReplKitUrl", downloads_.Url("/categories.ini"));

    auto& urls = center_.Service<UrlCategories>();
    urls.Set({.key = "news.example",
              .categories = {kNews},
              .children = {{.path = "/sport", .categories = {kNews, kSports}},
                           {.subDomain = "shop", .categories = {kShopping}}}});
    urls.Set({.key = "go.example",
              .categories = {kRedirector},
              .rules = {{.type = UrlPattern::kEmbeddedUrl, .pattern = "[?&]to=([^&]+)", .text = "$1"}}});
    urls.Set({.key = "bank.example", .categories = {kPhishing}});
}

}  // namespace standin
