// Writing a data set's records on a second thread while the next ones are made.
#pragma once

#include "platform/text.h"
#include "writer/disc_writer.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace regdisc::sample {

// Hands records to a DataSetWriter on a second thread, in batches and in order, so that
// making the records and writing them overlap; the files are the same as written on one
// thread. At most a few batches wait, so memory stays bounded.
class BackgroundWriter {
public:
    explicit BackgroundWriter(DataSetWriter &writer);
    BackgroundWriter(const BackgroundWriter &) = delete;
    BackgroundWriter &operator=(const BackgroundWriter &) = delete;
    ~BackgroundWriter();

    void add(Text record);

    // A text written earlier, to be made into the next record without a new allocation.
    Text spareText();
    // Waits until every record is written; rethrows what the writer threw.
    void finish();

private:
    static constexpr size_t kBatch = 2048;
    static constexpr size_t kWaiting = 4;

    void hand();
    void stop();
    void run();

    DataSetWriter &writer_;
    std::vector<Text> batch_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<Text>> queue_;
    std::vector<std::vector<Text>> written_;  // batches written, their texts to be used again
    std::vector<Text> spare_;  // texts to be used again (the making thread's)
    bool done_ = false;
    std::exception_ptr error_;
    std::thread thread_;  // last: starts when everything else is there
};

// One data set being written: its writer and the thread that hands it the records (which
// goes first, as it uses the writer).
struct DataSetWriting {
    DataSetWriting(const std::filesystem::path &folder, TextView baseName, const DataSetSpec &spec)
        : writer(folder, baseName, spec), background(writer)
    {
    }
    DataSetWriter writer;
    BackgroundWriter background;
};

}  // namespace regdisc::sample
