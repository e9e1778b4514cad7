// The people of the sample disc: holders with Taiwanese names and companies, ID numbers
// with valid check digits, ROC dates and addresses with full-width digits; the banks and
// courts that pledges and deposits name.
#pragma once

#include "platform/text.h"
#include "writer/sample_random.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace regdisc::sample {

// The value in decimal digits, at least `width` of them, after what `out` holds.
void appendDigits(Text &out, std::uint64_t value, int width);
Text digitsText(std::uint64_t value, int width);
// A number in full-width digits.
void appendFullWidthNumber(Text &out, int value);
// A date yyymmdd of the ROC era, its year from `minYear` to `maxYear`.
void appendRocDate7(Text &out, Random &random, int minYear, int maxYear);

// A holder, bank, court or auction account: every text a record may show of it.
struct Party {
    Text name;
    Text id;
    Text account;
    Text registeredAddress;
    Text mailingAddress;
    Text birthDate;  // era flag + yyymmdd
    Text telephone;
    Text postcode;
    Text englishName;
    Text holderType;  // the holder register's 戶別 code
    Text nationality;
    Text foreignInvestorNumber;
};

// Who a holder is; the holder register's 戶別 and the form of the ID number follow.
enum class HolderClass {
    Person,  // 一般戶, a national ID
    Company,  // 一般戶, a business number
    ForeignInstitution,  // 外國投資機構, a business number and a foreign investor number
    OverseasPerson,  // 僑外戶, a resident's ID from abroad (old form: two letters and eight digits)
    MainlandInvestor,  // 大陸地區投資人
    CourtAuction,  // 法院拍賣專戶
};

// The banks that lend on pledges and the courts that take deposits and hold auctions.
constexpr std::array<std::u16string_view, 6> kBanks{
    u"臺灣銀行", u"合作金庫商業銀行", u"第一商業銀行", u"華南商業銀行", u"彰化商業銀行", u"國泰世華商業銀行"};
constexpr std::array<std::u16string_view, 6> kCourts{u"臺灣臺北地方法院", u"臺灣新北地方法院",
                                                     u"臺灣士林地方法院", u"臺灣桃園地方法院",
                                                     u"臺灣臺中地方法院", u"臺灣高雄地方法院"};

// A holder, made into `p` (whose texts are used again). With `identity` (the holder's
// number in the register) its ID number is its own; without, one is drawn.
void makeHolder(Party &p, Random &random, std::int64_t serial, bool rare,
                HolderClass cls = HolderClass::Person, std::int64_t identity = -1);
// A bank, a court or an auction account: a company of that name.
Party institution(Random &random, std::u16string_view name);
// A person's name of three characters: the surname and two given characters.
void appendPersonName(Text &out, Random &random);

// A long name for the long-name data sets: up to 79 double-byte characters. Where a data
// set shows no long name only its draws are made (the pieces' lengths are known), so that
// every data set draws the same numbers whether it shows one or not.
Text longChineseName(Random &random, const Party &p, bool needed);
Text longEnglishName(Random &random, const Party &p, bool needed);

}  // namespace regdisc::sample
