// regdisc-cli compare: two book closures of one security, the older disc first.
#include "cli/cli_progress.h"
#include "cli/commands.h"
#include "cli/report_output.h"
#include "cli/tool_options.h"

#include "datasets/catalogue.h"
#include "disc/data_folder.h"
#include "tools/compare_report.h"
#include "tools/holder_stats.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>

#include <filesystem>
#include <tuple>

namespace regdisc::cli {

namespace {

// One disc's part of the compare JSON. The folder and disc-information fields come from the Disc,
// the record and holder counts from its HolderStats. The total is given by sharesJson with the
// comparison's decimals.
QJsonObject discJson(const Disc &disc, const HolderStats &stats, std::int64_t total, int decimals)
{
    QJsonArray missing, byAccount;
    // The first missing record numbers, kept in the order the stats list them.
    for (std::int64_t n : stats.firstMissing)
        missing.append(static_cast<qint64>(n));
    // Each entry pairs a record number with the account found for it.
    for (const HolderStats::RecordAccount &r : stats.firstByAccount)
        byAccount.append(QJsonObject{{"record", static_cast<qint64>(r.record)}, {"account", qs(r.account)}});
    return QJsonObject{{"folder", qs(disc.folderText())},
                       {"baseName", qs(disc.info().baseName)},
                       {"securityName", qs(disc.info().securityName)},
                       {"dataDate", qs(disc.info().dataDate)},
                       {"decimalFlag", qs(disc.info().decimalFlag)},
                       {"records", static_cast<qint64>(stats.records)},
                       {"missingRecords", static_cast<qint64>(stats.missingRecords)},
                       {"firstMissing", missing},
                       {"recordsByAccount", static_cast<qint64>(stats.recordsByAccount)},
                       {"firstByAccount", byAccount},
                       {"holders", static_cast<qint64>(stats.holders)},
                       {"totalShares", sharesJson(total, decimals)}};
}

// One object per HolderChange, in the order given. direction chooses the last key: "direction" for
// the crossings list, "rank" for buyers and sellers.
QJsonArray holdersJson(const std::vector<HolderChange> &holders, int decimals, bool showId, bool direction)
{
    QJsonArray out;
    for (const HolderChange &h : holders) {
        // shownId decides from showId whether the ID is written whole or masked.
        QJsonObject o{{"id", qs(shownId(h, showId))},
                      {"name", qs(h.name)},
                      {"account", qs(h.account)},
                      {"old", sharesJson(h.oldShares, decimals)},
                      {"new", sharesJson(h.newShares, decimals)},
                      {"change", sharesJson(h.change(), decimals)},
                      {"oldPercent", h.oldPercent / 100.0},
                      {"newPercent", h.newPercent / 100.0}};
        // oldPercent and newPercent are in hundredths of a percent: 523 becomes 5.23.
        if (direction)
            o.insert("direction", h.change() > 0 ? "up" : "down");
        else
            o.insert("rank", h.rank);
        out.append(o);
    }
    return out;
}

// A column's ASCII name (old_holders, as CSV and SQLite name it) as the JSON's keys are
// all named: oldHolders.
QString camelCase(const std::string &name)
{
    // The flag carries an underscore over to the next character. "old_holders" gives o, l, d, then
    // '_' sets the flag, 'h' becomes 'H', and the rest is copied: "oldHolders".
    QString key;
    bool upper = false;
    for (char c : name) {
        if (c == '_') {
            // The underscore itself is dropped. Several in a row still raise only the one
            // character after them.
            upper = true;
            continue;
        }
        // Only ASCII letters change case. Digits and other characters are copied as they are.
        key += upper ? QChar(c).toUpper() : QChar(c);
        upper = false;
    }
    return key;
}

// A table's rows as objects keyed by the columns' names in camelCase, numbers as numbers.
QJsonArray tableJson(const StatsTable &table)
{
    QJsonArray out;
    for (const std::vector<Cell> &row : table.rows) {
        QJsonObject o;
        // Stops at the shorter of the row and the column list. Extra cells are dropped, and a
        // short row yields an object without the later keys.
        for (size_t i = 0; i < row.size() && i < table.columns.size(); ++i) {
            const QString key = camelCase(table.columns[i].name);
            // Numeric cells become JSON numbers; all others become strings.
            if (row[i].isNumber)
                o.insert(key, row[i].number);
            else
                o.insert(key, qs(row[i].text));
        }
        out.append(o);
    }
    return out;
}

// The whole JSON answer of compare: both discs' summaries, the movement totals, the holder lists,
// the chosen report tables and the notes.
QJsonObject compareJson(const RegisterComparison &c, const StatsReport &report, const Disc &older,
                        const Disc &newer, bool showId)
{
    // A single decimals value formats every share amount of both discs.
    const int d = c.decimals;
    QJsonObject movement;
    // Walks indices 0 to kMovements-1 and casts each to Movement for its key name, so c.movement
    // must hold kMovements rows.
    for (int m = 0; m < kMovements; ++m) {
        const MovementRow &row = c.movement[static_cast<size_t>(m)];
        movement.insert(QLatin1String(movementName(static_cast<Movement>(m))),
                        QJsonObject{{"holders", static_cast<qint64>(row.holders)},
                                    {"shares", sharesJson(row.shares, d)}});
    }
    QJsonObject o{
        {"older", discJson(older, c.older, c.olderTotal, d)},
        {"newer", discJson(newer, c.newer, c.newerTotal, d)},
        {"whole", c.older.missingRecords == 0 && c.newer.missingRecords == 0},
        {"movement", movement},
        {"holdersChange", static_cast<qint64>(c.newerHolders - c.olderHolders)},
        {"totalSharesChange", sharesJson(c.newerTotal - c.olderTotal, d)},
        {"percent", c.options.percentHundredths / 100.0},
        {"buyers", holdersJson(c.buyers, d, showId, false)},
        {"sellers", holdersJson(c.sellers, d, showId, false)},
        {"crossings", holdersJson(c.crossings, d, showId, true)},
    };
    // Only these five tables go into the JSON. Tables of the report with other names are left out.
    for (const StatsTable &t : report.tables)
        if (t.name == "distribution" || t.name == "structure" || t.name == "county" || t.name == "age" ||
            t.name == "nationality")
            o.insert(QString::fromStdString(t.name), tableJson(t));
    o.insert("notes", reportNotesJson(report));
    return o;
}

// What the command line warns of before the tables, whatever it writes: two discs that are
// one (the same folder, or the same disc information in two folders), and discs named the
// wrong way round (the older's data date after the newer's).
std::vector<Text> discWarnings(const Disc &older, const Disc &newer)
{
    // Warnings in Traditional Chinese, in the order they are found: at most one of the same-disc
    // warnings, then the order warning.
    std::vector<Text> warnings;
    const DiscInfo &o = older.info(), &n = newer.info();
    std::error_code error;
    // Both folders go through pathArgument, as the command line's paths do, before they are
    // compared.
    const auto folder = [](const Disc &disc) { return pathArgument(qs(disc.folderText())); };
    // The error_code form of equivalent does not throw. When either path cannot be examined it
    // returns false, and the disc information is compared instead.
    if (std::filesystem::equivalent(folder(older), folder(newer), error))
        warnings.push_back(u"注意：舊光碟與新光碟是同一個資料夾 " + older.folderText() +
                           u"，比較的結果不會有任何異動。");
    else if (o.baseName == n.baseName && o.securityName == n.securityName && o.dataDate == n.dataDate &&
             o.decimalFlag == n.decimalFlag && o.productionDate == n.productionDate)
        warnings.push_back(u"注意：兩片光碟的光碟資訊完全相同（資料日期 " + o.dataDate + u"，製作日期 " +
                           o.productionDate + u"），可能是同一片光碟。");
    // A data date that dataDateOf cannot read gives no value, and then no order warning is given.
    const std::optional<CalendarDate> od = dataDateOf(o.dataDate), nd = dataDateOf(n.dataDate);
    // std::tie compares year, then month, then day. An older disc dated 2024-06-30 against a newer
    // one dated 2024-01-15 differs first in month (6 > 1) and warns.
    if (od && nd && std::tie(od->year, od->month, od->day) > std::tie(nd->year, nd->month, nd->day))
        warnings.push_back(u"注意：舊光碟的資料日期 " + o.dataDate + u" 晚於新光碟的 " + n.dataDate +
                           u"，兩片光碟可能放反了（先寫舊光碟，再寫新光碟）。");
    return warnings;
}

}  // namespace

// Parses the options, opens both discs, opens the report writer, then compares. Warnings are shown
// after the progress ends, and the report is put out last.
int runCompare(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addPositionalArgument("old", "the older disc's folder");
    parser.addPositionalArgument("new", "the newer disc's folder, of the same security");
    addTopAndPercentOptions(parser, "list the N largest net buyers and sellers (default 10)",
                            "and every holder whose holding crosses P percent (default 5)");
    parser.addOption({"show-id", "show ID numbers whole instead of A12****789"});
    addReportOutputOptions(parser);
    addForceOption(parser);
    if (const std::optional<int> status = parseArguments(parser, args))
        return *status;
    const QStringList positional = parser.positionalArguments();
    // positional[0] is the command word itself, so OLD and NEW sit at 1 and 2.
    if (positional.size() != 3)
        return usageOf(args);
    // The output options are checked before any disc is opened, so a usage error costs no reading.
    if (const std::optional<int> status = checkReportOutputOptions(parser))
        return *status;
    CompareOptions options;
    // top and the percent, in hundredths, go straight into the CompareOptions the comparison uses.
    if (const std::optional<int> status = parseTopAndPercent(parser, options.top, options.percentHundredths))
        return *status;
    const bool showId = parser.isSet("show-id");

    Disc older(tx(positional.at(1))), newer(tx(positional.at(2)));
    // || stops at the first failure, so the newer disc is not opened when the older fails.
    if (!openDisc(older) || !openDisc(newer))
        return kSetupError;
    TerminalProgress progress;
    // Both discs are inputs.
    std::unique_ptr<TableWriter> writer;
    // The writer is opened before compareRegisters runs. An output that cannot be opened ends the
    // command before the long comparison.
    if (const std::optional<int> status =
            openReportWriter(parser, compareTableNames(), {&newer, &older}, progress, writer))
        return *status;
    const RegisterComparison comparison = compareRegisters(older, newer, options, progress);
    // A non-empty refusal ends the command. The progress is ended first, so the message is not
    // mixed with the progress display.
    if (!comparison.refusal.empty()) {
        progress.end();
        StderrMessages().show({MessageKind::Plain, comparison.refusal});
        return kSetupError;
    }
    // The report is built before the progress ends, so building it can still show progress.
    const StatsReport report = compareReport(comparison, showId);
    progress.end();
    // Warnings go to standard error after the progress and before any tables, whichever output was
    // chosen.
    for (const Text &warning : discWarnings(older, newer))
        StderrMessages().show({MessageKind::Plain, warning});
    // A register that lacks records is compared and the report says so; so does the status.
    return putOutReport(
        parser, report, writer.get(), progress,
        [&] { printJsonLine(compareJson(comparison, report, older, newer, showId)); },
        [&] {
            // Both discs are checked, so each disc with missing records gets its own line. Either
            // one turns the status into kSetupError.
            int status = kSuccess;
            for (const auto &[which, stats] :
                 {std::pair{u"舊光碟", &comparison.older}, std::pair{u"新光碟", &comparison.newer}}) {
                // An empty text means the disc lacks no records.
                const Text missing = missingRecordsText(*stats);
                if (missing.empty())
                    continue;
                // The line names the disc ("舊光碟" or "新光碟") and the psm register.
                StderrMessages().show({MessageKind::Plain, Text(which) + u" psm " +
                                                               registerName(psmDataSet()) + u"：" + missing});
                status = kSetupError;
            }
            return status;
        });
}

}  // namespace regdisc::cli
