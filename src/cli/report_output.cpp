/*
 * Turns the report output formats into command-line options that exclude each other, and turns the
 * chosen option into a way of putting out the report. Every function here walks the formats from
 * `reportFormats()` in the same order, so the options added, the synopsis, the exclusion message
 * and the format picked all agree. A command adds the options, checks them, and opens the writer
 * before it reads anything. After it builds the report, it hands the report to `putOutReport`,
 * which ends the progress line before it prints. The file also holds the JSON helpers and the
 * --top/--percent pair that the report commands share.
 */
#include "cli/report_output.h"

#include "cli/command_io.h"
#include "cli/tool_options.h"
#include "disc/data_folder.h"

#include <vector>

namespace regdisc::cli {

namespace {

// A format's option: its extension without the dot ("csv").
QString optionName(const OutputFormatInfo &format)
{
    // The first character is dropped whatever it is, so every report format's extension must begin
    // with its dot.
    return QString::fromStdString(std::string(format.extension.substr(1)));
}

QString optionHelp(const OutputFormatInfo &format)
{
    const std::string name(format.name), noun(format.fileNoun);
    // A format written as one file per table gets a plural noun and the file-name pattern. For
    // noun "file" and extension ".csv" the help ends "…files OUT_<table>.csv".
    if (format.filePerTable)
        return QString::fromStdString("write the tables as " + name + " " + noun + "s OUT_<table>" +
                                      std::string(format.extension));
    return QString::fromStdString("write the tables as one " + name + " " + noun);
}

std::vector<const OutputFormatInfo *> reportFormats()
{
    // These are addresses of the infos that `outputFormatInfo` returns, in `reportOutputFormats()`
    // order.
    std::vector<const OutputFormatInfo *> formats;
    for (OutputFormat f : reportOutputFormats())
        formats.push_back(&outputFormatInfo(f));
    return formats;
}

}  // namespace

void addReportOutputOptions(QCommandLineParser &parser)
{
    // Unlike the format options, --json takes no value.
    parser.addOption({"json", "one JSON object"});
    for (const OutputFormatInfo *f : reportFormats())
        parser.addOption({optionName(*f), optionHelp(*f), "OUT"});
}

std::string reportOutputSynopsis()
{
    std::string text = "[--json";
    for (const OutputFormatInfo *f : reportFormats())
        text += " | --" + optionName(*f).toStdString() + " OUT";
    return text + "]";
}

std::optional<int> checkReportOutputOptions(const QCommandLineParser &parser)
{
    std::vector<std::string> options{"--json"};
    // Each set option adds one to the count. For example, --json with --csv gives 2 and is
    // refused.
    int given = parser.isSet("json");
    for (const OutputFormatInfo *f : reportFormats()) {
        options.push_back("--" + optionName(*f).toStdString());
        given += parser.isSet(optionName(*f));
    }
    if (given > 1)
        return usageError(QString::fromStdString(listWords(options, ", ", " and ") + " exclude each other"));
    return std::nullopt;
}

std::optional<ReportFile> reportFile(const QCommandLineParser &parser)
{
    // The first format option set wins. `checkReportOutputOptions` has to run first so that at
    // most one is set. With --json or no option this gives nothing.
    for (const OutputFormatInfo *f : reportFormats())
        if (parser.isSet(optionName(*f)))
            return ReportFile{f->format, pathArgument(parser.value(optionName(*f)))};
    return std::nullopt;
}

std::optional<int> openReportWriter(const QCommandLineParser &parser, const std::vector<std::string> &tables,
                                    std::initializer_list<const Disc *> discs, TerminalProgress &progress,
                                    std::unique_ptr<TableWriter> &writer)
{
    const std::optional<ReportFile> file = reportFile(parser);
    // Without a format option, `writer` is left as it was and the caller goes on to the JSON or
    // text output.
    if (!file)
        return std::nullopt;
    try {
        // The first disc gives the base options, so `discs` must not be empty. The folders of the
        // other discs are appended after it.
        OutputOptions output = outputOptions(parser, **discs.begin(), &progress);
        for (auto disc = discs.begin() + 1; disc != discs.end(); ++disc)
            for (const std::filesystem::path &folder : discFolders((*disc)->folderText()))
                output.inputs.push_back(folder);
        writer = createTableWriter(file->format, file->path, tables, output);
    } catch (const OutputError &e) {
        // An `OutputError` from building the options or from creating the writer becomes the
        // returned status.
        return outputFailure(e);
    }
    return std::nullopt;
}

int putOutReport(const QCommandLineParser &parser, const StatsReport &report, TableWriter *writer,
                 TerminalProgress &progress, const std::function<void()> &printJson,
                 const std::function<int()> &finished)
{
    if (writer) {
        try {
            writeStatsReport(report, *writer);
        } catch (const OutputError &e) {
            // The progress line is ended on failure as well, before the failure is reported.
            progress.end();
            return outputFailure(e);
        }
        progress.end();
        // The written files are listed only after the whole report has been written without error.
        for (const auto &f : writer->files())
            printLine("-> " + QString::fromStdString(f.string()));
        return finished();
    }
    progress.end();
    // --json is looked at only when there is no writer. The options exclude each other, so --json
    // never comes with a writer.
    if (parser.isSet("json")) {
        printJson();
        return finished();
    }
    for (const Text &line : statsReportLines(report))
        printTextLine(line);
    return finished();
}

double sharesJson(std::int64_t units, int decimals)
{
    // Only `decimals` 2 divides. For example, 12345 units with `decimals` 2 give 123.45, and any
    // other `decimals` gives 12345.
    return decimals == 2 ? static_cast<double>(units) / 100.0 : static_cast<double>(units);
}

QJsonArray reportNotesJson(const StatsReport &report)
{
    QJsonArray notes;
    for (const Text &line : report.summary)
        notes.append(qs(line));
    for (const StatsTable &t : report.tables)
        for (const Text &line : t.notes)
            notes.append(qs(t.title + u"：" + line));
    return notes;
}

void addTopAndPercentOptions(QCommandLineParser &parser, const QString &topHelp, const QString &percentHelp)
{
    // The defaults are strings that `parseTopAndPercent` parses like any given value.
    parser.addOption({"top", topHelp, "N", "10"});
    parser.addOption({"percent", percentHelp, "P", "5"});
}

std::optional<int> parseTopAndPercent(const QCommandLineParser &parser, int &top, int &percentHundredths)
{
    bool ok = false;
    top = parser.value("top").toInt(&ok);
    // A value that is not a whole number fails `ok`. 0 is accepted.
    if (!ok || top < 0 || top > 100000)
        return usageError("--top takes a whole number from 0 to 100000");
    if (!parsePercent(parser.value("percent"), percentHundredths))
        return usageError("--percent takes a number above 0 and at most 100, with at most two decimals");
    return std::nullopt;
}

}  // namespace regdisc::cli
