// regdisc-cli holder: one holder across every register of the disc. The answer is written
// as it is found, register by register, so that memory does not grow with the matches.
#include "cli/cli_progress.h"
#include "cli/commands.h"
#include "cli/tool_options.h"

#include "tools/batch.h"
#include "tools/holder_search.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace regdisc::cli {

namespace {

// Pairs each label with its value. Quantities also get a numeric "number" key.
QJsonArray labelled(const std::vector<LabelledValue> &values)
{
    QJsonArray out;
    for (const LabelledValue &v : values) {
        QJsonObject o{{"label", qs(v.label)}, {"value", qs(v.value)}};
        // A quantity also as a number in shown units; null where the field holds none.
        if (v.isQuantity)
            o.insert("number", v.quantity.wellFormed ? QJsonValue(v.quantity.shown()) : QJsonValue());
        out.append(o);
    }
    return out;
}

// One match as a JSON object. "combo" is the caption of the match's key kind, and "recordDamaged"
// is the inverse of followsLayout.
QJsonObject matchJson(const HolderMatch &m)
{
    return QJsonObject{
        {"record", static_cast<qint64>(m.recordNo)},
        {"keyKind", m.keyKind},
        {"combo", qs(m.spec->keyKind(m.keyKind).caption)},
        {"party", qs(m.party)},
        {"account", qs(m.account)},
        {"name", qs(m.name)},
        {"id", qs(m.id)},
        {"quantities", labelled(m.quantities)},
        {"dates", labelled(m.dates)},
        {"recordDamaged", !m.followsLayout},
    };
}

// Values that are empty are left out, and the parts are joined with two spaces: "A 1  C 3" when B
// is empty.
QString joined(const std::vector<LabelledValue> &values)
{
    QStringList parts;
    for (const LabelledValue &v : values)
        if (!v.value.empty())
            parts << qs(v.label) + " " + qs(v.value);
    return parts.join("  ");
}

// The whole ext is used here, not a fixed three characters.
QString registerHead(const DataSetSpec &spec)
{
    return QString::fromLatin1(spec.ext.data(), static_cast<qsizetype>(spec.ext.size())) + " " +
           qs(registerName(spec)) + ": ";
}

// Maps an outcome to its JSON word. The empty string is reached only by a value outside the four
// listed.
const char *outcomeName(RegisterOutcome outcome)
{
    switch (outcome) {
    case RegisterOutcome::Found:
        return "found";
    case RegisterOutcome::None:
        return "none";
    case RegisterOutcome::Absent:
        return "absent";
    case RegisterOutcome::Unreadable:
        return "unreadable";
    }
    return "";
}

// A QJsonDocument holds only an object or an array, so the value is wrapped in a one-element
// array. The first and last bytes are then cut: "psm" serialises as ["psm"] and comes back as
// "psm" with its quotes.
QString jsonValue(const QJsonValue &value)
{
    // An array of one holds the value; its brackets are cut away.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

// The braces are cut, leaving members such as "a":1,"b":2 that can be spliced into an object
// already open.
QString jsonObjectBody(const QJsonObject &object)
{
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

// What the answer is written as, match by match and register by register.
class HolderOutput {
public:
    // Outputs are owned through unique_ptr<HolderOutput>, so deletion goes through this virtual
    // destructor.
    virtual ~HolderOutput() = default;
    // Called for each match, in the order the search finds them, before its register's
    // registerDone.
    virtual void match(const HolderMatch &m) = 0;
    // After a register's matches; an unreadable register has been told on standard error.
    virtual void registerDone(const RegisterMatches &r, RegisterOutcome outcome) = 0;
    // After the last register: `found` matches in all; `unreadable` the registers that
    // could not be read.
    virtual void finish(std::int64_t found, const std::vector<RegisterMatches> &unreadable) = 0;
};

// Text: each register's head with its count, then its matches, one line each.
class TextOutput final : public HolderOutput {
public:
    // Lines are kept in lines_ rather than printed, because the register's head with its count
    // must be printed above them.
    void match(const HolderMatch &m) override
    {
        // The record number is right-aligned in seven characters.
        QString line = QString("  %1").arg(m.recordNo, 7);
        if (!m.party.empty())
            line += "  " + qs(m.party);
        line += "  帳號 " + qs(m.account) + "  戶名 " + qs(m.name) + "  統一編號 " + qs(m.id);
        if (!m.quantities.empty())
            line += "  " + joined(m.quantities);
        if (!m.dates.empty())
            line += "  " + joined(m.dates);
        if (!m.followsLayout)
            line += "  （記錄損壞，欄位可能錯位）";
        lines_ << line;
    }
    void registerDone(const RegisterMatches &r, RegisterOutcome outcome) override
    {
        QString head = registerHead(*r.spec);
        // An absent register or one with no data shows its state. Otherwise the count is shown
        // when above zero. With no matches the head says unreadable or no match.
        if (outcome == RegisterOutcome::Absent || r.state == RegisterState::NoData)
            head += qs(stateText(r.state));
        else if (r.count > 0)
            head += QString("%1 筆").arg(r.count);
        else
            head += outcome == RegisterOutcome::Unreadable ? "無法讀取" : "無符合資料";
        printTextLine(tx(head));
        for (const QString &line : lines_)
            printTextLine(tx(line));
        // An unreadable register that already gave matches gets "無法讀取完整：" before its message.
        // Other messages are printed as they are.
        if (!r.message.empty())
            printTextLine(u"  " + (outcome == RegisterOutcome::Unreadable && r.count > 0
                                       ? u"無法讀取完整：" + r.message
                                       : r.message));
        // Cleared so the next register's lines start empty.
        lines_.clear();
    }
    // Everything has already been printed register by register.
    void finish(std::int64_t, const std::vector<RegisterMatches> &) override {}

private:
    QStringList lines_;  // a register's lines, printed with its count above them
};

// JSON: one object, written as the registers are searched.
class JsonOutput final : public HolderOutput {
public:
    // Writes the object's opening and the start of the registers array at once, so later calls
    // only append.
    explicit JsonOutput(const HolderQuery &query)
    {
        printJsonText("{\"key\":" + jsonValue(QString::fromLatin1(keyClassName(query.keyClass))) +
                          ",\"input\":" + jsonValue(qs(query.input)) +
                          ",\"exact\":" + (query.exact ? "true" : "false") + ",\"registers\":[",
                      false);
    }
    void match(const HolderMatch &m) override
    {
        // A register's object is opened by its first match. A comma comes before it unless it is
        // the first register.
        if (firstMatch_)
            printJsonText(QString(firstRegister_ ? "" : ",") + "{\"matches\":[", false);
        // A comma separates each match from the one before it within the register.
        printJsonText((firstMatch_ ? "" : ",") +
                          QString::fromUtf8(QJsonDocument(matchJson(m)).toJson(QJsonDocument::Compact)),
                      false);
        firstMatch_ = false;
    }
    void registerDone(const RegisterMatches &r, RegisterOutcome outcome) override
    {
        QJsonObject o = registerJson(*r.spec, r.state, r.message);
        o.insert("outcome", QString::fromLatin1(outcomeName(outcome)));
        o.insert("count", static_cast<qint64>(r.count));
        // When no match opened the object, it is opened here with an empty matches list. Then the
        // list is closed and the register's members are spliced in. A second register with no
        // matches writes ,{"matches":[],...}.
        printJsonText((firstMatch_ ? QString(firstRegister_ ? "" : ",") + "{\"matches\":[" : QString()) +
                          "]," + jsonObjectBody(o) + "}",
                      false);
        // Reset so the next register opens its own object.
        firstMatch_ = true;
        firstRegister_ = false;
    }
    void finish(std::int64_t found, const std::vector<RegisterMatches> &unreadable) override
    {
        // Closes the registers array and adds "found" and "whole". "whole" is false as soon as one
        // register was unreadable.
        printJsonText("],\"found\":" + QString::number(found) +
                          ",\"whole\":" + (unreadable.empty() ? "true" : "false") + "}",
                      true);
    }

private:
    // Whether a leading comma is needed before the next register object.
    bool firstRegister_ = true;
    // Whether the current register's object is still unopened.
    bool firstMatch_ = true;
};

// CSV: the batch table's rows, each match as it is found; the unreadable registers and a
// key that found nothing get rows of their own at the end.
class CsvOutput final : public HolderOutput {
public:
    // The columns come from the data sets asked for, or from selectDataSets({}) when none were
    // named. The table is begun here so every row written later belongs to it.
    CsvOutput(const HolderQuery &query, const std::vector<const DataSetSpec *> &dataSets)
        : input_(query.input), columns_(batchColumns(dataSets.empty() ? selectDataSets({}) : dataSets)),
          writer_(createCsvWriter(stdout))
    {
        writer_->beginTable("holder", u"全冊查詢", columns_);
    }
    // Each match is written as a row at once, so memory does not grow with the matches.
    void match(const HolderMatch &m) override { writeMatchRow(*writer_, columns_, input_, m); }
    // Per register there is nothing to write. Unreadable registers are collected by runHolder and
    // handed to finish().
    void registerDone(const RegisterMatches &, RegisterOutcome) override {}
    void finish(std::int64_t found, const std::vector<RegisterMatches> &unreadable) override
    {
        // Rows for the unreadable registers come after all match rows.
        for (const RegisterMatches &r : unreadable)
            writeUnreadableRow(*writer_, columns_, input_, r);
        // A not-found row is written only when nothing matched and every register was read.
        if (found == 0 && unreadable.empty())
            writeNotFoundRow(*writer_, columns_, input_);
        // The table is ended before the writer is finished.
        writer_->endTable();
        writer_->finish();
    }

private:
    Text input_;
    std::vector<TableColumn> columns_;
    std::unique_ptr<TableWriter> writer_;
};

// What the command was asked.
struct HolderArguments {
    HolderQuery query;
    std::vector<const DataSetSpec *> dataSets;  // none: every register
    // The folder as given, opened as a Disc by runHolder.
    QString folder;
    bool json = false;
    bool csv = false;
};

// The arguments, or the exit status of a usage error or of --help.
std::optional<int> parseHolderArguments(const QStringList &args, HolderArguments &out)
{
    // Either returns the status of --help or of a usage error, or fills out and returns no value.
    QCommandLineParser parser;
    parser.addPositionalArgument("folder", "the disc folder");
    parser.addOption({"id", "the ID number or its beginning", "id"});
    parser.addOption({"account", "the account or its beginning", "account"});
    parser.addOption({"name", "the name or its beginning", "name"});
    parser.addOption({"exact", "whole keys only"});
    parser.addOption({"registers", "only these data sets (psm,pla,...)", "list"});
    parser.addOption({"json", "one JSON object"});
    parser.addOption({"csv", "CSV rows on standard output"});
    if (const std::optional<int> status = parseArguments(parser, args))
        return *status;
    const QStringList positional = parser.positionalArguments();
    // Counts how many of --id, --account and --name were given. Any count but one is a usage
    // error, so the query's class and input come from a single option.
    int keys = 0;
    HolderQuery &query = out.query;
    for (const auto &[option, keyClass] :
         {std::pair{"id", KeyClass::Id}, std::pair{"account", KeyClass::Account},
          std::pair{"name", KeyClass::Name}})
        if (parser.isSet(option)) {
            ++keys;
            query.keyClass = keyClass;
            query.input = tx(parser.value(option));
        }
    // positional[0] is the command word, so exactly one folder must follow.
    if (positional.size() != 2 || keys != 1)
        return usageOf(args);
    if (parser.isSet("json") && parser.isSet("csv"))
        return usageError("--json and --csv exclude each other");
    // A key that clerkInput turns into nothing is refused before the disc is opened.
    if (clerkInput(query.keyClass, query.input).empty())
        return usageError("the key is empty");
    query.exact = parser.isSet("exact");
    QString error;
    // A bad name in --registers is a usage error reported through error.
    if (!parseRegisters(parser.values("registers"), out.dataSets, error))
        return usageError(error);
    out.folder = positional.at(1);
    out.json = parser.isSet("json");
    out.csv = parser.isSet("csv");
    return std::nullopt;
}

}  // namespace

// Chooses the output, then lets findHolder drive it: onMatch for each match and onRegister for
// each register. finish() comes last, and the status follows from what was found and what could
// not be read.
int runHolder(const QStringList &args)
{
    HolderArguments arguments;
    if (const std::optional<int> status = parseHolderArguments(args, arguments))
        return *status;
    Disc disc(tx(arguments.folder));
    if (!openDisc(disc))
        return kSetupError;
    const HolderQuery &query = arguments.query;
    std::unique_ptr<HolderOutput> output;
    // --csv is tried first. Both together were already refused, so the order only matters for
    // which one is set.
    if (arguments.csv)
        output = std::make_unique<CsvOutput>(query, arguments.dataSets);
    else if (arguments.json)
        output = std::make_unique<JsonOutput>(query);
    else
        output = std::make_unique<TextOutput>();

    // Counts matches across all registers. It decides the exit status and goes to finish().
    std::int64_t found = 0;
    std::vector<RegisterMatches> unreadable;
    const auto onMatch = [&](const HolderMatch &m) {
        ++found;
        output->match(m);
    };
    const auto onRegister = [&](const RegisterMatches &r) {
        // The outcome is computed once, so the standard-error line and the output agree.
        const RegisterOutcome outcome = outcomeOf(r);
        if (outcome == RegisterOutcome::Unreadable) {
            // The register is copied for finish(). Its message goes to standard error before
            // registerDone, so it precedes that register's text.
            unreadable.push_back(r);
            StderrMessages().show({MessageKind::Plain, fromAscii(r.spec->ext) + u" " + registerName(*r.spec) +
                                                           u"：" + outcomeText(outcome) + u"：" + r.message});
        }
        output->registerDone(r, outcome);
    };
    TerminalProgress progress;
    // Matches and registers are passed to the lambdas as they are found, so nothing is gathered
    // beyond the unreadable list.
    findHolder(disc, query, arguments.dataSets, progress, onMatch, onRegister);
    // Called once after the search, whatever it found.
    output->finish(found, unreadable);
    // What could not be read is not "nothing found".
    if (!unreadable.empty())
        return kSetupError;
    // At least one match gives kSuccess. No match, with every register read, gives kLookupMessage.
    return found > 0 ? kSuccess : kLookupMessage;
}

}  // namespace regdisc::cli
