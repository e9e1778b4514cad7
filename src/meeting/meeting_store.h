// Where a meeting is kept: a database of its own, through Qt SQL, in one schema and one
// code path for an SQLite file (one desk) and, by its driver, a database server (several
// desks). The meeting's settings, the disc it is bound to, and its events, appended and
// never altered; the attendance is made from the events (MeetingState), so nothing else
// is stored that could disagree with them.
#pragma once

#include "meeting/meeting_state.h"
#include "platform/text.h"

#include <QString>

class QSqlError;

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace regdisc::meeting {

// What the clerk sets when the meeting is prepared.
struct MeetingSettings {
    Text name;  // 股東常會 of the year, …
    Text date;  // yyyy-mm-dd
    Text kind = u"常會";  // 常會 or 臨時會
    std::vector<Text> withoutVote;  // accounts whose shares carry no vote
    std::vector<Text> exemptProxies;  // IDs of proxies the cap does not bind
};

// The disc a meeting is bound to and the figures taken from it when it was prepared.
struct DiscBinding {
    Text issuer;  // the disc's base name: the issuer's security code
    Text securityName;
    Text dataDate;
    Text fingerprint;  // of the holder register's files
    Text discFolder;  // the folder box text it was prepared from: where a desk finds it
    std::int64_t registerTotal = 0;  // 各筆股數 of every record, stored units
    std::int64_t sharesWithoutVote = 0;
    std::int64_t unitsPerShare = 1;  // 100 where quantities carry two decimals
    std::int64_t records = 0;
};

class MeetingStore {
public:
    MeetingStore();
    ~MeetingStore();
    MeetingStore(const MeetingStore &) = delete;
    MeetingStore &operator=(const MeetingStore &) = delete;

    // Opens the meeting at `path`: an SQLite file (which must exist unless `creating`),
    // waiting a while for another program that holds it, or a PostgreSQL database named by
    // a URL (see isServer()); false with `error`.
    bool openFile(const std::filesystem::path &path, bool creating, Text &error);
    // Creates the schema and writes the settings, the binding and `events` (with their
    // seq, as a copy keeps them) in one transaction; a database that holds a meeting
    // already is refused.
    bool create(const MeetingSettings &settings, const DiscBinding &binding, Text &error,
                const std::vector<Event> &events = {});
    // Reads them back; false (with `error`) when the file is no meeting of this program.
    bool read(MeetingSettings &settings, DiscBinding &binding, Text &error);
    // Ends the use of the file: the write-ahead log folded into it.
    void close();

    // A change: beginWrite() takes the database's write lock, so that the events read
    // after it are all there are until commit() or rollback().
    bool beginWrite(Text &error);
    bool commit(Text &error);
    void rollback();
    // The events after `seq`, in order.
    bool eventsAfter(std::int64_t seq, std::vector<Event> &events, Text &error);
    // Appends an event inside a write, at its seq: the next after every event read under
    // the write's lock (the caller knows it; the key refuses a seq taken twice).
    bool append(const Event &event, Text &error);

    // Whether the file passes the database's own integrity check.
    bool integrityOk(Text &error);

    const std::filesystem::path &path() const { return path_; }
    // "股東會檔案 PATH" or "股東會資料庫 URL": the meeting as messages name it.
    Text where() const;
    // Whether the meeting is on a database server: a location postgresql://[user@]host[:port]/dbname,
    // with ?host=/socket/folder for a server on this machine's local socket.
    static bool isServer(const std::filesystem::path &location);
    // Asks for the password of the server's role when libpq finds none (no password file
    // entry, no service): kept for the connection only, never written nor shown.
    using PasswordPrompt = std::function<std::optional<QString>(const Text &where)>;
    static void setPasswordPrompt(PasswordPrompt prompt);

private:
    bool openServer(Text &error);
    bool reconnect(Text &error);
    bool exec(const QString &sql, Text &error);
    Text failure(const QSqlError &e) const;

    QString connection_;
    std::filesystem::path path_;
    bool server_ = false;
    bool inWrite_ = false;
};

}  // namespace regdisc::meeting
