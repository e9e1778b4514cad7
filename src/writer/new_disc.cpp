// A new sample disc: the holder register first, then every other data set naming its
// holders. Each data set's index is built on a thread of its own while the next data set's
// records are made.
#include "writer/new_disc.h"

#include "datasets/catalogue.h"
#include "engine/field_values.h"
#include "writer/background_writer.h"
#include "writer/disc_writer.h"
#include "writer/sample_fill.h"
#include "writer/sample_people.h"
#include "writer/sample_populations.h"
#include "writer/sample_random.h"
#include "writer/sample_register.h"

#include <algorithm>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace regdisc::sample {

namespace {

// A new sample disc: the holder register of `records` records, then every other data set
// with records of its holders, banks, courts and court-auction accounts.
class NewDisc {
public:
    NewDisc(const std::filesystem::path &folder, SampleOptions &options)
        : folder_(folder), options_(options), random_(options.seed), holderCount_(options.records),
          holders_(options.seed, options.records), unit_(options.decimalFlag == u"Y" ? 100 : 1),
          mismatchesLeft_(options.mismatchedTotals)
    {
        for (std::u16string_view bank : kBanks)
            banks_.push_back(institution(random_, bank));
        for (std::u16string_view court : kCourts) {
            courts_.push_back(institution(random_, court));
            auctions_.push_back(institution(random_, Text(court.substr(2, 2)) + u"地院民事執行處"));
        }
    }

    void write()
    {
        writeDiscInfo(folder_, {baseName_, Text(kSampleSecurity.name), u"113/12/06", options_.decimalFlag,
                                u"113/12/09"});
        std::vector<Text> counts(std::size(kPopulations));
        for (const Population *next : writingOrder()) {
            const DataSetSpec &spec = *findDataSet(next->ext);
            if (!spec.hasPdf && options_.pdfDataSetsWritten) {
                waitForIndexing();
                options_.pdfDataSetsWritten();
                options_.pdfDataSetsWritten = nullptr;
            }
            const std::int64_t n = writeDataSet(*next, spec);
            counts[static_cast<size_t>(next - kPopulations)] = fromAscii(std::string(spec.ext)) + u"  " +
                                                               Text(spec.title) + u"  筆數：" +
                                                               fromAscii(std::to_string(n));
        }
        waitForIndexing();
        writeListings(folder_, baseName_, Text(kSampleSecurity.name), u"113/12/06", options_.records, counts);
    }

private:
    // The data sets with a PDF copy first, so that their copies can be painted while the
    // holder registers are written; the listing keeps the catalogue's order.
    static std::vector<const Population *> writingOrder()
    {
        std::vector<const Population *> order;
        for (bool pdf : {true, false})
            for (const Population &population : kPopulations)
                if (findDataSet(population.ext)->hasPdf == pdf)
                    order.push_back(&population);
        return order;
    }

    // A data set's records; its index is built (its keys sorted, its chains and
    // TopIndexFile written) on a thread of its own while the next data set's records are
    // made; one at a time, so memory stays bounded. Returns the number of records.
    std::int64_t writeDataSet(const Population &population, const DataSetSpec &spec)
    {
        const std::int64_t n = populationSize(options_.records, population);
        auto writing = std::make_unique<DataSetWriting>(folder_, baseName_, spec);
        BackgroundWriter &background = writing->background;
        const RecordPlan plan(spec);
        const bool holderRegister = &spec == &psm_;
        // A register of English names gets long English names; every other one Chinese.
        const bool englishLongName =
            std::any_of(spec.fields.begin(), spec.fields.end(),
                        [](const FieldSpec &f) { return f.meaning == FieldMeaning::EnglishName; });
        Text scratch;  // a field value being made
        Party first, pledgee;  // the record's holder and pledgee, their texts used again
        Text previous;  // the record before
        // What each holder's account has pledged, deposited or otherwise named in this
        // register so far, in whole shares: the register's records stay within it.
        std::unordered_map<std::int64_t, std::int64_t> named;
        for (std::int64_t i = 0; i < n; ++i) {
            const std::int64_t holder = chooseHolder(population, spec, i, previous, holderRegister, first);
            const bool holderPledgee = random_.chance(20);
            if (holderPledgee)
                anyHolder(pledgee);
            RecordParties parties{&first, holderPledgee ? &pledgee : &any(banks_), &any(courts_),
                                  &any(auctions_), &banks_[0]};
            if (!holderRegister) {
                parties.room = std::max<std::int64_t>(holders_.shares(holder) - named[holder], 0);
                parties.unit = unit_;
            }
            const Text longName = englishLongName ? longEnglishName(random_, first, plan.usesLongName)
                                                  : longChineseName(random_, first, plan.usesLongName);
            RecordBuilder record(spec.dataN, background.spareText());
            for (const FieldFill &f : plan.fields)
                record.put(f.field->pos, f.field->width, fillValue(random_, f, parties, longName, scratch),
                           f.field->doubleByte);
            if (holderRegister)
                putHolderQuantities(i, record);
            else if (parties.taken > 0)
                named[holder] += parties.taken;
            // Only the same-ID register's next record looks back at this one.
            Text text = std::move(record).take();
            if (population.sameIdTwice)
                previous = text;
            background.add(std::move(text));
        }
        waitForIndexing();
        indexing_ = std::async(std::launch::async, [writing = std::move(writing)] {
            writing->background.finish();
            writing->writer.finish();
        });
        return n;
    }

    // The record's holder: the holder register's own in order, anyone's elsewhere. Returns
    // the holder-register record of the holder's account.
    std::int64_t chooseHolder(const Population &population, const DataSetSpec &spec, std::int64_t i,
                              const Text &previous, bool holderRegister, Party &first)
    {
        std::int64_t holder = i;
        if (holderRegister)
            holders_.party(i, first);
        else
            holder = anyHolder(first);
        if (population.rareCharacterNames)
            makeHolder(first, random_, i + 1, true);
        if (population.sameIdTwice && i % 2 == 1) {
            // The same ID as the record before, with another birth date.
            first.id = Text(textOf(fieldOf(spec.fields, FieldMeaning::Id), previous));
            first.birthDate = u" ";
            appendRocDate7(first.birthDate, random_, 20, 110);
        }
        return holder;
    }

    // The holder register's quantities: shares per record and the holder's total on each.
    void putHolderQuantities(std::int64_t i, RecordBuilder &record)
    {
        if (holders_.groupStart(i) == i) {
            storedTotal_ = holders_.holderShares(i) * unit_;
            // A deliberate fault where a test asks for one: a holder of several accounts
            // whose stored total is not their sum.
            if (mismatchesLeft_ > 0 && holders_.groupEnd(i) - i > 1) {
                storedTotal_ += 1000 * unit_;
                --mismatchesLeft_;
            }
        }
        record.put(sharesField_.pos, sharesField_.width,
                   digitsText(static_cast<std::uint64_t>(holders_.shares(i) * unit_), sharesField_.width));
        record.put(totalField_.pos, totalField_.width,
                   digitsText(static_cast<std::uint64_t>(storedTotal_), totalField_.width));
    }

    // Any holder can be made again when a record of another data set names it: no list of
    // holders is kept.
    std::int64_t anyHolder(Party &p)
    {
        const auto i = static_cast<std::int64_t>(random_.next() % static_cast<std::uint64_t>(holderCount_));
        holders_.party(i, p);
        return i;
    }

    const Party &any(const std::vector<Party> &pool)
    {
        return pool[static_cast<size_t>(random_.below(static_cast<int>(pool.size())))];
    }

    void waitForIndexing()
    {
        if (indexing_.valid())
            indexing_.get();
    }

    const std::filesystem::path &folder_;
    SampleOptions &options_;
    Random random_;
    const Text baseName_{kSampleSecurity.code};
    const std::int64_t holderCount_;
    const SampleRegister holders_;
    const DataSetSpec &psm_ = psmDataSet();
    const FieldSpec &sharesField_ = fieldOf(psm_.fields, FieldMeaning::Shares);
    const FieldSpec &totalField_ = fieldOf(psm_.fields, FieldMeaning::TotalShares);
    const std::int64_t unit_;
    std::int64_t mismatchesLeft_;
    std::int64_t storedTotal_ = 0;  // of the holder being written
    std::vector<Party> banks_, courts_, auctions_;
    std::future<void> indexing_;
};

}  // namespace

void writeNewDisc(const std::filesystem::path &folder, SampleOptions &options)
{
    NewDisc(folder, options).write();
}

}  // namespace regdisc::sample
