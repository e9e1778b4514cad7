// The meeting on a PostgreSQL server: a throw-away cluster (initdb and pg_ctl in a
// temporary folder, as an unprivileged user, on a local socket only) for the whole run.
// The same steps on a file and on the server agree; the copy from one to the other loses
// nothing; two desks checking one account in count it once; desks in parallel with a
// server restart among them count every account once and lose nothing acknowledged; a
// desk that loses the server says so, stores nothing, and carries on when it is back.
#include "meeting_fixture.h"

#include "meeting/meeting.h"

#include <QJsonArray>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <glob.h>
#include <map>
#include <pwd.h>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace regdisc;
using namespace regdisc::meeting;
using namespace regdisc::test;

namespace {

struct Ran {
    int status = -1;
    std::string output;
};

// `folder`: where it runs (the server's own user may not enter the test's folder).
Ran runProgram(const QString &program, const QStringList &args, const QString &folder = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return {-1, program.toStdString() + " did not start"};
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, program.toStdString() + " did not end"};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll().toStdString()};
}

// A PostgreSQL cluster of its own in a temporary folder, reached only by the socket there.
class PgServer {
public:
    PgServer()
    {
        glob_t found{};
        if (glob("/usr/lib/postgresql/*/bin/pg_ctl", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
            bin_ = QString::fromLocal8Bit(found.gl_pathv[found.gl_pathc - 1]).section('/', 0, -2);
        globfree(&found);
        if (bin_.isEmpty()) {
            problem_ = "PostgreSQL's initdb and pg_ctl are not in /usr/lib/postgresql/*/bin: install the "
                       "postgresql package (scripts/install-deps.sh does)";
            return;
        }
        // A short path: the socket's name must fit in a socket address.
        char folder[] = "/tmp/regdisc-pg-XXXXXX";
        if (!mkdtemp(folder)) {
            problem_ = "no temporary folder";
            return;
        }
        dir_ = QString::fromLocal8Bit(folder);
        if (getuid() == 0) {
            // The server refuses to run as root: the folder is nobody's, and so is the server.
            const passwd *nobody = getpwnam("nobody");
            if (!nobody || chown(folder, nobody->pw_uid, nobody->pw_gid) != 0) {
                problem_ = "cannot hand the cluster's folder to the user nobody";
                return;
            }
            asNobody_ = true;
        }
        guard();
        const Ran init = asOwner("initdb", {"-D", dir_ + "/data", "-A", "trust", "-U", "regdisc", "-E",
                                            "UTF8", "--locale=C", "--no-sync"});
        if (init.status != 0) {
            problem_ = "initdb failed: " + init.output;
            return;
        }
        // The role desk logs in with a password over the socket; every other one is trusted.
        const std::string hba = dir_.toStdString() + "/data/pg_hba.conf";
        std::stringstream trusted;
        trusted << std::ifstream(hba).rdbuf();
        std::ofstream(hba) << "local all desk scram-sha-256\n" << trusted.str();
        if (!start())
            return;
    }
    ~PgServer()
    {
        if (running_)
            asOwner("pg_ctl", {"-D", dir_ + "/data", "-m", "immediate", "-w", "stop"});
        if (!dir_.isEmpty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_.toStdString(), ignored);
        }
        if (guard_ > 0) {
            close(guardPipe_);
            waitpid(guard_, nullptr, 0);
        }
    }
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    // Empty when the server runs; else what went wrong.
    const std::string &problem() const { return problem_; }

    bool start()
    {
        // fsync off: the cluster is thrown away, and a restart here is a clean one.
        const Ran r = asOwner("pg_ctl", {"-D", dir_ + "/data", "-l", dir_ + "/log", "-w", "-t", "30", "-o",
                                         "-c listen_addresses='' -c unix_socket_directories=" + dir_ +
                                             " -c fsync=off -c max_connections=40",
                                         "start"});
        running_ = r.status == 0;
        if (!running_)
            problem_ = "pg_ctl start failed: " + r.output;
        return running_;
    }
    bool stop()
    {
        const Ran r = asOwner("pg_ctl", {"-D", dir_ + "/data", "-m", "fast", "-w", "-t", "30", "stop"});
        running_ = r.status != 0;
        if (running_)
            problem_ = "pg_ctl stop failed: " + r.output;
        return !running_;
    }

    // A new database (of `owner`) and the URL of it.
    QString database(const QString &name, const QString &owner = "regdisc")
    {
        const Ran r = runProgram(bin_ + "/createdb", {"-h", dir_, "-U", "regdisc", "-O", owner, name});
        EXPECT_EQ(r.status, 0) << r.output;
        return "postgresql://" + owner + "@/" + name + "?host=" + dir_;
    }
    void sql(const QString &statement)
    {
        const Ran r = runProgram(bin_ + "/psql", {"-h", dir_, "-U", "regdisc", "-d", "postgres", "-v",
                                                  "ON_ERROR_STOP=1", "-c", statement});
        EXPECT_EQ(r.status, 0) << r.output;
    }

private:
    // Should this program end without its destructor (a crash, the test's time limit), a
    // shell waiting on a pipe from it stops the server and removes the folder.
    void guard()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        const std::string stop = (asNobody_ ? "runuser -u nobody -- " : "") + bin_.toStdString() +
                                 "/pg_ctl -D " + dir_.toStdString() + "/data -m immediate stop";
        const std::string script =
            "cat >/dev/null; " + stop + " >/dev/null 2>&1; rm -rf " + dir_.toStdString();
        guard_ = fork();
        if (guard_ == 0) {
            dup2(fds[0], 0);
            if (chdir("/") == 0)
                execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[0]);
        guardPipe_ = fds[1];
    }

    Ran asOwner(const QString &program, QStringList args)
    {
        if (!asNobody_)
            return runProgram(bin_ + "/" + program, args, dir_);
        return runProgram("runuser", QStringList{"-u", "nobody", "--", bin_ + "/" + program} + args, dir_);
    }

    QString bin_, dir_;
    bool asNobody_ = false, running_ = false;
    pid_t guard_ = -1;
    int guardPipe_ = -1;
    std::string problem_;
};

PgServer *theServer = nullptr;

// The one server of the run: started at the first test that needs it, stopped at the end
// (after a failed test too).
PgServer &server()
{
    if (!theServer)
        theServer = new PgServer;
    return *theServer;
}

class ServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        delete theServer;
        theServer = nullptr;
    }
};
[[maybe_unused]] const auto *const environment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

#define ASSERT_SERVER() ASSERT_TRUE(server().problem().empty()) << server().problem()

QString text(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

// The events as the report lists them, without the moment each was stored.
QJsonArray eventsOf(const QString &where)
{
    QJsonArray events = meetingRun(where, {"report", "--events"}).json()["events"].toArray();
    for (QJsonValueRef e : events) {
        QJsonObject o = e.toObject();
        o.remove("at");
        e = o;
    }
    return events;
}

}  // namespace

// The same steps on a file and on the server: the same answers, totals and events; the
// meeting copied to the server and back is the same meeting.
TEST(MeetingServer, TheSameStepsAgreeWithAFileAndTheCopyLosesNothing)
{
    ASSERT_SERVER();
    TempDir dir;
    const std::filesystem::path disc = dir.path() / "disc";
    writeRegister(disc, kMeetingHoldings);
    const QString file = text(dir.path() / "agm.meeting");
    const QString db = server().database("same_steps");
    for (const QString &where : {file, db}) {
        const CliRun made = cli(newMeetingArgs(where, disc));
        ASSERT_EQ(made.status, 0) << made.err.toStdString();
    }
    const struct {
        QStringList args;
        int status;
    } steps[] = {
        {{"checkin", "--account", "10000000003"}, 0},
        {{"checkin", "--account", "10000000003", "--desk", "2"}, 1},
        {{"checkin", "--account", "10000000007", "--proxy-name", "李代理", "--proxy-id", "P100000001"}, 0},
        {{"checkin", "--account", "10000000008", "--proxy-name", "李代理", "--proxy-id", "P100000001"}, 0},
        {{"checkin", "--account", "10000000010", "--desk", "3"}, 0},
        {{"undo", "--account", "10000000010", "--reason", "誤刷"}, 0},
        {{"checkin", "--account", "10000000002"}, 0},
        // 王一's second account, without shares: present, no share more.
        {{"checkin", "--account", "10000000011"}, 0},
        {{"checkin", "--account", "99999999999"}, 1},
    };
    for (const auto &step : steps) {
        const CliRun onFile = meetingRun(file, step.args), onServer = meetingRun(db, step.args);
        EXPECT_EQ(onServer.status, step.status)
            << step.args.join(' ').toStdString() << onServer.err.toStdString();
        EXPECT_EQ(onFile.status, step.status) << step.args.join(' ').toStdString();
        QJsonObject a = onFile.json(), b = onServer.json();
        a.remove("earlier");
        b.remove("earlier");
        a["message"] = a["message"].toString().section("：", 0, 0);
        b["message"] = b["message"].toString().section("：", 0, 0);
        EXPECT_EQ(a, b) << step.args.join(' ').toStdString();
    }
    // 王二 300, 李代理 for two holders 45 capped at 30, 王一 318 and 0.
    const QJsonObject status = meetingRun(db, {"status"}).json();
    EXPECT_EQ(status["presentAccounts"].toInteger(), 5);
    EXPECT_EQ(status["presentShares"].toInteger(), 648);
    EXPECT_EQ(status["overCap"].toInteger(), 15);
    EXPECT_EQ(status, meetingRun(file, {"status"}).json());
    const QJsonArray events = eventsOf(db);
    ASSERT_EQ(events.size(), 7);
    EXPECT_EQ(events, eventsOf(file));
    EXPECT_EQ(events[4].toObject()["reason"].toString(), "誤刷");
    EXPECT_EQ(events[3].toObject()["desk"].toString(), "3");

    // The server's meeting to a file, that file to a second database: the same meeting.
    const QString back = text(dir.path() / "back.meeting");
    const CliRun copied = cli({"meeting", "copy", db, back, "--json"});
    ASSERT_EQ(copied.status, 0) << copied.err.toStdString();
    EXPECT_EQ(copied.json()["events"].toInt(), 7);
    const QString second = server().database("copied");
    ASSERT_EQ(cli({"meeting", "copy", back, second}).status, 0);
    const QJsonArray full = meetingRun(db, {"report", "--events"}).json()["events"].toArray();
    for (const QString &where : {back, second}) {
        EXPECT_EQ(meetingRun(where, {"report", "--events"}).json()["events"].toArray(), full)
            << where.toStdString();
        EXPECT_EQ(meetingRun(where, {"status"}).json(), status) << where.toStdString();
        EXPECT_EQ(meetingRun(where, {"report"}).json(), meetingRun(db, {"report"}).json());
    }
    // The copy goes on where the meeting was: the next seq follows the copied ones.
    EXPECT_EQ(meetingRun(second, {"checkin", "--account", "10000000009"}).status, 0);
    EXPECT_EQ(
        meetingRun(second, {"report", "--events"}).json()["events"].toArray()[7].toObject()["seq"].toInt(),
        8);

    // A database that holds a meeting is not made or copied over; a file is not replaced.
    const CliRun again = cli({"meeting", "new", db, "--disc", text(disc)});
    EXPECT_EQ(again.status, 2);
    EXPECT_TRUE(again.err.contains("已有一場股東會，不會取代")) << again.err.toStdString();
    const CliRun over = cli({"meeting", "copy", file, second});
    EXPECT_EQ(over.status, 2);
    EXPECT_TRUE(over.err.contains("已有一場股東會，不會取代")) << over.err.toStdString();
    EXPECT_EQ(meetingRun(second, {"status"}).json()["presentAccounts"].toInteger(), 6);
    EXPECT_EQ(cli({"meeting", "copy", db, file}).status, 2);

    // A database without a meeting, a password in the URL (never shown).
    const QString empty = server().database("empty");
    const CliRun none = cli({"meeting", "status", empty, "--disc", text(disc)});
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.err.contains("沒有本程式的股東會")) << none.err.toStdString();
    for (const QString &withPassword :
         {QString(db).replace("regdisc@", "regdisc:s3cret@"), db + "&bogus=1&password=s3cret"}) {
        const CliRun password = cli({"meeting", "status", withPassword, "--disc", text(disc)});
        EXPECT_EQ(password.status, 2);
        EXPECT_TRUE(password.err.contains("密碼不可寫在網址中")) << password.err.toStdString();
        EXPECT_FALSE(password.err.contains("s3cret")) << password.err.toStdString();
    }
}

// Two desks that both saw the account absent: the first counts it, the second is told
// who was first.
TEST(MeetingServer, TwoDesksCheckingOneAccountInCountItOnce)
{
    ASSERT_SERVER();
    TempDir dir;
    const std::filesystem::path disc = dir.path() / "disc";
    writeRegister(disc, kMeetingHoldings);
    const QString db = server().database("two_desks");
    ASSERT_EQ(cli({"meeting", "new", db, "--disc", text(disc), "--no-vote", "10000000001"}).status, 0);
    Disc d(fromUtf8(disc.string()));
    ASSERT_TRUE(d.open());
    Text error;
    std::unique_ptr<Meeting> one = Meeting::open(db.toStdString(), d, error);
    ASSERT_TRUE(one) << toUtf8(error);
    std::unique_ptr<Meeting> two = Meeting::open(db.toStdString(), d, error);
    ASSERT_TRUE(two) << toUtf8(error);
    EXPECT_TRUE(one->checkIn(u"10000000003", std::nullopt, {u"1", u"甲"}).counted());
    const DeskAnswer second = two->checkIn(u"10000000003", Proxy{u"陳代理", u"B100000001"}, {u"2", u"乙"});
    EXPECT_EQ(second.outcome, DeskAnswer::AlreadyPresent);
    ASSERT_TRUE(second.earlier);
    EXPECT_EQ(second.earlier->desk, u"1");
    EXPECT_NE(second.message.find(u"於報到處 1 以本人報到，不重複計算"), Text::npos)
        << toUtf8(second.message);
    EXPECT_EQ(two->state().totals().presentShares, 300);
    EXPECT_EQ(meetingRun(db, {"status"}).json()["presentShares"].toInteger(), 300);

    // The proxy cap across desks: one proxy for two holders at two desks.
    EXPECT_TRUE(one->checkIn(u"10000000007", Proxy{u"李代理", u"P100000001"}, {u"1", u"甲"}).counted());
    const DeskAnswer capped = two->checkIn(u"10000000008", Proxy{u"李代理", u"P100000001"}, {u"2", u"乙"});
    EXPECT_TRUE(capped.counted());
    EXPECT_NE(capped.message.find(u"此代理人代理 2 戶共 45 股"), Text::npos) << toUtf8(capped.message);
    ASSERT_TRUE(one->refresh(error)) << toUtf8(error);
    EXPECT_EQ(one->state().totals().presentShares, 330);
    EXPECT_EQ(two->state().totals().presentShares, 330);
}

// A desk that loses the server says so and stores nothing; when the server is back it
// carries on.
TEST(MeetingServer, ADeskThatLosesTheServerSaysSoAndCarriesOn)
{
    ASSERT_SERVER();
    TempDir dir;
    const std::filesystem::path disc = dir.path() / "disc";
    writeRegister(disc, kMeetingHoldings);
    const QString db = server().database("lost");
    ASSERT_EQ(cli({"meeting", "new", db, "--disc", text(disc), "--no-vote", "10000000001"}).status, 0);
    Disc d(fromUtf8(disc.string()));
    ASSERT_TRUE(d.open());
    Text error;
    std::unique_ptr<Meeting> desk = Meeting::open(db.toStdString(), d, error);
    ASSERT_TRUE(desk) << toUtf8(error);
    EXPECT_TRUE(desk->checkIn(u"10000000003", std::nullopt, {u"1", u"甲"}).counted());

    ASSERT_TRUE(server().stop()) << server().problem();
    const DeskAnswer lost = desk->checkIn(u"10000000004", std::nullopt, {u"1", u"甲"});
    const CliRun lostCli = meetingRun(db, {"checkin", "--account", "10000000005", "--disc", text(disc)});
    const bool restarted = server().start();
    ASSERT_TRUE(restarted) << server().problem();
    EXPECT_EQ(lost.outcome, DeskAnswer::NotStored);
    EXPECT_EQ(
        lost.message.rfind(u"未記錄：股東會資料庫 " + db.toStdU16String() + u"：無法連線到資料庫伺服器", 0),
        0u)
        << toUtf8(lost.message);
    EXPECT_EQ(desk->state().totals().presentShares, 300);
    EXPECT_EQ(lostCli.status, 2);
    EXPECT_TRUE(lostCli.err.contains("無法連線到資料庫伺服器")) << lostCli.err.toStdString();

    EXPECT_TRUE(desk->checkIn(u"10000000004", std::nullopt, {u"1", u"甲"}).counted());
    const QJsonObject status = meetingRun(db, {"status"}).json();
    EXPECT_EQ(status["presentAccounts"].toInteger(), 2);
    EXPECT_EQ(status["presentShares"].toInteger(), 450);
}

namespace {

// The load test's register: 16,000 accounts, account i holding i % 7 + 1 shares.
constexpr int kAccounts = 16000, kDesks = 8, kShared = 100;

std::string loadAccount(int i)
{
    return std::to_string(20000000000LL + i);
}

// What a desk scans: its own 2,000 accounts and the first 100 of the next desk's, each of
// those just before its own of the same place, so that the two desks scan it together.
std::vector<std::string> deskAccounts(int desk)
{
    const int each = kAccounts / kDesks, next = (desk + 1) % kDesks;
    std::vector<std::string> accounts;
    for (int i = 0; i < each; ++i) {
        if (i < kShared)
            accounts.push_back(loadAccount(next * each + i));
        accounts.push_back(loadAccount(desk * each + i));
    }
    return accounts;
}

// A desk in a child process: each account checked in, one line per answer to `out` —
// "C account" counted, "A account desk" present before (at that desk), "N account" not
// stored (then tried again, as the clerk would).
[[noreturn]] void deskChild(const std::filesystem::path &disc, const std::string &db, int desk, int out)
{
    Disc d(fromUtf8(disc.string()));
    Text error;
    if (!d.open())
        _exit(3);
    std::unique_ptr<Meeting> meeting;
    for (int tries = 0; !meeting && tries < 200; ++tries)
        if (!(meeting = Meeting::open(db, d, error)))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!meeting)
        _exit(4);
    const Text deskName = fromUtf8(std::to_string(desk));
    for (const std::string &account : deskAccounts(desk)) {
        for (int tries = 0;; ++tries) {
            const DeskAnswer a = meeting->checkIn(fromUtf8(account), std::nullopt, {deskName, u"測試"});
            std::string line;
            if (a.counted())
                line = "C " + account;
            else if (a.outcome == DeskAnswer::AlreadyPresent && a.earlier)
                line = "A " + account + " " + toUtf8(a.earlier->desk);
            else if (a.outcome == DeskAnswer::NotStored)
                line = "N " + account;
            else
                line = "? " + account + " " + toUtf8(a.message);
            line += "\n";
            if (write(out, line.data(), line.size()) < 0)
                _exit(5);
            if (a.outcome != DeskAnswer::NotStored)
                break;
            if (tries > 300)
                _exit(6);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    _exit(0);
}

}  // namespace

// Eight desks in parallel, 5% of the accounts scanned at two desks, and the server restarted
// in the middle: every account once, the totals a full count, nothing acknowledged lost.
TEST(MeetingServer, DesksInParallelThroughARestartCountEveryAccountOnce)
{
    ASSERT_SERVER();
    TempDir dir;
    const std::filesystem::path disc = dir.path() / "disc";
    std::deque<std::string> strings;  // what the holdings point into
    std::vector<Holding> holdings;
    std::int64_t expectedShares = 0;
    for (int i = 0; i < kAccounts; ++i) {
        const std::string &account = strings.emplace_back(loadAccount(i));
        const std::string &name = strings.emplace_back("股東" + std::to_string(i));
        const std::string &id = strings.emplace_back("B" + std::to_string(200000000 + i));
        const std::string &shares = strings.emplace_back(std::to_string(i % 7 + 1));
        holdings.push_back({account.c_str(), name.c_str(), id.c_str(), shares.c_str(), shares.c_str()});
        expectedShares += i % 7 + 1;
    }
    writeRegister(disc, holdings);
    const QString db = server().database("load");
    const CliRun made = cli({"meeting", "new", db, "--disc", text(disc)});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::vector<pid_t> desks;
    for (int desk = 0; desk < kDesks; ++desk) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            deskChild(disc, db.toStdString(), desk, pipeFds[1]);
        }
        desks.push_back(pid);
    }
    close(pipeFds[1]);
    // A third of the answers, then the restart while the desks go on.
    std::vector<std::string> lines;
    std::string partial;
    bool restarted = false, restartOk = true;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        partial.append(buffer, static_cast<size_t>(n));
        for (size_t nl; (nl = partial.find('\n')) != std::string::npos; partial.erase(0, nl + 1))
            lines.push_back(partial.substr(0, nl));
        if (!restarted && lines.size() >= kAccounts / 3) {
            restarted = true;
            restartOk = server().stop() && server().start();
        }
    }
    close(pipeFds[0]);
    for (pid_t pid : desks) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ASSERT_TRUE(restarted);
    ASSERT_TRUE(restartOk) << server().problem();

    std::map<std::string, int> counted;
    std::set<std::string> answered;
    for (const std::string &line : lines) {
        EXPECT_NE(line[0], '?') << line;
        const std::string account = line.substr(2, 11);
        if (line[0] == 'C')
            ++counted[account];
        if (line[0] == 'C' || line[0] == 'A')
            answered.insert(account);
        // Present before: at one of the two desks that scan the account.
        if (line[0] == 'A') {
            const int owner = static_cast<int>(std::stoll(account) - 20000000000LL) / (kAccounts / kDesks);
            const std::string desk = line.substr(14);
            EXPECT_TRUE(desk == std::to_string(owner) ||
                        desk == std::to_string((owner + kDesks - 1) % kDesks))
                << line;
        }
    }
    EXPECT_EQ(answered.size(), static_cast<size_t>(kAccounts));
    for (const auto &[account, times] : counted)
        EXPECT_EQ(times, 1) << account;

    // The meeting opened afresh: every account once, the totals a full count.
    Disc d(fromUtf8(disc.string()));
    ASSERT_TRUE(d.open());
    Text error;
    std::unique_ptr<Meeting> meeting = Meeting::open(db.toStdString(), d, error);
    ASSERT_TRUE(meeting) << toUtf8(error);
    std::set<std::string> present;
    for (const auto &[account, p] : meeting->state().accounts())
        present.insert(toUtf8(account));
    EXPECT_EQ(present.size(), static_cast<size_t>(kAccounts));
    for (const auto &[account, times] : counted)
        EXPECT_TRUE(present.count(account)) << account << " acknowledged but not present";
    std::vector<Event> events;
    ASSERT_TRUE(meeting->events(events, error)) << toUtf8(error);
    EXPECT_EQ(events.size(), static_cast<size_t>(kAccounts));
    const Totals &t = meeting->state().totals();
    EXPECT_EQ(t.presentAccounts, kAccounts);
    EXPECT_EQ(t.presentShares, expectedShares);
    EXPECT_EQ(t.votingTotal, expectedShares);
    EXPECT_TRUE(meeting->state().recount() == t);
}

// A role with a password: libpq finds none here, so the program asks; the password is used
// and never shown. Without a way to ask (no terminal), the login is refused and said so.
TEST(MeetingServer, APasswordIsAskedForAndNeverShown)
{
    ASSERT_SERVER();
    TempDir dir;
    const std::filesystem::path disc = dir.path() / "disc";
    writeRegister(disc, kMeetingHoldings);
    server().sql("CREATE ROLE desk LOGIN PASSWORD 'k9-Secret'");
    const QString db = server().database("with_password", "desk");
    const CliRun noTerminal = cli({"meeting", "new", db, "--disc", text(disc)});
    EXPECT_EQ(noTerminal.status, 2);
    EXPECT_TRUE(noTerminal.err.contains("股東會資料庫 " + db + "：無法登入")) << noTerminal.err.toStdString();

    Disc d(fromUtf8(disc.string()));
    ASSERT_TRUE(d.open());
    std::vector<Text> asked;
    const auto prompt = [&](QString answer) {
        return [&asked, answer](const Text &where) -> std::optional<QString> {
            asked.push_back(where);
            return answer;
        };
    };
    Text error;
    NoProgress progress;
    MeetingStore::setPasswordPrompt(prompt("wrong"));
    EXPECT_FALSE(Meeting::create(db.toStdString(), d, {}, progress, error));
    EXPECT_NE(error.find(u"無法登入"), Text::npos) << toUtf8(error);
    MeetingStore::setPasswordPrompt(prompt("k9-Secret"));
    std::unique_ptr<Meeting> meeting = Meeting::create(db.toStdString(), d, {}, progress, error);
    MeetingStore::setPasswordPrompt(nullptr);
    ASSERT_TRUE(meeting) << toUtf8(error);
    EXPECT_TRUE(meeting->checkIn(u"10000000003", std::nullopt, {u"1", u"甲"}).counted());
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked.front(), u"股東會資料庫 " + db.toStdU16String());
    EXPECT_EQ(error.find(u"Secret"), Text::npos);
}
