/*
 * Turns a RegisterCount into the statistics tables. tabulate lays out empty tables first, then,
 * for a present register, counts every holder into share levels, a type-by-kind structure and
 * breakdowns by county, age and nationality. It then sorts the nationalities, settles each table's
 * percentages to 100.00 and picks the principal holders, whose names and accounts are read from
 * their first records. Percentages are whole hundredths (10000 is 100.00 %), worked out by exact
 * long division in scaled(). The date and ID helpers here classify holders and birth dates for the
 * count.
 */
#include "tools/holder_stats.h"

#include "datasets/catalogue.h"
#include "datasets/postal_districts.h"
#include "engine/display_rules.h"
#include "tools/holder_count.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>

namespace regdisc {

namespace {

// The starting cut in principalHolders, so that when no top count is asked only the percentage
// rule selects.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
// How many earliest mismatching holders and impossible birth dates are kept as examples.
constexpr size_t kMismatchExamples = 5;

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool isUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

// The characters before the trailing blanks.
size_t usedLength(TextView text)
{
    // Only half-width blanks are trimmed, so a trailing full-width blank still counts as used.
    return trimEnd(text, isHalfWidthBlank).size();
}

// floor(part * multiplier / whole) and what is left over, exactly, for
// 0 <= part <= whole < 2^63 and a small multiplier: binary long division on the
// remainder, which never passes 2 * whole.
struct Scaled {
    std::int64_t quotient = 0;
    std::uint64_t remainder = 0;
};
// The remainder is kept below whole after every step: doubling takes it under 2·whole and one
// subtraction brings it back; adding part (at most whole) needs at most one more. Example:
// scaled(1, 3, 10000) gives quotient 3333 and remainder 1, since 10000 = 3·3333 + 1. whole must be
// positive.
Scaled scaled(std::int64_t part, std::int64_t whole, unsigned multiplier)
{
    Scaled s;
    const auto w = static_cast<std::uint64_t>(whole);
    const auto p = static_cast<std::uint64_t>(part);
    // Multiplier bits are taken from the highest down; for 10000, bit_width is 14, so there are 14
    // steps.
    for (int bit = std::bit_width(multiplier) - 1; bit >= 0; --bit) {
        s.quotient *= 2;
        s.remainder *= 2;
        if (s.remainder >= w) {
            s.remainder -= w;
            ++s.quotient;
        }
        if (multiplier & (1u << bit)) {
            s.remainder += p;
            while (s.remainder >= w) {
                s.remainder -= w;
                ++s.quotient;
            }
        }
    }
    return s;
}

// The legend the screen shows beside a field's box.
TextView legendOf(const DataSetSpec &spec, std::string_view box)
{
    // The text of the first legend of the first cell holding this box; an empty view when no cell
    // has one.
    for (const RowSpec &row : spec.rows)
        for (const CellSpec &cell : row)
            for (const BoxSpec &b : cell.boxes)
                if (b.name == box && !cell.legends.empty())
                    return cell.legends.front().text;
    return {};
}

// Levels count whole shares: a fraction of a share never lifts a holder into the next
// level (999.50 shares are in 1 至 999), and a holder of a fraction only is in the first.
int levelOf(std::int64_t shares, std::int64_t unit)
{
    // A holder is in the first level whose next-higher whole share, scaled by unit, it does not
    // reach. With unit 100 and a bound of 999, a stored 99950 is below (999+1)·100 = 100000 and
    // stays in that level.
    for (int level = 0; level < kLevels - 1; ++level)
        if (shares < (kLevelUpperBounds[static_cast<size_t>(level)] + 1) * unit)
            return level;
    return kLevels - 1;
}

// The percentages of a breakdown's holders and shares, settled to add up to 100.00.
void settlePercentages(std::vector<BreakdownRow> &rows)
{
    // Holders and shares are settled independently, each column on its own to 100.00.
    std::vector<std::int64_t> holders, shares;
    for (const BreakdownRow &row : rows) {
        holders.push_back(row.holders);
        shares.push_back(row.shares);
    }
    const std::vector<int> h = percentagesAddingUp(holders);
    const std::vector<int> s = percentagesAddingUp(shares);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].holdersPercent = h[i];
        rows[i].sharesPercent = s[i];
    }
}

bool leapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool validDate(const CalendarDate &d)
{
    // The days of a common year; February gains one in a leap year.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.month < 1 || d.month > 12 || d.day < 1)
        return false;
    return d.day <= days[d.month - 1] + (d.month == 2 && leapYear(d.year) ? 1 : 0);
}

// The whole number of a run of digits; -1 when the text is empty or holds anything else.
int digitsValue(TextView text)
{
    // Callers pass at most three characters here, so the value cannot overflow an int.
    if (text.empty())
        return -1;
    int value = 0;
    for (char16_t c : text) {
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

}  // namespace

// Trailing blanks are ignored, leading ones are not. Exactly ten characters of an uppercase letter
// and nine digits make a natural person; exactly eight digits make a legal entity; anything else
// is Other.
HolderKind holderKind(TextView id)
{
    const size_t n = usedLength(id);
    const TextView used = id.substr(0, n);
    if (n == 10 && isUpper(used[0]) && std::all_of(used.begin() + 1, used.end(), isDigit))
        return HolderKind::NaturalPerson;
    if (n == 8 && std::all_of(used.begin(), used.end(), isDigit))
        return HolderKind::LegalEntity;
    return HolderKind::Other;
}

// True for eight to ten used characters, each a digit or an uppercase ASCII letter.
bool aggregatesById(TextView id)
{
    const size_t n = usedLength(id);
    if (n < 8 || n > 10)
        return false;
    return std::all_of(id.begin(), id.begin() + static_cast<std::ptrdiff_t>(n),
                       [](char16_t c) { return isDigit(c) || isUpper(c); });
}

// Largest-remainder rounding in hundredths. Each positive part first gets floor(part·10000/whole);
// the hundredths still missing go one each to the largest remainders. Negative parts count as zero
// and get nothing.
std::vector<int> percentagesAddingUp(const std::vector<std::int64_t> &parts)
{
    std::vector<int> percent(parts.size(), 0);
    // Parts whose sum passes the largest number kept are compared at a coarser scale.
    int shift = 0;
    std::int64_t whole = 0;
    // The first pass is at shift 0. While the sum saturates, every part is divided by a further
    // 256 and summed again. The step after the last pass overshoots by 8, which the next line
    // undoes; with no saturation the shift ends at 0.
    for (bool saturated = true; saturated; shift += 8) {
        saturated = false;
        whole = 0;
        for (std::int64_t p : parts)
            whole = addCapped(whole, std::max<std::int64_t>(p, 0) >> shift, saturated);
    }
    shift -= 8;
    // With no positive part every percentage stays 0, so the result does not add up to 10000.
    if (whole <= 0)
        return percent;
    std::vector<std::uint64_t> remainder(parts.size(), 0);
    int given = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::int64_t part = std::max<std::int64_t>(parts[i], 0) >> shift;
        if (part <= 0)
            continue;
        const Scaled s = scaled(part, whole, 10000);
        percent[i] = static_cast<int>(s.quotient);
        remainder[i] = s.remainder;
        given += percent[i];
    }
    std::vector<size_t> order(parts.size());
    std::iota(order.begin(), order.end(), 0);
    // Ties in remainder go to the larger original part, then, through the stable sort, to the
    // earlier index. Example: parts {1, 1, 1} each get 3333 with remainder 1, leaving one
    // hundredth, which goes to the first: 3334, 3333, 3333.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (remainder[a] != remainder[b])
            return remainder[a] > remainder[b];
        return parts[a] > parts[b];
    });
    // Each part lost less than one hundredth, so fewer are missing than there are parts.
    for (size_t k = 0; given < 10000 && k < order.size(); ++k, ++given)
        ++percent[order[k]];
    return percent;
}

// Rounds half up: one is added when 2·remainder ≥ whole. Example: 1 of 3 gives 3333 r 1 (stays
// 3333) and 2 of 3 gives 6666 r 2 (becomes 6667). part is clamped to whole, so the result is at
// most 10000.
int percentOf(std::int64_t part, std::int64_t whole)
{
    if (whole <= 0 || part <= 0)
        return 0;
    const Scaled s = scaled(std::min(part, whole), whole, 10000);
    return static_cast<int>(s.quotient) +
           (s.remainder >= static_cast<std::uint64_t>(whole) - s.remainder ? 1 : 0);
}

// Compares the truncated quotient, without rounding: 1 of 3 reaches 3333 hundredths but not 3334.
// With nothing in part or whole, only a threshold of zero or less is reached.
bool reachesPercent(std::int64_t part, std::int64_t whole, int hundredths)
{
    if (whole <= 0 || part <= 0)
        return hundredths <= 0;
    return scaled(std::min(part, whole), whole, 10000).quotient >= hundredths;
}

// Items are split at the ideographic comma, and each "code：name" item is split at the full-width
// colon. An item without a colon is skipped. The loop runs to size() inclusive, so a final item is
// read too. A catch-all type with an empty code is always appended last, and countHolders relies
// on that position; an empty legend yields the catch-all only.
std::vector<HolderType> holderTypesOfLegend(TextView legend)
{
    std::vector<HolderType> types;
    const auto trimmed = [](TextView t) { return Text(trimBoth(t)); };
    size_t from = 0;
    while (from <= legend.size()) {
        size_t to = legend.find(u'、', from);
        if (to == TextView::npos)
            to = legend.size();
        const TextView item = legend.substr(from, to - from);
        const size_t colon = item.find(u'：');
        if (colon != TextView::npos)
            types.push_back({trimmed(item.substr(0, colon)), trimmed(item.substr(colon + 1))});
        from = to + 1;
    }
    types.push_back({Text(), u"其他戶別"});
    return types;
}

// Band 0 is under 30 and band kAgeBands-2 is the open top band. A middle band b covers 20+10b to
// 29+10b, so band 1 is 30 to 39.
Text ageBandLabel(int band)
{
    switch (band) {
    case 0:
        return u"未滿 30 歲";
    case kAgeBands - 2:
        return u"80 歲以上";
    case kUnknownAge:
        return u"未詳";
    default:
        return fromAscii(std::to_string(20 + 10 * band)) + u" 至 " +
               fromAscii(std::to_string(29 + 10 * band)) + u" 歲";
    }
}

// Accepts seven characters yyymmdd, or year/month/day with up to three year digits and up to two
// month and day digits. Blanks are trimmed first. The Republic year plus 1911 gives the Gregorian
// year.
std::optional<CalendarDate> dataDateOf(TextView text)
{
    text = trimBoth(text, isHalfWidthBlank);
    CalendarDate d;
    int rocYear = -1;
    const size_t slash = text.find(u'/');
    if (slash == TextView::npos) {
        // yyymmdd
        if (text.size() != 7)
            return std::nullopt;
        rocYear = digitsValue(text.substr(0, 3));
        d.month = digitsValue(text.substr(3, 2));
        d.day = digitsValue(text.substr(5, 2));
    } else {
        const size_t second = text.find(u'/', slash + 1);
        // A slash in first place leaves an empty year, which digitsValue makes -1 and the check
        // below rejects.
        if (second == TextView::npos || slash > 3 || second - slash - 1 > 2 || text.size() - second - 1 > 2)
            return std::nullopt;
        rocYear = digitsValue(text.substr(0, slash));
        d.month = digitsValue(text.substr(slash + 1, second - slash - 1));
        d.day = digitsValue(text.substr(second + 1));
    }
    // Year 0 is refused here; a month or day of 0 fails validDate.
    if (rocYear < 1 || d.month < 0 || d.day < 0)
        return std::nullopt;
    d.year = rocYear + 1911;
    if (!validDate(d))
        return std::nullopt;
    return d;
}

// Eight characters: a flag, blank or '1' (before the Republic), then yyymmdd. The age is in whole
// years, one less while the birthday is still ahead of `on` within its year. An age past
// kOldestAge gives -1; a birth after `on` gives a negative age.
int ageAt(TextView flagAndBirthDate, const CalendarDate &on)
{
    if (flagAndBirthDate.size() != 8 || (flagAndBirthDate[0] != u' ' && flagAndBirthDate[0] != u'1'))
        return -1;
    const int year = digitsValue(flagAndBirthDate.substr(1, 3));
    CalendarDate born;
    born.month = digitsValue(flagAndBirthDate.substr(4, 2));
    born.day = digitsValue(flagAndBirthDate.substr(6, 2));
    if (year < 1 || born.month < 0 || born.day < 0)
        return -1;
    // 民前 1 is 1911, the year before the first of the Republic (1912).
    born.year = flagAndBirthDate[0] == u'1' ? 1912 - year : 1911 + year;
    if (!validDate(born))
        return -1;
    int age = on.year - born.year;
    if (on.month < born.month || (on.month == born.month && on.day < born.day))
        --age;
    return age > kOldestAge ? -1 : age;
}

bool impossibleBirthDate(TextView flagAndBirthDate, const CalendarDate &on)
{
    // A date that is all blanks after the flag counts as missing, not impossible, whatever the
    // flag.
    const bool blankDate =
        flagAndBirthDate.size() == 8 && std::all_of(flagAndBirthDate.begin() + 1, flagAndBirthDate.end(),
                                                    [](char16_t c) { return c == u' '; });
    return !blankDate && ageAt(flagAndBirthDate, on) < 0;
}

// -1 also when the data date cannot be read.
int ageOn(TextView flagAndBirthDate, TextView dataDate)
{
    const std::optional<CalendarDate> on = dataDateOf(dataDate);
    return on ? ageAt(flagAndBirthDate, *on) : -1;
}

// Example: 30 gives band 1 and 45 gives 45/10−2 = 2; 95 would give 7 but is capped at kAgeBands−2.
int ageBandOf(int age)
{
    if (age < 0)
        return kUnknownAge;
    if (age < 30)
        return 0;
    return std::min(age / 10 - 2, kAgeBands - 2);
}

// Only these types are counted in the nationality breakdown.
bool foreignHolderType(char16_t type)
{
    return type == u'1' || type == u'2' || type == u'3';
}

// The empty tables: the holder types of the legend, the counties, the age bands.
void prepareTables(HolderStats &stats)
{
    // The types come from the legend beside the holder-type field's box in the PSM data set. The
    // structure has one row per type, the catch-all included.
    stats.types = holderTypesOfLegend(legendOf(psmDataSet(), holderField(FieldMeaning::HolderType).box));
    stats.structure.assign(stats.types.size(), {});
    const std::span<const std::u16string_view> counties = postalCounties();
    // One row per postal county plus a last unknown row, where holders with county() of -1 are
    // counted.
    stats.byCounty.assign(counties.size() + 1, {});
    for (size_t c = 0; c < counties.size(); ++c)
        stats.byCounty[c].label = Text(counties[c]);
    stats.byCounty.back().label = u"未詳";
    stats.byAge.assign(kAgeBands, {});
    for (int band = 0; band < kAgeBands; ++band)
        stats.byAge[static_cast<size_t>(band)].label = ageBandLabel(band);
}

// Every holder counted into the levels, the structure and the breakdowns; holders with
// no shares, or fewer than none, counted apart; the first holders whose stored total
// differs from their records' sum kept in register order. `nations` gets the foreign
// holders by nationality code (the last row: codes past the 254th).
std::vector<const Holder *> countHolders(const RegisterCount &count, HolderStats &stats,
                                         std::vector<BreakdownRow> &nations)
{
    // With two decimals shares are stored in hundredths, so level bounds are multiplied by 100.
    const std::int64_t unit = stats.decimals == 2 ? 100 : 1;
    const auto inRegisterOrder = [](const Holder *a, const Holder *b) {
        return a->firstRecord() < b->firstRecord();
    };
    std::vector<const Holder *> mismatched;
    count.table.forEach([&](const Holder &h) {
        // A mismatch is either records that stored different totals or a first stored total that
        // differs from the sum. The list is kept in first-record order and trimmed after each
        // insert, so it ends with the earliest kMismatchExamples.
        if ((h.flags & Holder::kStoredDiffers) || h.stored != h.shares) {
            ++stats.totalMismatches;
            mismatched.insert(std::upper_bound(mismatched.begin(), mismatched.end(), &h, inRegisterOrder),
                              &h);
            if (mismatched.size() > kMismatchExamples)
                mismatched.pop_back();
        }
        if (h.flags & Holder::kTypeDiffers)
            ++stats.typeConflicts;
        // Zero and negative holders leave every table but are still counted above for mismatches
        // and type conflicts.
        if (h.shares == 0) {
            ++stats.zeroHolders;
            return;
        }
        if (h.shares < 0) {
            ++stats.negativeHolders;
            return;
        }
        ++stats.holders;
        stats.totalShares = addCapped(stats.totalShares, h.shares, stats.saturated);
        LevelRow &level = stats.levels[static_cast<size_t>(levelOf(h.shares, unit))];
        ++level.holders;
        level.shares = addCapped(level.shares, h.shares, stats.saturated);
        // Unmatched types fall to the catch-all last row. Only one-character codes are compared,
        // and the loop does not stop early, so a later duplicate code wins.
        size_t type = stats.types.size() - 1;
        for (size_t t = 0; t + 1 < stats.types.size(); ++t)
            if (stats.types[t].code.size() == 1 && stats.types[t].code[0] == h.type)
                type = t;
        StructureCell &cell = stats.structure[type][static_cast<size_t>(h.kind())];
        ++cell.holders;
        cell.shares = addCapped(cell.shares, h.shares, stats.saturated);
        const auto countIn = [&](BreakdownRow &row) {
            ++row.holders;
            row.shares = addCapped(row.shares, h.shares, stats.saturated);
        };
        countIn(h.county() >= 0 ? stats.byCounty[static_cast<size_t>(h.county())] : stats.byCounty.back());
        if (h.kind() == HolderKind::NaturalPerson)
            countIn(stats.byAge[static_cast<size_t>(h.ageBand())]);
        if (h.kind() == HolderKind::NaturalPerson && (h.flags & Holder::kImpossibleBirth)) {
            ++stats.impossibleBirthDates;
            std::vector<std::int64_t> &first = stats.firstImpossibleBirthDates;
            // Record numbers are kept sorted and capped like the mismatches, so the earliest ones
            // remain.
            first.insert(std::upper_bound(first.begin(), first.end(), h.firstRecord()), h.firstRecord());
            if (first.size() > kMismatchExamples)
                first.pop_back();
        }
        if (foreignHolderType(h.type))
            countIn(nations[std::min(static_cast<size_t>(h.nation()), nations.size() - 1)]);
    });
    return mismatched;
}

// Nationalities by holders, then shares, then code; the blank code (未詳) and codes past
// those kept (其他) last.
void sortNationalities(const std::vector<Text> &codes, std::vector<BreakdownRow> &nations, HolderStats &stats)
{
    // Row i has code i; the first row (blank code) and the last row (codes past those kept) get
    // fixed labels instead.
    for (size_t i = 1; i < codes.size(); ++i)
        nations[i].label = codes[i];
    nations.front().label = u"未詳";
    nations.back().label = u"其他";
    // Only middle rows with holders are listed and sorted. The other row and then the unknown row
    // are appended after them, each when it has holders.
    for (size_t i = 1; i + 1 < nations.size(); ++i)
        if (nations[i].holders > 0)
            stats.byNationality.push_back(nations[i]);
    std::sort(stats.byNationality.begin(), stats.byNationality.end(),
              [](const BreakdownRow &a, const BreakdownRow &b) {
                  if (a.holders != b.holders)
                      return a.holders > b.holders;
                  if (a.shares != b.shares)
                      return a.shares > b.shares;
                  return a.label < b.label;
              });
    for (const BreakdownRow *row : {&nations.back(), &nations.front()})
        if (row->holders > 0)
            stats.byNationality.push_back(*row);
}

// Every table's percentages, settled so that its rows add up to 100.00.
void settleAllPercentages(HolderStats &stats)
{
    // Breakdowns settle holders and shares; levels settle shares only; the structure is settled
    // across all its cells together, so the whole grid adds to 100.00.
    settlePercentages(stats.byCounty);
    settlePercentages(stats.byAge);
    settlePercentages(stats.byNationality);
    std::vector<std::int64_t> levelShares;
    for (const LevelRow &level : stats.levels)
        levelShares.push_back(level.shares);
    const std::vector<int> levelPercent = percentagesAddingUp(levelShares);
    for (size_t i = 0; i < stats.levels.size(); ++i)
        stats.levels[i].percent = levelPercent[i];
    std::vector<std::int64_t> cellShares(stats.types.size() * kHolderKinds, 0);
    for (size_t t = 0; t < stats.structure.size(); ++t)
        for (size_t k = 0; k < kHolderKinds; ++k)
            cellShares[t * kHolderKinds + k] = stats.structure[t][k].shares;
    const std::vector<int> cellPercent = percentagesAddingUp(cellShares);
    for (size_t t = 0; t < stats.structure.size(); ++t)
        for (size_t k = 0; k < kHolderKinds; ++k)
            stats.structure[t][k].percent = cellPercent[t * kHolderKinds + k];
}

// The principal holders: the `top` largest (all holders tied with the last of them too)
// and every holder at or above the percentage, largest first.
std::vector<const Holder *> principalHolders(const HolderTable &table, const HolderStats &stats,
                                             const StatsOptions &options)
{
    std::int64_t cut = kMax;
    if (options.top > 0 && stats.holders > 0) {
        std::vector<std::int64_t> shares;
        shares.reserve(static_cast<size_t>(stats.holders));
        table.forEach([&](const Holder &h) {
            if (h.shares > 0)
                shares.push_back(h.shares);
        });
        // n is the index of the top-th largest, or of the smallest when there are fewer holders.
        // The list is not empty, since counted holders all have positive shares. Its shares become
        // the cut, so every holder tied with it passes.
        const size_t n = std::min(shares.size(), static_cast<size_t>(options.top)) - 1;
        std::nth_element(shares.begin(), shares.begin() + static_cast<std::ptrdiff_t>(n), shares.end(),
                         std::greater<>());
        cut = shares[n];
    }
    // The fewest shares that reach the percentage.
    std::int64_t low = 1, high = std::max<std::int64_t>(stats.totalShares, 1);
    while (low < high) {
        const std::int64_t mid = low + (high - low) / 2;
        if (reachesPercent(mid, stats.totalShares, options.percentHundredths))
            high = mid;
        else
            low = mid + 1;
    }
    // The lower of the two cuts wins, so a holder qualifies by either rule.
    cut = std::min(cut, low);
    std::vector<const Holder *> principal;
    table.forEach([&](const Holder &h) {
        if (h.shares > 0 && h.shares >= cut)
            principal.push_back(&h);
    });
    // Equal holdings are listed in register order.
    std::sort(principal.begin(), principal.end(), [](const Holder *a, const Holder *b) {
        if (a->shares != b->shares)
            return a->shares > b->shares;
        return a->firstRecord() < b->firstRecord();
    });
    return principal;
}

// Names and accounts of the principal holders and of the first mismatches, each from
// the holder's first record, read by its number.
void readNames(const RegisterCount &count, const std::vector<const Holder *> &principal,
               const std::vector<const Holder *> &mismatched, HolderStats &stats)
{
    FirstRecords firstRecords(count.dataFile);
    for (size_t i = 0; i < principal.size(); ++i) {
        const Holder &h = *principal[i];
        const FirstRecords::Names names = firstRecords.names(h);
        PrincipalHolder p;
        // Competition ranking: equal shares take the previous rank, and the next holding takes its
        // own position, as in 1, 1, 3.
        p.rank = i > 0 && principal[i - 1]->shares == h.shares ? stats.principal.back().rank
                                                               : static_cast<int>(i) + 1;
        p.name = names.name;
        p.id = names.id;
        p.account = names.account;
        // A key of 0 marks a holder known by its account rather than by an ID.
        p.byAccount = h.key == 0;
        p.shares = h.shares;
        p.percent = percentOf(h.shares, stats.totalShares);
        stats.principal.push_back(std::move(p));
    }
    for (const Holder *h : mismatched) {
        const FirstRecords::Names names = firstRecords.names(*h);
        stats.firstMismatches.push_back({names.id, names.account, h->key == 0, h->shares, h->stored});
    }
}

void tabulate(RegisterCount &count, const StatsOptions &options)
{
    HolderStats &stats = count.stats;
    prepareTables(stats);
    // The tables get their rows and labels even when the register is not present; only the
    // counting is skipped.
    if (stats.state != RegisterState::Present)
        return;
    std::vector<BreakdownRow> nations(count.nations.size() + 1);  // the last: codes past the 254th
    const std::vector<const Holder *> mismatched = countHolders(count, stats, nations);
    sortNationalities(count.nations, nations, stats);
    settleAllPercentages(stats);
    // The principal holders are chosen after the totals are known, because the percentage rule
    // needs totalShares.
    readNames(count, principalHolders(count.table, stats, options), mismatched, stats);
}

HolderStats computeHolderStats(const Disc &disc, const StatsOptions &options, Progress &progress)
{
    // The holder table is dropped with `count`; only the stats are moved out.
    RegisterCount count = countRegister(disc, progress);
    tabulate(count, options);
    return std::move(count.stats);
}

}  // namespace regdisc
