#include "kwb/text/iconv_facet.hpp"

#include <iconv.h>

#include <bit>
#include <cstdint>
#include <map>
#include <mutex>

#include "kwb/base/singleton.hpp"

namespace kwb {
namespace {

// A descriptor holds shift state, so each conversion opens its own.
class CIconv {
public:
    explicit CIconv(const char* from) : descriptor_(iconv_open(kWideEncoding, from)) {}
    ~CIconv() {
        if (IsOpen()) iconv_close(descriptor_);
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    bool IsOpen() const { return reinterpret_cast<intptr_t>(descriptor_) != -1; }

    bool Append(std::string_view bytes, std::u16string& wide) {
        if (!IsOpen()) return false;
        // None of our character sets makes more than one unit of a byte.
        const size_t start = wide.size();
        wide.resize(start + bytes.size());
        char* in = const_cast<char*>(bytes.data());
        char* out = reinterpret_cast<char*>(wide.data() + start);
        size_t inLeft = bytes.size();
        size_t outLeft = bytes.size() * sizeof(char16_t);
        const bool converted = iconv(descriptor_, &in, &inLeft, &out, &outLeft) != kFailed &&
                               iconv(descriptor_, nullptr, nullptr, &out, &outLeft) != kFailed;
        wide.resize(wide.size() - outLeft / sizeof(char16_t));
        return converted;
    }

private:
    static constexpr const char* kWideEncoding = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
    static constexpr size_t kFailed = SIZE_MAX;

    const iconv_t descriptor_;
};

// The C library unloads a character set's module soon after its last descriptor closes. A header that took turns
// between a few sets would load one for every word, which costs 200 times the conversion.
void KeepModuleLoaded(const char* iconvName) {
    struct Modules {
        std::mutex mutex;
        std::map<std::string_view, CIconv> idleDescriptors;
    };
    // A child that fork() made keeps its own, as a thread of the parent may have held the lock.
    auto& [mutex, idleDescriptors] = KWBForkSingleton<Modules>::Instance();
    const std::lock_guard lock(mutex);
    const auto idle = idleDescriptors.try_emplace(iconvName, iconvName).first;
    if (!idle->second.IsOpen()) idleDescriptors.erase(idle);
}

}  // namespace

std::optional<std::u16string> IconvToWide(const char* iconvName, std::string_view bytes) {
    KeepModuleLoaded(iconvName);
    std::u16string wide;
    if (!bytes.empty() && !CIconv(iconvName).Append(bytes, wide)) return std::nullopt;
    return wide;
}

std::optional<std::u16string> IconvEachByteToWide(const char* iconvName, std::string_view bytes) {
    KeepModuleLoaded(iconvName);
    CIconv converter(iconvName);
    std::u16string wide;
    for (const char& byte : bytes) {
        if (!converter.Append({&byte, 1}, wide)) return std::nullopt;
    }
    return wide;
}

}  // namespace kwb
