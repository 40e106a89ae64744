#include "kwb/text/pcre.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <new>
#include <utility>

#include "kwb/base/trace.hpp"

namespace kwb {
namespace {

static_assert(CPCRE::kNoMatch == PCRE2_ERROR_NOMATCH);

// Address space only: pages are touched as a match needs them.
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackLimit = 1024 * 1024;
constexpr uint32_t kFewestOffsetPairs = 16;

// A pattern that outgrows that stack is run once more by the interpreter, within limits that let it give up in about
// the millisecond that the compiled code took to fill its stack: so many calls of its inner match function, and as much
// heap as that stack. Past them the pattern counts as no match. They bound the depth of backtracking too: each level is
// one more call, and takes at least 128 bytes of the heap, of which 1 MiB holds 8,192 levels.
constexpr uint32_t kRetryMatchLimit = 20'000;
constexpr uint32_t kRetryHeapLimitKiB = kJitStackLimit / 1024;

template <auto Free>
struct Deleter {
    void operator()(auto* object) const { Free(object); }
};

using MatchData = std::unique_ptr<pcre2_match_data, Deleter<pcre2_match_data_free>>;

// What a match needs besides the pattern. Each thread has one for all patterns.
class Workspace {
public:
    Workspace() {
        // Without these, compiled patterns use a small part of the machine stack.
        if (context_ && jitStack_) pcre2_jit_stack_assign(context_.get(), nullptr, jitStack_.get());
        if (retryContext_) {
            pcre2_set_match_limit(retryContext_.get(), kRetryMatchLimit);
            pcre2_set_heap_limit(retryContext_.get(), kRetryHeapLimitKiB);
        }
    }

    int Match(const pcre2_code* code, uint32_t offsetPairs, std::string_view subject, size_t offset, uint32_t options) {
        Reserve(offsetPairs);
        const auto run = [&](uint32_t moreOptions, pcre2_match_context* context) {
            const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.empty() ? "" : subject.data());
            return pcre2_match(code, bytes, subject.size(), offset, options | moreOptions, data_.get(), context);
        };
        const int result = run(0, context_.get());
        if (result != PCRE2_ERROR_JIT_STACKLIMIT || !retryContext_) return result;

        // The interpreter backtracks on the heap, and the match data would hold on to all that it took.
        offsetPairs_ = 0;
        return run(PCRE2_NO_JIT, retryContext_.get());
    }

    // Valid until the next match.
    const size_t* Offsets() const { return pcre2_get_ovector_pointer(data_.get()); }

private:
    void Reserve(uint32_t offsetPairs) {
        if (offsetPairs <= offsetPairs_) return;
        offsetPairs = std::max(offsetPairs, kFewestOffsetPairs);
        MatchData data(pcre2_match_data_create(offsetPairs, nullptr));
        if (!data) throw std::bad_alloc();
        data_ = std::move(data);
        offsetPairs_ = offsetPairs;
    }

    std::unique_ptr<pcre2_jit_stack, Deleter<pcre2_jit_stack_free>> jitStack_{
        pcre2_jit_stack_create(kJitStackStart, kJitStackLimit, nullptr)};
    std::unique_ptr<pcre2_match_context, Deleter<pcre2_match_context_free>> context_{
        pcre2_match_context_create(nullptr)};
    std::unique_ptr<pcre2_match_context, Deleter<pcre2_match_context_free>> retryContext_{
        pcre2_match_context_create(nullptr)};
    MatchData data_;
    uint32_t offsetPairs_ = 0;
};

// A plain pointer, because a host may still call in from its own destructors after the thread's objects are gone.
thread_local Workspace* threadWorkspace = nullptr;

Workspace& ThreadWorkspace() {
    struct Cleanup {
        ~Cleanup() { delete std::exchange(threadWorkspace, nullptr); }
    };
    if (!threadWorkspace) {
        thread_local const Cleanup cleanup;
        threadWorkspace = new Workspace;
    }
    return *threadWorkspace;
}

template <class T>
T PatternInfo(const pcre2_code* code, uint32_t what) {
    T value{};
    pcre2_pattern_info(code, what, &value);
    return value;
}

// An entry of the name table is the group's number in two bytes, high byte first, and then its name as a C string.
std::vector<CPCRE::NamedGroup> ReadNameTable(const pcre2_code* code) {
    const auto entrySize = PatternInfo<uint32_t>(code, PCRE2_INFO_NAMEENTRYSIZE);
    const auto* entry = PatternInfo<PCRE2_SPTR>(code, PCRE2_INFO_NAMETABLE);

    std::vector<CPCRE::NamedGroup> groups(PatternInfo<uint32_t>(code, PCRE2_INFO_NAMECOUNT));
    for (CPCRE::NamedGroup& group : groups) {
        group.number = static_cast<uint32_t>(entry[0] << 8 | entry[1]);
        group.name = reinterpret_cast<const char*>(entry + 2);
        entry += entrySize;
    }
    return groups;
}

// The reason follows the one text that every failure starts with.
[[noreturn]] void FailCompilation(const std::string& reason, size_t compiledSize = 0) {
    const std::string text = "CPCRE:CPCRE(sPattern, nOptions):Compilation failed " + reason;
    KwbTrace("%s", text.c_str());
    throw CPCREException(text, compiledSize);
}

// The compiled pattern and `jitSize` bytes of its machine code.
size_t CompiledSizeOf(const pcre2_code* code, size_t jitSize) {
    return PatternInfo<size_t>(code, PCRE2_INFO_SIZE) + jitSize;
}

void RefuseIfTooLarge(size_t size, size_t ceiling) {
    if (size > ceiling)
        FailCompilation(FormatString(" - compiled size: %zu bytes, more than %zu", size, ceiling), size);
}

}  // namespace

std::string_view CPCREMatch::Group(size_t number) const {
    if (number >= offsets_.size() / 2) return {};
    const size_t begin = offsets_[2 * number];
    const size_t end = offsets_[2 * number + 1];
    return begin < end ? subject_.substr(begin, end - begin) : std::string_view();
}

void CPCRE::CodeDeleter::operator()(pcre2_code* code) const { pcre2_code_free(code); }

void CPCRE::Compile(std::string_view pattern, uint32_t options, size_t ceiling) {
    code_.reset();
    compiledSize_ = 0;
    namedGroups_.clear();

    const std::string text(pattern);
    int error = 0;
    size_t errorOffset = 0;
    std::unique_ptr<pcre2_code, CodeDeleter> code(pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(text.c_str()), PCRE2_ZERO_TERMINATED, options, &error, &errorOffset, nullptr));
    if (!code) FailCompilation(FormatString(" - PCRE2 error number: %d", error));

    // A pattern that is too large already is refused before its machine code is made.
    RefuseIfTooLarge(CompiledSizeOf(code.get(), 0), ceiling);
    // Where this fails, pcre2_match() interprets the pattern.
    pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
    const size_t compiledSize = CompiledSizeOf(code.get(), PatternInfo<size_t>(code.get(), PCRE2_INFO_JITSIZE));
    RefuseIfTooLarge(compiledSize, ceiling);

    code_ = std::move(code);
    compiledSize_ = compiledSize;
    offsetPairs_ = PatternInfo<uint32_t>(code_.get(), PCRE2_INFO_CAPTURECOUNT) + 1;
    namedGroups_ = ReadNameTable(code_.get());
}

int CPCRE::Match(std::string_view subject) const {
    return code_ ? ThreadWorkspace().Match(code_.get(), offsetPairs_, subject, 0, 0) : kNoMatch;
}

CPCREMatch CPCRE::MatchAt(std::string_view subject, size_t offset, Mode mode) const {
    CPCREMatch match;
    if (!code_) return match;

    Workspace& workspace = ThreadWorkspace();
    const uint32_t options = mode == Mode::AnchoredNotEmpty ? PCRE2_ANCHORED | PCRE2_NOTEMPTY : 0;
    match.code_ = workspace.Match(code_.get(), offsetPairs_, subject, offset, options);
    if (match) {
        match.subject_ = subject;
        match.offsets_.assign(workspace.Offsets(), workspace.Offsets() + 2 * match.code_);
    }
    return match;
}

}  // namespace kwb
