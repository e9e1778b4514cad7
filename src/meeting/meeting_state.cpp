/*
 * Keeps a meeting's attendance up to date event by event. refusal() decides whether an event may
 * be applied; apply() changes the account's Presence, taking the account's old share of the totals
 * out and putting its new share back, and finish() then derives the present sums, the percentage
 * and the two thresholds. Proxy groups keyed by proxy id keep each proxy's holders and votes, so
 * the amount over the cap can be adjusted by the difference each change makes. recount() rebuilds
 * the totals from the accounts alone, for comparison with totals().
 */
#include "meeting/meeting_state.h"

#include <utility>

namespace regdisc::meeting {

MeetingState::MeetingState(std::int64_t votingTotal, std::int64_t unitsPerShare, std::set<Text> withoutVote,
                           std::set<Text> exemptProxies)
    : votingTotal_(votingTotal), cap_(proxyCap(votingTotal, unitsPerShare)),
      withoutVote_(std::move(withoutVote)), exempt_(std::move(exemptProxies))
{
    totals_.votingTotal = votingTotal_;
    totals_.cap = cap_;
    // With nothing present, finish leaves every sum at 0, hundredths at 0 and both thresholds
    // false.
    finish(totals_);
}

const Presence *MeetingState::find(const Text &account) const
{
    const auto it = accounts_.find(account);
    return it == accounts_.end() ? nullptr : &it->second;
}

std::optional<Text> MeetingState::refusal(const Event &event) const
{
    const Presence *p = find(event.holder.account);
    switch (event.kind) {
    case EventKind::CheckIn:
        // A second check-in is refused while one stands, even if made the other way; an account
        // that has only voted electronically may still check in.
        if (p && p->attends)
            return u"已報到";
        // A proxy check-in must name the proxy's id, since proxy groups and the cap are kept by
        // that id.
        if (event.byProxy && event.proxyId.empty())
            return u"未填代理人統一編號";
        return std::nullopt;
    case EventKind::Undo:
        // Only a standing check-in can be undone; an electronic vote alone cannot.
        if (!p || !p->attends)
            return u"未報到";
        return std::nullopt;
    case EventKind::ElectronicVote:
        if (p && p->electronic)
            return u"已電子投票";
        return std::nullopt;
    }
    return std::nullopt;
}

void MeetingState::apply(const Event &event)
{
    last_ = event.seq;
    const Text &account = event.holder.account;
    auto it = accounts_.find(account);
    // A new account takes its no-vote mark from the set given at construction. An existing one has
    // its old part taken out first, so the +1 below counts it once in its new standing.
    if (it == accounts_.end()) {
        Presence fresh;
        fresh.holder = event.holder;
        fresh.withoutVote = withoutVote_.count(account) > 0;
        it = accounts_.emplace(account, std::move(fresh)).first;
    } else {
        add(it->second, -1);
    }
    Presence &p = it->second;
    switch (event.kind) {
    case EventKind::CheckIn:
        p.attends = true;
        p.byProxy = event.byProxy;
        p.proxyName = event.proxyName;
        p.proxyId = event.proxyId;
        p.checkIn = event.seq;
        p.at = event.at;
        p.desk = event.desk;
        p.operatorName = event.operatorName;
        break;
    // The check-in's time, desk and operator stay, but the report shows them only while the
    // account attends.
    case EventKind::Undo:
        p.attends = false;
        p.byProxy = false;
        p.proxyName.clear();
        p.proxyId.clear();
        p.checkIn = 0;
        break;
    case EventKind::ElectronicVote:
        p.electronic = true;
        p.electronicEvent = event.seq;
        break;
    }
    // An account left with neither a check-in nor an electronic vote, such as an undone in-person
    // check-in, leaves the map, so accounts() holds only those present.
    if (p.how() == Attendance::None) {
        accounts_.erase(it);
    } else {
        add(p, +1);
    }
    finish(totals_);
}

// One account's part of the totals added (+1) or taken away (-1).
void MeetingState::add(const Presence &p, int sign)
{
    const Attendance how = p.how();
    if (how == Attendance::None)
        return;
    const std::int64_t votes = p.votes();
    const int column = how == Attendance::InPerson ? kInPerson
                       : how == Attendance::Proxy  ? kProxy
                                                   : kElectronic;
    totals_.accounts[column] += sign;
    totals_.shares[column] += sign * votes;
    if (how != Attendance::Proxy)
        return;
    // The cap's effect is the change in this group's over amount. With a cap of 300, a group of
    // one holder with 250 adds 100 more: before, one holder has nothing over; after, two holders
    // with 350 have 50 over, so overCap rises by 50.
    ProxyGroup &g = proxies_[p.proxyId];
    const bool isExempt = exempt(p.proxyId);
    const ProxyCount before = countForProxy(g.represented, g.holders, cap_, isExempt);
    g.holders += sign;
    g.represented += sign * votes;
    // The group's name comes from the holder added last.
    if (sign > 0)
        g.name = p.proxyName;
    const ProxyCount after = countForProxy(g.represented, g.holders, cap_, isExempt);
    totals_.overCap += after.over - before.over;
    // An empty group is dropped, so proxies() lists only proxies acting now.
    if (g.holders == 0)
        proxies_.erase(p.proxyId);
}

void MeetingState::finish(Totals &t) const
{
    t.presentAccounts = t.accounts[kInPerson] + t.accounts[kProxy] + t.accounts[kElectronic];
    // The columns count each proxy's shares in full; the cap's part is taken off once, here.
    t.presentShares = t.shares[kInPerson] + t.shares[kElectronic] + t.shares[kProxy] - t.overCap;
    t.hundredths = hundredthsOfPercent(t.presentShares, votingTotal_);
    t.moreThanHalf = moreThanHalf(t.presentShares, votingTotal_);
    t.twoThirds = twoThirdsOrMore(t.presentShares, votingTotal_);
}

Totals MeetingState::recount() const
{
    Totals t;
    t.votingTotal = votingTotal_;
    t.cap = cap_;
    std::map<Text, ProxyGroup> groups;
    // Every entry maps to one of the three columns, since apply() keeps no account that stands as
    // None.
    for (const auto &[account, p] : accounts_) {
        const Attendance how = p.how();
        const int column = how == Attendance::InPerson ? kInPerson
                           : how == Attendance::Proxy  ? kProxy
                                                       : kElectronic;
        ++t.accounts[column];
        t.shares[column] += p.votes();
        if (how == Attendance::Proxy) {
            ++groups[p.proxyId].holders;
            groups[p.proxyId].represented += p.votes();
        }
    }
    for (const auto &[id, g] : groups)
        t.overCap += countForProxy(g.represented, g.holders, cap_, exempt(id)).over;
    finish(t);
    return t;
}

}  // namespace regdisc::meeting
