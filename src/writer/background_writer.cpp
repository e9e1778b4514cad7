// The records of a data set handed to its writer in batches, on the writer's own thread.
#include "writer/background_writer.h"

#include <utility>

namespace regdisc::sample {

BackgroundWriter::BackgroundWriter(DataSetWriter &writer) : writer_(writer), thread_([this] { run(); }) {}

BackgroundWriter::~BackgroundWriter()
{
    // After finish() has joined, the thread is no longer joinable. Without finish(), batches
    // already queued are still written, but the unfilled batch_ is dropped and an error is not
    // rethrown.
    if (thread_.joinable()) {
        stop();
        thread_.join();
    }
}

void BackgroundWriter::add(Text record)
{
    batch_.push_back(std::move(record));
    // Every kBatch-th record (2048) hands the filled batch to the thread.
    if (batch_.size() == kBatch)
        hand();
}

Text BackgroundWriter::spareText()
{
    if (spare_.empty())
        return {};
    Text text = std::move(spare_.back());
    spare_.pop_back();
    return text;
}

void BackgroundWriter::finish()
{
    hand();
    stop();
    thread_.join();
    if (error_)
        std::rethrow_exception(error_);
}

void BackgroundWriter::hand()
{
    std::unique_lock lock(mutex_);
    // Blocks while kWaiting (4) batches are queued, which bounds memory; a writer error also wakes
    // it, so the error can be rethrown.
    changed_.wait(lock, [&] { return queue_.size() < kWaiting || error_; });
    if (error_)
        std::rethrow_exception(error_);
    queue_.push_back(std::move(batch_));
    batch_.clear();
    batch_.reserve(kBatch);
    // Passes a written batch's texts back for reuse only when the earlier spares are used up.
    if (spare_.empty() && !written_.empty()) {
        spare_ = std::move(written_.back());
        written_.pop_back();
    }
    changed_.notify_all();
}

void BackgroundWriter::stop()
{
    std::lock_guard lock(mutex_);
    done_ = true;
    changed_.notify_all();
}

void BackgroundWriter::run()
{
    for (;;) {
        std::vector<Text> batch;
        {
            std::unique_lock lock(mutex_);
            // Returns only when the queue is empty, so batches queued before stop() are still
            // written.
            changed_.wait(lock, [&] { return !queue_.empty() || done_; });
            if (queue_.empty())
                return;
            batch = std::move(queue_.front());
            queue_.pop_front();
            // Wakes a hand() that is waiting for room in the queue.
            changed_.notify_all();
        }
        try {
            for (const Text &record : batch)
                writer_.add(record);
            std::lock_guard lock(mutex_);
            if (written_.size() < kWaiting)
                written_.push_back(std::move(batch));
        } catch (...) {
            std::lock_guard lock(mutex_);
            error_ = std::current_exception();
            // Queued batches are discarded, and the next hand() or finish() rethrows the error.
            queue_.clear();
            changed_.notify_all();
            return;
        }
    }
}

}  // namespace regdisc::sample
