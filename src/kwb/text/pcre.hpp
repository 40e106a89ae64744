#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/base/ref_count.hpp"

struct pcre2_real_code_8;

namespace kwb {

// A pattern did not compile.
class CPCREException : public std::runtime_error {
public:
    explicit CPCREException(const std::string& text, size_t compiledSize = 0)
        : std::runtime_error(text), compiledSize_(compiledSize) {}

    // What compiling made before the pattern was refused for its size; 0 when PCRE2 refused it.
    size_t CompiledSize() const { return compiledSize_; }

private:
    size_t compiledSize_;
};

// What one search found. It refers to the subject, which must outlive it.
class CPCREMatch {
public:
    explicit operator bool() const { return code_ > 0; }
    // PCRE2's result: see CPCRE::Match().
    int Code() const { return code_; }

    // The offsets of the whole match in the subject. Only for a search that matched.
    size_t Begin() const { return offsets_[0]; }
    size_t End() const { return offsets_[1]; }
    // What a group captured (0 is the whole match). Empty when the group took no part or does not exist.
    std::string_view Group(size_t number) const;

private:
    friend class CPCRE;

    int code_ = -1;
    std::string_view subject_;
    std::vector<size_t> offsets_;
};

// A compiled PCRE2 pattern over bytes. Any number of threads may match at once, without a lock; Compile() must not
// overlap a match. Patterns run as machine code where the system allows it, and are interpreted otherwise.
class CPCRE : public CRefCountNumber {
public:
    static constexpr int kNoMatch = -1;

    // `AnchoredNotEmpty` is the retry after an empty match: a match must start at the offset, and take a byte.
    enum class Mode { Search, AnchoredNotEmpty };

    struct NamedGroup {
        uint32_t number;
        std::string name;
    };

    // The most that a pattern may take compiled, its machine code included. The largest everyday rules, "within 500
    // words" or "within 1,000 Unicode words", take 120 to 320 kB; only patterns made to be large pass this.
    static constexpr size_t kMaxCompiledSize = size_t{1} << 20;
    // For a pattern that only the configuration gives, and that no bound of ours refuses.
    static constexpr size_t kNoCeiling = SIZE_MAX;

    CPCRE() = default;
    explicit CPCRE(std::string_view pattern, uint32_t options = 0, size_t ceiling = kMaxCompiledSize) {
        Compile(pattern, options, ceiling);
    }

    // The pattern ends at its first NUL, and `options` are PCRE2's. A bad pattern is traced and throws CPCREException;
    // nothing is compiled afterwards. So is one whose compiled code, machine code included, takes more than `ceiling`.
    void Compile(std::string_view pattern, uint32_t options = 0, size_t ceiling = kMaxCompiledSize);
    bool IsCompiled() const { return code_ != nullptr; }
    // The bytes that the compiled pattern takes, its machine code included; 0 when nothing is compiled.
    size_t CompiledSize() const { return compiledSize_; }

    // One more than the highest group that was set; kNoMatch, also when nothing is compiled; or a lower PCRE2 error
    // code, such as that of the match limit. Allocates nothing once the thread has matched before.
    int Match(std::string_view subject) const;
    CPCREMatch MatchAt(std::string_view subject, size_t offset = 0, Mode mode = Mode::Search) const;

    bool HasGroups() const { return offsetPairs_ > 1; }
    // Ordered by name.
    const std::vector<NamedGroup>& NamedGroups() const { return namedGroups_; }

private:
    struct CodeDeleter {
        void operator()(pcre2_real_code_8* code) const;
    };

    std::unique_ptr<pcre2_real_code_8, CodeDeleter> code_;
    size_t compiledSize_ = 0;
    uint32_t offsetPairs_ = 0;
    std::vector<NamedGroup> namedGroups_;
};

}  // namespace kwb
