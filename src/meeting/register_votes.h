// The holder register as a meeting reads it: each account's holder and shares, looked up
// through the register's own index as 查詢 does; the register's total; and a fingerprint
// of its files, so that a meeting is opened only with the disc it was prepared from.
#pragma once

#include "disc/opened_disc.h"
#include "engine/skip_index.h"
#include "meeting/meeting_state.h"
#include "platform/progress.h"

#include <memory>
#include <vector>

namespace regdisc::meeting {

struct Lookup {
    enum Outcome { Found, NotOnRegister, Unreadable } outcome = NotOnRegister;
    std::vector<HolderAccount> accounts;  // in the index's order
    Text message;  // why the register could not be read
};

// A holder as a card or an address label names it.
struct MailHolder {
    Text account, name, id;
    std::int64_t shares = 0;  // stored units
    Text postcode, address;  // 郵遞區號 and 通訊地址
};

class RegisterVotes {
public:
    // The holder register of an opened disc; unreadable() says when it cannot be used.
    explicit RegisterVotes(const Disc &disc);

    bool usable() const { return message_.empty(); }
    const Text &message() const { return message_; }
    // Stored units a share: 100 where the disc's quantities carry two decimals.
    std::int64_t unitsPerShare() const { return unitsPerShare_; }

    // Builds a skip index of the account and ID keys, so that each later lookup takes a few
    // microseconds instead of a walk along the chain (worth it for a desk's many check-ins;
    // its build reads the index once). Cancelled through `progress`.
    void buildSkipIndex(Progress &progress);
    // Walks by a skip index built elsewhere from the same files (a desk builds it on a
    // thread of its own while the clerk already checks holders in).
    void useSkipIndex(std::shared_ptr<const SkipIndex> index);
    bool indexed() const { return usable() && register_->query().skipIndex() != nullptr; }

    // The account (exactly), the holder's accounts by ID (exactly), the holders whose name
    // begins with the input.
    Lookup byAccount(TextView account);
    Lookup byId(TextView id);
    Lookup byName(TextView name);

    // The shares of every record and how many records, read from start to end; false with
    // `error` naming the first records that cannot be counted (shares that are no whole
    // number, fewer records than the index names). Throws WorkCancelled.
    bool total(std::int64_t &units, std::int64_t &records, Progress &progress, Text &error);

    // Every record with shares (or, with `only`, every record of those accounts, shares or
    // none), in the register's order; false with `error` as total() says it.
    // Throws WorkCancelled.
    bool holders(std::vector<MailHolder> &out, const std::vector<Text> *only, Progress &progress,
                 Text &error);

    // A fingerprint of the register's three files: their sizes, the TopIndexFile whole and
    // blocks spread over the other two (a copy of the same disc gives the same one; a disc
    // of another day or issuer does not).
    Text fingerprint() const;

private:
    Lookup find(KeyClass keyClass, TextView input, KeyMatch match);

    const Disc &disc_;
    std::unique_ptr<Register> register_;
    Text message_;
    std::int64_t unitsPerShare_ = 1;
};

}  // namespace regdisc::meeting
