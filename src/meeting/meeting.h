// A shareholders' meeting: prepared from a disc's holder register into a file of its own,
// then check-ins at a desk (in person, by proxy), electronic votes, undo with a reason,
// and the attendance and totals that follow from them. The disc is only read.
#pragma once

#include "meeting/meeting_state.h"
#include "meeting/meeting_store.h"
#include "meeting/register_votes.h"
#include "platform/progress.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace regdisc::meeting {

// Who records a change, and where.
struct DeskOperator {
    Text desk = u"1";
    Text operatorName;
};

// A proxy named at a check-in.
struct Proxy {
    Text name, id;
};

// The answer to a check-in, an undo or an electronic vote.
struct DeskAnswer {
    enum Outcome {
        Counted,  // stored and counted
        AlreadyPresent,  // refused: the account checked in before (see `earlier`)
        NotOnRegister,  // refused: no such account on the register
        Unreadable,  // refused: the register could not be read for it
        Refused,  // refused for another reason the message says
        NotStored,  // the meeting file could not take it: nothing changed
    } outcome = Refused;
    Text message;  // one line for the desk
    HolderAccount holder;
    std::optional<Presence> earlier;  // the check-in that was there before
    Attendance how = Attendance::None;  // how the account stands now
    bool counted() const { return outcome == Counted; }
};

class Meeting {
public:
    // Prepares a new meeting file bound to the (opened) disc's holder register. The file
    // appears only when whole; an existing file is never replaced. Throws WorkCancelled.
    static std::unique_ptr<Meeting> create(const std::filesystem::path &file, const Disc &disc,
                                           const MeetingSettings &settings, Progress &progress, Text &error);
    // Copies a meeting, file or server, to a new file or an empty database: its settings,
    // lists and every event with its seq; `events` says how many. A file appears only
    // when whole and is never replaced; a database that holds a meeting is refused.
    static bool copy(const std::filesystem::path &from, const std::filesystem::path &to, std::int64_t &events,
                     Text &error);
    // The folder of the disc a meeting was prepared from; false with `error` when the file
    // cannot be read.
    static bool discFolderOf(const std::filesystem::path &file, Text &folder, Text &error);
    // Opens a meeting with the disc it was prepared from; another disc is refused, naming both.
    // Its lookups walk the register's chains: a desk that checks many holders in builds a
    // skip index (buildSkipIndex here, or on a thread of its own and useSkipIndex).
    static std::unique_ptr<Meeting> open(const std::filesystem::path &file, const Disc &disc, Text &error);
    void buildSkipIndex(Progress &progress) { register_.buildSkipIndex(progress); }
    void useSkipIndex(std::shared_ptr<const SkipIndex> index) { register_.useSkipIndex(std::move(index)); }
    bool indexed() const { return register_.indexed(); }

    DeskAnswer checkIn(TextView account, const std::optional<Proxy> &proxy, const DeskOperator &desk);
    DeskAnswer undo(TextView account, TextView reason, const DeskOperator &desk);
    DeskAnswer electronicVote(TextView account, const DeskOperator &desk);
    // The accounts of a list of electronic votes, stored together (all or none).
    struct ImportAnswer {
        std::int64_t counted = 0;
        std::vector<DeskAnswer> refused;  // in the list's order
        bool stored = true;
        Text message;  // why nothing was stored
    };
    ImportAnswer importElectronicVotes(const std::vector<Text> &accounts, const DeskOperator &desk);

    // The holder's accounts by ID, the holders whose name begins with the input.
    Lookup accountsOfId(TextView id) { return register_.byId(id); }
    Lookup accountsByName(TextView name) { return register_.byName(name); }

    // The events other desks appended since the last look; false with `error` when the
    // file cannot be read.
    bool refresh(Text &error);
    // Every event from the first.
    bool events(std::vector<Event> &all, Text &error);

    const MeetingState &state() const { return *state_; }
    const MeetingSettings &settings() const { return settings_; }
    const DiscBinding &binding() const { return binding_; }
    MeetingStore &store() { return store_; }

private:
    explicit Meeting(const Disc &disc) : register_(disc) {}
    bool load(Text &error);
    // Appends `event` when the state, brought up to date under the write lock, accepts it.
    DeskAnswer record(Event &event);

    RegisterVotes register_;
    MeetingStore store_;
    MeetingSettings settings_;
    DiscBinding binding_;
    std::unique_ptr<MeetingState> state_;
};

// "本人", "代理人", "電子投票".
Text attendanceText(Attendance how);
// Shares in stored units as the clerk reads them: 1,234,567 (or 1,234,567.89).
Text sharesText(std::int64_t units, std::int64_t unitsPerShare);
// Hundredths of a percent as 52.07%.
Text percentText(std::int64_t hundredths);

}  // namespace regdisc::meeting
