// What a new sample disc holds: its issuer, how many records each data set gets and what
// sets their holders apart, and the count listings that close the disc.
#pragma once

#include "platform/text.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace regdisc::sample {

// The issuer of the sample discs: a company of no market, with a code no listing has (the
// exchanges' codes are digits), so that no invented holder is taken for a real company's.
struct SampleSecurity {
    std::u16string_view code;
    std::u16string_view name;
};
constexpr SampleSecurity kSampleSecurity{u"X001", u"虛構科技"};

// How many records each data set of the sample holds, and what sets its holders apart.
struct Population {
    std::string_view ext;
    int perMille;  // records per thousand holder-register records
    bool rareCharacterNames = false;  // names written with characters outside the usual set
    bool sameIdTwice = false;  // every second record has the ID number of the record before
};
inline constexpr Population kPopulations[] = {
    {.ext = "psm", .perMille = 1000}, {.ext = "pid", .perMille = 20, .sameIdTwice = true},
    {.ext = "pla", .perMille = 100},  {.ext = "psl", .perMille = 20},
    {.ext = "psr", .perMille = 100},  {.ext = "pco", .perMille = 30},
    {.ext = "pru", .perMille = 40},   {.ext = "tru", .perMille = 40},
    {.ext = "lmk", .perMille = 30},   {.ext = "rae", .perMille = 10, .rareCharacterNames = true},
    {.ext = "pel", .perMille = 20},   {.ext = "drf", .perMille = 20},
    {.ext = "cpm", .perMille = 20},   {.ext = "rsa", .perMille = 30},
};

// holderRecords * perMille / 1000, at least one.
std::int64_t populationSize(std::int64_t holderRecords, const Population &population);

// A data set holds no more records than its pointers can number (the chain's end marker is
// the largest). A disc too large for one of them is refused before anything is written.
// Throws DiscWriteError.
void checkPopulations(std::int64_t holderRecords);

// The count listings of a sample disc: the records of each data set (`counts`, one line
// each) and the stock numbers.
void writeListings(const std::filesystem::path &folder, const Text &baseName, const Text &securityName,
                   const Text &dataDate, std::int64_t holderRecords, const std::vector<Text> &counts);

}  // namespace regdisc::sample
