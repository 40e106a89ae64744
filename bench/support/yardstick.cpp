/*
 * Measures how long MD5 takes per byte of the corpus and expresses benchmark costs in that unit.
 * The rate is measured on first use, as the best of several rounds, and then kept for the whole
 * run. ReportAgainstYardstick turns it into a column.
 */
#include "bench/support/yardstick.hpp"

#include <nettle/md5.h>

#include <algorithm>
#include <ctime>
#include <limits>

#include "bench/support/corpus.hpp"

namespace bench {
namespace {

constexpr int kRounds = 5;
constexpr size_t kBytesPerRound = 20'000'000;

double MeasureRound() {
    // Fetched before the clock starts, so that reading the files is not timed.
    const std::vector<std::string>& corpus = Corpus();
    const std::clock_t start = std::clock();
    size_t bytes = 0;
    // Whole passes only: a corpus of 3 MB is hashed 7 times, and the time is divided by the 21 MB
    // really done.
    while (bytes < kBytesPerRound) {
        for (const std::string& message : corpus) {
            RunYardstick(message);
            bytes += message.size();
        }
    }
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / bytes;
}

// The best round counts, so that a busy machine cannot flatter the engine.
double MeasureSecondsPerByte() {
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < kRounds; ++round) best = std::min(best, MeasureRound());
    return best;
}

}  // namespace

void RunYardstick(std::string_view bytes) {
    md5_ctx context;
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_init(&context);
    md5_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    md5_digest(&context, sizeof digest, digest);
    // Keeps the compiler from dropping the hash, whose result nobody reads.
    benchmark::DoNotOptimize(digest);
}

double YardstickSeconds(size_t bytes) {
    static const double secondsPerByte = MeasureSecondsPerByte();
    return secondsPerByte * bytes;
}

void ReportAgainstYardstick(benchmark::State& state, size_t bytesPerIteration) {
    using benchmark::Counter;
    state.SetBytesProcessed(state.iterations() * bytesPerIteration);
    // The library multiplies the value by the iterations, divides by the time and inverts the
    // result. A yardstick of 1 ms and iterations of 3 ms thus show 3.
    state.counters["x_md5"] =
        Counter(YardstickSeconds(bytesPerIteration), Counter::kIsIterationInvariantRate | Counter::kInvert);
}

}  // namespace bench
