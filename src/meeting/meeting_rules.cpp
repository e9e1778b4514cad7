#include "meeting/meeting_rules.h"

namespace regdisc::meeting {

namespace {
// Products of two figures of a register are taken in 128 bits: ten million holders'
// totals times 10,000 pass 64.
using Wide = __int128;
}  // namespace

std::int64_t votingTotal(std::int64_t registerTotal, std::int64_t sharesWithoutVote)
{
    return registerTotal - sharesWithoutVote;
}

std::int64_t proxyCap(std::int64_t votingTotal, std::int64_t unitsPerShare)
{
    if (votingTotal <= 0 || unitsPerShare <= 0)
        return 0;
    // 3% in units first, then down to whole shares: the fraction of a share that the
    // total holds may, times three, make one more.
    const auto units = static_cast<std::int64_t>(Wide{votingTotal} * 3 / 100);
    return units / unitsPerShare * unitsPerShare;
}

ProxyCount countForProxy(std::int64_t represented, std::int64_t holders, std::int64_t cap, bool exempt)
{
    if (holders < 2 || exempt || represented <= cap)
        return {represented, 0};
    return {cap, represented - cap};
}

Attendance standing(bool inPerson, bool byProxy, bool electronic)
{
    if (byProxy)
        return Attendance::Proxy;
    if (electronic)
        return Attendance::Electronic;
    return inPerson ? Attendance::InPerson : Attendance::None;
}

bool moreThanHalf(std::int64_t present, std::int64_t votingTotal)
{
    return votingTotal > 0 && Wide{present} * 2 > Wide{votingTotal};
}

bool twoThirdsOrMore(std::int64_t present, std::int64_t votingTotal)
{
    return votingTotal > 0 && Wide{present} * 3 >= Wide{votingTotal} * 2;
}

std::int64_t hundredthsOfPercent(std::int64_t part, std::int64_t whole)
{
    if (whole <= 0 || part <= 0)
        return 0;
    return static_cast<std::int64_t>(Wide{part} * 10000 / whole);
}

}  // namespace regdisc::meeting
