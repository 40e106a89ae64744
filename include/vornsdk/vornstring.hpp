#pragma once

#include "vornsdk/export.h"

extern "C" {

// A heap copy, to be freed with DeallocString. NULL gives NULL.
VORNSDK_API char* DuplicateString(const char* text);

// Ignores NULL.
VORNSDK_API void DeallocString(char* text);
}

namespace VORNSDK {

// Owns one text made by DuplicateString, or NULL.
class VORNSDK_API vornstring {
public:
    vornstring();
    vornstring(const char* text);
    vornstring(const vornstring& other);
    virtual ~vornstring();

    vornstring& operator=(const char* text);
    vornstring& operator=(const vornstring& other);

    operator const char*() const;

    // Adopts a text made by DuplicateString.
    void Attach(char* text);

    // Hands the text over to the caller and leaves NULL.
    char* Detach();

private:
    char* text_;
};

}  // namespace VORNSDK
