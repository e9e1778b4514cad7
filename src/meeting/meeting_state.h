// A meeting's attendance as its events make it: who is present and how, and the totals,
// kept as each event comes and recountable from the accounts at any moment.
#pragma once

#include "meeting/meeting_rules.h"
#include "platform/text.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace regdisc::meeting {

// An account as the holder register holds it.
struct HolderAccount {
    Text account, name, id;
    std::int64_t shares = 0;  // 各筆股數 in stored units
};

enum class EventKind {
    CheckIn,  // 本人 or 代理人 at a desk
    Undo,  // a check-in taken back, with a reason
    ElectronicVote,  // an account in the list of electronic votes
};

// One change of the meeting, appended and never altered.
struct Event {
    std::int64_t seq = 0;  // its place in the meeting, from 1
    Text at;  // local time, yyyy-MM-dd HH:mm:ss
    Text desk, operatorName;
    EventKind kind = EventKind::CheckIn;
    HolderAccount holder;
    bool byProxy = false;
    Text proxyName, proxyId;
    Text reason;  // of an undo
    std::int64_t undoes = 0;  // the check-in an undo takes back
};

// One account that is present, or has voted electronically.
struct Presence {
    HolderAccount holder;
    bool attends = false;  // checked in at a desk, in person or by proxy
    bool byProxy = false;
    Text proxyName, proxyId;
    std::int64_t checkIn = 0;  // its check-in event
    Text at, desk, operatorName;  // of the check-in
    bool electronic = false;
    std::int64_t electronicEvent = 0;
    bool withoutVote = false;  // its shares carry no vote

    Attendance how() const { return standing(attends && !byProxy, attends && byProxy, electronic); }
    std::int64_t votes() const { return withoutVote ? 0 : holder.shares; }
};

// How many accounts and shares attend, by how they attend: 本人, 代理, 電子.
enum AttendanceColumn { kInPerson, kProxy, kElectronic, kColumns };

struct Totals {
    std::int64_t votingTotal = 0;
    std::int64_t cap = 0;  // what one proxy for several holders may count
    std::array<std::int64_t, kColumns> accounts{};
    std::array<std::int64_t, kColumns> shares{};  // votes, before the cap
    std::int64_t presentAccounts = 0;
    std::int64_t presentShares = 0;  // the votes counted, after the cap
    std::int64_t overCap = 0;  // the proxies' votes the cap leaves out
    std::int64_t hundredths = 0;  // presentShares of votingTotal, hundredths of a percent, cut
    bool moreThanHalf = false;
    bool twoThirds = false;
    bool operator==(const Totals &) const = default;
};

// A proxy's holders and the votes they bring.
struct ProxyGroup {
    Text name;
    std::int64_t holders = 0;
    std::int64_t represented = 0;
};

class MeetingState {
public:
    MeetingState(std::int64_t votingTotal, std::int64_t unitsPerShare, std::set<Text> withoutVote,
                 std::set<Text> exemptProxies);

    // Why an event cannot be applied (an account checked in twice, an undo of an account
    // that is not present), or nothing when it can.
    std::optional<Text> refusal(const Event &event) const;
    // Applies an event that refusal() accepts; the totals follow.
    void apply(const Event &event);
    std::int64_t lastEvent() const { return last_; }

    const Presence *find(const Text &account) const;
    const std::map<Text, Presence> &accounts() const { return accounts_; }
    const std::map<Text, ProxyGroup> &proxies() const { return proxies_; }
    bool exempt(const Text &proxyId) const { return exempt_.count(proxyId) > 0; }

    // The totals as kept, event by event.
    const Totals &totals() const { return totals_; }
    // The totals counted afresh from the accounts: equal to totals() unless something is wrong.
    Totals recount() const;

private:
    void add(const Presence &p, int sign);
    void finish(Totals &t) const;

    std::int64_t votingTotal_;
    std::int64_t cap_;
    std::set<Text> withoutVote_, exempt_;
    std::map<Text, Presence> accounts_;
    std::map<Text, ProxyGroup> proxies_;
    Totals totals_;
    std::int64_t last_ = 0;
};

}  // namespace regdisc::meeting
