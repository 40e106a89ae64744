#pragma once

#include <string>
#include <utility>

#include "core/stream.hpp"

namespace test {

// For tests that link the engine's layers directly.
class TextStream : public VORNSDK::IStream {
public:
    explicit TextStream(std::string bytes) : bytes_(std::move(bytes)) {}
    void Seek(int32_t position) override { position_ = position; }
    int32_t GetSize() override { return static_cast<int32_t>(bytes_.size()); }
    size_t Read(std::span<char> buffer) override {
        const size_t count = bytes_.copy(buffer.data(), buffer.size(), position_);
        position_ += count;
        return count;
    }

private:
    const std::string bytes_;
    size_t position_ = 0;
};

}  // namespace test
