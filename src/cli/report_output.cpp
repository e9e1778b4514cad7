#include "cli/report_output.h"

#include "cli/command_io.h"
#include "cli/tool_options.h"

#include <vector>

namespace regdisc::cli {

namespace {

// A format's option: its extension without the dot ("csv").
QString optionName(const OutputFormatInfo &format)
{
    return QString::fromStdString(std::string(format.extension.substr(1)));
}

QString optionHelp(const OutputFormatInfo &format)
{
    const std::string name(format.name), noun(format.fileNoun);
    if (format.filePerTable)
        return QString::fromStdString("write the tables as " + name + " " + noun + "s OUT_<table>" +
                                      std::string(format.extension));
    return QString::fromStdString("write the tables as one " + name + " " + noun);
}

std::vector<const OutputFormatInfo *> reportFormats()
{
    std::vector<const OutputFormatInfo *> formats;
    for (OutputFormat f : reportOutputFormats())
        formats.push_back(&outputFormatInfo(f));
    return formats;
}

}  // namespace

void addReportOutputOptions(QCommandLineParser &parser)
{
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
    for (const OutputFormatInfo *f : reportFormats())
        if (parser.isSet(optionName(*f)))
            return ReportFile{f->format, pathArgument(parser.value(optionName(*f)))};
    return std::nullopt;
}

}  // namespace regdisc::cli
