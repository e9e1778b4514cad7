// A batch list's lookups: each input's matches in every register, input by input on one
// thread or in chunks on a thread a core, the answers taken in the list's order.
#pragma once

#include "disc/opened_disc.h"
#include "tools/batch.h"
#include "tools/holder_search.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace regdisc {

// The registers of the list as one thread looks them up: each present register's query.
using Queries = std::vector<RegisterQuery *>;

// One input's answer from the registers: its matches in the registers' order, and the
// registers (by index) whose index met damage while it was looked up.
struct InputAnswer {
    std::vector<HolderMatch> matches;
    std::vector<size_t> damaged;
};

// The answers of inputs [first, end). The skip indexes' files are compared once before and
// once after the run instead of at every lookup; a run during which one changed is looked
// up again, then without that skip index.
std::vector<InputAnswer> answersOf(const std::vector<const DataSetSpec *> &dataSets, const Queries &queries,
                                   const std::vector<Text> &inputs, std::size_t first, std::size_t end,
                                   const BatchOptions &options, const DiscInfo &info);

// Starts a thread running `body`; throws std::system_error where the system has no thread
// to give.
using ThreadStart = std::function<std::thread(std::function<void()> body)>;
std::thread startThread(std::function<void()> body);

// A list looked up on several threads. Each has queries of its own (a query keeps state
// between its reads) over the registers' open files, whose mapped bytes they share, and
// the skip indexes built for the list. Each thread takes the next chunk of inputs; the
// answers are taken in the list's order, and the threads keep at most a few chunks ahead
// of the taker, so that the answers waiting stay few. Where fewer threads can be started than
// asked for, those that started take every chunk; where none, running() is false.
class ParallelAnswers {
public:
    ParallelAnswers(const Disc &disc, const std::vector<const DataSetSpec *> &dataSets,
                    const std::vector<std::unique_ptr<Register>> &registers, const std::vector<Text> &inputs,
                    const BatchOptions &options, int threads, const ThreadStart &start = startThread);
    ~ParallelAnswers();
    ParallelAnswers(const ParallelAnswers &) = delete;
    ParallelAnswers &operator=(const ParallelAnswers &) = delete;

    // Whether the threads run: otherwise the list is looked up on the caller's thread.
    bool running() const { return !threads_.empty(); }

    // Input i's answer, once its chunk is done; inputs are taken in order, and the answer
    // stays until an input of another chunk is taken. Rethrows what stopped a thread.
    const InputAnswer &take(std::size_t i);

private:
    void work(const Queries &queries, std::size_t thread);
    void stopThreads();

    const Disc &disc_;
    const std::vector<const DataSetSpec *> &dataSets_;
    const std::vector<Text> &inputs_;
    const BatchOptions &options_;
    const std::size_t chunk_;
    std::vector<std::vector<std::unique_ptr<RegisterQuery>>> owned_;  // each thread's queries
    std::vector<std::vector<InputAnswer>> chunks_;
    std::vector<bool> done_;
    std::vector<std::size_t> maker_;  // the thread that made each chunk's answers
    std::vector<std::vector<std::vector<InputAnswer>>> spent_;  // written chunks, by the thread to free them
    const std::size_t ahead_;  // chunks a thread may start beyond the one being taken
    std::size_t next_ = 0;  // the chunk a thread takes next
    std::size_t taking_ = 0;  // the chunk whose answers are being taken
    bool stop_ = false;
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> threads_;
};

}  // namespace regdisc
