/*
 * Builds the meeting's two report tables from a MeetingState and the disc binding, and streams
 * them through a TableWriter. The first meetingReport puts together a StatsReport: a title from
 * the settings, two summary lines naming the issuer and the last event counted, then the
 * attendance table and then the summary table. The Meeting overload stamps the current local time.
 * writeMeetingReport sends the tables in the order they were pushed and finishes the writer once,
 * so meetingReportTableNames must list the same names in that same order.
 */
#include "meeting/meeting_report.h"

#include "engine/display_rules.h"

#include <QDateTime>

namespace regdisc::meeting {

namespace {

// Any unitsPerShare above 1 gives the shares columns two decimals (100 units a share: 12345 units
// are 123.45 shares); 1 gives whole shares.
int decimalsOf(const DiscBinding &binding)
{
    return binding.unitsPerShare > 1 ? 2 : 0;
}

StatsTable attendanceTable(const DiscBinding &binding, const MeetingState &state)
{
    const int decimals = decimalsOf(binding);
    StatsTable t;
    t.name = "attendance";
    t.title = u"出席簽到簿";
    t.columns = {textColumn(u"帳號", "account", 11),
                 textColumn(u"戶名", "name", 20),
                 textColumn(u"統一編號", "id", 10),
                 numberColumn(u"股數", "shares", decimals, 16),
                 textColumn(u"出席方式", "attendance", 8),
                 textColumn(u"代理人", "proxy_name", 20),
                 textColumn(u"代理人統一編號", "proxy_id", 10),
                 textColumn(u"報到時間", "checked_in_at", 19),
                 textColumn(u"報到處", "desk", 6),
                 textColumn(u"表決權", "vote", 4)};
    t.columns[0].indexed = true;
    // One row per entry of state.accounts(), in the map's account order; apply() erases accounts
    // that stand as None, so every row is present or has voted electronically.
    for (const auto &[account, p] : state.accounts()) {
        // Proxy name and id are shown only when proxy is how the account stands. The time and desk
        // are shown whenever it checked in, so an account that voted electronically and then came
        // in person reads 電子投票 with that check-in's time and desk.
        const bool proxy = p.how() == Attendance::Proxy;
        t.rows.push_back({textCell(account), textCell(p.holder.name), textCell(p.holder.id),
                          sharesCell(p.holder.shares, decimals), textCell(attendanceText(p.how())),
                          textCell(proxy ? p.proxyName : Text()), textCell(proxy ? p.proxyId : Text()),
                          textCell(p.attends ? p.at : Text()), textCell(p.attends ? p.desk : Text()),
                          textCell(p.withoutVote ? u"無" : u"有")});
    }
    t.notes.push_back(u"出席方式：本人、代理人或電子投票；已電子投票又親自出席者以電子投票為準，"
                      u"委託代理人出席者以代理人為準，股數只計一次。");
    t.notes.push_back(u"表決權「無」：股份無表決權，不算入出席股數。");
    return t;
}

StatsTable summaryTable(const DiscBinding &binding, const MeetingState &state)
{
    const int decimals = decimalsOf(binding);
    const Totals &t = state.totals();
    StatsTable s;
    s.name = "summary";
    s.title = u"出席股數統計";
    s.columns = {textColumn(u"項目", "item", 20), numberColumn(u"戶數", "accounts", 0, 10),
                 numberColumn(u"股數", "shares", decimals, 20), numberColumn(u"比例(%)", "percent", 2, 8),
                 textColumn(u"說明", "note", 30)};
    // hundredthsOfPercent cuts rather than rounds: 1,041,400 units of a 2,000,000 voting total
    // give 1,041,400 × 10000 / 2,000,000 = 5207, shown as 52.07%.
    const auto percent = [&](std::int64_t units) {
        return percentCell(static_cast<int>(hundredthsOfPercent(units, t.votingTotal)));
    };
    // Formats units as shares for the note column, which takes text and not a number cell.
    const auto shares = [&](std::int64_t units) { return sharesText(units, binding.unitsPerShare); };
    // The voting total against itself gives 10000 hundredths (100.00%) when it is positive and 0
    // otherwise; the note shows the two figures it comes from.
    s.rows.push_back({textCell(u"表決權總數"), textCell({}), sharesCell(t.votingTotal, decimals),
                      percent(t.votingTotal),
                      textCell(u"股東名冊 " + shares(binding.registerTotal) + u" 股，無表決權 " +
                               shares(binding.sharesWithoutVote) + u" 股")});
    const struct {
        AttendanceColumn column;
        const char16_t *label;
    } columns[] = {{kInPerson, u"本人出席"}, {kProxy, u"代理出席"}, {kElectronic, u"電子投票"}};
    // In-person, proxy and electronic rows in that order, each with its shares before the proxy
    // cap.
    for (const auto &c : columns)
        s.rows.push_back({textCell(c.label), wholeCell(t.accounts[c.column]),
                          sharesCell(t.shares[c.column], decimals), percent(t.shares[c.column]),
                          textCell({})});
    // The proxies' shares the 3% cap leaves out; the note gives that cap, which the state took
    // from the voting total.
    s.rows.push_back({textCell(u"代理超過 3% 不計入"), textCell({}), sharesCell(t.overCap, decimals),
                      percent(t.overCap),
                      textCell(u"一人代理二人以上者，以表決權總數 3%（" + shares(t.cap) + u" 股）為限")});
    // presentShares is the three rows less the over-cap row: 400 + 300 + 200 − 50 = 850 units.
    s.rows.push_back({textCell(u"出席合計"), wholeCell(t.presentAccounts),
                      sharesCell(t.presentShares, decimals), percentCell(static_cast<int>(t.hundredths)),
                      textCell({})});
    const auto reached = [](bool yes) { return textCell(yes ? u"已達" : u"未達"); };
    // The two flags come from the state: more than half is a strict comparison, two thirds also
    // counts exact equality.
    s.rows.push_back(
        {textCell(u"過半數（普通決議）"), textCell({}), textCell({}), textCell({}), reached(t.moreThanHalf)});
    s.rows.push_back(
        {textCell(u"三分之二（特別決議）"), textCell({}), textCell({}), textCell({}), reached(t.twoThirds)});
    s.notes.push_back(u"比例為出席股數占表決權總數的百分比，小數第二位以下捨去。");
    return s;
}

}  // namespace

StatsReport meetingReport(const MeetingSettings &settings, const DiscBinding &binding,
                          const MeetingState &state, TextView madeAt)
{
    StatsReport report;
    report.title = settings.name + u" " + settings.date + u" " + settings.kind;
    report.summary.push_back(binding.issuer + u" " + binding.securityName + u"，資料日期 " +
                             binding.dataDate);
    // lastEvent() is the seq of the last event applied, 0 before any, so two reports can be told
    // apart by how far they reach.
    report.summary.push_back(u"製表時間 " + Text(madeAt) + u"，至第 " + formatCount(state.lastEvent()) +
                             u" 筆紀錄");
    report.tables.push_back(attendanceTable(binding, state));
    report.tables.push_back(summaryTable(binding, state));
    return report;
}

StatsReport meetingReport(const Meeting &meeting)
{
    // The same yyyy-MM-dd HH:mm:ss form as an event's time.
    const Text now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdU16String();
    return meetingReport(meeting.settings(), meeting.binding(), meeting.state(), now);
}

void writeMeetingReport(const StatsReport &report, TableWriter &writer)
{
    // Each table goes between its beginTable and endTable, rows in the order they were built;
    // finish follows both, once.
    for (const StatsTable &t : report.tables) {
        writer.beginTable(t.name, t.title, t.columns);
        for (const std::vector<Cell> &row : t.rows)
            writer.writeRow(row);
        writer.endTable();
    }
    writer.finish();
}

std::vector<std::string> meetingReportTableNames()
{
    // These must match the name fields set in attendanceTable and summaryTable, in the order
    // meetingReport pushes them.
    return {"attendance", "summary"};
}

}  // namespace regdisc::meeting
