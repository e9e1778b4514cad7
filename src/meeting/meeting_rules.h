// The rules of company law a shareholders' meeting applies to its attendance, each one
// function in whole numbers of the register's stored units: a share, or a hundredth of
// one where the disc's quantities carry two decimals.
#pragma once

#include <cstdint>

namespace regdisc::meeting {

// The shares whose votes count in the meeting's decisions: the register's total less the
// shares that carry no vote (the issuer's own shares and the like), which are not counted
// in the issued total either.
std::int64_t votingTotal(std::int64_t registerTotal, std::int64_t sharesWithoutVote);

// What one proxy acting for two or more holders may count at most: 3% of the voting
// total, in whole shares rounded down (`unitsPerShare` stored units a share).
std::int64_t proxyCap(std::int64_t votingTotal, std::int64_t unitsPerShare);

// A proxy's shares as the meeting counts them: all of them when the proxy acts for one
// holder or is exempt from the cap (a trust enterprise, a share-registry agent), at most
// the cap otherwise; `over` is what the cap leaves out.
struct ProxyCount {
    std::int64_t counted = 0;
    std::int64_t over = 0;
};
ProxyCount countForProxy(std::int64_t represented, std::int64_t holders, std::int64_t cap, bool exempt);

// How an account attends when more than one way reaches it: a proxy's attendance stands
// over an electronic vote (the holder who appointed a proxy has withdrawn the vote); an
// electronic vote not withdrawn stands over the holder's own attendance.
enum class Attendance { None, InPerson, Proxy, Electronic };
Attendance standing(bool inPerson, bool byProxy, bool electronic);

// Whether the shares present are more than one half (ordinary resolutions), and two
// thirds or more (special resolutions), of the voting total: exact comparisons.
bool moreThanHalf(std::int64_t present, std::int64_t votingTotal);
bool twoThirdsOrMore(std::int64_t present, std::int64_t votingTotal);

// The part of the whole in hundredths of a percent, cut (never rounded up: a meeting at
// 49.999% must not read 50.00%); 0 when the whole is 0.
std::int64_t hundredthsOfPercent(std::int64_t part, std::int64_t whole);

}  // namespace regdisc::meeting
