// A list kept in a workbook: the rows of the first worksheet of an .xlsx file, its zip
// opened by QuaZip and its XML parts read by Qt's stream reader.
#pragma once

#include "tools/batch.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace regdisc {

// The rows of the first worksheet of an .xlsx workbook (a WorkbookReader): shared strings
// (their rich-text runs joined), inline strings, formulas' results, and numbers as their
// decimal digits (1.0000000011E10 and 10000000011.0 are both 10000000011; a whole number
// under a format of zeros, 0000000, with the leading zeros it is shown with), each cell
// in the column its reference names; empty cells and rows are left out. A file that is no whole
// workbook, a workbook without a worksheet, a damaged part, a row whose text is over 64 KB,
// cells whose text is over 64 MB, or a part that unpacks to over 256 MB is refused: nothing,
// and `error` says why, naming the file.
std::optional<std::vector<ListRow>> readWorkbookList(const std::filesystem::path &path, Text &error);

}  // namespace regdisc
