// regdisc-meeting-bench: a check-in at the meeting's desk — the account looked up on the
// disc, the event written and synced, the totals — beside the same check-in done by SQLite
// alone (the holder register loaded by `regdisc-bench load`, an indexed lookup and an
// insert, write-ahead log and full sync as the meeting file has). Run by bench/meeting.sh.
// With `desks`, several desks at once on one meeting (a database on a server, or a file):
// each desk a process of its own checking in its share of accounts spread over the
// register; check-ins per second over all desks, and a check-in's median and 99th
// percentile. Run by bench/meeting_server.sh on a meeting already prepared.
//
//   regdisc-meeting-bench DISC DB WORKDIR [CHECKINS]
//   regdisc-meeting-bench desks DISC MEETING DESKS CHECKINS_PER_DESK
#include "datasets/catalogue.h"
#include "disc/opened_disc.h"
#include "engine/field_values.h"
#include "meeting/meeting.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using namespace regdisc;
using namespace regdisc::meeting;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double micros(Clock::time_point from)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
}

struct Figures {
    std::vector<double> values;
    double at(double q)
    {
        std::sort(values.begin(), values.end());
        if (values.empty())
            return 0;
        return values[std::min(values.size() - 1,
                               static_cast<size_t>(q * static_cast<double>(values.size())))];
    }
};

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The accounts of `count` records spread evenly over the holder register.
std::vector<Text> spreadAccounts(const Disc &disc, int count)
{
    std::unique_ptr<Register> reg = disc.openRegister(psmDataSet());
    if (reg->state() != RegisterState::Present)
        throw std::runtime_error("no holder register");
    const std::int64_t records = reg->query().entryCount();
    const FieldSpec &account = fieldOf(psmDataSet().fields, FieldMeaning::Account);
    std::vector<Text> accounts;
    for (int i = 0; i < count; ++i) {
        const Text record = reg->query().readRecord(1 + records * i / count);
        accounts.emplace_back(trimEnd(textOf(account, record)));
    }
    return accounts;
}

bool writeAll(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool readAll(int fd, void *data, size_t size)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

double sinceEpoch(Clock::time_point t)
{
    return std::chrono::duration<double, std::micro>(t.time_since_epoch()).count();
}

// One desk: the meeting opened, a byte on `ready`, then on the byte from `go` its accounts
// checked in one after another; on `out` when its first check-in began and its last ended
// (the monotonic clock is the same in every process), their count and each one's time in
// µs. Returns the process's exit status.
int runDesk(const char *discFolder, const fs::path &location, const std::vector<Text> &accounts, int ready,
            int go, int out)
{
    // A disc of its own: nothing opened by the parent is shared.
    Disc disc(fromUtf8(discFolder));
    if (!disc.open()) {
        std::fprintf(stderr, "desk: %s\n", toUtf8(disc.error()).c_str());
        return 1;
    }
    Text error;
    std::unique_ptr<Meeting> meeting = Meeting::open(location, disc, error);
    if (!meeting) {
        std::fprintf(stderr, "desk: %s\n", toUtf8(error).c_str());
        return 1;
    }
    NoProgress indexing;
    meeting->buildSkipIndex(indexing);  // as a desk's window builds it beside the desk
    // Closed once written: a desk that failed to open leaves the parent an end, not a wait.
    char byte = 1;
    const bool told = writeAll(ready, &byte, 1);
    ::close(ready);
    if (!told || !readAll(go, &byte, 1))
        return 1;
    std::vector<double> times;
    times.reserve(accounts.size());
    const Clock::time_point first = Clock::now();
    Clock::time_point end = first;
    for (const Text &account : accounts) {
        const Clock::time_point start = Clock::now();
        const DeskAnswer answer = meeting->checkIn(account, std::nullopt, {u"1", u"bench"});
        (void)meeting->state().totals();
        end = Clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        if (!answer.counted()) {
            std::fprintf(stderr, "desk: not counted: %s: %s\n", toUtf8(account).c_str(),
                         toUtf8(answer.message).c_str());
            return 1;
        }
    }
    const double span[2] = {sinceEpoch(first), sinceEpoch(end)};
    const std::uint64_t count = times.size();
    if (!writeAll(out, span, sizeof span) || !writeAll(out, &count, sizeof count) ||
        !writeAll(out, times.data(), times.size() * sizeof(double)))
        return 1;
    return 0;
}

int desks(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: regdisc-meeting-bench desks DISC MEETING DESKS CHECKINS_PER_DESK\n");
        return 2;
    }
    const fs::path location = argv[3];
    const int deskCount = std::stoi(argv[4]);
    const int perDesk = std::stoi(argv[5]);
    if (deskCount < 1 || perDesk < 1) {
        std::fprintf(stderr, "DESKS and CHECKINS_PER_DESK must be at least 1\n");
        return 2;
    }
    std::vector<Text> accounts;
    {
        Disc disc(fromUtf8(argv[2]));
        if (!disc.open()) {
            std::fprintf(stderr, "%s\n", toUtf8(disc.error()).c_str());
            return 2;
        }
        accounts = spreadAccounts(disc, deskCount * perDesk);
    }
    // Desk d checks in every deskCount-th account from the d-th, so that every desk works
    // over the whole register and no two desks share an account.
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) {
        std::perror("pipe");
        return 2;
    }
    std::vector<pid_t> children;
    std::vector<int> outs;
    for (int d = 0; d < deskCount; ++d) {
        int out[2];
        if (::pipe(out) != 0) {
            std::perror("pipe");
            return 2;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            std::perror("fork");
            return 2;
        }
        if (pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            ::close(out[0]);
            for (int earlier : outs)
                ::close(earlier);
            std::vector<Text> mine;
            for (size_t i = static_cast<size_t>(d); i < accounts.size(); i += static_cast<size_t>(deskCount))
                mine.push_back(accounts[i]);
            int status = 2;
            try {
                status = runDesk(argv[2], location, mine, ready[1], go[0], out[1]);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "desk: %s\n", e.what());
            }
            std::fflush(nullptr);
            ::_exit(status);
        }
        ::close(out[1]);
        children.push_back(pid);
        outs.push_back(out[0]);
    }
    ::close(ready[1]);
    ::close(go[0]);
    // Every desk has its meeting open before the first check-in.
    int opened = 0;
    for (char byte = 0; opened < deskCount && readAll(ready[0], &byte, 1);)
        ++opened;
    const std::string goes(static_cast<size_t>(deskCount), '\1');
    if (opened == deskCount)
        writeAll(go[1], goes.data(), goes.size());
    ::close(go[1]);

    Figures all;
    double first = 0, last = 0;
    bool whole = opened == deskCount;
    for (size_t d = 0; d < outs.size(); ++d) {
        std::vector<double> times;
        double span[2];
        std::uint64_t count = 0;
        if (whole && readAll(outs[d], span, sizeof span) && readAll(outs[d], &count, sizeof count) &&
            count == static_cast<std::uint64_t>(perDesk)) {
            times.resize(count);
            whole = readAll(outs[d], times.data(), count * sizeof(double));
            first = d == 0 ? span[0] : std::min(first, span[0]);
            last = d == 0 ? span[1] : std::max(last, span[1]);
            all.values.insert(all.values.end(), times.begin(), times.end());
        } else {
            whole = false;
        }
        ::close(outs[d]);
    }
    for (pid_t pid : children) {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            whole = false;
    }
    if (!whole) {
        std::fprintf(stderr, "a desk did not finish its check-ins\n");
        return 1;
    }
    // The meeting opened again counts every check-in of every desk.
    {
        Disc disc(fromUtf8(argv[2]));
        Text error;
        std::unique_ptr<Meeting> meeting = disc.open() ? Meeting::open(location, disc, error) : nullptr;
        if (!meeting || meeting->state().totals().presentAccounts != deskCount * perDesk) {
            std::fprintf(stderr, "the meeting opened again does not count every check-in %s\n",
                         toUtf8(error).c_str());
            return 1;
        }
    }
    const double seconds = (last - first) / 1e6;
    std::printf("%d %d %.2f %.1f %.2f %.2f\n", deskCount, deskCount * perDesk, seconds,
                static_cast<double>(all.values.size()) / seconds, all.at(0.5) / 1000, all.at(0.99) / 1000);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) == "desks")
        return desks(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: regdisc-meeting-bench DISC DB WORKDIR [CHECKINS]\n");
        return 2;
    }
    const fs::path work = argv[3];
    const int count = argc > 4 ? std::stoi(argv[4]) : 2000;
    Disc disc(fromUtf8(argv[1]));
    if (!disc.open()) {
        std::fprintf(stderr, "%s\n", toUtf8(disc.error()).c_str());
        return 2;
    }
    const std::vector<Text> accounts = spreadAccounts(disc, count);

    // Preparing the meeting: the register's total read from start to end, the fingerprint.
    const fs::path file = work / "bench.meeting";
    for (const char *suffix : {"", "-wal", "-shm"})
        fs::remove(file.string() + suffix);
    Text error;
    NoProgress progress;
    auto start = Clock::now();
    if (!Meeting::create(file, disc, {}, progress, error)) {
        std::fprintf(stderr, "%s\n", toUtf8(error).c_str());
        return 2;
    }
    const double prepare = micros(start);
    start = Clock::now();
    std::unique_ptr<Meeting> meeting = Meeting::open(file, disc, error);
    if (meeting) {
        NoProgress indexing;
        meeting->buildSkipIndex(indexing);  // as a desk's window builds it beside the desk
    }
    const double open = micros(start);

    // SQLite alone: the same lookup by account and an event appended, synced.
    const fs::path sqliteEvents = work / "bench-events.sqlite";
    for (const char *suffix : {"", "-wal", "-shm"})
        fs::remove(sqliteEvents.string() + suffix);
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db, "open");
    check(
        sqlite3_exec(db, ("ATTACH '" + sqliteEvents.string() + "' AS m").c_str(), nullptr, nullptr, nullptr),
        db, "attach");
    check(
        sqlite3_exec(db,
                     "PRAGMA m.journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE m.events (seq INTEGER "
                     "PRIMARY KEY, account TEXT UNIQUE, name TEXT, id TEXT, shares INTEGER)",
                     nullptr, nullptr, nullptr),
        db, "schema");
    sqlite3_stmt *find = nullptr, *insert = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT account, name, id, shares FROM psm WHERE account = ?", -1, &find,
                             nullptr),
          db, "prepare");
    check(sqlite3_prepare_v2(db, "INSERT INTO m.events (account, name, id, shares) VALUES (?, ?, ?, ?)", -1,
                             &insert, nullptr),
          db, "prepare");

    RegisterVotes votes(disc);
    votes.buildSkipIndex(progress);  // as the meeting's own
    Figures lookup, checkin, sqliteLookup, sqliteCheckin;
    for (const Text &account : accounts) {
        start = Clock::now();
        const Lookup found = votes.byAccount(account);
        lookup.values.push_back(micros(start));
        if (found.outcome != Lookup::Found)
            throw std::runtime_error("account not found: " + toUtf8(account));

        start = Clock::now();
        const DeskAnswer answer = meeting->checkIn(account, std::nullopt, {u"1", u"bench"});
        (void)meeting->state().totals();
        checkin.values.push_back(micros(start));
        if (!answer.counted())
            throw std::runtime_error("not counted: " + toUtf8(answer.message));

        const std::string key = toUtf8(account);
        start = Clock::now();
        sqlite3_bind_text(find, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(find), db, "find");
        sqliteLookup.values.push_back(micros(start));
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
        for (int c = 0; c < 4; ++c)
            sqlite3_bind_value(insert, c + 1, sqlite3_column_value(find, c));
        check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
        sqlite3_reset(find);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        sqliteCheckin.values.push_back(micros(start));
    }
    sqlite3_finalize(find);
    sqlite3_finalize(insert);
    sqlite3_close(db);

    // The sync alone: a page written and synced in the same folder.
    Figures sync;
    {
        const fs::path probe = work / "bench-sync.tmp";
        const int fd = ::open(probe.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        std::string page(4096, 'x');
        for (int i = 0; i < 200 && fd >= 0; ++i) {
            start = Clock::now();
            if (::pwrite(fd, page.data(), page.size(), static_cast<off_t>(i) * 4096) < 0 ||
                ::fdatasync(fd) != 0)
                break;
            sync.values.push_back(micros(start));
        }
        if (fd >= 0)
            ::close(fd);
        fs::remove(probe);
    }

    // Opening the meeting again: every event replayed and the totals recounted.
    meeting.reset();
    start = Clock::now();
    meeting = Meeting::open(file, disc, error);
    const double reopen = micros(start);
    if (!meeting || meeting->state().totals().presentAccounts != count)
        throw std::runtime_error("the reopened meeting does not count every check-in");

    std::printf("records %lld, check-ins %d\n", static_cast<long long>(meeting->binding().records), count);
    std::printf("prepare (total read, fingerprint)   %10.1f ms\n", prepare / 1000);
    std::printf("open (skip index built)             %10.1f ms\n", open / 1000);
    std::printf("reopen (%d events replayed)       %10.1f ms\n", count, reopen / 1000);
    std::printf("%-36s %10s %10s %10s %10s %8s\n", "µs", "regdisc", "p99", "sqlite", "p99", "ratio");
    const auto row = [](const char *what, Figures &ours, Figures &theirs) {
        const double m = ours.at(0.5), t = theirs.at(0.5);
        std::printf("%-36s %10.1f %10.1f %10.1f %10.1f %8.2f\n", what, m, ours.at(0.99), t, theirs.at(0.99),
                    t > 0 ? m / t : 0);
    };
    row("lookup by account", lookup, sqliteLookup);
    row("check-in (lookup, write, sync, totals)", checkin, sqliteCheckin);
    std::printf("%-36s %10.1f %10.1f\n", "a page written and synced alone", sync.at(0.5), sync.at(0.99));
    return 0;
}
