// The shareholders' meeting: the rules of its attendance on literal cases, a meeting run
// through regdisc-cli on a hand-made register (the cap, shares without a vote, a proxy
// over an electronic vote, one half and two thirds one share either side), another disc
// refused, and nothing acknowledged lost to kill -9 or a full disk.
#include "meeting_fixture.h"

#include "meeting/meeting.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace regdisc;
using namespace regdisc::meeting;
using namespace regdisc::test;

TEST(MeetingRules, LiteralCases)
{
    EXPECT_EQ(votingTotal(11000, 10000), 1000);

    const struct {
        std::int64_t total, unitsPerShare, cap;
    } caps[] = {
        {1000, 1, 30},  // 3%
        {1033, 1, 30},  // 30.99 shares: whole shares, rounded down
        {1034, 1, 31},  // 31.02
        {100000, 100, 3000},  // 1,000.00 shares: 30.00
        {103399, 100, 3100},  // 1,033.99 shares: 31.0197, down to 31 whole shares
        {0, 1, 0},
        {9'000'000'000'000'000'000, 1, 270'000'000'000'000'000},  // no overflow near 2^63
    };
    for (const auto &c : caps)
        EXPECT_EQ(proxyCap(c.total, c.unitsPerShare), c.cap) << c.total;

    const struct {
        std::int64_t represented, holders, cap;
        bool exempt;
        std::int64_t counted, over;
    } proxies[] = {
        {45, 2, 30, false, 30, 15},  // two holders: the cap binds
        {45, 1, 30, false, 45, 0},  // one holder: it does not
        {45, 2, 30, true, 45, 0},  // a trust enterprise or registry agent
        {30, 3, 30, false, 30, 0},  // exactly the cap
        {31, 3, 30, false, 30, 1},
    };
    for (const auto &p : proxies) {
        const ProxyCount count = countForProxy(p.represented, p.holders, p.cap, p.exempt);
        EXPECT_EQ(count.counted, p.counted) << p.represented << " " << p.holders;
        EXPECT_EQ(count.over, p.over) << p.represented << " " << p.holders;
    }

    const struct {
        bool inPerson, byProxy, electronic;
        Attendance how;
    } standings[] = {
        {true, false, false, Attendance::InPerson},   {false, true, false, Attendance::Proxy},
        {false, true, true, Attendance::Proxy},  // the proxy stands over the vote
        {true, false, true, Attendance::Electronic},  // the vote stands over the holder
        {false, false, true, Attendance::Electronic}, {false, false, false, Attendance::None},
    };
    for (const auto &s : standings)
        EXPECT_EQ(standing(s.inPerson, s.byProxy, s.electronic), s.how);

    const struct {
        std::int64_t present, total;
        bool half, twoThirds;
        std::int64_t hundredths;
    } quorums[] = {
        {500, 1000, false, false, 5000}, {501, 1000, true, false, 5010}, {500, 999, true, false, 5005},
        {499, 999, false, false, 4994},  {666, 1000, true, false, 6660}, {667, 1000, true, true, 6670},
        {666, 999, true, true, 6666},    {665, 999, true, false, 6656},  {49999, 100000, false, false, 4999},
        {0, 0, false, false, 0},         {2, 3, true, true, 6666},
    };
    for (const auto &q : quorums) {
        EXPECT_EQ(moreThanHalf(q.present, q.total), q.half) << q.present << "/" << q.total;
        EXPECT_EQ(twoThirdsOrMore(q.present, q.total), q.twoThirds) << q.present << "/" << q.total;
        EXPECT_EQ(hundredthsOfPercent(q.present, q.total), q.hundredths) << q.present << "/" << q.total;
    }
}

namespace {

QString text(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

struct MeetingDisc {
    TempDir dir;
    std::filesystem::path disc = dir.path() / "disc";
    std::filesystem::path file = dir.path() / "agm.meeting";

    explicit MeetingDisc(QStringList more = {})
    {
        writeRegister(disc, kMeetingHoldings);
        const CliRun made = cli(newMeetingArgs(text(file), disc) + more);
        EXPECT_EQ(made.status, 0) << made.err.toStdString();
    }
    CliRun run(const QStringList &args) const { return meetingRun(text(file), args); }
    QJsonObject status() const { return run({"status"}).json(); }
};

}  // namespace

TEST(Meeting, CheckInsProxiesVotesAndTheQuorum)
{
    MeetingDisc m;
    QJsonObject s = m.status();
    EXPECT_EQ(s["votingTotal"].toInteger(), 1000);
    EXPECT_EQ(s["proxyCap"].toInteger(), 30);
    EXPECT_EQ(s["presentShares"].toInteger(), 0);

    // Each step and the shares counted after it.
    const struct {
        QStringList args;
        int status;
        std::int64_t presentShares;
        const char *message;  // what the answer says, in part
    } steps[] = {
        {{"checkin", "--account", "10000000003"},
         0,
         300,
         "報到完成：王二（帳號 10000000003） 300 股，本人出席"},
        {{"checkin", "--account", "10000000003", "--desk", "2"}, 1, 300, "已報到："},
        {{"checkin", "--account", "10000000007", "--proxy-name", "李代理", "--proxy-id", "p100000001"},
         0,
         320,
         "代理人 李代理（P100000001）出席"},
        // The same proxy for a second holder: 45 shares, 15 above the cap of 30.
        {{"checkin", "--account", "10000000008", "--proxy-name", "李代理", "--proxy-id", "P100000001"},
         0,
         330,
         "此代理人代理 2 戶共 45 股，超過表決權總數 3%（30 股）的 15 股不計入"},
        {{"import-evotes", (std::filesystem::path() / "evotes.csv").string().c_str()}, 0, 480, nullptr},
        {{"checkin", "--account", "10000000005"}, 0, 500, "本人出席"},
        {{"checkin", "--account", "10000000006"}, 0, 501, "本人出席"},
        {{"checkin", "--account", "10000000009"}, 0, 666, "本人出席"},
        {{"checkin", "--account", "10000000010"}, 0, 667, "本人出席"},
        // 陳三 voted electronically and comes in person: the vote stands, counted once.
        {{"checkin", "--account", "10000000004"}, 0, 667, "已電子投票，以電子投票為準，股數不重複計算"},
        {{"checkin", "--account", "99999999999"}, 1, 667, "帳號 99999999999 不在股東名冊"},
        // The issuer's own shares attend without a vote.
        {{"checkin", "--account", "10000000001"}, 0, 667, "此帳號的股份無表決權"},
        {{"undo", "--account", "10000000010"}, 1, 667, "撤銷報到須填寫原因"},
        {{"undo", "--account", "10000000010", "--reason", "誤刷"},
         0,
         666,
         "已撤銷 鄭九（帳號 10000000010） 的報到：誤刷"},
    };
    writeFileBytes(m.dir.path() / "evotes.csv", "帳號,戶名\n10000000004,陳三\n");
    for (const auto &step : steps) {
        QStringList args = step.args;
        if (args.at(0) == "import-evotes")
            args[1] = text(m.dir.path() / "evotes.csv");
        const CliRun r = m.run(args);
        EXPECT_EQ(r.status, step.status) << args.join(' ').toStdString() << "\n" << r.out.toStdString();
        const QJsonObject answer = r.json();
        if (step.message) {
            EXPECT_TRUE(answer["message"].toString().contains(QString::fromUtf8(step.message)))
                << args.join(' ').toStdString() << ": " << answer["message"].toString().toStdString();
        }
        EXPECT_EQ(m.status()["presentShares"].toInteger(), step.presentShares)
            << args.join(' ').toStdString();
    }

    s = m.status();
    // 王二, 李六, 周七, 陳三, 林四, 張五, 吳八, 本公司 (鄭九 taken back).
    EXPECT_EQ(s["presentAccounts"].toInteger(), 8);
    EXPECT_EQ(s["overCap"].toInteger(), 15);
    EXPECT_EQ(s["percent"].toString(), "66.60");
    EXPECT_TRUE(s["moreThanHalf"].toBool());
    EXPECT_FALSE(s["twoThirds"].toBool());
    const QJsonObject by = s["by"].toObject();
    EXPECT_EQ(by["inPerson"].toObject()["accounts"].toInteger(), 5);
    EXPECT_EQ(by["inPerson"].toObject()["shares"].toInteger(), 486);  // 300 + 20 + 1 + 165 + 0
    EXPECT_EQ(by["proxy"].toObject()["shares"].toInteger(), 45);
    EXPECT_EQ(by["electronic"].toObject()["shares"].toInteger(), 150);

    // The half and two-thirds edges, as the steps passed them.
    // A proxy stands over an electronic vote: 王一 votes, then sends a proxy; counted once.
    writeFileBytes(m.dir.path() / "more.csv", "10000000002\n10000000002\n");
    const QJsonObject imported =
        m.run({"import-evotes", text(m.dir.path() / "more.csv"), "--no-header"}).json();
    EXPECT_EQ(imported["counted"].toInt(), 1);
    ASSERT_EQ(imported["refused"].toArray().size(), 1);  // the list names it twice
    EXPECT_EQ(m.status()["presentShares"].toInteger(), 984);
    const CliRun proxy =
        m.run({"checkin", "--account", "10000000002", "--proxy-name", "王代理", "--proxy-id", "Q100000001"});
    EXPECT_EQ(proxy.json()["attendance"].toString(), "代理人");
    EXPECT_TRUE(proxy.json()["message"].toString().contains("代理人出席優先於電子投票"));
    s = m.status();
    EXPECT_EQ(s["presentShares"].toInteger(), 984);
    EXPECT_EQ(s["by"].toObject()["electronic"].toObject()["accounts"].toInteger(), 1);
    EXPECT_EQ(s["by"].toObject()["proxy"].toObject()["accounts"].toInteger(), 3);

    // By ID: every account of the holder (王一's second one has no shares).
    const CliRun byId = m.run({"checkin", "--id", "a100000001"});
    EXPECT_EQ(byId.status, 1);  // 10000000002 was present already
    const QJsonArray answers = byId.json()["answers"].toArray();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0].toObject()["outcome"].toString(), "already-present");
    EXPECT_EQ(answers[1].toObject()["account"].toString(), "10000000011");
    EXPECT_EQ(answers[1].toObject()["outcome"].toString(), "counted");

    // The events, undo and its reason among them.
    const QJsonArray events = m.run({"report", "--events"}).json()["events"].toArray();
    ASSERT_EQ(events.size(), 14);
    EXPECT_EQ(events[10].toObject()["kind"].toString(), "undo");
    EXPECT_EQ(events[10].toObject()["reason"].toString(), "誤刷");
    EXPECT_EQ(events[1].toObject()["proxyId"].toString(), "P100000001");
}

// The attendance list and summary through the table writers: every account present with
// how it attends, and the shares by how they attend against the voting total.
TEST(Meeting, TheReportsAreWrittenAsTables)
{
    MeetingDisc m;
    writeFileBytes(m.dir.path() / "evotes.csv", "帳號\n10000000004\n");
    ASSERT_EQ(m.run({"import-evotes", text(m.dir.path() / "evotes.csv")}).status, 0);
    for (const QStringList &args : {
             QStringList{"checkin", "--account", "10000000003", "--desk", "2"},
             QStringList{"checkin", "--account", "10000000007", "--proxy-name", "李代理", "--proxy-id",
                         "P100000001"},
             QStringList{"checkin", "--account", "10000000008", "--proxy-name", "李代理", "--proxy-id",
                         "P100000001"},
             QStringList{"checkin", "--account", "10000000001"},
         })
        ASSERT_EQ(m.run(args).status, 0) << args.join(' ').toStdString();

    const std::filesystem::path out = m.dir.path() / "report.csv";
    const CliRun r = cli({"meeting", "report", text(m.file), "--out", text(out)});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines(), QStringList({"-> " + text(m.dir.path() / "report_attendance.csv"),
                                      "-> " + text(m.dir.path() / "report_summary.csv")}));

    // Each row without its check-in time, which the clock decides.
    std::vector<std::string> rows;
    for (const std::string &row : csvRows(m.dir.path() / "report_attendance.csv")) {
        QStringList fields = QString::fromStdString(row).split(QChar(0x241f));
        ASSERT_EQ(fields.size(), 10) << row;
        if (rows.empty()) {
            EXPECT_EQ(fields[7], "報到時間");
        } else if (fields[4] != "電子投票") {
            const QRegularExpression time("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$");
            EXPECT_TRUE(time.match(fields[7]).hasMatch()) << row;
        }
        fields.removeAt(7);
        rows.push_back(fields.join('|').toStdString());
    }
    const std::vector<std::string> attendance{
        "帳號|戶名|統一編號|股數|出席方式|代理人|代理人統一編號|報到處|表決權",
        "10000000001|本公司|12345678|10,000|本人|||1|無",
        "10000000003|王二|A100000002|300|本人|||2|有",
        "10000000004|陳三|A100000003|150|電子投票||||有",
        "10000000007|李六|A100000006|20|代理人|李代理|P100000001|1|有",
        "10000000008|周七|A100000007|25|代理人|李代理|P100000001|1|有",
    };
    EXPECT_EQ(rows, attendance);

    rows.clear();
    for (const std::string &row : csvRows(m.dir.path() / "report_summary.csv"))
        rows.push_back(QString::fromStdString(row).split(QChar(0x241f)).join('|').toStdString());
    // 300 + 150 + 30 of the proxy's 45 (the cap: 3% of 1,000) = 480 of 1,000.
    const std::vector<std::string> summary{
        "項目|戶數|股數|比例(%)|說明",
        "表決權總數||1,000|100.00|股東名冊 11,000 股，無表決權 10,000 股",
        "本人出席|2|300|30.00|",
        "代理出席|2|45|4.50|",
        "電子投票|1|150|15.00|",
        "代理超過 3% 不計入||15|1.50|一人代理二人以上者，以表決權總數 3%（30 股）為限",
        "出席合計|5|480|48.00|",
        "過半數（普通決議）||||未達",
        "三分之二（特別決議）||||未達",
    };
    EXPECT_EQ(rows, summary);

    // The files are there: not replaced without --force; with it, they are.
    const CliRun again = cli({"meeting", "report", text(m.file), "--out", text(out)});
    EXPECT_EQ(again.status, 2);
    EXPECT_TRUE(again.err.contains("加上 --force 才會取代")) << again.err.toStdString();
    EXPECT_EQ(m.run({"checkin", "--account", "10000000009"}).status, 0);
    const CliRun forced = cli({"meeting", "report", text(m.file), "--out", text(out), "--force", "--json"});
    ASSERT_EQ(forced.status, 0) << forced.err.toStdString();
    EXPECT_EQ(forced.json()["totals"].toObject()["presentShares"].toInteger(), 645);
    EXPECT_EQ(csvRows(m.dir.path() / "report_summary.csv").at(6),
              "出席合計\u241f6\u241f645\u241f64.50\u241f");

    // An XLSX file holds both tables, read back by openpyxl.
    const std::filesystem::path xlsx = m.dir.path() / "report.xlsx";
    ASSERT_EQ(cli({"meeting", "report", text(m.file), "--out", text(xlsx)}).status, 0);
    EXPECT_EQ(runPython("import openpyxl, sys\n"
                        "wb = openpyxl.load_workbook(sys.argv[1])\n"
                        "print([ws.title for ws in wb.worksheets])\n"
                        "print(wb.worksheets[1]['C7'].value)\n",
                        xlsx),
              "['出席簽到簿', '出席股數統計']\n645\n");
}

TEST(Meeting, AnExemptProxyIsNotCapped)
{
    MeetingDisc m({"--exempt-proxy", "p100000001"});
    for (const char *account : {"10000000007", "10000000008"})
        EXPECT_EQ(m.run({"checkin", "--account", account, "--proxy-name", "信託", "--proxy-id", "P100000001"})
                      .status,
                  0);
    EXPECT_EQ(m.status()["presentShares"].toInteger(), 45);
    EXPECT_EQ(m.status()["overCap"].toInteger(), 0);
}

TEST(Meeting, AnotherDiscOrAnExistingFileIsRefused)
{
    MeetingDisc m;
    TempDir other;
    writeHolderDisc(other.path());
    const CliRun r = m.run({"status", "--disc", text(other.path())});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("股東會檔案 " + text(m.file) + " 是 ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("不能用於這次股東會")) << r.err.toStdString();

    // The same issuer and date, but the register changed since the meeting was prepared.
    std::vector<Holding> changed = kMeetingHoldings;
    changed[1].shares = "319";
    TempDir copy;
    writeRegister(copy.path(), changed);
    const CliRun c = m.run({"status", "--disc", text(copy.path())});
    EXPECT_EQ(c.status, 2);
    EXPECT_TRUE(c.err.contains("的股東名冊與當時不同")) << c.err.toStdString();

    // A meeting is never replaced.
    const auto before = std::filesystem::last_write_time(m.file);
    const CliRun again = cli({"meeting", "new", text(m.file), "--disc", text(m.disc)});
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(std::filesystem::last_write_time(m.file), before);
    // Nor is a file that is not a meeting read as one.
    writeFileBytes(m.dir.path() / "list.csv", "a,b\n");
    const CliRun notOne = cli({"meeting", "status", text(m.dir.path() / "list.csv"), "--disc", text(m.disc)});
    EXPECT_EQ(notOne.status, 2);
    EXPECT_TRUE(notOne.err.contains("檔案已損壞或不是股東會檔案") ||
                notOne.err.contains("不是本程式的股東會檔案"))
        << notOne.err.toStdString();
}

namespace {

// The accounts of the hand-made register that have shares, in order.
std::vector<Text> accountsWithShares()
{
    std::vector<Text> accounts;
    for (const Holding &h : kMeetingHoldings)
        if (std::string(h.shares) != "0")
            accounts.push_back(fromUtf8(h.account));
    return accounts;
}

// Checks the accounts in one by one in a child process, writing each acknowledged account
// to `ack` as a line; `before` runs in the child first.
pid_t checkInChild(const std::filesystem::path &disc, const std::filesystem::path &file, int ack,
                   void (*before)())
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    before();
    Disc d(fromUtf8(disc.string()));
    Text error;
    if (!d.open())
        _exit(3);
    std::unique_ptr<Meeting> meeting = Meeting::open(file, d, error);
    if (!meeting)
        _exit(4);
    for (int round = 0;; ++round) {
        for (const Text &account : accountsWithShares()) {
            const DeskAnswer a = meeting->checkIn(account, std::nullopt, {u"1", u"測試"});
            std::string line;
            if (a.counted()) {
                line = toUtf8(account) + "\n";
            } else if (a.outcome == DeskAnswer::NotStored) {
                line = "NOT STORED " + toUtf8(a.message) + "\n";
            } else {
                // Present already: take it back so that the stream goes on.
                meeting->undo(account, u"測試", {u"1", u"測試"});
                continue;
            }
            if (write(ack, line.data(), line.size()) < 0)
                _exit(5);
            if (a.outcome == DeskAnswer::NotStored)
                _exit(0);
        }
    }
}

// The lines a child writes to a pipe, read as they come.
class Lines {
public:
    explicit Lines(int fd) : fd_(fd) {}
    // Reads until there are `atLeast` lines or the pipe ends.
    const std::vector<std::string> &readUntil(size_t atLeast)
    {
        char buffer[4096];
        while (lines_.size() < atLeast) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            partial_.append(buffer, static_cast<size_t>(n));
            for (size_t nl; (nl = partial_.find('\n')) != std::string::npos; partial_.erase(0, nl + 1))
                lines_.push_back(partial_.substr(0, nl));
        }
        return lines_;
    }

private:
    int fd_;
    std::string partial_;
    std::vector<std::string> lines_;
};

void nothing() {}

void smallFileLimit()
{
    // The meeting file and its log may grow by a few pages only; a write beyond fails as
    // on a full disk instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{200 * 1024, 200 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Whether the account is present by the meeting's own count, opened afresh.
std::set<Text> presentAccounts(const MeetingDisc &m)
{
    Disc d(fromUtf8(m.disc.string()));
    EXPECT_TRUE(d.open());
    Text error;
    std::unique_ptr<Meeting> meeting = Meeting::open(m.file, d, error);
    EXPECT_TRUE(meeting) << toUtf8(error);
    std::set<Text> present;
    if (!meeting)
        return present;
    EXPECT_TRUE(meeting->store().integrityOk(error)) << toUtf8(error);
    for (const auto &[account, p] : meeting->state().accounts())
        present.insert(account);
    return present;
}

}  // namespace

// kill -9 in the middle of a stream of check-ins: every check-in acknowledged is there,
// and the file passes the database's integrity check.
TEST(Meeting, KillNineLosesNothingAcknowledged)
{
    MeetingDisc m;
    for (int trial = 0; trial < 3; ++trial) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = checkInChild(m.disc, m.file, pipeFds[1], nothing);
        close(pipeFds[1]);
        // Some acknowledgements, then the kill while it writes the next ones.
        Lines lines(pipeFds[0]);
        const size_t acked = lines.readUntil(5 + 7 * trial).size();
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // What it acknowledged after the lines read is acknowledged too: read them all.
        const std::vector<std::string> &all = lines.readUntil(SIZE_MAX);
        close(pipeFds[0]);
        ASSERT_GE(all.size(), acked);
        // The last acknowledgement of each account decides whether it must be present:
        // the child takes an account back only after it is refused as present.
        const std::set<Text> present = presentAccounts(m);
        ASSERT_FALSE(all.empty());
        EXPECT_TRUE(present.count(fromUtf8(all.back()))) << all.back();
    }
}

// A full disk: the check-in that cannot be stored is refused with the reason, and every
// earlier one is kept.
TEST(Meeting, AFullDiskRefusesTheCheckInAndKeepsEveryEarlierOne)
{
    MeetingDisc m;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = checkInChild(m.disc, m.file, pipeFds[1], smallFileLimit);
    close(pipeFds[1]);
    Lines reader(pipeFds[0]);
    const std::vector<std::string> lines = reader.readUntil(SIZE_MAX);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_FALSE(lines.empty());
    const std::string last = lines.back();
    EXPECT_EQ(last.rfind("NOT STORED 未記錄：股東會檔案 ", 0), 0u) << last;
    EXPECT_NE(last.find("檔案超過系統允許的大小"), std::string::npos) << last;
    ASSERT_GE(lines.size(), 2u);
    const std::set<Text> present = presentAccounts(m);
    EXPECT_TRUE(present.count(fromUtf8(lines[lines.size() - 2]))) << lines[lines.size() - 2];
}

// Two programs on one meeting file at once, checking in the same accounts: each account is
// counted by exactly one of them, the other told it is present already; the file stays whole.
TEST(Meeting, TwoProgramsOnOneFileCountEachAccountOnce)
{
    MeetingDisc m;
    int pipes[2][2];
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(pipe(pipes[c]), 0);
        children[c] = fork();
        if (children[c] == 0) {
            close(pipes[c][0]);
            Disc d(fromUtf8(m.disc.string()));
            Text error;
            std::unique_ptr<Meeting> meeting = d.open() ? Meeting::open(m.file, d, error) : nullptr;
            if (!meeting)
                _exit(3);
            for (const Text &account : accountsWithShares()) {
                const DeskAnswer a = meeting->checkIn(account, std::nullopt, {c == 0 ? u"1" : u"2", {}});
                const std::string line = (a.counted()                               ? "+"
                                          : a.outcome == DeskAnswer::AlreadyPresent ? "="
                                                                                    : "!") +
                                         toUtf8(account) + "\n";
                if (write(pipes[c][1], line.data(), line.size()) < 0)
                    _exit(5);
            }
            _exit(0);
        }
        close(pipes[c][1]);
    }
    std::multiset<std::string> counted;
    for (int c = 0; c < 2; ++c) {
        Lines lines(pipes[c][0]);
        for (const std::string &line : lines.readUntil(SIZE_MAX)) {
            EXPECT_NE(line[0], '!') << line;
            if (line[0] == '+')
                counted.insert(line.substr(1));
        }
        close(pipes[c][0]);
        int status = 0;
        waitpid(children[c], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::multiset<std::string> expected;
    for (const Text &account : accountsWithShares())
        expected.insert(toUtf8(account));
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(presentAccounts(m).size(), expected.size());
}
