/*
 * Builds or loads a skip index on a worker thread that opens its own record files and polls stop_
 * between steps. The result is published under mutex_ with ready_ set, then built_ is notified.
 * take() returns nothing until ready_ is set and hands the index over once. The destructor sets
 * stop_ and joins, so the thread never outlives the members it uses.
 */
#include "screens/background_skip_index.h"

#include "platform/record_file.h"

#include <system_error>

namespace regdisc {

BackgroundSkipIndex::BackgroundSkipIndex(const LookupProfile &profile, std::filesystem::path top,
                                         std::filesystem::path detail, std::filesystem::path data,
                                         int topLength, int detailLength, int dataLength,
                                         std::optional<SkipIndexCache> cache)
{
    try {
        // The lambda captures the arguments by value, so the thread never refers to the caller's
        // objects, and captures `this` for stop_, mutex_ and built_.
        thread_ = std::thread([this, profile, top, detail, data, topLength, detailLength, dataLength, cache] {
            std::shared_ptr<const SkipIndex> index;
            RecordFile topFile, detailFile, dataFile;
            // If any of the files fails to open, the index stays null but ready_ is still set
            // below.
            if (topFile.open(top, topLength) && detailFile.open(detail, detailLength) &&
                dataFile.open(data, dataLength)) {
                const DataSetFiles files{&topFile, &detailFile, &dataFile};
                const auto stopped = [this] { return stop_.load(); };
                index = cache ? cache->skipIndex(profile, files, {}, stopped)
                              : SkipIndex::build(profile, files, {}, SkipIndex::kDefaultSpacing, stopped);
            }
            {
                // Setting ready_ under the mutex keeps waitUntilBuilt from checking its predicate
                // between this store and the notify, which would lose the wakeup.
                std::lock_guard lock(mutex_);
                index_ = std::move(index);
                ready_ = true;
            }
            built_.notify_all();
        });
    } catch (const std::system_error &) {
        // No thread to be had: the screen walks without a skip index, as before one is built.
        ready_ = true;
    }
}

BackgroundSkipIndex::~BackgroundSkipIndex()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::shared_ptr<const SkipIndex> BackgroundSkipIndex::take()
{
    if (!ready_.load())
        return nullptr;
    std::lock_guard lock(mutex_);
    // The move leaves index_ empty, so a second call returns null.
    return std::move(index_);
}

bool BackgroundSkipIndex::waitUntilBuilt(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return built_.wait_for(lock, timeout, [this] { return ready_.load(); });
}

}  // namespace regdisc
