// regdisc-cli stats: the annual report's shareholding tables of the holder register.
#include "cli/cli_progress.h"
#include "cli/commands.h"
#include "cli/report_output.h"
#include "cli/tool_options.h"

#include "datasets/catalogue.h"
#include "tools/stats_report.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>

namespace regdisc::cli {

namespace {

// `kind` indexes a three-entry table, so it must be 0, 1 or 2. `statsJson` calls it for 0 up to
// `kHolderKinds` − 1, so `kHolderKinds` must not exceed 3.
const char *kindName(int kind)
{
    static const char *names[] = {"natural", "legal", "other"};
    return names[kind];
}

// Each number is cast to `qint64` so that QJsonValue's 64-bit constructor takes it.
QJsonArray recordNumbers(const std::vector<std::int64_t> &first)
{
    QJsonArray out;
    for (std::int64_t n : first)
        out.append(static_cast<qint64>(n));
    return out;
}

QJsonArray breakdownJson(const std::vector<BreakdownRow> &rows, int decimals)
{
    QJsonArray out;
    for (const BreakdownRow &row : rows)
        out.append(QJsonObject{{"name", qs(row.label)},
                               {"holders", static_cast<qint64>(row.holders)},
                               {"holdersPercent", row.holdersPercent / 100.0},
                               {"shares", sharesJson(row.shares, decimals)},
                               {"sharesPercent", row.sharesPercent / 100.0}});
    return out;
}

QJsonObject statsJson(const HolderStats &stats, const StatsReport &report, const DiscInfo &info, bool showId)
{
    // `d` is the decimals every share amount in this object is converted with.
    const int d = stats.decimals;
    QJsonArray distribution;
    // There is one entry per level from 0 to `kLevels` − 1, each labelled by `levelLabel`.
    for (int level = 0; level < kLevels; ++level) {
        const LevelRow &row = stats.levels[static_cast<size_t>(level)];
        distribution.append(QJsonObject{{"level", qs(levelLabel(level))},
                                        {"holders", static_cast<qint64>(row.holders)},
                                        {"shares", sharesJson(row.shares, d)},
                                        {"percent", row.percent / 100.0}});
    }
    QJsonArray structure;
    // The structure table is flattened into one entry per holder type and kind, types first. Three
    // types and three kinds give nine entries, including empty cells.
    for (size_t t = 0; t < stats.types.size(); ++t)
        for (int k = 0; k < kHolderKinds; ++k) {
            const StructureCell &c = stats.structure[t][static_cast<size_t>(k)];
            structure.append(QJsonObject{{"holderType", qs(stats.types[t].code)},
                                         {"caption", qs(stats.types[t].caption)},
                                         {"kind", QString::fromLatin1(kindName(k))},
                                         {"holders", static_cast<qint64>(c.holders)},
                                         {"shares", sharesJson(c.shares, d)},
                                         {"percent", c.percent / 100.0}});
        }
    QJsonArray principal;
    for (const PrincipalHolder &p : stats.principal)
        principal.append(QJsonObject{{"rank", p.rank},
                                     {"name", qs(p.name)},
                                     {"id", qs(showId ? p.id : maskId(p.id))},
                                     {"account", qs(p.account)},
                                     {"shares", sharesJson(p.shares, d)},
                                     {"percent", p.percent / 100.0}});
    QJsonArray mismatches;
    for (const TotalMismatch &m : stats.firstMismatches)
        mismatches.append(QJsonObject{{"id", qs(showId ? m.id : maskId(m.id))},
                                      {"account", qs(m.account)},
                                      {"sum", sharesJson(m.sum, d)},
                                      {"stored", sharesJson(m.stored, d)}});
    QJsonArray byAccount;
    for (const HolderStats::RecordAccount &r : stats.firstByAccount)
        byAccount.append(QJsonObject{{"record", static_cast<qint64>(r.record)}, {"account", qs(r.account)}});
    // "whole" is true only when no records are missing. The quality object gives each problem's
    // count beside its list of first record numbers.
    return QJsonObject{
        {"securityName", qs(info.securityName)},
        {"dataDate", qs(info.dataDate)},
        {"decimalFlag", qs(info.decimalFlag)},
        {"records", static_cast<qint64>(stats.records)},
        {"whole", stats.missingRecords == 0},
        {"holders", static_cast<qint64>(stats.holders)},
        {"totalShares", sharesJson(stats.totalShares, d)},
        {"zeroHolders", static_cast<qint64>(stats.zeroHolders)},
        {"negativeHolders", static_cast<qint64>(stats.negativeHolders)},
        {"distribution", distribution},
        {"structure", structure},
        {"principal", principal},
        {"county", breakdownJson(stats.byCounty, d)},
        {"age", breakdownJson(stats.byAge, d)},
        {"nationality", breakdownJson(stats.byNationality, d)},
        {"quality", QJsonObject{{"recordsByAccount", static_cast<qint64>(stats.recordsByAccount)},
                                {"firstByAccount", byAccount},
                                {"totalMismatches", static_cast<qint64>(stats.totalMismatches)},
                                {"firstMismatches", mismatches},
                                {"typeConflicts", static_cast<qint64>(stats.typeConflicts)},
                                {"impossibleBirthDates", static_cast<qint64>(stats.impossibleBirthDates)},
                                {"firstImpossibleBirthDates", recordNumbers(stats.firstImpossibleBirthDates)},
                                {"undecodableRecords", static_cast<qint64>(stats.undecodableRecords)},
                                {"damagedRecords", static_cast<qint64>(stats.damagedRecords)},
                                {"firstDamaged", recordNumbers(stats.firstDamaged)},
                                {"malformedRecords", static_cast<qint64>(stats.malformedRecords)},
                                {"firstMalformed", recordNumbers(stats.firstMalformed)},
                                {"trailingBytes", static_cast<qint64>(stats.trailingBytes)},
                                {"missingRecords", static_cast<qint64>(stats.missingRecords)},
                                {"firstMissing", recordNumbers(stats.firstMissing)},
                                {"saturated", stats.saturated}}},
        {"notes", reportNotesJson(report)},
    };
}

}  // namespace

int runStats(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addPositionalArgument("folder", "the disc folder");
    addTopAndPercentOptions(parser, "list the N largest holders (default 10)",
                            "and every holder with at least P percent (default 5)");
    parser.addOption({"show-id", "show ID numbers whole instead of A12****789"});
    addReportOutputOptions(parser);
    addForceOption(parser);
    if (const std::optional<int> status = parseArguments(parser, args))
        return *status;
    const QStringList positional = parser.positionalArguments();
    // The folder is read at index 1, so index 0 holds the command word and exactly one folder must
    // follow it.
    if (positional.size() != 2)
        return usageOf(args);
    // Conflicting output options are refused before the numbers are parsed and before the disc is
    // opened.
    if (const std::optional<int> status = checkReportOutputOptions(parser))
        return *status;
    StatsOptions options;
    if (const std::optional<int> status = parseTopAndPercent(parser, options.top, options.percentHundredths))
        return *status;
    const bool showId = parser.isSet("show-id");

    Disc disc(tx(positional.at(1)));
    if (!openDisc(disc))
        return kSetupError;
    TerminalProgress progress;
    std::unique_ptr<TableWriter> writer;
    // The writer gets the stats table names, and this disc is its only input. A status here means
    // the output could not be set up, and the register is not read.
    if (const std::optional<int> status =
            openReportWriter(parser, statsTableNames(), {&disc}, progress, writer))
        return *status;
    // The register read reports on `progress`, which has to be ended before any message or output.
    const HolderStats stats = computeHolderStats(disc, options, progress);
    // Any state but Present stops the command. The message reads "psm <register>：<state>", plus
    // "：<message>" when the computation gave one.
    if (stats.state != RegisterState::Present) {
        progress.end();
        StderrMessages().show(
            {MessageKind::Plain, u"psm " + registerName(psmDataSet()) + u"：" + stateText(stats.state) +
                                     (stats.message.empty() ? Text() : u"：" + stats.message)});
        return kSetupError;
    }
    // The report is built once and serves the tables, the text and the JSON notes alike.
    const StatsReport report = statsReport(stats, disc.info(), options, showId);
    // Tables of a register that lacks records are written and shown, and say so; the
    // status says it too.
    const Text missing = missingRecordsText(stats);
    return putOutReport(
        parser, report, writer.get(), progress,
        [&] {
            // The JSON object is printed compactly as a single line.
            printLine(QString::fromUtf8(
                QJsonDocument(statsJson(stats, report, disc.info(), showId)).toJson(QJsonDocument::Compact)));
        },
        [&] {
            // An empty text means the register was whole. Otherwise the report has already been
            // put out, yet the message is shown and the status is a setup error.
            if (missing.empty())
                return int(kSuccess);
            StderrMessages().show(
                {MessageKind::Plain, u"psm " + registerName(psmDataSet()) + u"：" + missing});
            return int(kSetupError);
        });
}

}  // namespace regdisc::cli
