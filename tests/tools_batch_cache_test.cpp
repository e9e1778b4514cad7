// A batch whose skip index is kept in the cache folder writes byte for byte the file of a
// batch that builds its index for the run, on a sound disc and on a damaged one, in the run
// that keeps it and in the runs that read it back; a disc whose files changed between two
// batches (replaced, overwritten, touched, truncated, damaged) is read as it is now, never
// through the index kept from before.
#include "tools_support.h"

#include "tools/batch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

using namespace regdisc;
using namespace regdisc::test;
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kDetail = 61;  // psm DetailEntry: ID 0-9, ..., next ID at 40-46
constexpr int kNextId = 40;
// Sections of 7 entries, blocks of 5: many sections on a small disc.
const IndexOptions kSmallSections{.sectionSize = 7, .blockSize = 5, .topEntries = 100};

// The IDs of the discs (A100000000 + 7 k, k < 13), beginnings of them, keys between and
// beyond them, written as a clerk's list would hold them.
std::vector<Text> listOfIds()
{
    std::vector<Text> inputs{u"A1", u"A10000000", u"A100000", u"Z9", u"A", u"B100000000"};
    for (int k = 0; k < 13; ++k) {
        const int id = 100000000 + 7 * k;
        for (int n : {id, id - 1, id + 1})
            inputs.push_back(u"A" + fromAscii(std::to_string(n)));
        inputs.push_back(t("a" + std::to_string(id)));  // looked up upper-cased
    }
    return inputs;
}

std::string bytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One batch as a program run makes it (the disc opened anew): the bytes of the CSV file it
// writes, and its summary. `cache`: the folder its skip index is kept in, or none (built
// for the run).
std::string batchRun(const fs::path &disc, const fs::path &out, const std::optional<fs::path> &cache,
                     bool prefix)
{
    Disc d(fromUtf8(disc.string()));
    EXPECT_TRUE(d.open());
    auto writer = createTableWriter(OutputFormat::Csv, out, 1);
    NoProgress progress;
    BatchOptions options{KeyClass::Id, prefix, {&psmDataSet()}};
    options.skipIndexFrom = 1;
    options.skipSpacing = 2;  // the sections of these discs are short
    options.cacheFolder = cache;
    options.cacheFromEntries = 0;
    const BatchSummary summary = runBatch(d, listOfIds(), options, *writer, progress);
    std::string said = std::to_string(summary.found) + " " + std::to_string(summary.unknown) + " " +
                       std::to_string(summary.rows);
    for (const RegisterMatches &r : summary.registers)
        said += " " + std::to_string(static_cast<int>(r.state)) + u8(r.message);
    return bytesOf(out) + "\n" + said;
}

std::vector<fs::path> filesIn(const fs::path &folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error))
        files.push_back(entry.path());
    return files;
}

// A loop in the ID chain: the entry at `entry` (from 1) leads back to entry 1.
void writeLoop(const fs::path &disc, std::uint64_t entry)
{
    patchFile(dataSetFile(disc, psmDataSet(), "idxd"), (entry - 1) * kDetail + kNextId, "0000001");
}

}  // namespace

TEST(BatchSkipIndexCache, AKeptIndexAnswersAsOneBuiltForTheRun)
{
    const struct {
        const char *name;
        std::function<void(const fs::path &)> damage;
        bool damaged;
    } discs[] = {
        {"sound", [](const fs::path &) {}, false},
        {"a loop in the ID chain", [](const fs::path &disc) { writeLoop(disc, 30); }, true},
    };
    for (const auto &d : discs)
        for (const bool prefix : {false, true}) {
            const std::string what = std::string(d.name) + (prefix ? " prefix" : " whole");
            TempDir dir, cache, out;
            writeTestDisc(dir.path(), {{&psmDataSet(), sharedKeyHolders(), kSmallSections}});
            d.damage(dir.path());
            const std::string built = batchRun(dir.path(), out.path() / "built.csv", std::nullopt, prefix);
            ASSERT_GT(std::count(built.begin(), built.end(), '\n'), 40) << what;
            EXPECT_EQ(built.find("索引損壞") != std::string::npos, d.damaged) << what;

            EXPECT_EQ(batchRun(dir.path(), out.path() / "keeping.csv", cache.path(), prefix), built) << what;
            // The ID chain's index, kept in a file named for its spacing.
            const std::vector<fs::path> kept = filesIn(cache.path());
            ASSERT_EQ(kept.size(), 1u) << what;
            EXPECT_NE(kept[0].filename().string().find("psm-1-every2-"), std::string::npos) << what;
            const auto written = fs::last_write_time(kept[0]);
            for (int run = 0; run < 2; ++run)
                EXPECT_EQ(batchRun(dir.path(), out.path() / "kept.csv", cache.path(), prefix), built)
                    << what << " run " << run;
            EXPECT_EQ(fs::last_write_time(kept[0]), written) << what << ": read, not built again";
            EXPECT_EQ(filesIn(cache.path()).size(), 1u) << what;
        }
}

TEST(BatchSkipIndexCache, AFileChangedBetweenRunsIsReadAsItIsNow)
{
    TempDir otherDisc;
    writeTestDisc(otherDisc.path(), {{&psmDataSet(), sharedKeyHolders(101), kSmallSections}});
    const auto otherFile = [&](std::string_view which) {
        return dataSetFile(otherDisc.path(), psmDataSet(), which);
    };
    const struct {
        const char *name;
        const char *file;  // "idxp" or "idxd"
        std::function<void(const fs::path &)> change;
        bool answersChange = true;  // the batch answers otherwise than before
    } cases[] = {
        {"DetailIndexFile replaced by another disc's", "idxd",
         [&](const fs::path &file) {
             fs::copy_file(otherFile("idxd"), file.string() + ".new");
             fs::rename(file.string() + ".new", file);
         }},
        {"DetailIndexFile overwritten with another disc's", "idxd",
         [&](const fs::path &file) { writeFileBytes(file, bytesOf(otherFile("idxd"))); }},
        {"DetailIndexFile overwritten, its time set back", "idxd",
         [&](const fs::path &file) {
             const auto time = fs::last_write_time(file);
             writeFileBytes(file, bytesOf(otherFile("idxd")));
             fs::last_write_time(file, time);
         }},
        {"a loop written into the ID chain", "idxd",
         [&](const fs::path &file) { writeLoop(file.parent_path().parent_path(), 30); }},
        {"DetailIndexFile touched", "idxd",
         [&](const fs::path &file) {
             fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
         },
         false},
        {"DetailIndexFile truncated", "idxd",
         [&](const fs::path &file) { fs::resize_file(file, fs::file_size(file) - 3 * kDetail - 20); }},
        {"TopIndexFile replaced by another disc's", "idxp",
         [&](const fs::path &file) {
             fs::copy_file(otherFile("idxp"), file.string() + ".new");
             fs::rename(file.string() + ".new", file);
         }},
        {"TopIndexFile truncated", "idxp",
         // Its last block records, which the ID chain's top record does not name.
         [&](const fs::path &file) { fs::resize_file(file, fs::file_size(file) - 100); }, false},
    };
    for (const auto &c : cases) {
        TempDir dir, cache, out;
        writeTestDisc(dir.path(), {{&psmDataSet(), sharedKeyHolders(), kSmallSections}});
        const std::string before = batchRun(dir.path(), out.path() / "before.csv", cache.path(), true);
        ASSERT_EQ(filesIn(cache.path()).size(), 1u) << c.name;
        c.change(dataSetFile(dir.path(), psmDataSet(), c.file));
        const std::string now = batchRun(dir.path(), out.path() / "now.csv", std::nullopt, true);
        EXPECT_EQ(now != before, c.answersChange) << c.name;
        EXPECT_EQ(batchRun(dir.path(), out.path() / "after.csv", cache.path(), true), now) << c.name;
        // and once more, from what the run after the change kept
        EXPECT_EQ(batchRun(dir.path(), out.path() / "again.csv", cache.path(), true), now) << c.name;
    }
}
