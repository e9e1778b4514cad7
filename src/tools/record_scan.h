// Reading every record of a file from start to end in runs of a few megabytes, through the
// read path of the lookups (RecordFile, RecordReads) with the medium reading ahead: a scan
// of a whole register reads it once, at the speed of the disc, whatever its size.
#pragma once

#include "datasets/dataset.h"
#include "platform/progress.h"
#include "platform/text.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace regdisc {

struct ScanResult {
    bool opened = false;  // the file could be opened and read (to its end, or to `maxRecords`)
    std::int64_t records = 0;  // whole records visited
    std::uint64_t trailingBytes = 0;  // bytes after the last whole record
    std::int64_t beyond = 0;  // whole records past `maxRecords`, not visited
};

// The whole records a register's DataFile holds by its size, and, when its index cannot
// name them all (a damaged register, or a sparse file that claims billions), the message
// that refuses the register before it is read: "資料檔有 N 筆，超過索引所能指向的 M 筆".
// `refusal` is empty when the index can name every record (or the size cannot be known).
struct DataFileRecords {
    std::int64_t records = 0;
    Text refusal;
};
DataFileRecords dataFileRecords(const DataSetSpec &spec, const std::filesystem::path &path);

// Calls `visit(recordNo, bytes)` for every whole record of `recordLength` bytes, record 1
// first, up to record `maxRecords` (what an index can name: a file with more records is
// damaged, and a sparse file may claim billions); steps `progress` by record numbers. A
// record is visited only once it is known to be read whole: a file cut short or unreadable
// under the scan ends it with `opened` false after the records visited (`records`).
// Throws WorkCancelled when the clerk cancels.
ScanResult scanRecords(const std::filesystem::path &path, int recordLength, std::int64_t maxRecords,
                       Progress &progress, const std::function<void(std::int64_t, std::string_view)> &visit);

}  // namespace regdisc
