#include "api/guard.hpp"

#include <cstring>
#include <new>

#include "core/error_record.hpp"
#include "kwb/base/exceptions.hpp"

namespace VORNSDK {

void RecordCurrentException() {
    kwb::RethrowIfCancellation();
    try {
        throw;
    } catch (const CException& error) {
        SetThreadErrorRecord(TypeOf(error), error.Code(), error.Text());
    } catch (const std::exception& error) {
        SetThreadErrorRecord(ErrorType::General, kErrorGeneral, error.what());
    } catch (...) {
        SetThreadErrorRecord(ErrorType::General, kErrorGeneral, "Unknown exception");
    }
}

zsdkstring HandOverText(std::string_view text) {
    // From the same heap as DuplicateString, which would need a terminated text.
    char* const copy = strndup(text.empty() ? "" : text.data(), text.size());
    if (!copy) throw std::bad_alloc();
    return copy;
}

zsdkstring HandOverText(vornstring&& text) { return text ? text.Detach() : HandOverText(std::string_view()); }

}  // namespace VORNSDK
