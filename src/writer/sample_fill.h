// How the sample fills a record's fields: worked out once per data set from what each
// field holds, then a value per field from the record's parties and the random draws.
#pragma once

#include "datasets/dataset.h"
#include "platform/text.h"
#include "writer/sample_people.h"
#include "writer/sample_random.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace regdisc::sample {

// The parties a record names, and what bounds its quantities.
struct RecordParties {
    const Party *first = nullptr;  // the holder: pledgor, depositor, owner, or the one party
    const Party *pledgee = nullptr;  // a bank, now and then another holder
    const Party *court = nullptr;
    const Party *auction = nullptr;  // a court-auction account
    const Party *bank = nullptr;  // treasury bank
    // The whole shares the record's quantities may name: what the holder's account holds
    // and no other record of the register names yet; -1 where they are not bounded.
    std::int64_t room = -1;
    std::int64_t unit = 1;  // stored units of a share (100 where quantities carry decimals)
    std::int64_t taken = 0;  // the largest quantity the record names, in whole shares
};

// What a field is filled with, worked out once per data set from its meaning and rule, so
// that making a record compares no names.
enum class Fill {
    Quantity,
    Date,
    PartyBirthDate,  // the era flag and the date as the party holds them
    Security,
    Name,  // the Chinese name in a double-byte field, the English one otherwise
    LongName,
    LongNamePart1,
    LongNamePart2,
    Id,
    Account,
    RegisteredAddress,
    MailingAddress,
    BirthDate,  // a leading 0 and the date
    Telephone,
    Postcode,
    LegalRepresentative,
    Nationality,
    ForeignInvestorNumber,
    HolderType,
    IdErrorMark,
    CaseNumber,
    Remark,
    Code,  // one character of codeSet, or a digit when there is none
    Digits,
};

enum class Role { First, Pledgee, Court, Auction, Bank };

struct FieldFill {
    const FieldSpec *field = nullptr;
    Role role = Role::First;
    Fill fill = Fill::Digits;
    std::string_view codeSet;
};

// The fields of a data set with what fills them, and whether a long name is needed.
struct RecordPlan {
    explicit RecordPlan(const DataSetSpec &spec);
    std::vector<FieldFill> fields;
    bool usesLongName = false;
};

// The value of a field; generated values are made in `scratch`, which the view may name.
TextView fillValue(Random &random, const FieldFill &plan, RecordParties &parties, const Text &longName,
                   Text &scratch);

}  // namespace regdisc::sample
