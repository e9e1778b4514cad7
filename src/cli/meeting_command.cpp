// regdisc-cli meeting: a shareholders' meeting prepared from a disc, then check-ins,
// undo, electronic votes, the totals and the attendance list, on the meeting's own file.
#include "cli/commands.h"
#include "cli/tool_options.h"

#include "engine/display_rules.h"
#include "meeting/meeting.h"
#include "meeting/meeting_report.h"
#include "tools/batch.h"
#include "workbook/list_workbook.h"

#include <QCommandLineParser>
#include <QJsonArray>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace regdisc::cli {

namespace {

using namespace regdisc::meeting;

// Maps each desk outcome to the word the JSON "outcome" field carries. The trailing empty string
// is returned only when the outcome holds a value that none of the six cases names.
const char *outcomeName(DeskAnswer::Outcome outcome)
{
    switch (outcome) {
    case DeskAnswer::Counted:
        return "counted";
    case DeskAnswer::AlreadyPresent:
        return "already-present";
    case DeskAnswer::NotOnRegister:
        return "not-on-register";
    case DeskAnswer::Unreadable:
        return "unreadable";
    case DeskAnswer::Refused:
        return "refused";
    case DeskAnswer::NotStored:
        return "not-stored";
    }
    return "";
}

// 0 counted; 1 refused at the desk (present before, not on the register, a reason
// missing); 2 the register or the meeting file could not be read or written.
int statusOf(const DeskAnswer &answer)
{
    switch (answer.outcome) {
    case DeskAnswer::Counted:
        return kSuccess;
    case DeskAnswer::AlreadyPresent:
    case DeskAnswer::NotOnRegister:
    case DeskAnswer::Refused:
        return kLookupMessage;
    case DeskAnswer::Unreadable:
    case DeskAnswer::NotStored:
        return kSetupError;
    }
    // Reached only for an outcome outside the listed cases, which is then counted as a read or
    // write failure (status 2) rather than as a success.
    return kSetupError;
}

// Shares in shown units as a JSON number: whole shares, or with two decimals.
QJsonValue sharesJson(std::int64_t units, std::int64_t unitsPerShare)
{
    // A unitsPerShare of 0 or 1 means the register counts whole shares, so the units go out
    // unchanged as an integer. Otherwise they are divided as doubles: 150 units at 100 per share
    // give 1.5, and 1234 give 12.34.
    if (unitsPerShare <= 1)
        return static_cast<qint64>(units);
    return static_cast<double>(units) / static_cast<double>(unitsPerShare);
}

// Builds the totals object that every JSON answer of the meeting command ends with, each share
// amount passed through sharesJson with the same unitsPerShare.
QJsonObject totalsJson(const Totals &t, std::int64_t unitsPerShare)
{
    // Column c of the Totals accounts and shares arrays is published under the name at position c
    // here, so this order has to match the arrays' index order.
    const char *columns[] = {"inPerson", "proxy", "electronic"};
    QJsonObject by;
    for (int c = 0; c < kColumns; ++c)
        by.insert(columns[c], QJsonObject{{"accounts", static_cast<qint64>(t.accounts[c])},
                                          {"shares", sharesJson(t.shares[c], unitsPerShare)}});
    // percent stays a string: it is percentText's text with its final character dropped, not a
    // number computed again from hundredths.
    return {{"votingTotal", sharesJson(t.votingTotal, unitsPerShare)},
            {"proxyCap", sharesJson(t.cap, unitsPerShare)},
            {"presentAccounts", static_cast<qint64>(t.presentAccounts)},
            {"presentShares", sharesJson(t.presentShares, unitsPerShare)},
            {"overCap", sharesJson(t.overCap, unitsPerShare)},
            {"percent", qs(percentText(t.hundredths)).chopped(1)},
            {"moreThanHalf", t.moreThanHalf},
            {"twoThirds", t.twoThirds},
            {"by", by}};
}

// meeting may be null, in which case shares fall back to a unitsPerShare of 1, that is, raw units.
// Name and shares are added only when the answer carries a holder with a name or a nonzero share
// count. Attendance is added only when it is not None, and "earlier" only when the answer points
// at a previous check-in.
QJsonObject answerJson(const DeskAnswer &a, const Meeting *meeting)
{
    QJsonObject o{
        {"outcome", outcomeName(a.outcome)}, {"message", qs(a.message)}, {"account", qs(a.holder.account)}};
    if (!a.holder.name.empty() || a.holder.shares != 0) {
        o.insert("name", qs(a.holder.name));
        o.insert("shares", sharesJson(a.holder.shares, meeting ? meeting->binding().unitsPerShare : 1));
    }
    if (a.how != Attendance::None)
        o.insert("attendance", qs(attendanceText(a.how)));
    if (a.earlier)
        o.insert("earlier", QJsonObject{{"at", qs(a.earlier->at)},
                                        {"desk", qs(a.earlier->desk)},
                                        {"attendance", qs(attendanceText(a.earlier->how()))}});
    return o;
}

// The text form of totalsJson: one line each for the voting total, the present accounts with their
// percentage, and the in-person, proxy and electronic columns. It then prints the two thresholds.
void printTotals(const Totals &t, std::int64_t unitsPerShare)
{
    // Every share figure on these lines goes through sharesText with the meeting's own
    // unitsPerShare, so units are never printed raw.
    const auto shares = [&](std::int64_t units) { return qs(sharesText(units, unitsPerShare)); };
    printLine("表決權總數：" + shares(t.votingTotal) + " 股");
    printLine(QString("出席：%1 戶 %2 股（%3）")
                  .arg(t.presentAccounts)
                  .arg(shares(t.presentShares), qs(percentText(t.hundredths))));
    printLine(QString("　本人：%1 戶 %2 股").arg(t.accounts[kInPerson]).arg(shares(t.shares[kInPerson])));
    printLine(QString("　代理：%1 戶 %2 股").arg(t.accounts[kProxy]).arg(shares(t.shares[kProxy])));
    printLine(QString("　電子：%1 戶 %2 股").arg(t.accounts[kElectronic]).arg(shares(t.shares[kElectronic])));
    // The over-cap line appears only when some proxy shares were actually left out, that is, when
    // overCap is positive.
    if (t.overCap > 0)
        printLine("代理超過 3% 不計入：" + shares(t.overCap) + " 股");
    printLine(QString("已過半數：") + (t.moreThanHalf ? "是" : "否") + QString("　已達三分之二：") +
              (t.twoThirds ? "是" : "否"));
}

// The meeting file opened with its disc (the folder it was prepared from, or --disc);
// nothing after the message on standard error.
std::unique_ptr<Meeting> openMeeting(const QCommandLineParser &parser, const std::filesystem::path &file,
                                     std::unique_ptr<Disc> &disc)
{
    // A --disc folder takes precedence over the folder recorded in the meeting file. discFolderOf
    // is consulted only when --disc is absent, and its failure is shown before anything else is
    // opened.
    Text error, folder;
    if (parser.isSet("disc")) {
        folder = tx(parser.value("disc"));
    } else if (!Meeting::discFolderOf(file, folder, error)) {
        StderrMessages().show({MessageKind::Plain, error});
        return nullptr;
    }
    // The disc is handed back through the out-parameter. runMeeting declares it before the
    // meeting, so the disc outlives the meeting and is still available to writeReport.
    disc = std::make_unique<Disc>(folder);
    // A disc that fails to open ends the call here with nullptr, before the meeting file is
    // touched.
    if (!openDisc(*disc))
        return nullptr;
    std::unique_ptr<Meeting> meeting = Meeting::open(file, *disc, error);
    if (!meeting)
        StderrMessages().show({MessageKind::Plain, error});
    return meeting;
}

// Reports one desk answer in the form the caller asked for. JSON gets the answer plus the totals
// as they stand after the change. In text, a counted answer's message goes to standard output and
// any other answer's message goes to standard error. The status always comes from statusOf.
int deskAnswer(const DeskAnswer &answer, const Meeting &meeting, bool json)
{
    if (json) {
        QJsonObject o = answerJson(answer, &meeting);
        o.insert("totals", totalsJson(meeting.state().totals(), meeting.binding().unitsPerShare));
        printJsonLine(o);
    } else if (answer.counted()) {
        printTextLine(answer.message);
    } else {
        StderrMessages().show({MessageKind::Plain, answer.message});
    }
    return statusOf(answer);
}

// Creating a meeting needs the disc explicitly, because there is no meeting file yet to name its
// folder.
int runNew(const QCommandLineParser &parser, const std::filesystem::path &file, bool json)
{
    if (!parser.isSet("disc"))
        return usageError("meeting new needs --disc FOLDER");
    Disc disc(tx(parser.value("disc")));
    if (!openDisc(disc))
        return kSetupError;
    MeetingSettings settings;
    settings.name = tx(parser.value("name"));
    settings.date = tx(parser.value("date"));
    // --kind is checked only when given. Otherwise MeetingSettings keeps its own default kind.
    if (parser.isSet("kind")) {
        settings.kind = tx(parser.value("kind"));
        if (settings.kind != u"常會" && settings.kind != u"臨時會")
            return usageError("--kind takes 常會 or 臨時會");
    }
    // Accounts without a vote are only trimmed. Exempt proxy IDs are trimmed and upper-cased, the
    // same normalisation checkin --id applies before its lookup.
    for (const QString &a : parser.values("no-vote"))
        settings.withoutVote.push_back(tx(a.trimmed()));
    for (const QString &id : parser.values("exempt-proxy"))
        settings.exemptProxies.push_back(tx(id.trimmed().toUpper()));
    Text error;
    NoProgress progress;
    // NoProgress lets create run without reporting progress. A null result means nothing was
    // prepared, and error holds the message to show.
    std::unique_ptr<Meeting> meeting = Meeting::create(file, disc, settings, progress, error);
    if (!meeting) {
        StderrMessages().show({MessageKind::Plain, error});
        return kSetupError;
    }
    const DiscBinding &b = meeting->binding();
    if (json) {
        printJsonLine({{"meeting", QString::fromStdString(file.string())},
                       {"issuer", qs(b.issuer)},
                       {"dataDate", qs(b.dataDate)},
                       {"records", static_cast<qint64>(b.records)},
                       {"registerTotal", sharesJson(b.registerTotal, b.unitsPerShare)},
                       {"sharesWithoutVote", sharesJson(b.sharesWithoutVote, b.unitsPerShare)},
                       {"totals", totalsJson(meeting->state().totals(), b.unitsPerShare)}});
    } else {
        // A meeting name in server form is reported as created in the database; a path is reported
        // as a file.
        printTextLine((MeetingStore::isServer(file) ? u"股東會已建立於資料庫：" : u"股東會檔案已建立：") +
                      file.u16string());
        printTextLine(u"股東名冊：" + formatCount(b.records) + u" 筆，共 " +
                      sharesText(b.registerTotal, b.unitsPerShare) + u" 股；無表決權 " +
                      sharesText(b.sharesWithoutVote, b.unitsPerShare) + u" 股");
        printTotals(meeting->state().totals(), b.unitsPerShare);
    }
    return kSuccess;
}

// The password of a server's role, typed at the terminal without echo, when libpq finds
// none; nothing when the program does not run at a terminal.
std::optional<QString> passwordFromTerminal(const Text &where)
{
    // Without a terminal on standard input there is no one to ask, so the prompt is skipped and
    // nothing is returned.
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    // The prompt goes to standard error, so standard output keeps only the command's results.
    std::fputs(qs(u"資料庫密碼（" + where + u"）：").toUtf8().constData(), stderr);
    std::fflush(stderr);
    termios before{};
    // Echo is switched off, and later restored, only if the terminal settings could be read. If
    // tcgetattr fails, the password is read with echo unchanged. TCSAFLUSH drops input typed
    // before the prompt.
    const bool quiet = tcgetattr(STDIN_FILENO, &before) == 0;
    if (quiet) {
        termios silent = before;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string line;
    // The password is read byte by byte up to the newline or end of input. The newline itself is
    // not kept.
    for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';)
        line.push_back(static_cast<char>(c));
    if (quiet)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    // With echo off, the Enter the user typed was not shown, so a newline is written to move past
    // the prompt.
    std::fputs("\n", stderr);
    // An empty line counts as no password at all, not as an empty password.
    if (line.empty())
        return std::nullopt;
    return QString::fromUtf8(line);
}

// A meeting from a file to a server or back, every event with it.
int runCopy(const std::filesystem::path &from, const std::filesystem::path &to, bool json)
{
    Text error;
    std::int64_t events = 0;
    // events receives the number of records copied and is printed as the summary in both output
    // forms.
    if (!Meeting::copy(from, to, events, error)) {
        StderrMessages().show({MessageKind::Plain, error});
        return kSetupError;
    }
    if (json)
        printJsonLine(
            {{"meeting", QString::fromStdString(to.string())}, {"events", static_cast<qint64>(events)}});
    else
        printTextLine(u"股東會已複製到 " + to.u16string() + u"：" + formatCount(events) + u" 筆紀錄");
    return kSuccess;
}

// 出席簽到簿 and 出席股數統計 into the file --out names, through the safe outputs.
int writeReport(const Meeting &meeting, const Disc &disc, const std::filesystem::path &file,
                const QCommandLineParser &parser, bool json)
{
    // The format is chosen by the extension of the --out path. An extension no writer takes is a
    // usage error that lists the accepted ones.
    const std::filesystem::path out = pathArgument(parser.value("out"));
    const std::optional<OutputFormat> format = outputFormatOf(out);
    if (!format)
        return usageError("--out takes a " + QString::fromStdString(outputExtensions(", ", " or ")) +
                          " file: " + parser.value("out"));
    try {
        // The meeting file is an input: the report never takes its place.
        const OutputOptions options = outputOptions(parser, disc, nullptr, {file});
        // The writer is given the report's table names up front. It may produce more than one
        // file, and all of them are listed afterwards.
        std::unique_ptr<TableWriter> writer =
            createTableWriter(*format, out, meetingReportTableNames(), options);
        writeMeetingReport(meetingReport(meeting), *writer);
        QJsonArray files;
        // Each written file is echoed as "-> path" in text. In JSON, all files are gathered into
        // one array printed together with the totals.
        for (const std::filesystem::path &f : writer->files()) {
            files.append(QString::fromStdString(f.string()));
            if (!json)
                printLine("-> " + QString::fromStdString(f.string()));
        }
        if (json)
            printJsonLine(
                {{"files", files},
                 {"totals", totalsJson(meeting.state().totals(), meeting.binding().unitsPerShare)}});
    } catch (const OutputError &e) {
        // An output failure inside the try ends the report through outputFailure rather than as an
        // ordinary status.
        return outputFailure(e);
    }
    return kSuccess;
}

}  // namespace

// Parses the meeting options and dispatches on the action. positional[0] is the command's own
// name, positional[1] the action and positional[2] the meeting file or server. copy and
// import-evotes take a fourth argument: the destination, or the list of accounts.
int runMeeting(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addPositionalArgument("action", "new, checkin, undo, import-evotes, status, report or copy");
    parser.addPositionalArgument(
        "meeting", "the meeting file, or postgresql://[user@]host[:port]/dbname for a meeting on a server");
    parser.addOptions({
        {"disc", "the disc folder (new; elsewhere: instead of the folder it was prepared from)", "FOLDER"},
        {"name", "the meeting's name (new)", "NAME"},
        {"date", "the meeting's date, yyyy-mm-dd (new)", "DATE"},
        {"kind", "常會 or 臨時會 (new; default 常會)", "KIND"},
        {"no-vote", "an account whose shares carry no vote (new; repeatable)", "ACCOUNT"},
        {"exempt-proxy", "the ID of a proxy the 3% cap does not bind (new; repeatable)", "ID"},
        {"account", "the account checked in or taken back (checkin, undo)", "ACCOUNT"},
        {"id", "check in every account of the holder with this ID (checkin)", "ID"},
        {"proxy-name", "the proxy's name (checkin)", "NAME"},
        {"proxy-id", "the proxy's ID (checkin)", "ID"},
        {"reason", "why a check-in is taken back (undo)", "TEXT"},
        {"desk", "the check-in desk (default 1)", "DESK"},
        {"operator", "who records the change", "NAME"},
        {"column", "the list's column of accounts, by heading (import-evotes)", "NAME"},
        {"no-header", "the list's first row is a row of accounts (import-evotes)"},
        {"events", "list every event instead of the attendance (report)"},
        {"out",
         "write 出席簽到簿 and 出席股數統計 to FILE: " +
             QString::fromStdString(outputExtensions(", ", " or ")) + " (report)",
         "FILE"},
        {"json", "one JSON object"},
    });
    addForceOption(parser);
    if (const std::optional<int> status = parseArguments(parser, args))
        return *status;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() < 3)
        return usageOf(args);
    // The password prompt is registered before any meeting is created, copied or opened, because
    // any of these may connect to a server that asks for a role's password.
    MeetingStore::setPasswordPrompt(passwordFromTerminal);
    const QString action = positional.at(1);
    const std::filesystem::path file = pathArgument(positional.at(2));
    const bool json = parser.isSet("json");
    // new and copy are dispatched before openMeeting: new has no meeting file to open yet, and
    // copy works on paths only.
    if (action == "new")
        return positional.size() == 3 ? runNew(parser, file, json) : usageOf(args);
    if (action == "copy")
        return positional.size() == 4 ? runCopy(file, pathArgument(positional.at(3)), json) : usageOf(args);

    const bool importing = action == "import-evotes";
    // import-evotes needs exactly four positionals because of its list file. Every other action
    // takes exactly three, so a stray extra argument is a usage error.
    if (positional.size() != (importing ? 4 : 3))
        return usageOf(args);
    std::unique_ptr<Disc> disc;
    std::unique_ptr<Meeting> meeting = openMeeting(parser, file, disc);
    if (!meeting)
        return kSetupError;
    // The desk keeps DeskOperator's own default unless --desk is given. The operator name is
    // always taken from --operator and is empty when that option is absent.
    DeskOperator desk;
    if (parser.isSet("desk"))
        desk.desk = tx(parser.value("desk"));
    desk.operatorName = tx(parser.value("operator"));
    const std::int64_t unitsPerShare = meeting->binding().unitsPerShare;

    if (action == "checkin") {
        std::optional<Proxy> proxy;
        // Giving either proxy option means both must be nonempty after trimming. The values are
        // stored as typed, untrimmed.
        if (parser.isSet("proxy-name") || parser.isSet("proxy-id")) {
            if (parser.value("proxy-name").trimmed().isEmpty() ||
                parser.value("proxy-id").trimmed().isEmpty())
                return usageError("a proxy needs both --proxy-name and --proxy-id");
            proxy = Proxy{tx(parser.value("proxy-name")), tx(parser.value("proxy-id"))};
        }
        // Equal isSet results mean both options or neither were given; checkin accepts exactly one
        // of --account or --id.
        if (parser.isSet("account") == parser.isSet("id"))
            return usageError("meeting checkin needs --account ACCOUNT or --id ID");
        if (parser.isSet("account"))
            return deskAnswer(meeting->checkIn(tx(parser.value("account")), proxy, desk), *meeting, json);
        // By ID: every account of the holder (the command line has confirmed them all).
        const Lookup found = meeting->accountsOfId(tx(parser.value("id").trimmed().toUpper()));
        // The ID lookup fails in two ways: an unreadable register gives status 2 with "無法讀取：", and
        // an ID not on the register gives status 1. The message quotes the ID as typed, not the
        // normalised one.
        if (found.outcome != Lookup::Found) {
            const Text message = found.outcome == Lookup::Unreadable
                                     ? u"無法讀取：" + found.message
                                     : u"統一編號 " + tx(parser.value("id")) + u" 不在股東名冊";
            if (json)
                printJsonLine(
                    {{"outcome", found.outcome == Lookup::Unreadable ? "unreadable" : "not-on-register"},
                     {"message", qs(message)}});
            else
                StderrMessages().show({MessageKind::Plain, message});
            return found.outcome == Lookup::Unreadable ? kSetupError : kLookupMessage;
        }
        // The command's status is the worst status across all the holder's accounts. For example,
        // one account counted (0) and one already present (1) give 1, and any unreadable account
        // gives 2. Every account is still tried.
        int status = kSuccess;
        QJsonArray answers;
        for (const HolderAccount &a : found.accounts) {
            const DeskAnswer answer = meeting->checkIn(a.account, proxy, desk);
            status = std::max(status, statusOf(answer));
            if (json)
                answers.append(answerJson(answer, meeting.get()));
            else if (answer.counted())
                printTextLine(answer.message);
            else
                StderrMessages().show({MessageKind::Plain, answer.message});
        }
        if (json)
            printJsonLine(
                {{"answers", answers}, {"totals", totalsJson(meeting->state().totals(), unitsPerShare)}});
        return status;
    }
    // --reason is not required here. Without it the reason is empty, and undo decides; statusOf's
    // comment lists a missing reason among the refusals.
    if (action == "undo") {
        if (!parser.isSet("account"))
            return usageError("meeting undo needs --account ACCOUNT and --reason TEXT");
        return deskAnswer(meeting->undo(tx(parser.value("account")), tx(parser.value("reason")), desk),
                          *meeting, json);
    }
    if (importing) {
        // The list is read from the fourth positional argument. --column picks the column of
        // accounts by its heading, and --no-header makes the first row data.
        ListOptions options;
        options.column = parser.value("column").toStdString();
        options.noHeader = parser.isSet("no-header");
        Text error;
        const std::optional<std::vector<Text>> accounts =
            readInputList(pathArgument(positional.at(3)), options, readWorkbookList, error);
        if (!accounts) {
            StderrMessages().show({MessageKind::Plain, error});
            return kSetupError;
        }
        const Meeting::ImportAnswer answer = meeting->importElectronicVotes(*accounts, desk);
        // Only a failure to store the import is an error. Accounts refused one by one are reported
        // but leave the status at 0.
        if (!answer.stored) {
            StderrMessages().show({MessageKind::Plain, answer.message});
            return kSetupError;
        }
        if (json) {
            QJsonArray refused;
            for (const DeskAnswer &r : answer.refused)
                refused.append(answerJson(r, meeting.get()));
            printJsonLine({{"counted", static_cast<qint64>(answer.counted)},
                           {"refused", refused},
                           {"totals", totalsJson(meeting->state().totals(), unitsPerShare)}});
        } else {
            // The text summary gives the counted and refused account counts, followed by one
            // indented line per refused account with its message.
            printLine(
                QString("電子投票：列入 %1 戶，未列入 %2 戶").arg(answer.counted).arg(answer.refused.size()));
            for (const DeskAnswer &r : answer.refused)
                printTextLine(u"　" + r.message);
        }
        return kSuccess;
    }
    // status prints only the current totals, read from the meeting's state without changing it.
    if (action == "status") {
        if (json)
            printJsonLine(totalsJson(meeting->state().totals(), unitsPerShare));
        else
            printTotals(meeting->state().totals(), unitsPerShare);
        return kSuccess;
    }
    if (action == "report") {
        Text error;
        if (parser.isSet("out")) {
            // --out and --events exclude each other, because the written report holds the
            // attendance and not the event list.
            if (parser.isSet("events"))
                return usageError("--out writes the attendance; --events lists the events");
            return writeReport(*meeting, *disc, file, parser, json);
        }
        if (parser.isSet("events")) {
            std::vector<Event> events;
            // Events are read in full before any is printed, so a read failure shows only its
            // message and gives status 2.
            if (!meeting->events(events, error)) {
                StderrMessages().show({MessageKind::Plain, error});
                return kSetupError;
            }
            QJsonArray rows;
            for (const Event &e : events) {
                // Any kind other than CheckIn or Undo is labelled evote. Proxy fields appear only
                // on events made by proxy, and a reason only on undo events.
                const char *kind = e.kind == EventKind::CheckIn ? "checkin"
                                   : e.kind == EventKind::Undo  ? "undo"
                                                                : "evote";
                QJsonObject row{
                    {"seq", static_cast<qint64>(e.seq)}, {"at", qs(e.at)}, {"desk", qs(e.desk)},
                    {"operator", qs(e.operatorName)},    {"kind", kind},   {"account", qs(e.holder.account)}};
                if (e.byProxy) {
                    row.insert("proxyName", qs(e.proxyName));
                    row.insert("proxyId", qs(e.proxyId));
                }
                if (e.kind == EventKind::Undo)
                    row.insert("reason", qs(e.reason));
                // Text prints one line per event as it goes; JSON collects every row and prints
                // one object once the loop ends.
                if (json)
                    rows.append(row);
                else
                    printTextLine(e.at + u" " + e.desk + u" " + e.operatorName + u" " + fromAscii(kind) +
                                  u" " + e.holder.account + u" " + e.holder.name +
                                  (e.byProxy ? u" 代理人 " + e.proxyName + u"（" + e.proxyId + u"）" : u"") +
                                  (e.kind == EventKind::Undo ? u" 原因：" + e.reason : u""));
            }
            if (json)
                printJsonLine({{"events", rows}});
            return kSuccess;
        }
        QJsonArray rows;
        // The attendance lists each account that the meeting's state holds, in that container's
        // iteration order. vote is false for accounts settled as carrying no vote, and proxy
        // details are added only for proxy attendance.
        for (const auto &[account, p] : meeting->state().accounts()) {
            if (json) {
                QJsonObject row{{"account", qs(account)},
                                {"name", qs(p.holder.name)},
                                {"id", qs(p.holder.id)},
                                {"shares", sharesJson(p.holder.shares, unitsPerShare)},
                                {"attendance", qs(attendanceText(p.how()))},
                                {"vote", !p.withoutVote}};
                if (p.how() == Attendance::Proxy) {
                    row.insert("proxyName", qs(p.proxyName));
                    row.insert("proxyId", qs(p.proxyId));
                }
                rows.append(row);
            } else {
                printTextLine(account + u" " + p.holder.name + u" " +
                              sharesText(p.holder.shares, unitsPerShare) + u" 股 " + attendanceText(p.how()) +
                              (p.how() == Attendance::Proxy ? u" " + p.proxyName : u""));
            }
        }
        if (json)
            printJsonLine(
                {{"attendance", rows}, {"totals", totalsJson(meeting->state().totals(), unitsPerShare)}});
        else
            printTotals(meeting->state().totals(), unitsPerShare);
        return kSuccess;
    }
    // Reached for any action none of the branches above recognised; the usage is shown with the
    // offending action named.
    return usageOf(args, "no such meeting action: " + action);
}

}  // namespace regdisc::cli
