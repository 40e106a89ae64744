/*
 * Atomically change a caller's plain int32_t and return the new value.
 */
#include "core/object.hpp"

int32_t VORNAtomicIncrement(int32_t* counter) { return ++std::atomic_ref(*counter); }

int32_t VORNAtomicDecrement(int32_t* counter) { return --std::atomic_ref(*counter); }
