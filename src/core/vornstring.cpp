/*
 * Owns a C string that comes from strdup and goes back through free. Null stays null and is not
 * turned into empty text.
 */
#include "vornsdk/vornstring.hpp"

#include <cstdlib>
#include <cstring>
#include <utility>

char* DuplicateString(const char* text) { return text ? strdup(text) : nullptr; }

void DeallocString(char* text) { std::free(text); }

namespace VORNSDK {

vornstring::vornstring() : text_(nullptr) {}

vornstring::vornstring(const char* text) : text_(DuplicateString(text)) {}

vornstring::vornstring(const vornstring& other) : vornstring(other.text_) {}

vornstring::~vornstring() { DeallocString(text_); }

vornstring& vornstring::operator=(const char* text) {
    // The copy is made before the old text is freed, so assigning a string to itself works.
    Attach(DuplicateString(text));
    return *this;
}

vornstring& vornstring::operator=(const vornstring& other) { return *this = other.text_; }

vornstring::operator const char*() const { return text_; }

// Takes over a text that free can release. Attaching the pointer already held must not free it.
void vornstring::Attach(char* text) {
    if (text != text_) DeallocString(std::exchange(text_, text));
}

char* vornstring::Detach() { return std::exchange(text_, nullptr); }

}  // namespace VORNSDK
