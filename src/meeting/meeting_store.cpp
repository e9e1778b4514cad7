#include "meeting/meeting_store.h"

#include "output/output_file.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <map>
#include <optional>

namespace regdisc::meeting {

namespace {

// The version of the schema written into every meeting.
constexpr int kSchemaVersion = 1;

QString q(const Text &t)
{
    return QString::fromStdU16String(t);
}
Text t(const QVariant &v)
{
    return v.toString().toStdU16String();
}

// The text kept in the kind column; kindOf tries each kind against it, so the two stay in step.
const char *kindName(EventKind kind)
{
    switch (kind) {
    case EventKind::CheckIn:
        return "checkin";
    case EventKind::Undo:
        return "undo";
    case EventKind::ElectronicVote:
        return "evote";
    }
    return "";
}

std::optional<EventKind> kindOf(const QString &name)
{
    for (EventKind k : {EventKind::CheckIn, EventKind::Undo, EventKind::ElectronicVote})
        if (name == QLatin1String(kindName(k)))
            return k;
    return std::nullopt;
}

// The schema, one statement each. The events are the meeting; the settings and the two
// lists are written once, when it is prepared.
const char *const kSchema[] = {
    "CREATE TABLE meeting_settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE accounts_without_vote (account TEXT PRIMARY KEY)",
    "CREATE TABLE exempt_proxies (proxy_id TEXT PRIMARY KEY)",
    "CREATE TABLE events (seq INTEGER PRIMARY KEY, at TEXT NOT NULL, desk TEXT NOT NULL, "
    "operator TEXT NOT NULL, kind TEXT NOT NULL, account TEXT NOT NULL, name TEXT NOT NULL, "
    "holder_id TEXT NOT NULL, shares BIGINT NOT NULL, by_proxy INTEGER NOT NULL, proxy_name TEXT NOT NULL, "
    "proxy_id TEXT NOT NULL, reason TEXT NOT NULL, undoes BIGINT NOT NULL)",
};

// What differs on a database server, all in one place: seq is given by the program in
// both (one more than the last, under the write lock), the primary key keeps two desks
// from taking one; the write lock is the events table's, taken at the start.
QString dialect(const char *statement, bool server)
{
    // On a server seq becomes BIGINT; every other statement is the same for both backends.
    QString sql = QString::fromLatin1(statement);
    if (server)
        sql.replace(QLatin1String("seq INTEGER PRIMARY KEY"), QLatin1String("seq BIGINT PRIMARY KEY"));
    return sql;
}
// SQLite takes the write lock when the transaction begins rather than at its first write, so what
// is read after it still holds at commit.
const char *const kBeginWrite = "BEGIN IMMEDIATE";
// PostgreSQL's SHARE ROW EXCLUSIVE conflicts with itself, so a second desk's lock waits until the
// first commits; plain reads of the table are not blocked.
const char *const kBeginWriteOnServer[] = {"BEGIN", "LOCK TABLE events IN SHARE ROW EXCLUSIVE MODE"};

MeetingStore::PasswordPrompt &passwordPrompt()
{
    // One prompt for every store in the process; setPasswordPrompt replaces it.
    static MeetingStore::PasswordPrompt prompt;
    return prompt;
}

constexpr const char *kInsertEvent =
    "INSERT INTO events (seq, at, desk, operator, kind, account, name, holder_id, shares, by_proxy, "
    "proxy_name, proxy_id, reason, undoes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

}  // namespace

MeetingStore::MeetingStore()
{
    // Each store gets its own Qt connection name (regdisc-meeting-0, regdisc-meeting-1, …), so two
    // stores, even on different threads, never share one; the counter is atomic so stores made at
    // once take different numbers.
    static std::atomic<int> next{0};
    connection_ = QStringLiteral("regdisc-meeting-%1").arg(next++);
}

MeetingStore::~MeetingStore()
{
    close();
}

void MeetingStore::close()
{
    // A store that was never opened has nothing to close.
    if (!QSqlDatabase::contains(connection_))
        return;
    {
        // The handle lives only in this scope: Qt's removeDatabase expects no QSqlDatabase copy of
        // the connection to remain.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

Text MeetingStore::where() const
{
    return (server_ ? u"股東會資料庫 " : u"股東會檔案 ") + path_.u16string();
}

void MeetingStore::setPasswordPrompt(PasswordPrompt prompt)
{
    passwordPrompt() = std::move(prompt);
}

bool MeetingStore::isServer(const std::filesystem::path &location)
{
    const std::string s = location.string();
    // rfind at position 0 matches only at the start, so a file path containing the text elsewhere
    // is not taken for a server.
    return s.rfind("postgresql://", 0) == 0 || s.rfind("postgres://", 0) == 0;
}

Text MeetingStore::failure(const QSqlError &e) const
{
    if (server_) {
        // PostgreSQL's SQLSTATE codes.
        const QString code = e.nativeErrorCode();
        const Text detail = e.text().simplified().toStdU16String();
        Text reason;
        // Code 42P07 comes from a CREATE TABLE that finds the table, which create() reports as a
        // meeting already there. A code starting with 28 or a message mentioning the password is a
        // login failure, codes starting with 08 or 57P, connection errors or no code at all mean
        // the server is unreachable, and anything else is a read or write error with the server's
        // text.
        if (code == QLatin1String("42P07"))
            reason = u"已有一場股東會，不會取代";
        else if (code.startsWith(QLatin1String("28")) || detail.find(u"password") != Text::npos)
            reason = u"無法登入（" + detail + u"；密碼請放在 .pgpass 密碼檔或 PGSERVICE 服務檔）";
        else if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")) ||
                 e.type() == QSqlError::ConnectionError || code.isEmpty())
            reason = u"無法連線到資料庫伺服器（" + detail + u"）";
        else
            reason = u"讀寫錯誤（" + detail + u"）";
        return where() + u"：" + reason;
    }
    // SQLite's result codes (the primary code in the low byte of an extended one).
    const int code = e.nativeErrorCode().toInt() & 0xFF;
    Text reason;
    switch (code) {
    case 13:  // SQLITE_FULL
    case 10:  // SQLITE_IOERR: a write the system refused, most often for want of space
        // A full disk is given as ENOSPC; for other I/O errors likelyWriteError chooses the errno
        // from the file's path.
        reason = outputReason(code == 13 ? ENOSPC : likelyWriteError(path_));
        break;
    case 8:  // SQLITE_READONLY
        reason = u"唯讀，無法寫入";
        break;
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        reason = u"正由其他程式使用中，請稍後再試";
        break;
    case 11:  // SQLITE_CORRUPT
    case 26:  // SQLITE_NOTADB
        reason = u"檔案已損壞或不是股東會檔案";
        break;
    case 14:  // SQLITE_CANTOPEN
        reason = u"無法開啟";
        break;
    default:
        reason = u"讀寫錯誤（" + e.text().toStdU16String() + u"）";
    }
    return where() + u"：" + reason;
}

bool MeetingStore::exec(const QString &sql, Text &error)
{
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // Checked before querying so a lost server connection is reported through its own last error.
    if (!db.isOpen()) {  // a connection to a server that could not be made again
        error = failure(db.lastError());
        return false;
    }
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    error = failure(query.lastError());
    return false;
}

bool MeetingStore::openServer(Text &error)
{
    // postgresql://[user@]host[:port]/dbname[?host=/socket/folder][&port=N][&service=NAME]
    const QString url = QString::fromStdString(path_.string());
    QString rest = url.mid(url.indexOf(QLatin1String("://")) + 3), query;
    if (const qsizetype mark = rest.indexOf(u'?'); mark >= 0) {
        query = rest.mid(mark + 1);
        rest.truncate(mark);
    }
    const auto decoded = [](const QString &part) { return QUrl::fromPercentEncoding(part.toUtf8()); };
    const qsizetype slash = rest.indexOf(u'/');
    QString authority = slash < 0 ? rest : rest.left(slash);
    const QString dbname = slash < 0 ? QString() : decoded(rest.mid(slash + 1));
    QString user, host = authority, port, service, unknown;
    bool passwordGiven = false;
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        // A password counts as given when the user part holds a colon (user:secret@host) or when a
        // password parameter appears.
        passwordGiven = authority.left(at).contains(u':');
        user = decoded(authority.left(at));
        host = authority.mid(at + 1);
    }
    // The bracket test keeps an IPv6 host such as [::1] whole when no port follows it.
    if (const qsizetype colon = host.lastIndexOf(u':'); colon >= 0 && !host.endsWith(u']')) {
        port = host.mid(colon + 1);
        host.truncate(colon);
    }
    host = decoded(host);
    // host, port, user and service override what the URL part gave; of any other key only the
    // first is kept, for the error.
    for (const QString &pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0), value = decoded(pair.section(u'=', 1));
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("port"))
            port = value;
        else if (key == QLatin1String("user"))
            user = value;
        else if (key == QLatin1String("service"))
            service = value;
        else if (key == QLatin1String("password"))
            passwordGiven = true;
        else if (unknown.isEmpty())
            unknown = key;
    }
    // path_ is cut to host and database before where() builds the message, so the error shows
    // neither the user part nor the password.
    if (passwordGiven) {
        // Never kept with the meeting's name nor shown: libpq finds it itself.
        path_ = QStringLiteral("postgresql://%1/%2").arg(host, dbname).toStdString();
        error = where() + u"：密碼不可寫在網址中，請放在 .pgpass 密碼檔或 PGSERVICE 服務檔";
        return false;
    }
    if (!unknown.isEmpty()) {
        error = where() + u"：網址的參數 " + unknown.toStdU16String() +
                u" 無法使用（可用 host、port、user、service）";
        return false;
    }
    bool portOk = true;
    const int portNumber = port.isEmpty() ? -1 : port.toInt(&portOk);
    // Either a database name or a service is needed, a port must be a number, and a service name
    // may not contain a space.
    if ((dbname.isEmpty() && service.isEmpty()) || !portOk || service.contains(u' ')) {
        error = where() + u"：網址應為 postgresql://[使用者@]主機[:連接埠]/資料庫";
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
    if (!db.isValid()) {
        error = u"無法使用 PostgreSQL（缺少 Qt 的 PostgreSQL 驅動程式）";
        return false;
    }
    db.setDatabaseName(dbname);
    if (!host.isEmpty())
        db.setHostName(host);
    if (portNumber > 0)
        db.setPort(portNumber);
    if (!user.isEmpty())
        db.setUserName(user);
    // Five seconds to connect; a service is passed on through the connect options.
    db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=regdisc") +
                         (service.isEmpty() ? QString() : QStringLiteral(";service=") + service));
    if (!db.open()) {
        const PasswordPrompt &prompt = passwordPrompt();
        std::optional<QString> password;
        // A second attempt is made only when a prompt is set, the server said no password was
        // supplied, and the prompt returns one; otherwise the first failure is reported.
        if (!prompt || !db.lastError().text().contains(QLatin1String("no password supplied")) ||
            !(password = prompt(where()))) {
            error = failure(db.lastError());
            return false;
        }
        db.setPassword(*password);
        if (!db.open()) {
            error = failure(db.lastError());
            return false;
        }
    }
    // The messages come in the server's own words where they are shown; the notices of
    // a table that exists or a transaction that is not there are not wanted.
    return exec(QStringLiteral("SET client_min_messages = error"), error);
}

bool MeetingStore::reconnect(Text &error)
{
    // Closes and reopens the same connection, which keeps its host, user and any prompted
    // password.
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    db.close();
    if (db.open())
        return true;
    error = failure(db.lastError());
    return false;
}

bool MeetingStore::openFile(const std::filesystem::path &path, bool creating, Text &error)
{
    path_ = path;
    server_ = isServer(path);
    if (server_)
        return openServer(error);
    std::error_code ec;
    // When opening, a missing file is refused before SQLite would make an empty one at that path.
    if (!creating && !std::filesystem::is_regular_file(path, ec)) {
        error = u"股東會檔案 " + path.u16string() + u" 不存在";
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    if (!db.isValid()) {
        error = u"無法使用 SQLite（缺少 Qt 的 SQLite 驅動程式）";
        return false;
    }
    db.setDatabaseName(QString::fromStdString(path.string()));
    // Another desk's program may hold the write lock for a moment: wait for it.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        error = failure(db.lastError());
        return false;
    }
    // Every acknowledged change is on the disk: the write-ahead log, synced at each commit.
    return exec(QStringLiteral("PRAGMA journal_mode=WAL"), error) &&
           exec(QStringLiteral("PRAGMA synchronous=FULL"), error);
}

// Everything goes in one transaction, and every failure rolls it back, so no half-made meeting
// remains.
bool MeetingStore::create(const MeetingSettings &settings, const DiscBinding &binding, Text &error,
                          const std::vector<Event> &events)
{
    // On a server the events table to lock is made in this transaction.
    if (!exec(QString::fromLatin1(server_ ? "BEGIN" : kBeginWrite), error))
        return false;
    for (const char *statement : kSchema)
        if (!exec(dialect(statement, server_), error)) {
            rollback();
            return false;
        }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // Every setting is stored as text; numbers go through QString::number and read() turns them
    // back with toLongLong.
    const std::pair<const char *, QString> values[] = {
        {"schema", QString::number(kSchemaVersion)},
        {"meeting_name", q(settings.name)},
        {"meeting_date", q(settings.date)},
        {"meeting_kind", q(settings.kind)},
        {"issuer", q(binding.issuer)},
        {"security_name", q(binding.securityName)},
        {"data_date", q(binding.dataDate)},
        {"fingerprint", q(binding.fingerprint)},
        {"disc_folder", q(binding.discFolder)},
        {"register_total", QString::number(binding.registerTotal)},
        {"shares_without_vote", QString::number(binding.sharesWithoutVote)},
        {"units_per_share", QString::number(binding.unitsPerShare)},
        {"records", QString::number(binding.records)},
    };
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO meeting_settings (name, value) VALUES (?, ?)"));
    for (const auto &[name, value] : values) {
        insert.bindValue(0, QString::fromLatin1(name));
        insert.bindValue(1, value);
        if (!insert.exec()) {
            error = failure(insert.lastError());
            rollback();
            return false;
        }
    }
    // Each list item is one insert; the tables' primary keys make a repeated account or proxy id
    // fail the whole create.
    const auto insertAll = [&](const char *sql, const std::vector<Text> &list) {
        QSqlQuery query(db);
        query.prepare(QString::fromLatin1(sql));
        for (const Text &value : list) {
            query.bindValue(0, q(value));
            if (!query.exec()) {
                error = failure(query.lastError());
                return false;
            }
        }
        return true;
    };
    if (!insertAll("INSERT INTO accounts_without_vote (account) VALUES (?)", settings.withoutVote) ||
        !insertAll("INSERT INTO exempt_proxies (proxy_id) VALUES (?)", settings.exemptProxies)) {
        rollback();
        return false;
    }
    // Events keep the seq they bring, which is how a copy keeps every event's place.
    for (const Event &e : events) {
        if (!append(e, error)) {
            rollback();
            return false;
        }
    }
    // commit rolls back itself when it fails.
    return commit(error);
}

bool MeetingStore::read(MeetingSettings &settings, DiscBinding &binding, Text &error)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    const Text notAMeeting = where() + (server_ ? u"：沒有本程式的股東會（請先以 meeting new 建立）"
                                                : u"：不是本程式的股東會檔案");
    if (!query.exec(QStringLiteral("SELECT name, value FROM meeting_settings"))) {
        const QString code = query.lastError().nativeErrorCode();
        // A missing settings table means the location holds no meeting: code 42P01 on a server,
        // the generic SQLite error 1 on a file; other failures are reported as they are.
        const bool noTable = server_ ? code == QLatin1String("42P01") : code.toInt() == 1;
        error = noTable ? notAMeeting : failure(query.lastError());
        return false;
    }
    std::map<QString, QString> values;
    while (query.next())
        values[query.value(0).toString()] = query.value(1).toString();
    // A missing schema row or another version is refused as not a meeting of this program.
    if (values[QStringLiteral("schema")] != QString::number(kSchemaVersion)) {
        error = notAMeeting;
        return false;
    }
    const auto text = [&](const char *name) { return values[QString::fromLatin1(name)].toStdU16String(); };
    const auto number = [&](const char *name) { return values[QString::fromLatin1(name)].toLongLong(); };
    settings.name = text("meeting_name");
    settings.date = text("meeting_date");
    settings.kind = text("meeting_kind");
    binding.issuer = text("issuer");
    binding.securityName = text("security_name");
    binding.dataDate = text("data_date");
    binding.fingerprint = text("fingerprint");
    binding.discFolder = text("disc_folder");
    binding.registerTotal = number("register_total");
    binding.sharesWithoutVote = number("shares_without_vote");
    // A missing or non-numeric units_per_share reads as 0 from toLongLong and is raised to 1, so
    // every later use divides by at least one.
    binding.unitsPerShare = std::max<std::int64_t>(1, number("units_per_share"));
    binding.records = number("records");
    const auto readAll = [&](const char *sql, std::vector<Text> &list) {
        QSqlQuery all(db);
        if (!all.exec(QString::fromLatin1(sql))) {
            error = failure(all.lastError());
            return false;
        }
        list.clear();
        while (all.next())
            list.push_back(t(all.value(0)));
        return true;
    };
    // Sorted, so the lists come back in the same order each time.
    return readAll("SELECT account FROM accounts_without_vote ORDER BY account", settings.withoutVote) &&
           readAll("SELECT proxy_id FROM exempt_proxies ORDER BY proxy_id", settings.exemptProxies);
}

bool MeetingStore::beginWrite(Text &error)
{
    // The write lock at once, so that what is read next stays true until commit.
    if (!server_) {
        // inWrite_ is set only when the lock was taken.
        inWrite_ = exec(QString::fromLatin1(kBeginWrite), error);
        return inWrite_;
    }
    // A connection the server dropped (a restart) is made again here, where nothing is
    // pending; what fails after is not stored and said so.
    if (!QSqlDatabase::database(connection_, false).isOpen() && !reconnect(error))
        return false;
    if (!exec(QString::fromLatin1(kBeginWriteOnServer[0]), error) &&
        (!reconnect(error) || !exec(QString::fromLatin1(kBeginWriteOnServer[0]), error)))
        return false;
    // Set before the lock, so the rollback below ends the open BEGIN.
    inWrite_ = true;
    if (exec(QString::fromLatin1(kBeginWriteOnServer[1]), error))
        return true;
    rollback();
    return false;
}

bool MeetingStore::commit(Text &error)
{
    if (exec(QStringLiteral("COMMIT"), error)) {
        inWrite_ = false;
        return true;
    }
    // A failed COMMIT is rolled back so no transaction stays open; the caller still gets the
    // commit's error.
    rollback();
    return false;
}

void MeetingStore::rollback()
{
    // Cleared first; the rollback's own error is not reported, as its caller already has one to
    // give.
    inWrite_ = false;
    Text ignored;
    exec(QStringLiteral("ROLLBACK"), ignored);
}

bool MeetingStore::eventsAfter(std::int64_t seq, std::vector<Event> &events, Text &error)
{
    // Reconnecting happens only outside a write: a new connection would not hold the open
    // transaction or its lock.
    if (server_ && !inWrite_ && !QSqlDatabase::database(connection_, false).isOpen() && !reconnect(error))
        return false;
    QSqlQuery query;
    const auto select = [&] {
        // Built afresh on each call so that after a reconnect the query runs on the new
        // connection.
        query = QSqlQuery(QSqlDatabase::database(connection_, false));
        query.setForwardOnly(true);
        query.prepare(QStringLiteral(
            "SELECT seq, at, desk, operator, kind, account, name, holder_id, shares, by_proxy, proxy_name, "
            "proxy_id, reason, undoes FROM events WHERE seq > ? ORDER BY seq"));
        query.bindValue(0, static_cast<qlonglong>(seq));
        if (query.exec())
            return true;
        error = failure(query.lastError());
        return false;
    };
    // Outside a write, a connection the server dropped is made again once.
    if (!select() && (!server_ || inWrite_ || !reconnect(error) || !select()))
        return false;
    // Rows are added to the caller's vector in seq order without clearing it; an unrecognised kind
    // stops the read with an error, and the rows before it stay added.
    while (query.next()) {
        Event e;
        e.seq = query.value(0).toLongLong();
        e.at = t(query.value(1));
        e.desk = t(query.value(2));
        e.operatorName = t(query.value(3));
        const std::optional<EventKind> kind = kindOf(query.value(4).toString());
        if (!kind) {
            error = where() + u"：第 " + QString::number(e.seq).toStdU16String() + u" 筆紀錄無法辨識";
            return false;
        }
        e.kind = *kind;
        e.holder.account = t(query.value(5));
        e.holder.name = t(query.value(6));
        e.holder.id = t(query.value(7));
        e.holder.shares = query.value(8).toLongLong();
        e.byProxy = query.value(9).toInt() != 0;
        e.proxyName = t(query.value(10));
        e.proxyId = t(query.value(11));
        e.reason = t(query.value(12));
        e.undoes = query.value(13).toLongLong();
        events.push_back(std::move(e));
    }
    return true;
}

bool MeetingStore::append(const Event &event, Text &error)
{
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QString::fromLatin1(kInsertEvent));
    // Bound by position in the column order of kInsertEvent; byProxy goes in as 0 or 1, and a seq
    // already taken fails on the primary key.
    const QVariant values[] = {static_cast<qlonglong>(event.seq),
                               q(event.at),
                               q(event.desk),
                               q(event.operatorName),
                               QString::fromLatin1(kindName(event.kind)),
                               q(event.holder.account),
                               q(event.holder.name),
                               q(event.holder.id),
                               static_cast<qlonglong>(event.holder.shares),
                               event.byProxy ? 1 : 0,
                               q(event.proxyName),
                               q(event.proxyId),
                               q(event.reason),
                               static_cast<qlonglong>(event.undoes)};
    for (int i = 0; i < static_cast<int>(std::size(values)); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec()) {
        error = failure(query.lastError());
        return false;
    }
    return true;
}

bool MeetingStore::integrityOk(Text &error)
{
    // On a server this check is skipped and the result is always true.
    if (server_)
        return true;  // the server keeps its own
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (!query.exec(QStringLiteral("PRAGMA integrity_check")) || !query.next()) {
        error = failure(query.lastError());
        return false;
    }
    // The first row says ok when the file is whole; otherwise that first row goes into the
    // message.
    const QString verdict = query.value(0).toString();
    if (verdict == QLatin1String("ok"))
        return true;
    error = where() + u"：完整性檢查未通過（" + verdict.toStdU16String() + u"）";
    return false;
}

}  // namespace regdisc::meeting
