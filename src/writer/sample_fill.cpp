// The fill plans of the sample's fields and the values they make.
#include "writer/sample_fill.h"

#include "writer/sample_populations.h"

#include <algorithm>
#include <utility>

namespace regdisc::sample {

namespace {

// A drawn quantity brought within what the holder holds: a share of it, in whole lots
// where it is a lot or more.
std::int64_t withinHolding(std::int64_t drawn, std::int64_t room)
{
    // Within the room, the draw stands as it is; past it, the value becomes a share of the room
    // from 1 to 100 percent, picked by the draw's last two digits, so it never exceeds the room.
    if (drawn <= room)
        return drawn;
    // No shares left to name: the quantity is zero. The caller passes only rooms of 0 or more, so
    // -1 (unbounded) never reaches here.
    if (room <= 0)
        return 0;
    // For example, drawn 150099 and room 50000 give 50000 * 100 / 100 = 50000, while drawn 150000
    // gives 50000 * 1 / 100 = 500.
    std::int64_t v = room * (1 + drawn % 100) / 100;
    // Rounding down to a multiple of 1000 keeps the value within the room, since it only lowers
    // it.
    if (v >= 1000)
        v = v / 1000 * 1000;
    // A small room can round the share to 0 (room 50 and drawn 300 give 0). It is raised to 1,
    // which still fits because the room is above 0 here.
    return std::max<std::int64_t>(v, 1);
}

// The party whose value fills a field of that owner.
Role roleOf(FieldOwner owner)
{
    // Owners not listed, the holder's own fields among them, take their value from the record's
    // first party.
    switch (owner) {
    case FieldOwner::TreasuryBank:
        return Role::Bank;
    case FieldOwner::Pledgee:
        return Role::Pledgee;
    case FieldOwner::Court:
        return Role::Court;
    case FieldOwner::AuctionAccount:
        return Role::Auction;
    default:
        return Role::First;
    }
}

// The characters a one-character code is chosen from, by what the legends explain.
std::string_view codeSetOf(FieldMeaning meaning)
{
    // Each character of a set is drawn with equal odds, so a repeated character is weighted by its
    // count (five of the nineteen credit codes are '0'), and spaces leave the field blank that
    // often.
    static constexpr std::pair<FieldMeaning, std::string_view> sets[] = {
        {FieldMeaning::CreditCode, "00000159ABCDXYEFGHW"},
        {FieldMeaning::MandateCode, "000012345"},
        {FieldMeaning::OddLotMark, "   PX"},
        {FieldMeaning::PledgeMark, "   1"},
        {FieldMeaning::RegistrationMark, "01"},
        {FieldMeaning::FruitsAgreementCode, "12"},
        {FieldMeaning::PledgeNumberMark, "    #&"},
        {FieldMeaning::PledgeTrustCode, "12"},
        {FieldMeaning::CapitalReductionAgreementCode, "123 "},
        {FieldMeaning::CourtDepositKind, "1234"},
        {FieldMeaning::DetailCategory, "ABCD"},
        {FieldMeaning::SeizureCategory, "1234"},
        {FieldMeaning::DuplicateIdMark, "    *"},
        {FieldMeaning::CourtAuctionBalanceMark, "   Y"},
        {FieldMeaning::CourtDepositMark, "   Y"},
    };
    for (const auto &[m, set] : sets)
        if (meaning == m)
            return set;
    // An empty set makes fillValue draw a single digit for the code.
    return {};
}

// The fill of a text field by what it holds; Digits when its meaning names none.
Fill textFillOf(const FieldSpec &f)
{
    // A name split into parts is checked before the table, whose plain Name entry would otherwise
    // match it first.
    if (f.meaning == FieldMeaning::Name && f.part > 0)
        return f.part == 1 ? Fill::LongNamePart1 : Fill::LongNamePart2;
    static constexpr std::pair<FieldMeaning, Fill> byMeaning[] = {
        {FieldMeaning::Name, Fill::Name},
        {FieldMeaning::EnglishName, Fill::LongName},
        {FieldMeaning::Id, Fill::Id},
        {FieldMeaning::AgencyNumber, Fill::Id},
        {FieldMeaning::WithholdingUnitNumber, Fill::Id},
        {FieldMeaning::Pledgee, Fill::Id},
        {FieldMeaning::Account, Fill::Account},
        {FieldMeaning::RegisteredAddress, Fill::RegisteredAddress},
        {FieldMeaning::MailingAddress, Fill::MailingAddress},
        {FieldMeaning::BirthDate, Fill::BirthDate},
        {FieldMeaning::Telephone, Fill::Telephone},
        {FieldMeaning::Postcode, Fill::Postcode},
        {FieldMeaning::LegalRepresentative, Fill::LegalRepresentative},
        {FieldMeaning::Nationality, Fill::Nationality},
        {FieldMeaning::ForeignInvestorNumber, Fill::ForeignInvestorNumber},
        {FieldMeaning::HolderType, Fill::HolderType},
        {FieldMeaning::IdErrorMark, Fill::IdErrorMark},
        {FieldMeaning::CaseNumber, Fill::CaseNumber},
        {FieldMeaning::Remark, Fill::Remark},
    };
    for (const auto &[m, fill] : byMeaning)
        if (f.meaning == m)
            return fill;
    // planField turns this fallback into a one-character code or a double-byte name where the
    // field's width or encoding calls for it.
    return Fill::Digits;
}

FieldFill planField(const FieldSpec &f)
{
    // The rule decides first; only Rule::Text fields are filled by their meaning. The role comes
    // from the owner whatever the fill.
    FieldFill plan{&f, roleOf(f.owner), Fill::Digits, {}};
    switch (f.rule) {
    case Rule::Quantity:
    case Rule::WholeNumber:
        plan.fill = Fill::Quantity;
        return plan;
    case Rule::Date:
        plan.fill = Fill::Date;
        return plan;
    case Rule::BirthDate:
        plan.fill = Fill::PartyBirthDate;
        return plan;
    case Rule::Security:
        plan.fill = Fill::Security;
        return plan;
    case Rule::Text:
        break;
    }
    plan.fill = textFillOf(f);
    if (plan.fill != Fill::Digits)
        return plan;
    // An unmapped one-character field becomes a code. An unmapped double-byte field gets the
    // party's Chinese name, since partyValue chooses by doubleByte.
    if (f.width == 1) {
        plan.fill = Fill::Code;
        plan.codeSet = codeSetOf(f.meaning);
    } else if (f.doubleByte) {
        plan.fill = Fill::Name;
    }
    return plan;
}

// A value that draws nothing: what the party holds, the long name or the security's code.
TextView partyValue(const FieldFill &plan, const Party *party, const Text &longName, Text &scratch)
{
    const FieldSpec &f = *plan.field;
    switch (plan.fill) {
    case Fill::PartyBirthDate:
        return party->birthDate;
    case Fill::Security:
        return kSampleSecurity.code;
    case Fill::Name:
        return f.doubleByte ? party->name : party->englishName;
    case Fill::LongName:
        return longName;
    case Fill::LongNamePart1:
        // The long name is split at 40 characters; the second part is empty when the name is no
        // longer than that.
        return TextView(longName).substr(0, 40);
    case Fill::LongNamePart2:
        return longName.size() > 40 ? TextView(longName).substr(40) : TextView();
    case Fill::Id:
        return party->id;
    case Fill::Account:
        return party->account;
    case Fill::RegisteredAddress:
        return party->registeredAddress;
    case Fill::MailingAddress:
        return party->mailingAddress;
    case Fill::BirthDate:
        // The party's birth date begins with an era flag and then seven date characters. Blank
        // dates become eight spaces; otherwise a '0' takes the flag's place.
        if (TextView(party->birthDate).substr(1) == u"       ") {
            scratch.assign(8, u' ');
        } else {
            scratch = u"0";
            scratch += TextView(party->birthDate).substr(1);
        }
        return scratch;
    case Fill::Telephone:
        return party->telephone;
    case Fill::Postcode:
        return party->postcode;
    case Fill::Nationality:
        return party->nationality;
    case Fill::ForeignInvestorNumber:
        return party->foreignInvestorNumber;
    case Fill::HolderType:
        return party->holderType;
    case Fill::IdErrorMark:
        return u" ";  // the sample's ID numbers are well formed
    default:
        break;
    }
    // Fills that partyValue does not handle give an empty value.
    return {};
}

// A quantity, within what the holder's account holds where the record is bounded.
TextView quantityValue(Random &random, const FieldSpec &f, RecordParties &parties, Text &scratch)
{
    // Either zero, or a draw from 1 up, with a wide range of 90000000 now and then and 200000
    // otherwise.
    std::int64_t v = random.chance(5) ? 0 : 1 + random.below(random.chance(20) ? 90000000 : 200000);
    // Only records with room of 0 or more are bounded. `taken` keeps the largest value in whole
    // shares, before scaling, and the caller adds it to what the holder's account has named so
    // far.
    if (parties.room >= 0) {
        v = withinHolding(v, parties.room);
        parties.taken = std::max(parties.taken, v);
        // Rule::Quantity values are stored in units (500 shares at unit 100 are stored as 50000);
        // Rule::WholeNumber values are not scaled.
        if (f.rule == Rule::Quantity)
            v *= parties.unit;
    }
    // The digits are appended to the cleared scratch, which the returned view names.
    appendDigits(scratch, static_cast<std::uint64_t>(v), 13);
    return scratch;
}

}  // namespace

RecordPlan::RecordPlan(const DataSetSpec &spec)
{
    // usesLongName is set if any field of the data set draws on the long name; the caller passes
    // it on to the long-name makers.
    for (const FieldSpec &f : spec.fields) {
        fields.push_back(planField(f));
        const Fill fill = fields.back().fill;
        usesLongName |= fill == Fill::LongName || fill == Fill::LongNamePart1 || fill == Fill::LongNamePart2;
    }
}

// The value of a field; generated values are made in `scratch`, which the view may name.
TextView fillValue(Random &random, const FieldFill &plan, RecordParties &parties, const Text &longName,
                   Text &scratch)
{
    // The field's role picks which of the record's parties fills it.
    const Party *party = plan.role == Role::Pledgee   ? parties.pledgee
                         : plan.role == Role::Court   ? parties.court
                         : plan.role == Role::Auction ? parties.auction
                         : plan.role == Role::Bank    ? parties.bank
                                                      : parties.first;
    const FieldSpec &f = *plan.field;
    // Every call clears scratch, so a view into it must be used before the next call.
    scratch.clear();
    switch (plan.fill) {
    case Fill::Quantity:
        return quantityValue(random, f, parties, scratch);
    case Fill::Date:
        // A date is sometimes left as eight spaces. Otherwise it is a '0' followed by a
        // seven-character ROC date drawn within the bounds 80 and 113.
        if (random.chance(10))
            scratch.assign(8, u' ');
        else {
            scratch += u"0";
            appendRocDate7(scratch, random, 80, 113);
        }
        return scratch;
    case Fill::LegalRepresentative:
        if (random.chance(10))
            appendPersonName(scratch, random);
        return scratch;
    // The full-width year starts at 100 and the case number at 10000; both are set in fixed text.
    case Fill::CaseNumber: {
        const int caseNumber = 10000 + random.below(90000);
        appendFullWidthNumber(scratch, 100 + random.below(14));
        scratch += u"年度司執字第";
        appendFullWidthNumber(scratch, caseNumber);
        scratch += u"號";
        return scratch;
    }
    case Fill::Remark:
        if (random.chance(20))
            scratch = u"REISSUED";
        return scratch;
    case Fill::Code:
        if (plan.codeSet.empty())
            appendDigits(scratch, static_cast<std::uint64_t>(random.below(10)), 1);
        else
            scratch.push_back(static_cast<char16_t>(
                plan.codeSet[static_cast<size_t>(random.below(static_cast<int>(plan.codeSet.size())))]));
        return scratch;
    case Fill::Digits:
        break;
    // Every other fill draws nothing and takes its value from the party, the long name or the
    // security.
    default:
        return partyValue(plan, party, longName, scratch);
    }
    // The modulus leaves at most ten digits, so the width is capped at 10.
    appendDigits(scratch, random.next() % 10000000000ULL, std::min(f.width, 10));
    return scratch;
}

}  // namespace regdisc::sample
