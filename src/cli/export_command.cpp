// regdisc-cli export: registers written as CSV, XLSX or SQLite.
#include "cli/cli_progress.h"
#include "cli/commands.h"
#include "cli/tool_options.h"

#include "tools/export.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>

namespace regdisc::cli {

namespace {

// --out: any format's file, and where the files of a format that writes a file per table go.
QString outHelp()
{
    // Starts with every extension --out accepts. Each format that writes a file per table then
    // adds its naming rule: a format named X with extension ".x" adds "; X of several data sets:
    // FILE_<ext>.x each".
    std::string text = outputExtensions(", ", " or ", "FILE");
    for (const OutputFormatInfo &f : outputFormatTable())
        if (f.filePerTable)
            text += "; " + std::string(f.name) + " of several data sets: FILE_<ext>" +
                    std::string(f.extension) + " each";
    return QString::fromStdString(text);
}

}  // namespace

int runExport(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addPositionalArgument("folder", "the disc folder");
    parser.addPositionalArgument("dataset", "data sets to export (default: all)", "[DATASET...]");
    parser.addOption({"out", outHelp(), "file"});
    addForceOption(parser);
    parser.addOption({"json", "print the summary as JSON"});
    if (const std::optional<int> status = parseArguments(parser, args))
        return *status;
    const QStringList positional = parser.positionalArguments();
    // positional[0] is the command word, so at least the folder must follow it, and --out is
    // required.
    if (positional.size() < 2 || !parser.isSet("out"))
        return usageOf(args);
    std::vector<const DataSetSpec *> dataSets;
    QString error;
    // The names after the folder are checked here, before any disc is opened. parseRegisters
    // reports a bad name in error.
    if (!parseRegisters(positional.mid(2), dataSets, error))
        return usageError(error);
    const std::filesystem::path out = pathArgument(parser.value("out"));
    // The format is chosen from the --out path's extension. An unknown one is a usage error
    // listing every extension.
    const std::optional<OutputFormat> format = outputFormatOf(out);
    if (!format)
        return usageError("--out must end in " + QString::fromStdString(outputExtensions(", ", " or ")));

    Disc disc(tx(positional.at(1)));
    if (!openDisc(disc))
        return kSetupError;
    ExportSummary summary;
    // An OutputError, from creating the writer or from the export, ends the command with
    // outputFailure's status. No summary is printed then.
    try {
        TerminalProgress progress;
        std::vector<std::string> tables;
        for (const DataSetSpec *spec : dataSets)
            tables.emplace_back(spec->ext);
        // The writer is created with the progress, so writing can report through it.
        auto writer = createTableWriter(*format, out, tables, outputOptions(parser, disc, &progress));
        summary = exportRegisters(disc, dataSets, *writer, progress);
    } catch (const OutputError &e) {
        return outputFailure(e);
    }
    // Nothing exported: the message is singular when one data set was asked for and plural
    // otherwise, and the command fails.
    if (summary.nothing()) {
        StderrMessages().show(
            {MessageKind::Plain, dataSets.size() == 1
                                     ? Text(u"沒有可匯出的資料：這片光碟上沒有這個名冊，未寫出檔案")
                                     : Text(u"沒有可匯出的資料：這片光碟上沒有所選的任何名冊，未寫出檔案")});
        return kSetupError;
    }
    // Registers named on the command line are asked for: one that is not on the disc
    // keeps the files from holding every register asked for.
    const bool named = positional.size() > 2;
    bool missing = false;

    QJsonArray registers;
    // Turns a list of record numbers into a JSON array of the same order.
    const auto numbers = [](const std::vector<std::int64_t> &first) {
        QJsonArray out;
        for (std::int64_t n : first)
            out.append(static_cast<qint64>(n));
        return out;
    };
    for (const RegisterExport &r : summary.registers) {
        // An absent register counts as missing only when registers were named. Without names it is
        // still reported, through its state.
        if (named && r.state == RegisterState::Absent) {
            missing = true;
            StderrMessages().show({MessageKind::Plain, fromAscii(r.spec->ext) + u" " + registerName(*r.spec) +
                                                           u"：無此名冊，未匯出"});
        }
        // A register's message goes to standard error in both text and JSON mode.
        if (!r.message.empty())
            StderrMessages().show({MessageKind::Plain, fromAscii(r.spec->ext) + u" " + registerName(*r.spec) +
                                                           u"：" + r.message});
        // The counters are added to registerJson's object, so each JSON entry carries them all.
        QJsonObject o = registerJson(*r.spec, r.state, r.message);
        o.insert("records", static_cast<qint64>(r.records));
        o.insert("undecodable", static_cast<qint64>(r.undecodable));
        o.insert("undecodableRecords", static_cast<qint64>(r.undecodableRecords));
        o.insert("damagedRecords", static_cast<qint64>(r.damagedRecords));
        o.insert("firstDamaged", numbers(r.firstDamaged));
        o.insert("malformedQuantities", static_cast<qint64>(r.malformedQuantities));
        o.insert("firstMalformed", numbers(r.firstMalformed));
        o.insert("beyondIndex", static_cast<qint64>(r.beyondIndex));
        o.insert("trailingBytes", static_cast<qint64>(r.trailingBytes));
        registers.append(o);
        // In JSON mode the objects are collected and no text line is written.
        if (parser.isSet("json"))
            continue;
        // The text line is ext, the register name, then the record count or the state. Then come
        // clauses only for the counters that are above zero. beyondIndex appears only in the JSON.
        QString line = QString::fromLatin1(r.spec->ext.data(), 3) + " " + qs(registerName(*r.spec)) + ": ";
        if (r.state != RegisterState::Present)
            line += qs(stateText(r.state));
        else
            line += QString("%1 筆").arg(r.records);
        if (r.undecodable > 0)
            line += QString("，無法解碼的字元 %1 個（%2 筆，以 U+FFFD 表示）")
                        .arg(r.undecodable)
                        .arg(r.undecodableRecords);
        if (r.damagedRecords > 0)
            line += QString("，記錄損壞（欄位錯位）%1 筆，已在說明欄標示").arg(r.damagedRecords);
        if (r.malformedQuantities > 0)
            line += QString("，不是整數的數量 %1 個，以文字匯出").arg(r.malformedQuantities);
        if (r.trailingBytes > 0)
            line += QString("，檔尾多出 %1 位元組未匯出").arg(r.trailingBytes);
        printTextLine(tx(line));
    }
    // The written files' paths, listed in the order the summary holds them.
    QJsonArray files;
    for (const auto &f : summary.files)
        files.append(QString::fromStdString(f.string()));
    if (parser.isSet("json"))
        printLine(QString::fromUtf8(QJsonDocument(QJsonObject{{"registers", registers}, {"files", files}})
                                        .toJson(QJsonDocument::Compact)));
    else
        for (const auto &f : summary.files)
            printLine("-> " + QString::fromStdString(f.string()));
    // Success needs the summary to be whole and no named register to be absent. Anything else
    // gives kSetupError, with the files left in place.
    return summary.whole() && !missing ? kSuccess : kSetupError;
}

}  // namespace regdisc::cli
