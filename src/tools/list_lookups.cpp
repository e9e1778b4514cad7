/*
 * Looks up each input of a batch list in every present register, either on the caller's thread
 * through answersOf or spread over threads by ParallelAnswers. Each thread owns its own queries
 * and claims the next chunk under the mutex. It writes that chunk's answers into chunks_ and marks
 * done_, and take() waits for the chunk holding input i. A chunk the taker has left goes back
 * through spent_ to the thread that made it, which frees it before claiming another. The first
 * exception in any thread is kept and rethrown by take().
 */
#include "tools/list_lookups.h"

#include <algorithm>
#include <system_error>

namespace regdisc {

namespace {

// A null query (a register not present) is skipped. When findInRegister reports damage, index s is
// recorded, and the matches it passed before that stay in the answer.
InputAnswer answerOf(const std::vector<const DataSetSpec *> &dataSets, const Queries &queries,
                     const HolderQuery &query, const DiscInfo &info)
{
    InputAnswer answer;
    for (size_t s = 0; s < queries.size(); ++s)
        if (queries[s] && !findInRegister(*dataSets[s], *queries[s], query, info,
                                          [&](const HolderMatch &m) { answer.matches.push_back(m); }))
            answer.damaged.push_back(s);
    return answer;
}

}  // namespace

std::thread startThread(std::function<void()> body)
{
    return std::thread(std::move(body));
}

std::vector<InputAnswer> answersOf(const std::vector<const DataSetSpec *> &dataSets, const Queries &queries,
                                   const std::vector<Text> &inputs, std::size_t first, std::size_t end,
                                   const BatchOptions &options, const DiscInfo &info)
{
    std::vector<InputAnswer> answers;
    // The whole run is repeated until every query's endSkipRun reports true; answers of a run in
    // which one reported false are discarded.
    for (bool same = false; !same;) {
        answers.clear();
        answers.reserve(end - first);
        for (RegisterQuery *q : queries)
            if (q)
                q->beginSkipRun();
        for (std::size_t i = first; i < end; ++i)
            answers.push_back(
                answerOf(dataSets, queries, {options.keyClass, inputs[i], !options.prefix}, info));
        same = true;
        for (RegisterQuery *q : queries)
            if (q)
                same = q->endSkipRun() && same;
    }
    return answers;
}

// chunk_ is at least 1 so the chunk count never divides by zero; for example, 25 inputs in chunks
// of 10 give 3 chunks.
ParallelAnswers::ParallelAnswers(const Disc &disc, const std::vector<const DataSetSpec *> &dataSets,
                                 const std::vector<std::unique_ptr<Register>> &registers,
                                 const std::vector<Text> &inputs, const BatchOptions &options, int threads,
                                 const ThreadStart &start)
    : disc_(disc), dataSets_(dataSets), inputs_(inputs), options_(options),
      chunk_(std::max<std::size_t>(options.chunk, 1)), chunks_((inputs.size() + chunk_ - 1) / chunk_),
      done_(chunks_.size(), false), maker_(chunks_.size(), 0), spent_(static_cast<std::size_t>(threads)),
      ahead_(4 * static_cast<std::size_t>(threads))
{
    std::vector<std::vector<std::unique_ptr<RegisterQuery>>> owned(static_cast<size_t>(threads));
    for (auto &own : owned)
        for (const auto &reg : registers) {
            own.push_back(reg && reg->state() == RegisterState::Present ? reg->anotherQuery() : nullptr);
            // Files read otherwise than through a mapping: one thread looks the list up.
            if (reg && reg->state() == RegisterState::Present && !own.back())
                return;
        }
    owned_ = std::move(owned);
    try {
        threads_.reserve(owned_.size());
        for (const auto &own : owned_) {
            Queries queries;
            for (const auto &q : own)
                queries.push_back(q.get());
            try {
                // Each thread gets its own copy of its query pointers and its index, which names
                // the spent_ list it frees.
                threads_.push_back(start([this, queries, t = threads_.size()] { work(queries, t); }));
            } catch (const std::system_error &) {
                break;  // no more threads to be had: those started share out the chunks
            }
        }
    } catch (...) {
        // Nothing may leave the threads started running with this object gone.
        stopThreads();
        throw;
    }
}

ParallelAnswers::~ParallelAnswers()
{
    stopThreads();
}

void ParallelAnswers::stopThreads()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread &t : threads_)
        if (t.joinable())
            t.join();
}

const InputAnswer &ParallelAnswers::take(std::size_t i)
{
    const std::size_t c = i / chunk_;
    std::unique_lock lock(mutex_);
    // Leaving a chunk wakes the threads held back by the ahead_ limit.
    if (c != taking_) {
        // Its answers are written: the thread that made them frees them, as memory freed
        // on another thread waits for the lock of the thread that allocated it.
        spent_[maker_[taking_]].push_back(std::move(chunks_[taking_]));
        taking_ = c;
        changed_.notify_all();
    }
    // For example, with chunks of 10, input 23 is element 3 of chunk 2.
    changed_.wait(lock, [&] { return done_[c] || failure_; });
    if (failure_)
        std::rethrow_exception(failure_);
    return chunks_[c][i - c * chunk_];
}

void ParallelAnswers::work(const Queries &queries, std::size_t thread)
{
    try {
        for (;;) {
            std::size_t c = 0;
            std::vector<std::vector<InputAnswer>> spent;
            {
                std::unique_lock lock(mutex_);
                // A thread waits while the next chunk lies ahead_ or more beyond taking_; with two
                // threads, ahead_ is 8, so chunks 0 to 7 may be made while chunk 0 is taken.
                changed_.wait(lock,
                              [&] { return stop_ || next_ >= chunks_.size() || next_ < taking_ + ahead_; });
                // The spent chunks are swapped out even when the thread is about to return, so
                // they are always destroyed after the lock is released.
                spent.swap(spent_[thread]);
                if (stop_ || next_ >= chunks_.size())
                    return;
                c = next_++;
            }
            // Freed outside the lock, so take() is not held up while the memory is released.
            spent.clear();
            std::vector<InputAnswer> answers =
                answersOf(dataSets_, queries, inputs_, c * chunk_, std::min(inputs_.size(), (c + 1) * chunk_),
                          options_, disc_.info());
            std::lock_guard lock(mutex_);
            chunks_[c] = std::move(answers);
            done_[c] = true;
            maker_[c] = thread;
            changed_.notify_all();
        }
    } catch (...) {
        std::lock_guard lock(mutex_);
        // Only the first failure is kept; notifying wakes take() so that it rethrows it.
        if (!failure_)
            failure_ = std::current_exception();
        changed_.notify_all();
    }
}

}  // namespace regdisc
