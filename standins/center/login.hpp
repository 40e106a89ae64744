#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standins/center/category_settings.hpp"
#include "standins/center/center.hpp"

namespace standin {

// Auth and GetSettingsEx. Logged fields: "credential", "machineAddress" and "issuedTicket".
// Changes show in the next login.
class Login {
public:
    static constexpr char kParent[] = "standin-parent";

    explicit Login(Center& center);

    // One extended setting, such as ("X-WebSec-Enabled", "1"), in place of any earlier value.
    void Set(const std::string& name, const std::string& value);
    void Unset(const std::string& name);

    // One more line, for the settings that may repeat.
    void Append(const std::string& name, const std::string& value);

    std::string SettingsText() const;
    void SetCategories(CategorySettings categories);
    void SetTicketLifetime(uint32_t seconds);

    // Issues this text from now on instead of a fresh, valid ticket per login.
    void SetTicket(std::string ticket);

private:
    struct Setting {
        std::string name;
        std::string value;
    };

    void Authenticate(Call& call);
    std::string JoinSettings() const;

    Center& center_;
    std::vector<Setting> settings_;
    CategorySettings categories_;
    std::optional<std::string> fixedTicket_;
    uint32_t lifetimeSeconds_ = 24 * 60 * 60;
    uint32_t ticketsIssued_ = 0;
};

}  // namespace standin
