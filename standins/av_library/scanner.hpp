#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "standins/av_library/definitions.hpp"

namespace standin::av {

// One scan context. It knows a single kind of archive: a line "--member NAME" ends the object before it and opens the
// next. Every pattern that an object holds raises a detection, in the order of the definitions.
class Scanner {
public:
    using RaiseEvent = std::function<void(uint32_t event)>;

    Scanner(std::string folder, Definitions definitions, RaiseEvent raise)
        : folder_(std::move(folder)), definitions_(std::move(definitions)), raise_(std::move(raise)) {}

    const std::string& Folder() const { return folder_; }
    bool Plays(const std::string& fault) const { return definitions_.faults.contains(fault); }

    bool Scan(const std::string& name, std::string_view content);

    // The bytes of the answer. With a selector other than 0, the definition version is followed by the options that
    // were set, as " code/parameter=value" each.
    std::optional<std::string> Get(uint32_t code, uint32_t parameter) const;
    void Set(uint32_t code, uint32_t parameter, uint32_t value) { options_[{code, parameter}] = value; }

private:
    struct Object {
        std::string name;
        std::string archiveName;
        std::string_view content;
        const Threat* threat = nullptr;
    };

    void ScanObject(Object object);
    std::string Version(uint32_t selector) const;
    std::optional<std::string> GetDetail(uint32_t code, uint32_t parameter) const;

    const std::string folder_;
    const Definitions definitions_;
    const RaiseEvent raise_;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> options_;
    Object current_;
};

}  // namespace standin::av
