// regdisc-cli batch: a list of ID numbers, accounts or names looked up in every register.
#include "cli/cli_progress.h"
#include "cli/commands.h"
#include "cli/tool_options.h"

#include "platform/cache_folder.h"
#include "tools/batch.h"
#include "workbook/list_workbook.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace regdisc::cli {

// Parses the options, reads the list, opens the disc, runs the batch into one table file and
// reports a summary; the exit status is kSuccess only when the summary is whole, and kSetupError
// on every failure path.
int runBatch(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addPositionalArgument("folder", "the disc folder");
    parser.addPositionalArgument("list",
                                 "LIST.txt (one value a line), LIST.csv or LIST.xlsx (its first worksheet)");
    parser.addOption({"by", "what the list holds: id (default), account or name", "key"});
    parser.addOption({"column",
                      "the CSV column that holds the values, by its heading in the first row (default: the "
                      "first column; with --no-header, by its number from 1)",
                      "name"});
    parser.addOption({"no-header", "the CSV list's first row holds values, not headings"});
    parser.addOption({"prefix", "match keys that begin with a value, not only whole keys"});
    parser.addOption({"registers", "only these data sets (psm,pla,...)", "list"});
    parser.addOption({"out", QString::fromStdString(outputExtensions(", ", " or ", "RESULT")), "file"});
    addForceOption(parser);
    parser.addOption({"json", "print the summary as JSON"});
    if (const std::optional<int> status = parseArguments(parser, args))
        return *status;
    const QStringList positional = parser.positionalArguments();
    // The positionals are the command's name, the folder and the list (at 0, 1 and 2); --out is
    // required, so a run without it is a usage error.
    if (positional.size() != 3 || !parser.isSet("out"))
        return usageOf(args);
    BatchOptions options;
    // Without --by, options.keyClass keeps the value BatchOptions starts with.
    if (parser.isSet("by") && !parseKeyClass(parser.value("by").toStdString(), options.keyClass))
        return usageError("--by takes id, account or name");
    options.prefix = parser.isSet("prefix");
    // A long list's skip index is kept in the user's cache folder for the next batch.
    options.cacheFolder = userCacheFolder();
    QString error;
    if (!parseRegisters(parser.values("registers"), options.dataSets, error))
        return usageError(error);
    const std::filesystem::path out = pathArgument(parser.value("out"));
    // The format is chosen from the output path's extension; a path with no known extension is
    // refused before any input is read.
    const std::optional<OutputFormat> format = outputFormatOf(out);
    if (!format)
        return usageError("--out must end in " + QString::fromStdString(outputExtensions(", ", " or ")));
    Text listError;
    // An unset --column gives an empty name, which the list reader takes as the first column.
    const ListOptions listOptions{parser.value("column").toStdString(), parser.isSet("no-header")};
    const auto inputs =
        readInputList(positional.at(2).toStdString(), listOptions, readWorkbookList, listError);
    // A list that cannot be read ends the run before the disc is opened, with the reader's message
    // on standard error.
    if (!inputs) {
        StderrMessages().show({MessageKind::Plain, listError});
        return kSetupError;
    }

    Disc disc(tx(positional.at(1)));
    if (!openDisc(disc))
        return kSetupError;
    BatchSummary summary;
    // The writer and the batch share one try, so an OutputError from creating the file or from
    // writing rows ends the command the same way.
    try {
        TerminalProgress progress;
        auto writer =
            createTableWriter(*format, out, {"batch"},
                              outputOptions(parser, disc, &progress, {pathArgument(positional.at(2))}));
        summary = runBatch(disc, *inputs, options, *writer, progress);
    } catch (const OutputError &e) {
        return outputFailure(e);
    }

    // Every register that could not be read, on standard error whatever the output.
    QJsonArray registers;
    // Every register goes into the JSON array, even in text mode; only the unreadable ones are
    // also reported on standard error.
    for (const RegisterMatches &r : summary.registers) {
        registers.append(registerJson(*r.spec, r.state, r.message));
        if (r.state == RegisterState::Unreadable)
            StderrMessages().show({MessageKind::Plain, fromAscii(r.spec->ext) + u" " + registerName(*r.spec) +
                                                           u"：無法讀取：" + r.message});
    }
    if (parser.isSet("json")) {
        // Not found is what is neither found nor unknown: 10 inputs, 6 found and 1 unknown give 3
        // not found.
        const QJsonObject o{
            {"inputs", static_cast<qint64>(summary.inputs)},
            {"found", static_cast<qint64>(summary.found)},
            {"notFound", static_cast<qint64>(summary.inputs - summary.found - summary.unknown)},
            {"unknown", static_cast<qint64>(summary.unknown)},
            {"whole", summary.whole()},
            {"rows", static_cast<qint64>(summary.rows)},
            {"out", QString::fromStdString(out.string())},
            {"registers", registers}};
        printLine(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    } else {
        QString line = QString("%1 inputs, %2 found, %3 not found")
                           .arg(summary.inputs)
                           .arg(summary.found)
                           .arg(summary.inputs - summary.found - summary.unknown);
        // The unknown count is shown only when some input could not be settled because a register
        // was unreadable.
        if (summary.unknown > 0)
            line += QString(", %1 unknown (a register could not be read)").arg(summary.unknown);
        printTextLine(tx(
            line + QString(", %1 rows -> %2").arg(summary.rows).arg(QString::fromStdString(out.string()))));
    }
    // A summary that is not whole (a register unreadable) gives kSetupError even though the output
    // was written.
    return summary.whole() ? kSuccess : kSetupError;
}

}  // namespace regdisc::cli
