#include "kwb/mime/part_walk.hpp"

#include <functional>
#include <utility>

#include "kwb/mime/part_scanner.hpp"

namespace kwb {
namespace {

bool Holds(std::string_view outer, std::string_view inner) {
    const std::less_equal<const char*> notAfter;
    return notAfter(outer.data(), inner.data()) && notAfter(inner.data() + inner.size(), outer.data() + outer.size());
}

// Like the carry of a scanner, a level may not hold on to the room for a long line. Messages attached one inside the
// other have thousands of levels, and each that once copied a long header line would keep its room.
constexpr size_t kMaxIdleBytes = 1024;

}  // namespace

thread_local const char* PartWalk::stackTop_ = nullptr;

std::string_view PartWalk::Level::DataOf(const Step& step) const {
    return step.copiedAt ? std::string_view(bytes).substr(*step.copiedAt, step.data.size()) : step.data;
}

void PartWalk::Level::Clear() {
    steps.clear();
    bytes.clear();
    if (bytes.capacity() > kMaxIdleBytes) bytes.shrink_to_fit();
    next = 0;
}

void PartWalk::DoNow(Action action, KWBRecursiveMimePartScanner& scanner, ptrdiff_t offset, PieceRun data, bool kept) {
    const Step step{.action = action, .scanner = &scanner, .offset = offset, .data = data.bytes, .cut = data.cut};
    Execute(step, step.data, Lasts(step.data, kept));
}

void PartWalk::Submit(Action action, KWBRecursiveMimePartScanner& scanner, ptrdiff_t offset, PieceRun data, bool kept) {
    Submit(Step{.action = action, .scanner = &scanner, .offset = offset, .data = data.bytes, .cut = data.cut}, kept);
}

// Most pieces go straight down: this spares them the making of a step that nobody has to wait for.
void PartWalk::Feed(KWBRecursiveMimePartScanner& scanner, PieceRun data, PieceShape shape, uint64_t checkedAt) {
    if (MayDoNow()) {
        if (!scanner.child_) return;
        // Most pieces lie in the input, which spares asking the scanner.
        const bool dataLasts = Lasts(data.bytes, /*kept=*/false) || scanner.Keeps(data.bytes);
        return FeedDirectly(scanner, data, dataLasts, shape, checkedAt);
    }
    const bool kept = scanner.Keeps(data.bytes);
    Submit(Step{.action = Action::FeedChild,
                .scanner = &scanner,
                .data = data.bytes,
                .shape = shape,
                .cut = data.cut,
                .checkedAt = checkedAt},
           kept);
}

void PartWalk::FeedDirectly(KWBRecursiveMimePartScanner& scanner, PieceRun data, bool dataLasts, PieceShape shape,
                            uint64_t checkedAt) {
    CallChild(scanner, data.bytes, dataLasts,
              [&](KWBRecursiveMimePartScanner& child) { child.ProcessData(data.bytes, shape, checkedAt, data.cut); });
}

// The child reads `data` as the input of this call, one level deeper than its caller.
template <class Call>
void PartWalk::CallChild(KWBRecursiveMimePartScanner& scanner, std::string_view data, bool dataLasts, Call call) {
    if (scanner.child_) CallWithInput(data, dataLasts, [&] { call(*scanner.child_); });
}

template <class Call>
void PartWalk::CallWithInput(std::string_view data, bool dataLasts, Call call) {
    const std::string_view input = std::exchange(input_, data);
    const bool inputLasts = std::exchange(inputLasts_, dataLasts);
    call();
    input_ = input;
    inputLasts_ = inputLasts;
}

// A root fed from inside another walk, as an attached message is, reads its chunk as a step of its own: once that
// walk is deep in the stack, the steps that the chunk asks for are done after it, not inside it.
void PartWalk::FeedRoot(KWBRecursiveMimePartScanner& root, PieceRun chunk) {
    // The chunk stays as it is until the walk that it begins is done, and every level below reads it in place.
    std::optional<DashLineIndex::Cover> cover;
    if (!running_) cover.emplace(dashLines_, chunk.bytes);
    Submit(Step{.action = Action::FeedRoot, .scanner = &root, .data = chunk.bytes, .cut = chunk.cut}, /*kept=*/true);
}

void PartWalk::Open(KWBRecursiveMimePartScanner& scanner, MimeRole childRole, int maxLevel) {
    if (MayDoNow()) return scanner.CreateChild(childRole, maxLevel);
    Submit(Step{.action = Action::OpenChild, .scanner = &scanner, .childRole = childRole, .maxLevel = maxLevel}, true);
}

// Every part ends so: where nothing waits, neither step need be made.
void PartWalk::Close(KWBRecursiveMimePartScanner& scanner) {
    if (MayDoNow()) {
        CallChild(scanner, {}, /*dataLasts=*/true, [](KWBRecursiveMimePartScanner& child) { child.End(); });
    } else {
        Submit(Step{.action = Action::EndChild, .scanner = &scanner}, /*kept=*/true);
    }
    if (MayDoNow()) {
        scanner.child_.reset();
    } else {
        Submit(Step{.action = Action::DropChild, .scanner = &scanner}, /*kept=*/true);
    }
}

// A step that would wait behind others is done after them, at once, where the stack still has room for a good many
// levels: left waiting, it would need a copy of its data, and so would each later step of the scanners above it, and
// a long line would be copied once for each level of parts.
void PartWalk::Submit(const Step& step, bool kept) {
    if (!running_) return RunFrom(step);
    // RunWaiting leaves the level asked for where it is, and empty.
    const std::vector<Step>& waiting = asking_->steps;
    if (!waiting.empty() && StackTaken() < kRunWaitingStackBytes) RunWaiting();
    if (waiting.empty() && MayCallDeeper()) return Execute(step, step.data, Lasts(step.data, kept));
    Ask(step, kept);
}

// Data inside an input that lasts lasts too. Other data, such as the end of a line that began in an earlier chunk, may
// be gone when the scanner is called again.
bool PartWalk::Lasts(std::string_view data, bool kept) const {
    return kept || data.empty() || (inputLasts_ && Holds(input_, data));
}

void PartWalk::Ask(Step step, bool kept) {
    Level& level = *asking_;
    if (!Lasts(step.data, kept)) {
        step.copiedAt = level.bytes.size();
        level.bytes.append(step.data);
    }
    level.steps.push_back(step);
}

// The steps asked for while one is done form the next level, and are all done before the rest of its own level. The
// host's chunk outlasts the walk, and the carry of the root scanner is not touched while it runs.
void PartWalk::RunFrom(const Step& first) {
    if (levels_.empty()) levels_.emplace_back();
    // Only a walk that an exception left leaves steps behind.
    struct Stop {
        PartWalk& walk;
        const char* topOutside;
        ~Stop() {
            if (walk.asked_ != 0 || !walk.levels_[0].steps.empty()) {
                for (Level& level : walk.levels_) level.Clear();
            }
            walk.running_ = false;
            walk.AskAt(0);
            stackTop_ = topOutside;
            walk.input_ = {};
            walk.inputLasts_ = false;
        }
    } stop{*this, stackTop_};
    if (!stackTop_) stackTop_ = static_cast<const char*>(__builtin_frame_address(0));
    AskAt(asked_);
    running_ = true;
    // A walk that begins deep in the stack, as that of a message attached far inside others does, does each of its
    // steps from here, so that each such message takes the stack of only a few calls.
    if (MayCallDeeper()) {
        Execute(first, first.data, /*dataLasts=*/true);
    } else {
        Ask(first, /*kept=*/true);
    }
    if (!levels_[0].steps.empty()) RunWaiting();
}

// Does the steps that wait at the level now asked for, and those that they ask for in turn, and leaves that level
// empty. A step that is done here may do this again, but only from a level of the stack nearer the top.
void PartWalk::RunWaiting() {
    const size_t base = asked_;
    while (true) {
        if (!asking_->steps.empty()) {
            if (asked_ + 1 == levels_.size()) levels_.emplace_back();
            AskAt(asked_ + 1);
        }
        if (asked_ == base) return;
        Level& level = levels_[asked_ - 1];
        if (level.IsDone()) {
            level.Clear();
            AskAt(asked_ - 1);
            continue;
        }
        const Step& step = level.steps[level.next++];
        Execute(step, level.DataOf(step), /*dataLasts=*/true);
    }
}

void PartWalk::Execute(const Step& step, std::string_view data, bool dataLasts) {
    KWBRecursiveMimePartScanner& scanner = *step.scanner;
    if (step.action == Action::FeedRoot) {
        return CallWithInput(data, dataLasts, [&] { scanner.ProcessData(data, PieceShape::Unknown, 0, step.cut); });
    }
    if (step.action == Action::FeedChild) {
        return FeedDirectly(scanner, {data, step.cut}, dataLasts, step.shape, step.checkedAt);
    }
    if (step.action == Action::EndChild) {
        return CallChild(scanner, data, dataLasts, [](KWBRecursiveMimePartScanner& child) { child.End(); });
    }
    if (step.action == Action::DropChild) {
        scanner.child_.reset();
    } else if (step.action == Action::OpenChild) {
        scanner.CreateChild(step.childRole, step.maxLevel);
    } else {
        Tell(step.action, scanner, step.offset, {data, step.cut});
    }
}

}  // namespace kwb
