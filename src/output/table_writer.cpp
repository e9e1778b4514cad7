/*
 * Picks the CSV, XLSX or SQLite factory by format; only the CSV factories take the table names or
 * count, since only CSV writes a file per table.
 */
#include "output/table_writer.h"

namespace regdisc {

std::unique_ptr<TableWriter> createTableWriter(OutputFormat format, const std::filesystem::path &path,
                                               const std::vector<std::string> &tables,
                                               const OutputOptions &options)
{
    switch (format) {
    case OutputFormat::Csv:
        return createCsvWriter(path, tables, options);
    case OutputFormat::Xlsx:
        return createXlsxWriter(path, options);
    case OutputFormat::Sqlite:
        return createSqliteWriter(path, options);
    }
    // Reached only for a value outside the enumeration, which yields no writer.
    return nullptr;
}

std::unique_ptr<TableWriter> createTableWriter(OutputFormat format, const std::filesystem::path &path,
                                               int tableCount, const OutputOptions &options)
{
    if (format == OutputFormat::Csv)
        return createCsvWriter(path, tableCount, options);
    // XLSX and SQLite ignore the count, so an empty list stands in.
    return createTableWriter(format, path, std::vector<std::string>{}, options);
}

}  // namespace regdisc
