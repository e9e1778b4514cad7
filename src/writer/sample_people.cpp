// The sample's people: names drawn from tables of common surnames, given characters and
// company stems, ID and business numbers with their check digits, addresses by where
// people live, and ages as a listed company's holders have them.
#include "writer/sample_people.h"

#include "datasets/postal_districts.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace regdisc::sample {

// The value in decimal digits, at least `width` of them, after what `out` holds.
void appendDigits(Text &out, std::uint64_t value, int width)
{
    constexpr int kMost = 24;  // more than any 64-bit value's digits
    char16_t buffer[kMost];
    int first = kMost;
    do {
        buffer[--first] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (kMost - first < width && first > 0)
        buffer[--first] = u'0';
    if (width > kMost)
        out.append(static_cast<size_t>(width - kMost), u'0');
    out.append(buffer + first, static_cast<size_t>(kMost - first));
}

Text digitsText(std::uint64_t value, int width)
{
    Text out;
    appendDigits(out, value, width);
    return out;
}

// A number in full-width digits.
void appendFullWidthNumber(Text &out, int value)
{
    const size_t first = out.size();
    appendDigits(out, static_cast<std::uint64_t>(value), 1);
    for (size_t i = first; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(out[i] - u'0' + u'０');
}

void appendRocDate7(Text &out, Random &random, int minYear, int maxYear)
{
    const int day = 1 + random.below(28);
    const int month = 1 + random.below(12);
    const int year = minYear + random.below(maxYear - minYear + 1);
    appendDigits(out, static_cast<std::uint64_t>(year), 3);
    appendDigits(out, static_cast<std::uint64_t>(month), 2);
    appendDigits(out, static_cast<std::uint64_t>(day), 2);
}

namespace {

// A few surnames carry most holders, so name queries have many matches to step through.
constexpr std::array<std::u16string_view, 24> kSurnames{
    u"陳", u"陳", u"陳", u"林", u"林", u"林", u"黃", u"黃", u"張", u"李", u"王",   u"王",
    u"吳", u"劉", u"蔡", u"楊", u"許", u"鄭", u"謝", u"郭", u"洪", u"曾", u"歐陽", u"司馬"};
constexpr std::array<std::u16string_view, 40> kGivenChars{
    u"志", u"明", u"美", u"玲", u"俊", u"傑", u"淑", u"芬", u"建", u"宏", u"雅", u"婷", u"家", u"豪",
    u"怡", u"君", u"文", u"華", u"宗", u"翰", u"佳", u"蓉", u"冠", u"廷", u"欣", u"妤", u"承", u"恩",
    u"詩", u"涵", u"子", u"瑜", u"柏", u"宇", u"育", u"誠", u"秀", u"英", u"國", u"榮"};
// Characters that are rare in names but present in code page 950.
constexpr std::array<std::u16string_view, 8> kRareChars{u"璿", u"淼", u"焱", u"垚",
                                                        u"菫", u"珺", u"翊", u"鋐"};
constexpr std::array<std::u16string_view, 12> kCompanyStems{u"台灣", u"新光", u"富邦", u"國泰",
                                                            u"大同", u"華碩", u"聯發", u"長榮",
                                                            u"統一", u"遠東", u"中華", u"永豐"};
// Full-width Latin letters in both cases, as company names carry them.
constexpr std::array<std::u16string_view, 6> kLatinParts{u"ＡＢＣ", u"ａｂｃ", u"ＩＣ",
                                                         u"ｉｃ",   u"ＴＷ",   u"ｔｗ"};
constexpr std::array<std::u16string_view, 6> kCompanyKinds{u"科技", u"投資", u"電子",
                                                           u"實業", u"建設", u"證券"};
constexpr std::array<std::u16string_view, 2> kCompanySuffixes{u"股份有限公司", u"有限公司"};
// Roads that most towns have.
constexpr std::array<std::u16string_view, 8> kRoads{u"中山路一段", u"中正路",   u"民生路",     u"民族路二段",
                                                    u"復興路",     u"和平東路", u"光復路三段", u"建國北路"};
constexpr std::array<std::u16string_view, 6> kEnglishSurnames{u"CHEN",  u"LIN", u"Huang",
                                                              u"CHANG", u"Lee", u"WANG"};
constexpr std::array<std::u16string_view, 6> kEnglishGiven{u"TA-MING", u"Mei-Hua",  u"CHIH-HAO",
                                                           u"Ya-Ting", u"WEN-HSIN", u"Chia-Hao"};

// The letter values of the national ID check digit.
int idLetterValue(char c)
{
    static const std::string order = "ABCDEFGHJKLMNPQRSTUVXYWZIO";
    return 10 + static_cast<int>(order.find(c));
}

// A national ID number: the letter, the digit after it (1 or 2 for citizens, 8 or 9 for
// residents from abroad), seven digits and the check digit.
void appendPersonalId(Text &out, char letter, char second, std::uint64_t serial)
{
    char digits[9];
    digits[0] = second;
    std::uint64_t rest = serial % 10000000;
    for (int i = 7; i >= 1; --i, rest /= 10)
        digits[i] = static_cast<char>('0' + rest % 10);
    const int v = idLetterValue(letter);
    int sum = v / 10 + (v % 10) * 9;
    for (int i = 0; i < 8; ++i)
        sum += (digits[i] - '0') * (8 - i);
    digits[8] = static_cast<char>('0' + (10 - sum % 10) % 10);
    out.push_back(static_cast<char16_t>(letter));
    for (char c : digits)
        out.push_back(static_cast<char16_t>(c));
}

// A and F dominate, so ID prefixes are shared by many holders.
char idLetter(Random &random)
{
    static const std::string letters = "AAAAFFFHBCDEGJKLMNPQRSTUVXYWZ";
    return letters[static_cast<size_t>(random.below(static_cast<int>(letters.size())))];
}

// An 8-digit unified business number: seven digits and the digit that makes the weighted
// digit sum a multiple of 10.
void appendBusinessNumber(Text &out, std::uint64_t serial)
{
    static const int weights[] = {1, 2, 1, 2, 1, 2, 4};
    const size_t first = out.size();
    appendDigits(out, serial % 10000000, 7);
    int sum = 0;
    for (size_t i = 0; i < 7; ++i) {
        const int p = (out[first + i] - u'0') * weights[i];
        sum += p / 10 + p % 10;
    }
    out.push_back(static_cast<char16_t>(u'0' + (10 - sum % 10) % 10));
}

// The holders of the register get ID numbers made from their number, spread over the
// range, so that no two holders share one.
std::uint64_t idSerial(std::int64_t holder)
{
    return (static_cast<std::uint64_t>(holder) * 3861979u + 1234567u) % 10000000u;
}

// Where holders live: a county or city by its population (in ten thousands, the capital's
// holders weighted up as investors are), then one of its districts alike. The islands
// without a post office of their own (釣魚臺, 東沙, 南沙) have no holders.
class Districts {
public:
    Districts()
    {
        static constexpr std::pair<std::u16string_view, int> kWeights[] = {
            {u"臺北市", 330}, {u"基隆市", 36},  {u"新北市", 400}, {u"連江縣", 1},  {u"宜蘭縣", 45},
            {u"新竹市", 45},  {u"新竹縣", 58},  {u"桃園市", 230}, {u"苗栗縣", 54}, {u"臺中市", 285},
            {u"彰化縣", 124}, {u"南投縣", 48},  {u"嘉義市", 26},  {u"嘉義縣", 49}, {u"雲林縣", 67},
            {u"臺南市", 186}, {u"高雄市", 273}, {u"澎湖縣", 11},  {u"金門縣", 14}, {u"屏東縣", 80},
            {u"臺東縣", 21},  {u"花蓮縣", 32},
        };
        for (const auto &[county, weight] : kWeights) {
            std::vector<const PostalDistrict *> districts;
            for (const PostalDistrict &d : postalDistricts())
                if (d.county == county && d.code != u"290" && d.code != u"817" && d.code != u"819")
                    districts.push_back(&d);
            total_ += weight;
            counties_.push_back({total_, std::move(districts)});
        }
    }
    const PostalDistrict &pick(Random &random) const
    {
        const int r = random.below(total_);
        const auto county =
            std::find_if(counties_.begin(), counties_.end(), [&](const County &c) { return r < c.upTo; });
        const auto &districts = county->districts;
        return *districts[static_cast<size_t>(random.below(static_cast<int>(districts.size())))];
    }

private:
    struct County {
        int upTo;  // the cumulative weight
        std::vector<const PostalDistrict *> districts;
    };
    std::vector<County> counties_;
    int total_ = 0;
};

// Every draw of the sample is a statement of its own, so that the draws are made in the
// order written whatever the compiler: the same seed makes the same disc everywhere. Where
// the order of the draws differs from the order of the text, the text is kept in the order
// of an address (the house number is drawn first, then the road, then the district).
// Returns the district, whose postcode goes with the address.
const PostalDistrict &appendAddress(Text &a, Random &random)
{
    static const Districts districts;
    const int number = 1 + random.below(300);
    const std::u16string_view road = random.pick(kRoads);
    const PostalDistrict &district = districts.pick(random);
    a += district.county;
    a += district.district;
    a += road;
    appendFullWidthNumber(a, number);
    a += u"號";
    if (random.chance(40)) {
        appendFullWidthNumber(a, 2 + random.below(20));
        a += u"樓";
    }
    return district;
}

// The sample's data date, 113/12/06, is the day the holders' ages are told on.
constexpr int kDataYear = 113;

// A person's birth date (era flag and yyymmdd), ages as a listed company's holders have
// them: a few minors (their parents' gift), most between 30 and 70, some past 80; one in
// fifty without a date; one in two thousand born before 1912, the estate of a holder long
// dead and never settled.
void appendBirthDate(Text &out, Random &random)
{
    const int u = random.below(10000);
    if (u < 5) {
        out += u"1";  // born before the ROC era
        appendRocDate7(out, random, 1, 2);
        return;
    }
    if (u < 205) {
        out += u"        ";
        return;
    }
    static constexpr std::array<std::pair<int, int>, 8> kBands{
        {{3, 1}, {13, 20}, {30, 30}, {50, 40}, {70, 50}, {87, 60}, {96, 70}, {100, 80}}};
    const int band = random.below(100);
    int age = 0;
    for (size_t b = 0; b < kBands.size(); ++b) {
        if (band < kBands[b].first) {
            const int from = kBands[b].second;
            const int to = b + 1 < kBands.size() ? kBands[b + 1].second - 1 : 95;
            age = from + random.below(to - from + 1);
            break;
        }
    }
    out += u" ";
    appendRocDate7(out, random, kDataYear - age, kDataYear - age);
}

constexpr std::array<std::u16string_view, 10> kForeignHouses{
    u"梵加德", u"貝萊德", u"摩根大通", u"花旗", u"富達", u"道富", u"匯豐", u"瑞銀", u"高盛", u"摩根士丹利"};
constexpr std::array<std::u16string_view, 6> kForeignFunds{
    u"託管新興市場基金投資專戶", u"託管亞洲股票基金專戶", u"託管國際指數基金專戶",
    u"託管退休基金投資專戶",     u"證券國際有限公司",     u"託管主權基金投資專戶"};
constexpr std::array<std::u16string_view, 10> kForeignNationalities{u"US", u"US", u"US", u"GB", u"SG",
                                                                    u"HK", u"JP", u"LU", u"NO", u"CA"};
constexpr std::array<std::u16string_view, 8> kOverseasNationalities{u"MY", u"US", u"JP", u"HK",
                                                                    u"SG", u"CA", u"ID", u"TH"};
constexpr std::array<std::u16string_view, 5> kMainlandHouses{u"華夏", u"南方", u"易方達", u"嘉實", u"博時"};

// An institution's names: a foreign fund, a fund manager of the mainland, a court's
// auction account or a company.
void nameInstitution(Party &p, Random &random, HolderClass cls)
{
    switch (cls) {
    case HolderClass::ForeignInstitution: {
        const std::u16string_view fund = random.pick(kForeignFunds);
        p.name += random.pick(kForeignHouses);
        p.name += fund;
        p.englishName += random.pick(kEnglishSurnames);
        p.englishName += u" INTERNATIONAL FUND";
        break;
    }
    case HolderClass::MainlandInvestor:
        p.name += random.pick(kMainlandHouses);
        p.name += u"基金管理有限公司";
        p.englishName += u"CHINA ";
        p.englishName += random.pick(kEnglishSurnames);
        p.englishName += u" FUND MANAGEMENT";
        break;
    case HolderClass::CourtAuction:
        p.name += random.pick(kCourts);
        p.name += u"拍賣專戶";
        p.englishName += u"COURT AUCTION ACCOUNT";
        break;
    default: {
        p.name += random.pick(kCompanyStems);
        if (random.chance(40))
            p.name += random.pick(kLatinParts);
        const std::u16string_view suffix = random.pick(kCompanySuffixes);
        p.name += random.pick(kCompanyKinds);
        p.name += suffix;
        p.englishName += random.pick(kEnglishSurnames);
        p.englishName += u" HOLDINGS CO., LTD.";
        break;
    }
    }
}

// A person's names and ID number: a national ID, or a resident's from abroad.
void namePerson(Party &p, Random &random, bool rare, HolderClass cls, std::uint64_t number)
{
    const std::u16string_view given = random.pick(kGivenChars);
    p.name += random.pick(kSurnames);
    p.name += given;
    p.name += rare ? random.pick(kRareChars) : random.pick(kGivenChars);
    const char letter = idLetter(random);
    if (cls == HolderClass::OverseasPerson && random.chance(30)) {
        p.id.push_back(static_cast<char16_t>(letter));
        p.id.push_back(static_cast<char16_t>(u'A' + random.below(4)));
        appendDigits(p.id, number, 8);
    } else if (cls == HolderClass::OverseasPerson) {
        appendPersonalId(p.id, letter, random.chance(50) ? '8' : '9', number);
    } else {
        appendPersonalId(p.id, letter, random.chance(50) ? '1' : '2', number);
    }
    appendBirthDate(p.birthDate, random);
    const std::u16string_view englishGiven = random.pick(kEnglishGiven);
    p.englishName += random.pick(kEnglishSurnames);
    p.englishName += u" ";
    p.englishName += englishGiven;
}

// The holder register's 戶別, the nationality and a foreign investor's number.
void setHolderType(Party &p, Random &random, HolderClass cls)
{
    switch (cls) {
    case HolderClass::ForeignInstitution:
        p.holderType += u"1";
        p.nationality += random.pick(kForeignNationalities);
        p.foreignInvestorNumber += u"QF";
        appendDigits(p.foreignInvestorNumber, static_cast<std::uint64_t>(random.below(99999999)), 8);
        break;
    case HolderClass::OverseasPerson:
        p.holderType += u"2";
        p.nationality += random.pick(kOverseasNationalities);
        break;
    case HolderClass::MainlandInvestor:
        p.holderType += u"3";
        p.nationality += u"CN";
        break;
    case HolderClass::CourtAuction:
        p.holderType += u"4";
        p.nationality += u"TW";
        break;
    default:
        p.holderType += u"0";
        p.nationality += u"TW";
        break;
    }
}

// The account at a broker, the addresses and the telephone.
void appendContacts(Party &p, Random &random, std::int64_t serial)
{
    p.account += u"9";
    appendDigits(p.account, static_cast<std::uint64_t>(100 + random.below(900)), 3);
    appendDigits(p.account, static_cast<std::uint64_t>(serial), 7);
    // The postcode is the mailing address's.
    const PostalDistrict *district = &appendAddress(p.registeredAddress, random);
    if (random.chance(70))
        p.mailingAddress = p.registeredAddress;
    else
        district = &appendAddress(p.mailingAddress, random);
    const int line = 1000 + random.below(9000);
    const int exchange = 2000 + random.below(8000);
    const int area = 2 + random.below(8);
    p.telephone += u"0";
    appendDigits(p.telephone, static_cast<std::uint64_t>(area), 1);
    p.telephone += u"-";
    appendDigits(p.telephone, static_cast<std::uint64_t>(exchange), 4);
    p.telephone += u"-";
    appendDigits(p.telephone, static_cast<std::uint64_t>(line), 4);
    p.postcode = district->code;
}

Party holder(Random &random, std::int64_t serial, bool rare, HolderClass cls = HolderClass::Person,
             std::int64_t identity = -1)
{
    Party p;
    makeHolder(p, random, serial, rare, cls, identity);
    return p;
}

}  // namespace

void makeHolder(Party &p, Random &random, std::int64_t serial, bool rare, HolderClass cls,
                std::int64_t identity)
{
    for (Text *text :
         {&p.name, &p.id, &p.account, &p.registeredAddress, &p.mailingAddress, &p.birthDate, &p.telephone,
          &p.postcode, &p.englishName, &p.holderType, &p.nationality, &p.foreignInvestorNumber})
        text->clear();
    const std::uint64_t number =
        identity >= 0 ? idSerial(identity) : static_cast<std::uint64_t>(random.below(10000000));
    const bool person = cls == HolderClass::Person || cls == HolderClass::OverseasPerson;
    if (!person) {
        nameInstitution(p, random, cls);
        appendBusinessNumber(p.id, number);
        p.birthDate += u" ";
        appendRocDate7(p.birthDate, random, 40, 112);
    } else {
        namePerson(p, random, rare, cls, number);
    }
    setHolderType(p, random, cls);
    appendContacts(p, random, serial);
}

Party institution(Random &random, std::u16string_view name)
{
    Party p = holder(random, 9000000 + random.below(999999), false, HolderClass::Company);
    p.name = Text(name);
    return p;
}

void appendPersonName(Text &out, Random &random)
{
    const std::u16string_view last = random.pick(kGivenChars);
    const std::u16string_view middle = random.pick(kGivenChars);
    out += random.pick(kSurnames);
    out += middle;
    out += last;
}

Text longChineseName(Random &random, const Party &p, bool needed)
{
    if (!needed) {
        size_t n = p.name.size();
        while (n < 40 + static_cast<size_t>(random.below(30))) {
            n += 2 + 6;  // 附屬, 信託財產專戶
            n += random.pick(kCompanyStems).size();
            n += random.pick(kCompanyKinds).size();
        }
        return {};
    }
    Text n = p.name;
    while (n.size() < 40 + static_cast<size_t>(random.below(30))) {
        const std::u16string_view kind = random.pick(kCompanyKinds);
        n += u"附屬";
        n += random.pick(kCompanyStems);
        n += kind;
        n += u"信託財產專戶";
    }
    return n.substr(0, 79);
}

Text longEnglishName(Random &random, const Party &p, bool needed)
{
    if (!needed) {
        size_t n = p.englishName.size();
        while (n < 60 + static_cast<size_t>(random.below(200)))
            n += 16 + random.pick(kEnglishSurnames).size() + 17;  // " AS TRUSTEE FOR ", " INVESTMENT TRUST"
        return {};
    }
    Text n = p.englishName;
    while (n.size() < 60 + static_cast<size_t>(random.below(200)))
        n += u" AS TRUSTEE FOR " + Text(random.pick(kEnglishSurnames)) + u" INVESTMENT TRUST";
    return n.substr(0, 300);
}

}  // namespace regdisc::sample
