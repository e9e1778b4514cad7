// How stats and compare put out a report: as text, as one JSON object (--json), or as
// tables in a file of a report format, an option each (--csv OUT, --xlsx OUT); the options
// exclude each other.
#pragma once

#include "output/output_formats.h"

#include <QCommandLineParser>

#include <filesystem>
#include <optional>
#include <string>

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

}  // namespace regdisc::cli
