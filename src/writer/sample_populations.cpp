// The sizes of the sample's data sets and the listings that count them.
#include "writer/sample_populations.h"

#include "datasets/catalogue.h"
#include "writer/disc_writer.h"
#include "writer/sample_people.h"

#include <algorithm>
#include <string>

namespace regdisc::sample {

// Splitting at 1000 keeps the products small yet gives the exact floor: for 12345 records at 20
// per mille, 12 * 20 = 240 plus 345 * 20 / 1000 = 6 gives 246, as 12345 * 20 / 1000 does.
std::int64_t populationSize(std::int64_t holderRecords, const Population &population)
{
    // holderRecords * perMille / 1000, in two steps so that no product overflows.
    const std::int64_t n =
        holderRecords / 1000 * population.perMille + holderRecords % 1000 * population.perMille / 1000;
    // A tiny register still gives every data set one record: 10 records at 20 per mille would give
    // 0.
    return std::max<std::int64_t>(1, n);
}

void checkPopulations(std::int64_t holderRecords)
{
    for (const Population &population : kPopulations) {
        const DataSetSpec *found = findDataSet(population.ext);
        if (!found)
            throw DiscWriteError("the sample names a data set the catalogue does not have: " +
                                 std::string(population.ext));
        const DataSetSpec &spec = *found;
        // The chain end marker takes the largest pointer value, so the last record number is one
        // below it.
        const std::int64_t most = spec.lookupProfile().chainEnd() - 1;
        const std::int64_t n = populationSize(holderRecords, population);
        if (n > most)
            throw DiscWriteError(std::to_string(holderRecords) + " holder records are too many: the " +
                                 std::string(spec.ext) + " data set would hold " + std::to_string(n) +
                                 " records, and its " + std::to_string(spec.pointerWidth) +
                                 "-digit pointers number at most " + std::to_string(most));
    }
}

void writeListings(const std::filesystem::path &folder, const Text &baseName, const Text &securityName,
                   const Text &dataDate, std::int64_t holderRecords, const std::vector<Text> &counts)
{
    std::vector<Text> ptr{u"證券代號：" + baseName + u"  " + securityName, u"資料日期：" + dataDate,
                          u"股東名冊總筆數：" + fromAscii(std::to_string(holderRecords))};
    // The per-data-set count lines follow the three heading lines in the order the caller gives.
    ptr.insert(ptr.end(), counts.begin(), counts.end());
    writeListing(folder, baseName, "ptr", ptr);
    Text code = baseName;
    // Pads the code with spaces to at least ten characters so its count sits under the column
    // header; a longer code is kept whole.
    code.resize(std::max<size_t>(code.size(), 10), u' ');
    // Stock numbers run from AA00000001 to AA plus the holder count in eight digits, for example
    // AA00012345 for 12345 records.
    writeListing(folder, baseName, "lnx",
                 {u"股票號碼檔", u"證券代號  股票張數  起號        迄號",
                  code + fromAscii(std::to_string(holderRecords)) + u"      AA00000001  AA" +
                      digitsText(static_cast<std::uint64_t>(holderRecords), 8)});
}

}  // namespace regdisc::sample
