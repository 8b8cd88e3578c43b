#include "archiver/lh5_encoder.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "archiver/lh5_match_finder.h"
#include "archiver/lh5_segment_coder.h"

namespace orvekan {
namespace {

constexpr size_t kWindow = Lh5MatchFinder::kWindow;
// Input coded apart from the rest; each segment enters the 8 KiB before it into a fresh match
// finder, which costs under 1 % more time at this size.
constexpr size_t kSegmentBytes = size_t{1} << 20;
constexpr unsigned kMostThreads = 4;
constexpr size_t kOutChunk = 64 * 1024;

struct Segment {
    std::vector<uint8_t> input;  // the history, then the bytes to code
    size_t history = 0;
    Lh5Bits bits;
    bool done = false;
};

}  // namespace

struct Lh5Encoder::State {
    State(ByteSink& s, unsigned t) : sink(s), threads(t) {}

    ~State() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        workReady.notify_all();
        for (std::thread& w : workers) w.join();
    }

    ByteSink& sink;
    const unsigned threads;
    bool failed = false;

    // The segment being filled.
    Segment current;

    // Joined output bits, MSB first, written to the sink in chunks.
    uint64_t bitAcc = 0;
    int bitCount = 0;
    std::vector<uint8_t> out;

    // Segments handed to the workers, oldest first; written out in this order once done.
    std::unique_ptr<Lh5SegmentCoder> ownCoder;
    std::vector<std::thread> workers;
    bool workersTried = false;
    std::mutex mutex;
    std::condition_variable workReady, segmentDone;
    std::deque<std::unique_ptr<Segment>> inFlight;  // guarded by mutex
    std::deque<Segment*> waiting;                   // guarded by mutex
    bool stopping = false;                          // guarded by mutex

    void Work() {
        Lh5SegmentCoder coder;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            workReady.wait(lock, [&] { return stopping || !waiting.empty(); });
            if (stopping) return;
            Segment* seg = waiting.front();
            waiting.pop_front();
            lock.unlock();
            coder.Code(seg->input.data(), seg->history, seg->input.size() - seg->history, &seg->bits);
            lock.lock();
            seg->done = true;
            segmentDone.notify_all();
        }
    }

    void FlushOut() {
        if (!out.empty() && !failed && !sink.Write(out.data(), out.size())) failed = true;
        out.clear();
    }

    void Append(const Lh5Bits& bits) {
        const size_t whole = bits.bytes.size() - (bits.tailBits > 0 ? 1 : 0);
        if (bitCount == 0) {
            out.insert(out.end(), bits.bytes.begin(), bits.bytes.begin() + static_cast<ptrdiff_t>(whole));
        } else {
            for (size_t i = 0; i < whole; ++i) {
                bitAcc = (bitAcc << 8) | bits.bytes[i];
                out.push_back(static_cast<uint8_t>(bitAcc >> bitCount));
            }
        }
        if (bits.tailBits > 0) {
            bitAcc = (bitAcc << bits.tailBits) | (bits.bytes.back() >> (8 - bits.tailBits));
            bitCount += bits.tailBits;
            if (bitCount >= 8) {
                bitCount -= 8;
                out.push_back(static_cast<uint8_t>(bitAcc >> bitCount));
            }
        }
        if (out.size() >= kOutChunk) FlushOut();
    }

    // Writes out the finished segments at the head of the queue; with `all`, waits for every one.
    void Drain(bool all) {
        for (;;) {
            std::unique_ptr<Segment> seg;
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (inFlight.empty()) return;
                // Enough segments wait or run to keep every worker busy while this thread reads.
                const bool mustWait = all || inFlight.size() > workers.size() + 1;
                if (mustWait) segmentDone.wait(lock, [&] { return inFlight.front()->done; });
                if (!inFlight.front()->done) return;
                seg = std::move(inFlight.front());
                inFlight.pop_front();
            }
            Append(seg->bits);
        }
    }

    // Starts the workers with the first segment; a thread the system refuses is done without.
    void StartWorkers() {
        workersTried = true;
        for (unsigned i = 0; i < threads; ++i) {
            try {
                workers.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    void Submit(Segment seg) {
        if (threads > 1 && !workersTried) StartWorkers();
        if (workers.empty()) {
            if (!ownCoder) ownCoder = std::make_unique<Lh5SegmentCoder>();
            ownCoder->Code(seg.input.data(), seg.history, seg.input.size() - seg.history, &seg.bits);
            Append(seg.bits);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            inFlight.push_back(std::make_unique<Segment>(std::move(seg)));
            waiting.push_back(inFlight.back().get());
        }
        workReady.notify_one();
        Drain(false);
    }

    // Hands the filled segment on and starts the next with the last 8 KiB of it as history.
    void CloseSegment() {
        Segment next;
        const size_t keep = std::min(kWindow, current.input.size());
        next.input.reserve(kWindow + kSegmentBytes);
        next.input.assign(current.input.end() - static_cast<ptrdiff_t>(keep), current.input.end());
        next.history = keep;
        Submit(std::move(current));
        current = std::move(next);
    }
};

Lh5Encoder::Lh5Encoder(ByteSink& sink, unsigned threads) {
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    s_ = std::make_unique<State>(sink, threads);
    s_->current.input.reserve(kSegmentBytes);
}

Lh5Encoder::~Lh5Encoder() = default;

bool Lh5Encoder::Write(const uint8_t* data, size_t n) {
    State& s = *s_;
    while (n > 0 && !s.failed) {
        const size_t room = s.current.history + kSegmentBytes - s.current.input.size();
        const size_t take = std::min(n, room);
        s.current.input.insert(s.current.input.end(), data, data + take);
        data += take;
        n -= take;
        if (take == room) s.CloseSegment();
    }
    return !s.failed;
}

bool Lh5Encoder::Finish() {
    State& s = *s_;
    if (s.current.input.size() > s.current.history && !s.failed) s.Submit(std::move(s.current));
    s.Drain(true);
    if (s.bitCount > 0) s.out.push_back(static_cast<uint8_t>(s.bitAcc << (8 - s.bitCount)));
    s.bitCount = 0;
    s.FlushOut();
    return !s.failed;
}

}  // namespace orvekan
