/*
 * Walks the counted characters of each piece and appends those at wanted positions to the samples
 * of their records.
 */
#include "message/parse/body_sampler.hpp"

namespace VORNSDK {

void BodySampler::SampleBodyText(std::string_view text) {
    for (const char c : text) {
        if (pending_.empty()) return;
        if (!settings_.IsCounted(c)) continue;
        // Several records may want the same position, hence a loop. The positions must ascend, as
        // one already passed would block those behind it.
        for (; !pending_.empty() && pending_.front().position == position_; pending_ = pending_.subspan(1)) {
            samples_[pending_.front().record] += c;
        }
        ++position_;
    }
}

}  // namespace VORNSDK
