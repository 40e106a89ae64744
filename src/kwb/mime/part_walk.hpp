#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/mime/mime_events.hpp"

namespace kwb {

class KWBRecursiveMimePartScanner;

// What a scanner's entity is: the root, or an embedded message, or else a part.
enum class MimeRole { Message, Part };

// Carries out what the scanners of one message ask of their children and of the parser, in the order that a call per
// level would give, but with most levels held in a list on the heap. Parts may nest as deep as the scanner allows,
// whatever stack the host's thread has: the levels near the top call each other directly, for speed, and the levels
// below them wait in the list.
//
// A step waits while an earlier one does, and so does a step that would call one more level once the walks at work on
// this thread take kDirectStackBytes of its stack. Anything else is done at once. While they take less than
// kRunWaitingStackBytes, what waits is done before the step that comes. The stack is counted from where the outermost
// walk began, with that of the walks of the messages around this one: a message attached to a part is read by a walk
// of its own, from inside a step of the walk outside.
class PartWalk {
public:
    static constexpr size_t kDirectStackBytes = 8 << 10;
    static constexpr size_t kRunWaitingStackBytes = kDirectStackBytes / 2;

    enum class Action {
        FeedRoot,
        FeedChild,
        EndChild,
        DropChild,
        OpenChild,
        // Events that the parser hears, from here on.
        BodyStart,
        EmbeddedMessage,
        Headers,
        MessageBegin,
        PartBegin,
        MessageEnd,
        PartEnd,
        PreambleEnd,
        MultipartPartBegin,
        MultipartPartEnd,
        Epilogue,
        BodyData,
    };

    // `data` need only live during the call, unless it is `kept`: then it stays as it is until the scanner is called
    // again, and is not copied. Defined with the scanner, so that what a part tells its parser is a direct call.
    inline void Do(Action action, KWBRecursiveMimePartScanner& scanner, ptrdiff_t offset = 0, PieceRun data = {},
                   bool kept = false);
    // Whether a step asked for now is done at once, inside the call that asks: none waits before it, and the stack has
    // room for one more level. Then the scanner's child is the one that the steps asked for so far have left.
    bool MayDoNow() const { return running_ && asking_->steps.empty() && MayCallDeeper(); }
    void Open(KWBRecursiveMimePartScanner& scanner, MimeRole childRole, int maxLevel);
    // Ends the scanner's child and then drops it, as the two steps EndChild and DropChild would.
    void Close(KWBRecursiveMimePartScanner& scanner);
    // Hands the root scanner of the walk a chunk of its message.
    void FeedRoot(KWBRecursiveMimePartScanner& root, PieceRun chunk);
    // Hands a piece of the scanner's part to its child, with what is known of the piece's lines.
    void Feed(KWBRecursiveMimePartScanner& scanner, PieceRun data, PieceShape shape, uint64_t checkedAt);

    // Of all the scanners of the message.
    OpenBoundaries& Boundaries() { return boundaries_; }
    DashLineIndex& DashLines() { return dashLines_; }

private:
    struct Step {
        Action action;
        KWBRecursiveMimePartScanner* scanner;
        ptrdiff_t offset = 0;
        MimeRole childRole = MimeRole::Part;       // for OpenChild
        int maxLevel = 0;                          // for OpenChild
        std::string_view data;                     // for FeedChild and BodyData
        PieceShape shape = PieceShape::Unknown;    // for FeedChild
        PieceRun::Cut cut = PieceRun::Cut::Whole;  // of the data
        uint64_t checkedAt = 0;                    // for FeedChild: what the shape knew, as a level below may open
        std::optional<size_t> copiedAt;            // where the bytes of its level hold a copy of the data
    };

    // Steps that wait, and how many of them have been done. Levels are cleared, not freed, so that a walk that has
    // been as deep once needs no allocation; but a level lets go of the room for a long line once it is done.
    struct Level {
        std::vector<Step> steps;
        std::string bytes;  // the data of the steps that would not live long enough
        size_t next = 0;

        bool IsDone() const { return next == steps.size(); }
        std::string_view DataOf(const Step& step) const;
        void Clear();
    };

    static size_t StackTaken() {
        return static_cast<size_t>(stackTop_ - static_cast<const char*>(__builtin_frame_address(0)));
    }
    static bool MayCallDeeper() { return StackTaken() < kDirectStackBytes; }
    // Tells the scanner's parser of an event of its entity, from BodyStart on.
    static inline void Tell(Action action, KWBRecursiveMimePartScanner& scanner, ptrdiff_t offset, PieceRun data);
    void DoNow(Action action, KWBRecursiveMimePartScanner& scanner, ptrdiff_t offset, PieceRun data, bool kept);
    void Submit(Action action, KWBRecursiveMimePartScanner& scanner, ptrdiff_t offset, PieceRun data, bool kept);
    void Submit(const Step& step, bool kept);
    void AskAt(size_t level) {
        asked_ = level;
        asking_ = &levels_[level];
    }
    bool Lasts(std::string_view data, bool kept) const;
    void Ask(Step step, bool kept);
    void RunFrom(const Step& step);
    void RunWaiting();
    void Execute(const Step& step, std::string_view data, bool dataLasts);
    void FeedDirectly(KWBRecursiveMimePartScanner& scanner, PieceRun data, bool dataLasts, PieceShape shape,
                      uint64_t checkedAt);
    template <class Call>
    void CallChild(KWBRecursiveMimePartScanner& scanner, std::string_view data, bool dataLasts, Call call);
    template <class Call>
    void CallWithInput(std::string_view data, bool dataLasts, Call call);

    bool running_ = false;
    // Steps asked for now go to levels_[asked_]; those below it wait, the last of them the one whose step is being
    // done.
    size_t asked_ = 0;
    Level* asking_ = nullptr;  // levels_[asked_]
    // A level stays where it is while the walk grows deeper: the data of a step that is being done may lie in it.
    std::deque<Level> levels_;
    // What the innermost scanner at work was given, and whether that lives until the steps asked for now are done.
    std::string_view input_;
    bool inputLasts_ = false;
    OpenBoundaries boundaries_;
    DashLineIndex dashLines_;  // of the chunk that the root reads

    // Where the outermost walk at work on this thread began. The stack grows down from there.
    [[gnu::tls_model("initial-exec")]] static thread_local const char* stackTop_;
};

}  // namespace kwb
