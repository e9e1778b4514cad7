// The holder register of a new sample disc, any record of it made again on demand.
#pragma once

#include "writer/sample_people.h"

#include <cstdint>
#include <vector>

namespace regdisc::sample {

// The holders of the sample register. Record i belongs to the holder whose first record is
// groupStart(i): a holder has up to four accounts, its records one after the other, each
// with its own shares and all storing their sum as the holder's total. Every holder and
// every holding is drawn from generators of its own, so any record can be made again
// without a list of holders. Holdings are heavy-tailed, as a large listed company's are:
// many odd-lot and one-lot holders, few institutions with large blocks, and a few holders
// with a fixed share of the total above 5%.
class SampleRegister {
public:
    SampleRegister(std::uint64_t seed, std::int64_t records);

    // The first record of record i's holder.
    std::int64_t groupStart(std::int64_t i) const;
    // One past the holder's last record.
    std::int64_t groupEnd(std::int64_t start) const;
    // The holder of record i, made into `p`.
    void party(std::int64_t i, Party &p) const;
    // The whole shares of record i.
    std::int64_t shares(std::int64_t i) const;
    // The whole shares of all the accounts of the holder whose first record is `start`.
    std::int64_t holderShares(std::int64_t start) const;

private:
    std::uint64_t draw(std::int64_t i, std::uint64_t salt) const;
    // The major holder whose record `start` is, or -1.
    int majorAt(std::int64_t start) const;
    bool continues(std::int64_t i) const;
    HolderClass classOf(std::int64_t start) const;
    std::int64_t drawnShares(std::int64_t i, HolderClass cls) const;

    std::uint64_t seed_;
    std::int64_t records_;
    std::vector<std::int64_t> majorStarts_;
    std::vector<std::int64_t> majorShares_;
};

}  // namespace regdisc::sample
