#pragma once

#include <span>
#include <string_view>

namespace kwb {

enum class MapAccess { Read, ReadWrite };

// A whole file mapped into memory. Touching the map of a file that has since been cut short kills the process, so map
// only a file that nobody else can reach: one that CFile::CreateUnnamedTemp made, while CFile::IsUnreachable says so.
// Others are read through their descriptor (ReadThroughDescriptor).
class KWBFileMap {
public:
    KWBFileMap() = default;
    KWBFileMap(const KWBFileMap&) = delete;
    KWBFileMap& operator=(const KWBFileMap&) = delete;
    ~KWBFileMap() { Close(); }

    // Both drop an earlier map and throw KWBFileMapExcep on failure; an empty file cannot be mapped.
    void Open(std::string_view path, MapAccess access = MapAccess::Read);
    void Attach(int descriptor, MapAccess access = MapAccess::Read);  // the descriptor stays the caller's
    void Close() noexcept;

    // Empty while nothing is mapped.
    std::string_view Data() const { return {view_.data(), view_.size()}; }
    std::span<char> WritableData() { return view_; }  // needs MapAccess::ReadWrite

private:
    std::span<char> view_;
};

}  // namespace kwb
