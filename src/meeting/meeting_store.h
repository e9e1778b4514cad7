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

    // Opens the SQLite file (which must exist unless `creating`), waiting a while for
    // another program that holds it; false with `error`.
    bool openFile(const std::filesystem::path &path, bool creating, Text &error);
    // Creates the schema and writes the settings and the binding in one transaction.
    bool create(const MeetingSettings &settings, const DiscBinding &binding, Text &error);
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
    // Appends an event inside a write; sets its seq.
    bool append(Event &event, Text &error);

    // Whether the file passes the database's own integrity check.
    bool integrityOk(Text &error);

    const std::filesystem::path &path() const { return path_; }

private:
    bool exec(const QString &sql, Text &error);
    Text failure(const QSqlError &e) const;

    QString connection_;
    std::filesystem::path path_;
};

}  // namespace regdisc::meeting
