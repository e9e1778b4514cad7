// The next book closure of a disc: the same security and baseName, the holder register
// of the disc before with most holdings as they were, some bought and sold, some holders
// gone, new ones come, a few block trades across 5%; pledges, court deposits and court
// auctions partly released and partly made anew; every other register as it was.
#include "writer/later_disc.h"

#include "datasets/catalogue.h"
#include "engine/field_values.h"
#include "engine/record_text.h"
#include "writer/background_writer.h"
#include "writer/disc_writer.h"
#include "writer/sample_fill.h"
#include "writer/sample_people.h"
#include "writer/sample_populations.h"
#include "writer/sample_random.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace regdisc::sample {

namespace {

std::uint64_t hashText(TextView text, std::uint64_t seed)
{
    std::uint64_t h = 0xCBF29CE484222325ULL ^ seed;
    for (char16_t c : text) {
        h ^= c;
        h *= 0x100000001B3ULL;
    }
    return Random(h).next();
}

// Every record of a file of `length`-byte records, in order, as text of `characters`.
template <typename Visit>
std::int64_t readRecords(const std::filesystem::path &path, int length, int characters, Visit visit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DiscWriteError("cannot read " + path.string());
    constexpr size_t kPerRead = 2048;
    std::string block(kPerRead * static_cast<size_t>(length), '\0');
    std::int64_t n = 0;
    for (;;) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<size_t>(in.gcount());
        for (size_t at = 0; at + static_cast<size_t>(length) <= got; at += static_cast<size_t>(length))
            visit(n++,
                  recordText(std::string_view(block).substr(at, static_cast<size_t>(length)), characters));
        if (got < block.size())
            break;
    }
    return n;
}

// A yyy/mm/dd date `months` later (the day kept where the month has it, else its last).
Text laterDate(TextView date, int months)
{
    const auto number = [&](size_t from, size_t width) {
        int v = 0;
        for (size_t i = from; i < from + width; ++i) {
            if (i >= date.size() || date[i] < u'0' || date[i] > u'9')
                return -1;
            v = v * 10 + (date[i] - u'0');
        }
        return v;
    };
    int year = number(0, 3), month = number(4, 2), day = number(7, 2);
    if (date.size() != 9 || date[3] != u'/' || date[6] != u'/' || year < 0 || month < 1 || month > 12 ||
        day < 1)
        return Text(date);
    month += months;
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    day = std::min(day, days[month - 1]);
    Text out;
    appendDigits(out, static_cast<std::uint64_t>(year), 3);
    out += u"/";
    appendDigits(out, static_cast<std::uint64_t>(month), 2);
    out += u"/";
    appendDigits(out, static_cast<std::uint64_t>(day), 2);
    return out;
}

// A holder's party taken back from its holder-register record, to pledge or deposit anew.
Party partyOfRecord(TextView record)
{
    const DataSetSpec &psm = psmDataSet();
    Party p;
    p.name = Text(trimEnd(textOf(fieldOf(psm.fields, FieldMeaning::Name), record)));
    p.id = Text(trimEnd(textOf(fieldOf(psm.fields, FieldMeaning::Id), record)));
    p.account = Text(trimEnd(textOf(fieldOf(psm.fields, FieldMeaning::Account), record)));
    p.registeredAddress = Text(trimEnd(textOf(fieldOf(psm.fields, FieldMeaning::RegisteredAddress), record)));
    p.mailingAddress = Text(trimEnd(textOf(fieldOf(psm.fields, FieldMeaning::MailingAddress), record)));
    p.birthDate = Text(textOf(fieldOf(psm.fields, FieldMeaning::BirthDate), record));
    p.telephone = Text(trimEnd(textOf(fieldOf(psm.fields, FieldMeaning::Telephone), record)));
    p.postcode = Text(textOf(fieldOf(psm.fields, FieldMeaning::Postcode), record));
    p.holderType = Text(textOf(fieldOf(psm.fields, FieldMeaning::HolderType), record));
    p.nationality = Text(textOf(fieldOf(psm.fields, FieldMeaning::Nationality), record));
    p.foreignInvestorNumber =
        Text(trimEnd(textOf(fieldOf(psm.fields, FieldMeaning::ForeignInvestorNumber), record)));
    p.englishName = u"HOLDER " + p.account;
    return p;
}

// The key of a holder's account in what the records of a register name.
std::uint64_t accountKey(TextView account)
{
    return hashText(trimEnd(account), 5);
}

// What happens to one holder of the disc before.
enum class Fate : std::uint8_t { Stays, Leaves, Sells, Buys, SellsDown, SellsBlock };

struct HolderPlan {
    std::int64_t before = 0;  // the holder's shares (stored units)
    std::int64_t after = 0;
    Fate fate = Fate::Stays;
};

class LaterDisc {
public:
    LaterDisc(const std::filesystem::path &folder, const SampleOptions &options)
        : folder_(folder), options_(options)
    {
        if (!readDiscInfoFile(options.after / "stkidx" / "security.txt", before_))
            throw DiscWriteError("無法讀取光碟資訊 " + (options.after / "stkidx" / "security.txt").string());
        std::error_code error;
        if (std::filesystem::exists(folder, error) &&
            std::filesystem::equivalent(folder, options.after, error))
            throw DiscWriteError("新光碟不能寫在它所接續的舊光碟上：" + folder.string());
        info_ = before_;
        info_.dataDate = laterDate(before_.dataDate, 6);
        info_.productionDate = laterDate(before_.productionDate, 6);
        unit_ = before_.decimalFlag == u"Y" ? 100 : 1;
    }

    void write()
    {
        const DataSetSpec &psm = psmDataSet();
        if (!std::filesystem::is_regular_file(oldFile(psm, "data")))
            throw DiscWriteError("舊光碟 " + options_.after.string() + " 沒有證券所有人名冊");
        writeDiscInfo(folder_, info_);
        plan();
        std::vector<Text> counts;
        for (const Population &population : kPopulations) {
            const DataSetSpec &spec = *findDataSet(population.ext);
            std::int64_t n = 0;
            if (&spec == &psm)
                n = writeHolders();
            else if (spec.keyKinds.size() == 6)
                n = writeTwoParty(spec);
            else
                n = copyDataSet(spec);
            if (n >= 0)
                counts.push_back(fromAscii(std::string(spec.ext)) + u"  " + Text(spec.title) + u"  筆數：" +
                                 fromAscii(std::to_string(n)));
        }
        writeListings(folder_, info_.baseName, info_.securityName, info_.dataDate, holderRecords_, counts);
        if (options_.pdfDataSetsWritten)
            options_.pdfDataSetsWritten();
    }

private:
    std::filesystem::path oldFile(const DataSetSpec &spec, std::string_view which) const
    {
        const Text ext = fromAscii(std::string(spec.ext));
        if (which == "data")
            return discFilePath(options_.after, "stk", before_.baseName + u"." + ext);
        return discFilePath(options_.after, "stkidx",
                            before_.baseName + (which == "top" ? u"idxp." : u"idxd.") + ext);
    }

    // A holder is known by its ID, or, without one, by its account.
    std::uint64_t holderKey(TextView record) const
    {
        const Text id = Text(trimEnd(textOf(idField_, record)));
        return id.empty() ? hashText(u"#" + Text(textOf(accountField_, record)), 0) : hashText(id, 0);
    }

    std::int64_t quantity(TextView record, const FieldSpec &f) const
    {
        std::int64_t v = 0;
        for (char16_t c : textOf(f, record))
            if (c >= u'0' && c <= u'9')
                v = v * 10 + (c - u'0');
        return v;
    }

    // A record's shares on the later disc.
    std::int64_t sharesAfter(TextView record, const HolderPlan &plan) const
    {
        const std::int64_t shares = quantity(record, sharesField_);
        const std::uint64_t draw = hashText(textOf(accountField_, record), options_.seed);
        const std::int64_t lot = 1000 * unit_;
        const auto inLots = [&](std::int64_t v) { return shares >= lot ? v / lot * lot : v; };
        switch (plan.fate) {
        case Fate::Stays:
            return shares;
        case Fate::Leaves:
            return 0;
        case Fate::Sells:
            return inLots(shares * static_cast<std::int64_t>(20 + draw % 61) / 100);
        case Fate::Buys:
            return shares + inLots(shares * static_cast<std::int64_t>(10 + draw % 191) / 100) +
                   (shares < lot ? lot : 0);
        case Fate::SellsDown:  // to 4.3% of the total
            return inLots(static_cast<std::int64_t>(static_cast<long double>(shares) * 43 * total_ / 1000 /
                                                    std::max<std::int64_t>(plan.before, 1)));
        case Fate::SellsBlock:  // a block of 5.2% of the total, at most half of it
            return shares - inLots(static_cast<std::int64_t>(static_cast<long double>(shares) * block_ /
                                                             std::max<std::int64_t>(plan.before, 1)));
        }
        return shares;
    }

    // Reads the holder register once to decide what each holder does.
    void plan()
    {
        const DataSetSpec &psm = psmDataSet();
        readRecords(oldFile(psm, "data"), psm.data.length, psm.dataN, [&](std::int64_t, const Text &record) {
            HolderPlan &p = plans_[holderKey(record)];
            p.before += quantity(record, sharesField_);
            ++oldRecords_;
        });
        // Most stay; a few leave, sell or buy.
        std::uint64_t largest = 0, smallestAbove5 = 0;
        for (auto &[key, p] : plans_) {
            total_ += std::max<std::int64_t>(p.before, 0);
            if (p.before > 0)
                ++oldHolders_;
        }
        // Holders of 1% or more trade only in the blocks below.
        for (auto &[key, p] : plans_) {
            const std::uint64_t u = Random(key ^ options_.seed).next() % 1000;
            p.fate = p.before <= 0 || p.before * 100 >= total_ ? Fate::Stays
                     : u < 30                                  ? Fate::Leaves
                     : u < 90                                  ? Fate::Sells
                     : u < 150                                 ? Fate::Buys
                                                               : Fate::Stays;
        }
        for (auto &[key, p] : plans_) {
            if (largest == 0 || p.before > plans_[largest].before)
                largest = key;
            if (p.before * 20 >= total_ && (smallestAbove5 == 0 || p.before < plans_[smallestAbove5].before))
                smallestAbove5 = key;
        }
        // Two block trades across 5%: the largest holder sells 5.2% of the total to a new
        // holder, and the smallest holder above 5% sells down to 4.3%.
        if (largest != 0 && plans_[largest].before * 20 >= total_) {
            block_ = std::min<std::int64_t>(total_ * 52 / 1000, plans_[largest].before / 2);
            plans_[largest].fate = Fate::SellsBlock;
        }
        if (smallestAbove5 != 0 && smallestAbove5 != largest)
            plans_[smallestAbove5].fate = Fate::SellsDown;
        readRecords(oldFile(psm, "data"), psm.data.length, psm.dataN, [&](std::int64_t, const Text &record) {
            HolderPlan &p = plans_[holderKey(record)];
            p.after += sharesAfter(record, p);
        });
        // What the holders of the disc before sold and did not buy goes to the new holders,
        // so that the total stays: where the buyers would want more than was sold, the
        // largest buyers stay as they were instead.
        std::int64_t sold = 0, bought = 0;
        std::vector<HolderPlan *> buyers;
        for (auto &[key, p] : plans_) {
            if (p.fate == Fate::SellsBlock) {
                blockBought_ = p.before - p.after;
            } else if (p.after < p.before) {
                sold += p.before - p.after;
            } else if (p.after > p.before) {
                bought += p.after - p.before;
                buyers.push_back(&p);
            }
        }
        std::sort(buyers.begin(), buyers.end(), [](const HolderPlan *a, const HolderPlan *b) {
            return a->after - a->before > b->after - b->before;
        });
        for (HolderPlan *p : buyers) {
            if (bought <= sold)
                break;
            bought -= p->after - p->before;
            p->fate = Fate::Stays;
            p->after = p->before;
        }
        arriving_ = sold - bought;
    }

    std::int64_t writeHolders()
    {
        const DataSetSpec &psm = psmDataSet();
        auto writing = std::make_unique<DataSetWriting>(folder_, info_.baseName, psm);
        BackgroundWriter &background = writing->background;
        std::int64_t n = keepHolders(background);
        n += addNewHolders(background);
        background.finish();
        writing->writer.finish();
        holderRecords_ = n;
        return n;
    }

    // The holders of the disc before who stay, with their shares as they are now; some of
    // them are kept to pledge or deposit shares anew.
    std::int64_t keepHolders(BackgroundWriter &background)
    {
        const DataSetSpec &psm = psmDataSet();
        std::int64_t n = 0;
        Random reservoirDraws(options_.seed ^ 0x5EEDULL);
        readRecords(oldFile(psm, "data"), psm.data.length, psm.dataN, [&](std::int64_t, const Text &old) {
            const HolderPlan &p = plans_[holderKey(old)];
            if (p.fate == Fate::Leaves)
                return;
            Text record = old;
            record.replace(static_cast<size_t>(sharesField_.pos - 1), static_cast<size_t>(sharesField_.width),
                           digitsText(static_cast<std::uint64_t>(sharesAfter(old, p)), sharesField_.width));
            record.replace(static_cast<size_t>(totalField_.pos - 1), static_cast<size_t>(totalField_.width),
                           digitsText(static_cast<std::uint64_t>(std::max<std::int64_t>(p.after, 0)),
                                      totalField_.width));
            // Holders who stay, some of whom pledge or deposit shares anew.
            const std::int64_t shares = quantity(record, sharesField_);
            if (reservoir_.size() < kReservoir) {
                reservoir_.push_back(partyOfRecord(record));
                reservoirShares_.push_back(shares);
            } else if (const auto r =
                           static_cast<size_t>(reservoirDraws.next() % static_cast<std::uint64_t>(n + 1));
                       r < kReservoir) {
                reservoir_[r] = partyOfRecord(record);
                reservoirShares_[r] = shares;
            }
            background.add(std::move(record));
            ++n;
        });
        return n;
    }

    // The new holders: the block's buyer, then those who bought what was sold.
    std::int64_t addNewHolders(BackgroundWriter &background)
    {
        const DataSetSpec &psm = psmDataSet();
        std::int64_t n = 0;
        Random random(options_.seed * 0x9E3779B97F4A7C15ULL + 77);
        const std::int64_t count =
            options_.newHolders >= 0 ? options_.newHolders : std::max<std::int64_t>(1, oldHolders_ * 3 / 100);
        std::vector<std::int64_t> weights;
        std::int64_t weight = 0;
        for (std::int64_t i = 0; i < count; ++i) {
            weights.push_back(
                1 + static_cast<std::int64_t>(random.next() % 1000) *
                        static_cast<std::int64_t>(1 + random.next() % (random.chance(5) ? 1000 : 20)));
            weight += weights.back();
        }
        const RecordPlan plan(psm);
        const FieldSpec &opening = fieldOf(psm.fields, FieldMeaning::OpeningDate);
        Text opened = u"0" + info_.dataDate;
        opened.erase(std::remove(opened.begin(), opened.end(), u'/'), opened.end());
        Party party;
        Text scratch;
        const auto add = [&](std::int64_t i, HolderClass cls, std::int64_t shares) {
            const std::int64_t identity = std::max<std::int64_t>(oldRecords_, 1) + i;
            makeHolder(party, random, identity + 1, false, cls, identity);
            RecordParties parties{&party, &banks_[0], &banks_[0], &banks_[0], &banks_[0]};
            RecordBuilder record(psm.dataN);
            for (const FieldFill &f : plan.fields)
                record.put(f.field->pos, f.field->width, fillValue(random, f, parties, {}, scratch),
                           f.field->doubleByte);
            const Text amount = digitsText(static_cast<std::uint64_t>(shares), sharesField_.width);
            record.put(sharesField_.pos, sharesField_.width, amount);
            record.put(totalField_.pos, totalField_.width, amount);
            record.put(opening.pos, opening.width, opened);  // the account opened lately
            background.add(std::move(record).take());
            ++n;
        };
        if (blockBought_ > 0)
            add(0, HolderClass::ForeignInstitution, blockBought_);
        std::int64_t left = std::max<std::int64_t>(arriving_, 0);
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t lot = 1000 * unit_;
            std::int64_t shares = arriving_ > 0
                                      ? static_cast<std::int64_t>(static_cast<long double>(arriving_) *
                                                                  weights[size_t(i)] / weight)
                                      : weights[size_t(i)] * unit_;
            if (shares >= lot)
                shares = shares / lot * lot;
            if (arriving_ > 0)
                shares = i + 1 == count ? left : std::min(shares, left);
            left -= shares;
            add(1 + i, random.chance(85) ? HolderClass::Person : HolderClass::Company,
                std::max<std::int64_t>(shares, 0));
        }
        return n;
    }

    // A register of two parties: one in ten records released, as many made anew by holders
    // who stay.
    std::int64_t writeTwoParty(const DataSetSpec &spec)
    {
        if (!std::filesystem::is_regular_file(oldFile(spec, "data")))
            return -1;
        auto writing = std::make_unique<DataSetWriting>(folder_, info_.baseName, spec);
        BackgroundWriter &background = writing->background;
        const RecordPlan plan(spec);
        std::unordered_map<std::uint64_t, std::int64_t> named;  // by the holder's account
        std::int64_t released = 0;
        std::int64_t n = keepTwoParty(spec, plan, background, named, released);
        n += addTwoParty(spec, plan, background, named, released);
        background.finish();
        writing->writer.finish();
        return n;
    }

    // The records of the disc before that are kept; `released` counts the others. `named`
    // gets what the kept records name of each holder's account.
    std::int64_t keepTwoParty(const DataSetSpec &spec, const RecordPlan &plan, BackgroundWriter &background,
                              std::unordered_map<std::uint64_t, std::int64_t> &named, std::int64_t &released)
    {
        // The holder's own fields (pledgor, depositor, owner) and the quantities.
        const FieldSpec *firstAccount = nullptr;
        const FieldSpec *firstId = nullptr;
        std::vector<const FieldSpec *> quantities;
        for (const FieldFill &f : plan.fields) {
            if (f.role == Role::First && f.field->meaning == FieldMeaning::Account && !firstAccount)
                firstAccount = f.field;
            if (f.role == Role::First && f.field->meaning == FieldMeaning::Id && !firstId)
                firstId = f.field;
            if (f.fill == Fill::Quantity)
                quantities.push_back(f.field);
        }
        // What a record names of its holder's shares, in whole shares.
        const auto namedShares = [&](TextView record) {
            std::int64_t most = 0;
            for (const FieldSpec *f : quantities)
                most = std::max(most, quantity(record, *f) / (f->rule == Rule::Quantity ? unit_ : 1));
            return most;
        };
        // A record kept as it was only while its holder keeps what it holds: one whose
        // holder sells or leaves is released, so that no record names shares its holder
        // no longer has.
        const auto holderKeeps = [&](TextView record) {
            if (!firstAccount || !firstId)
                return true;
            const Text id = Text(trimEnd(textOf(*firstId, record)));
            const auto it = plans_.find(id.empty() ? hashText(u"#" + Text(textOf(*firstAccount, record)), 0)
                                                   : hashText(id, 0));
            return it == plans_.end() || it->second.fate == Fate::Stays || it->second.fate == Fate::Buys;
        };
        std::int64_t n = 0;
        readRecords(
            oldFile(spec, "data"), spec.data.length, spec.dataN, [&](std::int64_t i, const Text &record) {
                const bool release =
                    Random(options_.seed ^ (0xA5A5ULL * static_cast<std::uint64_t>(i + 1))).next() % 10 == 0;
                if (release || !holderKeeps(record)) {
                    ++released;
                    return;
                }
                if (firstAccount)
                    named[accountKey(textOf(*firstAccount, record))] += namedShares(record);
                background.add(record);
                ++n;
            });
        return n;
    }

    // As many records as were released, made anew by holders who stay, within what their
    // accounts hold and the kept records do not name.
    std::int64_t addTwoParty(const DataSetSpec &spec, const RecordPlan &plan, BackgroundWriter &background,
                             std::unordered_map<std::uint64_t, std::int64_t> &named, std::int64_t released)
    {
        std::int64_t n = 0;
        Random random(options_.seed ^ hashText(fromAscii(std::string(spec.ext)), 3));
        Text scratch;
        for (std::int64_t i = 0; i < released && !reservoir_.empty(); ++i) {
            const size_t holder = static_cast<size_t>(random.next() % reservoir_.size());
            const Party &first = reservoir_[holder];
            const Party &other = reservoir_[static_cast<size_t>(random.next() % reservoir_.size())];
            RecordParties parties{&first, random.chance(20) ? &other : &banks_[random.next() % banks_.size()],
                                  &courts_[random.next() % courts_.size()],
                                  &courts_[random.next() % courts_.size()], &banks_[0]};
            std::int64_t &taken = named[accountKey(first.account)];
            parties.room = std::max<std::int64_t>(reservoirShares_[holder] / unit_ - taken, 0);
            parties.unit = unit_;
            RecordBuilder record(spec.dataN);
            for (const FieldFill &f : plan.fields)
                record.put(f.field->pos, f.field->width, fillValue(random, f, parties, {}, scratch),
                           f.field->doubleByte);
            taken += parties.taken;
            background.add(std::move(record).take());
            ++n;
        }
        return n;
    }

    // A register that did not change: its three files as they were.
    std::int64_t copyDataSet(const DataSetSpec &spec)
    {
        std::int64_t records = -1;
        for (const char *which : {"top", "detail", "data"}) {
            const std::filesystem::path from = oldFile(spec, which);
            if (!std::filesystem::is_regular_file(from))
                continue;
            const Text ext = fromAscii(std::string(spec.ext));
            const std::filesystem::path to =
                std::string_view(which) == "data"
                    ? discFilePath(folder_, "stk", info_.baseName + u"." + ext)
                    : discFilePath(folder_, "stkidx",
                                   info_.baseName + (std::string_view(which) == "top" ? u"idxp." : u"idxd.") +
                                       ext);
            std::filesystem::create_directories(to.parent_path());
            std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
            if (std::string_view(which) == "data")
                records = static_cast<std::int64_t>(std::filesystem::file_size(from) /
                                                    static_cast<std::uint64_t>(spec.data.length));
        }
        return records;
    }

    static constexpr size_t kReservoir = 4096;

    std::filesystem::path folder_;
    const SampleOptions &options_;
    DiscInfo before_, info_;
    std::int64_t unit_ = 1;
    const FieldSpec &accountField_ = fieldOf(psmDataSet().fields, FieldMeaning::Account);
    const FieldSpec &idField_ = fieldOf(psmDataSet().fields, FieldMeaning::Id);
    const FieldSpec &sharesField_ = fieldOf(psmDataSet().fields, FieldMeaning::Shares);
    const FieldSpec &totalField_ = fieldOf(psmDataSet().fields, FieldMeaning::TotalShares);
    std::unordered_map<std::uint64_t, HolderPlan> plans_;
    std::int64_t oldRecords_ = 0, oldHolders_ = 0, total_ = 0;
    std::int64_t block_ = 0, blockBought_ = 0, arriving_ = 0;
    std::int64_t holderRecords_ = 0;
    std::vector<Party> reservoir_;
    std::vector<std::int64_t> reservoirShares_;  // each one's account's shares (stored units)
    std::vector<Party> banks_ = [] {
        Random random(11);
        std::vector<Party> parties;
        for (std::u16string_view bank : kBanks)
            parties.push_back(institution(random, bank));
        return parties;
    }();
    std::vector<Party> courts_ = [] {
        Random random(13);
        std::vector<Party> parties;
        for (std::u16string_view court : kCourts)
            parties.push_back(institution(random, court));
        return parties;
    }();
};

}  // namespace
void writeLaterDisc(const std::filesystem::path &folder, const SampleOptions &options)
{
    LaterDisc(folder, options).write();
}

}  // namespace regdisc::sample
