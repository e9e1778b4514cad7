// How stats and compare put out a report: as text, as one JSON object (--json), or as
// tables in a file of a report format, an option each (--csv OUT, --xlsx OUT); the options
// exclude each other.
#pragma once

#include "cli/cli_progress.h"
#include "disc/opened_disc.h"
#include "output/table_writer.h"
#include "tools/stats_report.h"

#include <QCommandLineParser>
#include <QJsonArray>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace regdisc::cli {

void addReportOutputOptions(QCommandLineParser &parser);
// The options in a synopsis: "[--json | --csv OUT | --xlsx OUT]".
std::string reportOutputSynopsis();
// A usage error (its status) when more than one of them is given.
std::optional<int> checkReportOutputOptions(const QCommandLineParser &parser);

// The file a format's option names, if one is given.
struct ReportFile {
    OutputFormat format;
    std::filesystem::path path;
};
std::optional<ReportFile> reportFile(const QCommandLineParser &parser);

// The writer of the file a format's option names (none without one), made before the
// registers are read so that a file that cannot be written is known at once. The discs'
// folders are inputs, the first disc's first. A file that cannot be written is reported
// and its status returned.
std::optional<int> openReportWriter(const QCommandLineParser &parser, const std::vector<std::string> &tables,
                                    std::initializer_list<const Disc *> discs, TerminalProgress &progress,
                                    std::unique_ptr<TableWriter> &writer);

// The report put out as the options ask: its tables through `writer` with the files named
// ("-> FILE"), the JSON object `printJson` prints (--json), or its text. The progress line
// ends first; `finished` gives the status of a report put out.
int putOutReport(const QCommandLineParser &parser, const StatsReport &report, TableWriter *writer,
                 TerminalProgress &progress, const std::function<void()> &printJson,
                 const std::function<int()> &finished);

// A number of shares in JSON: units, or hundredths of a share on a disc whose decimalFlag
// says so (`decimals` 2).
double sharesJson(std::int64_t units, int decimals);
// The report's summary and every table's rules ("title：rule"), as JSON's notes.
QJsonArray reportNotesJson(const StatsReport &report);

// --top N and --percent P of the reports; a usage error (its status) when one is none.
void addTopAndPercentOptions(QCommandLineParser &parser, const QString &topHelp, const QString &percentHelp);
std::optional<int> parseTopAndPercent(const QCommandLineParser &parser, int &top, int &percentHundredths);

}  // namespace regdisc::cli
