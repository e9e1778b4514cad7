/*
 * Names the fields of a DataFile layout and checks a record's bytes against that layout.
 * meaningName and ownerName index string tables by enum value; fieldName joins owner, meaning and
 * part into one name; fieldOf finds a holder's own whole field. RecordShape turns the fields'
 * double-byte flags into runs of single-byte and double-byte characters, and follows tests raw
 * bytes run by run against that shape.
 */
#include "engine/record_layout.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace regdisc {

std::string_view meaningName(FieldMeaning meaning)
{
    // Indexed by the enum's value, so this list must keep FieldMeaning's exact order; None maps to
    // the empty name.
    static constexpr std::string_view kNames[] = {
        "",
        "account",
        "addressChangeDate",
        "agencyNumber",
        "balance",
        "birthDate",
        "capitalReductionAgreementCode",
        "caseMoneyAccount",
        "caseNumber",
        "courtAuctionBalanceMark",
        "courtDepositKind",
        "courtDepositMark",
        "creditCode",
        "depositCertificateNumber",
        "depositedShares",
        "detailCategory",
        "duplicateIdMark",
        "englishName",
        "foreignInvestorNumber",
        "fruitsAgreementCode",
        "giroAccount",
        "holderType",
        "id",
        "idErrorMark",
        "legalRepresentative",
        "mailingAddress",
        "mandateCode",
        "name",
        "nationality",
        "number",
        "oddLotMark",
        "openingDate",
        "pledgeMark",
        "pledgeNumber",
        "pledgeNumberMark",
        "pledgeTrustCode",
        "pledgedShares",
        "pledgee",
        "postcode",
        "registeredAddress",
        "registrationMark",
        "remark",
        "repliedDeferredTaxShares",
        "repliedShares",
        "reserved",
        "securityCode",
        "seizureCategory",
        "seizureNumber",
        "shares",
        "sharesHeld",
        "subAccount",
        "telephone",
        "totalShares",
        "trustPropertyAccount",
        "withholdingUnitNumber",
    };
    return kNames[static_cast<size_t>(meaning)];
}

namespace {

std::string_view ownerName(FieldOwner owner)
{
    // Same rule as kNames above: the order follows FieldOwner, with Own first.
    static constexpr std::string_view kNames[] = {
        "", "auctionAccount", "court", "depositor", "owner", "pledgee", "pledgor", "treasuryBank",
    };
    return kNames[static_cast<size_t>(owner)];
}

}  // namespace

// Example: owner Pledgor, meaning MailingAddress and part 0 give "pledgor.mailingAddress"; Own
// with Name and part 1 gives "name.part1".
std::string fieldName(const FieldSpec &field)
{
    std::string name;
    if (field.owner != FieldOwner::Own)
        name = std::string(ownerName(field.owner)) + ".";
    name += meaningName(field.meaning);
    if (field.part > 0)
        name += ".part" + std::to_string(field.part);
    return name;
}

const FieldSpec &fieldOf(std::span<const FieldSpec> fields, FieldMeaning meaning)
{
    // Fields of other owners and partial fields are passed over, so only the first whole field of
    // the holder answers.
    for (const FieldSpec &f : fields)
        if (f.meaning == meaning && f.owner == FieldOwner::Own && f.part == 0)
            return f;
    throw std::logic_error("no field " + std::string(meaningName(meaning)));
}

RecordShape::RecordShape(std::span<const FieldSpec> fields, int characters)
{
    std::vector<bool> doubleByte(static_cast<size_t>(std::max(characters, 0)), false);
    // Positions outside 1..characters are dropped, so a field running past the record marks only
    // the characters it covers.
    for (const FieldSpec &f : fields)
        if (f.doubleByte)
            for (int p = f.pos; p < f.pos + f.width && p >= 1 && p <= characters; ++p)
                doubleByte[static_cast<size_t>(p - 1)] = true;
    // Example: 5 characters with a double-byte field at pos 2, width 2, give runs {single,1},
    // {double,2}, {single,2} and 1+4+2 = 7 bytes.
    for (const bool two : doubleByte) {
        if (runs_.empty() || runs_.back().doubleByte != two)
            runs_.push_back({two, 0});
        ++runs_.back().characters;
        bytes_ += two ? 2 : 1;
    }
}

bool RecordShape::follows(std::string_view bytes) const
{
    // The exact size check keeps every later read, including b[i + 1], inside the bytes.
    if (bytes.size() != static_cast<size_t>(bytes_))
        return false;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t i = 0;
    for (const Run &run : runs_) {
        const auto n = static_cast<size_t>(run.characters);
        if (!run.doubleByte) {
            // Single-byte characters are below 0x80: no byte of the run has its high bit set.
            std::uint64_t any = 0;
            size_t k = 0;
            // Eight bytes are ORed at a time; memcpy avoids an unaligned load, and the mask tests
            // the high bit of every byte lane.
            for (; k + 8 <= n; k += 8) {
                std::uint64_t word;
                std::memcpy(&word, b + i + k, 8);
                any |= word;
            }
            // The remaining bytes fold into the lowest lane, which the same mask still tests.
            for (; k < n; ++k)
                any |= b[i + k];
            if (any & 0x8080808080808080ull)
                return false;
            i += n;
            continue;
        }
        // A lead byte 0x81-0xFE and a trail byte 0x40-0x7E or 0xA1-0xFE.
        for (size_t c = 0; c < n; ++c, i += 2) {
            const unsigned char lead = b[i], trail = b[i + 1];
            if (lead < 0x81 || lead > 0xFE ||
                !((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE)))
                return false;
        }
    }
    return true;
}

}  // namespace regdisc
