// Batch lookup: a list of ID numbers, accounts or names looked up in every register, one
// output row per (input, register, record), one 無法讀取 row per input and register that
// could not be read, and one 查無資料 row per input without a match in a register that
// could be read, in input order.
#pragma once

#include "disc/opened_disc.h"
#include "engine/skip_index_cache.h"
#include "output/table_writer.h"
#include "platform/progress.h"
#include "tools/holder_search.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace regdisc {

// How a list file is read.
struct ListOptions {
    // CSV: the column that holds the values, by its heading in the first row (or, with
    // `noHeader`, by its number from 1); empty: the first column.
    std::string column;
    // CSV: the first row is a row of values, not the headings.
    bool noHeader = false;
};

// A cell of a list read as a table: its column (from 0), its text, and the line of the
// CSV file or the row of the worksheet it stands in (from 1).
struct ListCell {
    std::size_t column = 0;
    Text text;
    std::size_t line = 0;
};
// A row of such a list: its cells in column order; a worksheet's empty cells are left out.
using ListRow = std::vector<ListCell>;

// Reads the first worksheet of an .xlsx workbook into its rows, in row order, within the
// bounds of a list (64 MB); nothing when it cannot, `error` saying why and naming the file.
using WorkbookReader = std::optional<std::vector<ListRow>> (*)(const std::filesystem::path &path,
                                                               Text &error);

// Greatest size of a list file, and of the text of a workbook's cells.
constexpr std::size_t kMaxListBytes = 64u << 20;
// Greatest size of a list's line, and of the text of a worksheet's row.
constexpr std::size_t kMaxLineBytes = 64u << 10;

// The values of a list file: one per line of a text file, or one column of a CSV file or of
// a workbook's first worksheet (read by `workbook`), whose first row holds the headings.
// UTF-8 (with or without a byte-order mark) or code page 950, decided for the whole file;
// a file that is neither is refused, naming its first line that cannot be read. Blank
// values are skipped; blanks and tabs around a value are dropped; a value longer than any
// key a register holds is refused, as are a CSV row without the chosen column, a value that
// runs over a line end, a quote that is never closed, a workbook that cannot be read (an
// older .xls or an .ods, and any workbook without `workbook`: the clerk is told to save it
// as CSV) and a file over 64 MB. Nothing when the file cannot be read; `error` says why, in
// Chinese, naming the line or the row.
std::optional<std::vector<Text>> readInputList(const std::filesystem::path &path, const ListOptions &options,
                                               WorkbookReader workbook, Text &error);

struct BatchOptions {
    KeyClass keyClass = KeyClass::Id;
    bool prefix = false;  // match keys that begin with the input, not only equal ones
    std::vector<const DataSetSpec *> dataSets;  // empty: all
    // From this many inputs on the lookups walk by a skip index: on a small register one
    // pass over the chains costs about what this many walks of a section do. A large
    // register's walks are longer and each of their reads dearer, so that it pays sooner:
    // from skipIndexWorth / entries² inputs (bench/RESULTS.md has the measurements).
    std::size_t skipIndexFrom = 20000;
    double skipIndexWorth = 1.6e17;
    // Every this many entries of a section the skip index remembers one: a lookup then reads
    // at most this many DetailEntries, which a long list pays for in memory (at spacing 4,
    // 32 bytes an entry of the register over 4).
    int skipSpacing = 4;
    // Where the skip index is kept between runs (SkipIndexCache): a later batch of the same
    // disc reads it instead of building it again; nothing: built every run, kept nowhere. A
    // register of fewer DetailEntries than cacheFromEntries is built every run all the same.
    std::optional<std::filesystem::path> cacheFolder = std::nullopt;
    std::int64_t cacheFromEntries = SkipIndexCache::kFromEntries;
    // From this many inputs on the list is looked up on `threads` threads at once (0: one a
    // core, at most four), each with the registers opened for itself and a chunk of inputs
    // at a time; the rows are written in the list's order all the same.
    std::size_t threadsFrom = 4096;
    int threads = 0;
    std::size_t chunk = 256;
};

struct BatchSummary {
    std::int64_t inputs = 0;
    std::int64_t found = 0;  // inputs with at least one match
    std::int64_t rows = 0;
    std::int64_t unknown = 0;  // inputs without a match whose answer a register could not give
    // Each register's state for the whole list: unreadable (with its message) when it could
    // not be opened or a lookup met damage; no matches are kept.
    std::vector<RegisterMatches> registers;
    bool whole() const;  // every register could be read
};

// The table's columns: input, result, register, register name, party, record number,
// account, name, ID number, then the quantities (label and value) of the widest register,
// and a note (why a register could not be read, what is wrong with a record).
std::vector<TableColumn> batchColumns(const std::vector<const DataSetSpec *> &dataSets);

// The rows of one input's answer in `columns` of batchColumns: its matches, a 無法讀取 row
// per register in `unreadable`, and, when there is neither, one 查無資料 row; returns the
// number of rows written.
std::int64_t writeMatchRows(TableWriter &writer, const std::vector<TableColumn> &columns, TextView input,
                            const std::vector<HolderMatch> &matches,
                            const std::vector<const RegisterMatches *> &unreadable);
// The same rows one at a time, for answers that are written as they are found.
void writeMatchRow(TableWriter &writer, const std::vector<TableColumn> &columns, TextView input,
                   const HolderMatch &match);
void writeUnreadableRow(TableWriter &writer, const std::vector<TableColumn> &columns, TextView input,
                        const RegisterMatches &reg);
void writeNotFoundRow(TableWriter &writer, const std::vector<TableColumn> &columns, TextView input);

// Looks every input up and writes the rows; finishes the writer. Throws OutputError or
// WorkCancelled.
BatchSummary runBatch(const Disc &disc, const std::vector<Text> &inputs, const BatchOptions &options,
                      TableWriter &writer, Progress &progress);

}  // namespace regdisc
