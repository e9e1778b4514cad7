#include "tools/record_scan.h"

#include "engine/display_rules.h"
#include "engine/index_layout.h"
#include "platform/record_file.h"

#include <algorithm>
#include <system_error>

namespace regdisc {

namespace {

// Records are read in runs of a few megabytes, or the whole file when it is smaller.
constexpr std::int64_t kRunBytes = 4 << 20;

}  // namespace

DataFileRecords dataFileRecords(const DataSetSpec &spec, const std::filesystem::path &path)
{
    DataFileRecords result;
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path, error);
    if (error)
        return result;
    result.records = static_cast<std::int64_t>(size / static_cast<std::uint64_t>(spec.data.length));
    const std::int64_t addressable = addressableRecords(spec.lookupProfile());
    if (result.records > addressable)
        result.refusal = u"資料檔有 " + formatCount(result.records) + u" 筆，超過索引所能指向的 " +
                         formatCount(addressable) + u" 筆";
    return result;
}

ScanResult scanRecords(const std::filesystem::path &path, int recordLength, std::int64_t maxRecords,
                       Progress &progress, const std::function<void(std::int64_t, std::string_view)> &visit)
{
    ScanResult result;
    RecordFile file;
    if (recordLength <= 0 || !file.open(path, recordLength))
        return result;
    result.opened = true;
    const auto length = static_cast<size_t>(recordLength);
    const std::int64_t whole = file.recordCount();
    // Only what an index can name is read; the rest is counted from the size.
    const std::int64_t wanted = std::min(whole, maxRecords);
    result.beyond = whole - wanted;
    result.trailingBytes = file.sizeBytes() % length;
    progress.begin({}, wanted);

    // The records are read as the lookups read them (RecordReads), one run after another:
    // a record is visited only once its run is known to be the file's own bytes, so that a
    // file cut short under the scan ends it as unreadable after the records read whole.
    file.readInOrder();
    RecordReads reads(file);
    const std::int64_t perRun = std::max<std::int64_t>(1, kRunBytes / recordLength);
    try {
        for (std::int64_t first = 1; first <= wanted;) {
            const std::int64_t run = std::min(perRun, wanted - first + 1);
            const std::string_view bytes = reads.records(first, run);
            reads.confirm();
            for (std::int64_t i = 0; i < run; ++i)
                visit(first + i, bytes.substr(static_cast<size_t>(i) * length, length));
            first += run;
            result.records = first - 1;
            stepOrStop(progress, result.records);
        }
    } catch (const RecordReadError &) {
        result.opened = false;
    }
    return result;
}

}  // namespace regdisc
