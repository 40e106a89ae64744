#pragma once

#include <string_view>

#include "engine/handles.hpp"
#include "vornsdk/vornstring.hpp"

// Every export that can fail runs inside one of these, chosen by its kind of result. An exception becomes the thread's
// error record and that kind's failure value. Only the unwinding of a cancelled thread gets through.
namespace VORNSDK {

// For use inside a catch-all.
void RecordCurrentException();

// A text for the host to free. Never NULL.
zsdkstring HandOverText(std::string_view text);
zsdkstring HandOverText(vornstring&& text);

template <class Result, class Call>
Result Guard(Result failure, Call call) {
    try {
        return call();
    } catch (...) {
        RecordCurrentException();
        return failure;
    }
}

// A count or a code.
template <class Call>
int32_t GuardNumber(Call call) {
    return Guard<int32_t>(-1, call);
}

// 0 once the call has returned.
template <class Call>
int32_t GuardStatus(Call call) {
    return GuardNumber([&] { return call(), 0; });
}

template <class Call>
int32_t GuardFlag(Call call) {
    return Guard(false, call) ? 1 : 0;
}

// The call returns a vornstring, a std::string or a view.
template <class Call>
zsdkstring GuardText(Call call) {
    return Guard<zsdkstring>(nullptr, [&] { return HandOverText(call()); });
}

// The call returns a CPtr.
template <class Handle, class Call>
Handle* GuardHandle(Call call) {
    return Guard<Handle*>(nullptr, [&] { return HandOver<Handle>(call()); });
}

}  // namespace VORNSDK
