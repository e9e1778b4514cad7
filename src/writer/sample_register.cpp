// The sample's holder register: who holds which records, of which kind, and how many
// shares, each drawn from the record's own generator.
#include "writer/sample_register.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace regdisc::sample {

namespace {

// The holders of a fixed share of the total above 5%, each with one account.
struct Major {
    std::u16string_view name;
    HolderClass cls;
    int perMille;  // of the total
};
constexpr Major kMajors[] = {
    {u"美商花旗銀行託管存託憑證專戶", HolderClass::ForeignInstitution, 142},
    {u"行政院國家發展基金管理會", HolderClass::Company, 64},
    {u"新光人壽保險股份有限公司", HolderClass::Company, 53},
};

// A number spread evenly over the decades from 10^low to 10^high, in whole integers.
std::int64_t logUniform(Random &random, int low, int high)
{
    std::int64_t value = 1000 + random.below(9000);
    const int decade = low + random.below(high - low);
    for (int d = 3; d < decade; ++d)
        value *= 10;
    for (int d = decade; d < 3; ++d)
        value /= 10;
    return std::max<std::int64_t>(value, 1);
}

}  // namespace

SampleRegister::SampleRegister(std::uint64_t seed, std::int64_t records) : seed_(seed), records_(records)
{
    if (records_ >= 16)
        for (size_t k = 0; k < std::size(kMajors); ++k)
            majorStarts_.push_back((records_ * static_cast<std::int64_t>(k + 1) / 4) & ~std::int64_t{3});
    // The majors' blocks are their share of the total with the others' holdings.
    std::int64_t others = 0;
    for (std::int64_t i = 0; i < records_; ++i) {
        const std::int64_t start = groupStart(i);
        if (majorAt(start) < 0)
            others += drawnShares(i, classOf(start));
    }
    int majorsPerMille = 0;
    for (size_t k = 0; k < majorStarts_.size(); ++k)
        majorsPerMille += kMajors[k].perMille;
    const std::int64_t total = others * 1000 / (1000 - majorsPerMille);
    for (size_t k = 0; k < majorStarts_.size(); ++k)
        majorShares_.push_back(total * kMajors[k].perMille / 1000 / 1000 * 1000);
}

std::int64_t SampleRegister::groupStart(std::int64_t i) const
{
    while (continues(i))
        --i;
    return i;
}

std::int64_t SampleRegister::groupEnd(std::int64_t start) const
{
    std::int64_t end = start + 1;
    while (end < records_ && continues(end))
        ++end;
    return end;
}

void SampleRegister::party(std::int64_t i, Party &p) const
{
    const std::int64_t start = groupStart(i);
    Random own(seed_ ^ (0xD1B54A32D192ED03ULL * static_cast<std::uint64_t>(start + 1)));
    makeHolder(p, own, start + 1, false, classOf(start), start);
    if (const int k = majorAt(start); k >= 0)
        p.name = kMajors[static_cast<size_t>(k)].name;
    if (i != start) {
        // Another account of the same holder, with a broker of its own.
        Random account(draw(i, 3));
        p.account = u"9";
        appendDigits(p.account, static_cast<std::uint64_t>(100 + account.below(900)), 3);
        appendDigits(p.account, static_cast<std::uint64_t>(i + 1), 7);
    }
}

std::int64_t SampleRegister::shares(std::int64_t i) const
{
    const std::int64_t start = groupStart(i);
    if (const int k = majorAt(start); k >= 0)
        return majorShares_[static_cast<size_t>(k)];
    return drawnShares(i, classOf(start));
}

std::int64_t SampleRegister::holderShares(std::int64_t start) const
{
    std::int64_t sum = 0;
    for (std::int64_t i = start, end = groupEnd(start); i < end; ++i)
        sum += shares(i);
    return sum;
}

std::uint64_t SampleRegister::draw(std::int64_t i, std::uint64_t salt) const
{
    return Random(seed_ ^ (0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(i + 1)) ^ (salt << 56)).next();
}

int SampleRegister::majorAt(std::int64_t start) const
{
    for (size_t k = 0; k < majorStarts_.size(); ++k)
        if (majorStarts_[k] == start)
            return static_cast<int>(k);
    return -1;
}

// Whether record i is another account of the holder of record i - 1. Holders begin
// at least every fourth record; a major holder has one account.
bool SampleRegister::continues(std::int64_t i) const
{
    return i > 0 && i % 4 != 0 && majorAt(i - 1) < 0 && draw(i, 1) % 100 < 12;
}

HolderClass SampleRegister::classOf(std::int64_t start) const
{
    if (const int k = majorAt(start); k >= 0)
        return kMajors[static_cast<size_t>(k)].cls;
    const auto u = draw(start, 2) % 10000;
    return u < 8400   ? HolderClass::Person
           : u < 9400 ? HolderClass::Company
           : u < 9650 ? HolderClass::OverseasPerson
           : u < 9930 ? HolderClass::ForeignInstitution
           : u < 9970 ? HolderClass::MainlandInvestor
                      : HolderClass::CourtAuction;
}

std::int64_t SampleRegister::drawnShares(std::int64_t i, HolderClass cls) const
{
    Random random(draw(i, 4));
    switch (cls) {
    case HolderClass::Company:
        return logUniform(random, 3, 6) / 1000 * 1000;
    case HolderClass::ForeignInstitution:
        return logUniform(random, 4, 7) / 1000 * 1000;
    case HolderClass::MainlandInvestor:
        return logUniform(random, 3, 6) / 1000 * 1000;
    case HolderClass::CourtAuction:
        return 1 + random.below(50000);
    default:
        break;
    }
    const int u = random.below(1000);
    if (u < 12)
        return 0;  // an account emptied
    if (u < 360)
        return 1 + random.below(999);  // odd lots
    if (u < 760) {  // one to five lots, now and then with an odd lot
        const std::int64_t lots = 1 + random.below(5);
        return 1000 * lots + (random.chance(20) ? random.below(1000) : 0);
    }
    if (u < 880)
        return 5001 + random.below(5000);
    if (u < 950)
        return 10001 + random.below(40000);
    if (u < 985)
        return 50001 + random.below(150000);
    if (u < 997)
        return 200001 + random.below(800000);
    return 1000001 + random.below(4000000);
}

}  // namespace regdisc::sample
