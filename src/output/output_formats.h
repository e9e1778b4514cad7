// The output formats in one table: what each is called, the extensions that name its
// files, the caption of its file-dialog filter, and whether one file holds several tables
// or a file is written for each. The writers' factory, the commands' options and help and
// the windows' file dialogs and messages all read it, so that a format added here reaches
// every one of them.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace regdisc {

enum class OutputFormat { Csv, Xlsx, Sqlite };

struct OutputFormatInfo {
    OutputFormat format;
    std::string_view name;  // what the command line's help calls it: "XLSX"
    std::string_view extension;  // the one a file is named with and the file dialogs offer: ".xlsx"
    std::string_view otherExtensions[2];  // also taken as naming it: ".sqlite3", ".db"
    std::string_view dialogCaption;  // the file dialog's filter (UTF-8): "Excel 活頁簿"
    std::string_view fileNoun;  // what one file of it is called on the command line: "workbook"
    // A file per table (CSV): several tables go to "<stem>_<table><extension>" beside the
    // file named. Otherwise one file holds every table.
    bool filePerTable;
    // The shareholding reports (股權統計, 異動比較) are offered in it: their tables are laid
    // out to be read, with totals and rules, which a workbook or CSV shows as they are and
    // a database made for queries does not.
    bool forReports;
};

// Every output format, in the order the texts list them (CSV, XLSX, SQLite).
std::span<const OutputFormatInfo> outputFormatTable();
const OutputFormatInfo &outputFormatInfo(OutputFormat format);

// Every format, and the formats of the reports, in the table's order.
std::vector<OutputFormat> allOutputFormats();
std::vector<OutputFormat> reportOutputFormats();
// The same formats with `first` before the others (a file dialog's default filter).
std::vector<OutputFormat> withFirst(std::vector<OutputFormat> formats, OutputFormat first);

// The format a file name asks for by its extension (.csv, .xlsx, .sqlite, .sqlite3 or .db),
// in any case.
std::optional<OutputFormat> outputFormatOf(const std::filesystem::path &path);

// The file of table `table` when a file-per-table format writes several tables to `path`:
// "<stem>_<table><extension>" beside it.
std::filesystem::path tableFilePath(const std::filesystem::path &path, std::string_view table,
                                    OutputFormat format = OutputFormat::Csv);

// The formats' extensions, each after `stem`: ".csv" or "FILE.csv".
std::vector<std::string> formatExtensions(const std::vector<OutputFormat> &formats,
                                          std::string_view stem = {});
// The formats' names: "CSV".
std::vector<std::string> formatNames(const std::vector<OutputFormat> &formats);
// Words as a sentence lists them: "a, b or c" with `separator` ", " and `last` " or ".
std::string listWords(const std::vector<std::string> &words, std::string_view separator,
                      std::string_view last);

}  // namespace regdisc
