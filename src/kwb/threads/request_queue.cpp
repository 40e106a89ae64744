/*
 * Keeps a first-in, first-out line per priority, and compares only the front requests when one is
 * popped.
 */
#include "kwb/threads/request_queue.hpp"

#include <algorithm>

namespace kwb {

void CRequestsQueue::Push(CRefCount<CRequest> request) {
    Line& line = lines_[std::clamp(request->priority, 0, CRequest::kUrgentPriority)];
    line.push_back(std::move(request));
}

CRefCount<CRequest> CRequestsQueue::Pop() {
    Line* line = NextLine();
    if (!line) return nullptr;
    CRefCount<CRequest> request = std::move(line->front());
    line->pop_front();
    return request;
}

size_t CRequestsQueue::Size() const {
    size_t size = 0;
    for (const Line& line : lines_) size += line.size();
    return size;
}

CRequestsQueue::Line* CRequestsQueue::NextLine() {
    if (!lines_.back().empty()) return &lines_.back();

    Line* best = nullptr;
    Milliseconds bestScore{};
    for (int priority = 0; priority < CRequest::kUrgentPriority; ++priority) {
        Line& line = lines_[priority];
        if (line.empty()) continue;
        // Priority 1 after 10 s scores 10 and beats priority 3 after 3 s, which scores 9. Priority
        // 0 scores zero however long it waits.
        const Milliseconds score = Clock::Since(line.front()->created) * priority;
        if (!best || score > bestScore) {
            best = &line;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace kwb
