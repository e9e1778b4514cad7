// A skip index kept in the cache folder answers exactly as the chain walk does, on sound and
// damaged discs, in the run that builds it and in the runs that read it back; a disc whose
// files changed between two runs (replaced, touched, truncated, swapped with another disc's
// file of the same size) is read as it is now, never through the stale file; a damaged
// cache file is built again; a cache that cannot be written costs nothing but the build.
#include "engine/record_text.h"
#include "engine/skip_index_cache.h"
#include "platform/content_hash.h"
#include "screens/background_skip_index.h"
#include "test_support.h"
#include "writer/sample_disc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>

using namespace regdisc;
using namespace regdisc::test;
namespace fs = std::filesystem;

namespace {

// Everything a press leaves on the screen.
struct ScreenState {
    LookupOutcome outcome;
    std::vector<std::string> messages;
    std::int64_t record;
    std::vector<std::string> boxes;
    bool next, previous, following;
    bool operator==(const ScreenState &) const = default;
};

ScreenState stateOf(OpenScreen &open, LookupOutcome outcome)
{
    ScreenState s{outcome,
                  open.messages.texts(),
                  open.screen->recordShown(),
                  {},
                  open.screen->nextEnabled(),
                  open.screen->previousEnabled(),
                  open.screen->followingEnabled()};
    for (const std::string &name : open.screen->boxNames())
        s.boxes.push_back(u8(open.screen->box(name)));
    open.messages.clear();
    return s;
}

DataSetFiles filesOf(OpenScreen &open, const DataSetSpec &spec)
{
    return {&open.menu.slot(spec.top.slot), &open.menu.slot(spec.detail.slot),
            &open.menu.slot(spec.data.slot)};
}

// Inputs around the keys of every `every`-th record, for every KeyKind: the key, its
// beginnings, a key just below and just above it, and the empty input.
std::vector<std::pair<Text, Text>> inputsOf(const DataSetSpec &spec, const std::vector<Text> &records,
                                            size_t every = 1)
{
    std::set<std::pair<Text, Text>> inputs;
    for (const KeyKindSpec &kind : spec.keyKinds) {
        const Text caption(kind.caption);
        inputs.insert({caption, u""});
        inputs.insert({caption, u"\uFFEE"});
        for (size_t r = 0; r < records.size(); r += every) {
            Text key(trimEnd(
                TextView(records[r])
                    .substr(static_cast<size_t>(kind.sourcePos - 1), static_cast<size_t>(kind.keyWidth))));
            if (key.empty())
                continue;
            for (size_t n : {size_t{1}, key.size() / 2, key.size()})
                inputs.insert({caption, key.substr(0, std::max<size_t>(n, 1))});
            Text below = key, above = key;
            below.back() = static_cast<char16_t>(below.back() - 1);
            above.back() = static_cast<char16_t>(above.back() + 1);
            inputs.insert({caption, below});
            inputs.insert({caption, above});
        }
    }
    return {inputs.begin(), inputs.end()};
}

// Every other entry of a section is remembered: the sections of these discs are short.
constexpr int kSpacing = 2;

// One run of the program on the disc: a screen whose skip index comes from the cache
// folder, beside a screen that walks, pressed alike (查詢, then 次筆 a few times) and
// compared press by press. What the cache did is returned. With `eachLookup`, every 查詢
// reads, as a one-shot query does, only what the cache file holds near its key, for its
// KeyKind.
SkipIndexCache::Report runWithCache(const fs::path &folder, const fs::path &cacheFolder,
                                    const DataSetSpec &spec, const std::vector<Text> &records,
                                    const std::string &what, size_t every = 1, bool eachLookup = false)
{
    OpenScreen walking(folder, spec);
    OpenScreen cached(folder, spec);
    EXPECT_TRUE(walking.screen && cached.screen) << what;
    if (!walking.screen || !cached.screen)
        return {};
    const SkipIndexCache cache(cacheFolder, std::string(spec.ext), 0, kSpacing);
    SkipIndexCache::Report report;
    if (!eachLookup) {
        const auto skip = cache.skipIndex(spec.lookupProfile(), filesOf(cached, spec), {}, {}, &report);
        EXPECT_TRUE(skip) << what;
        cached.screen->setSkipIndex(skip);
    }
    // What the lookups did, each KeyKind once.
    const auto add = [](std::vector<int> &to, const std::vector<int> &kinds) {
        for (int k : kinds)
            if (std::find(to.begin(), to.end(), k) == to.end())
                to.insert(std::upper_bound(to.begin(), to.end(), k), k);
    };
    int compared = 0;
    const bool failedBefore = ::testing::Test::HasFailure();
    for (const auto &[caption, input] : inputsOf(spec, records, every)) {
        for (OpenScreen *open : {&walking, &cached}) {
            open->screen->chooseComboItem(caption);
            open->screen->typeInput(input);
        }
        const std::string step = what + " " + u8(caption) + " [" + u8(input) + "]";
        if (eachLookup) {
            for (const KeyKindSpec &kind : spec.keyKinds)
                if (kind.caption == caption) {
                    const Text key = kind.inputCase == InputCase::Upper ? toUpper(input) : input;
                    SkipIndexCache::Report one;
                    cached.screen->setSkipIndex(cache.skipIndex(spec.lookupProfile(), filesOf(cached, spec),
                                                                {kind.number}, {}, &one, TextView(key)));
                    EXPECT_EQ(one.loaded.size() + one.built.size(), 1u) << step;
                    add(report.loaded, one.loaded);
                    add(report.built, one.built);
                    add(report.written, one.written);
                }
        }
        const ScreenState walked = stateOf(walking, walking.screen->query());
        EXPECT_EQ(walked, stateOf(cached, cached.screen->query())) << step;
        for (int press = 0; press < 4 && walking.screen->nextEnabled(); ++press)
            EXPECT_EQ(stateOf(walking, walking.screen->next()), stateOf(cached, cached.screen->next()))
                << step << " 次筆 " << press + 1;
        ++compared;
        if (::testing::Test::HasFailure() && !failedBefore)
            break;  // one difference is enough to read
    }
    EXPECT_GT(compared, 20) << what;
    return report;
}

const std::vector<int> kAllKinds{1, 2, 3};
const std::vector<int> kNone{};

std::vector<Text> holders(int shift = 0)
{
    return sharedKeyHolders(shift);
}

const IndexOptions kSmallSections{.sectionSize = 7, .blockSize = 5, .topEntries = 100};

constexpr std::uint64_t kDetail = 61;  // psm DetailEntry: ID 0-9, account 10-20, name 21-32,
constexpr int kRecordNo = 33, kNextId = 40, kNextAccount = 47;  // record 33-39, next 40-60

std::string bytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<fs::path> cacheFiles(const fs::path &folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error))
        files.push_back(entry.path());
    return files;
}

}  // namespace

TEST(SkipIndexCache, AnswersAsTheWalkWhenBuiltAndWhenReadBack)
{
    const std::vector<Text> records = holders();
    const struct {
        const char *name;
        std::vector<std::pair<std::uint64_t, std::string>> patches;
    } cases[] = {
        {"sound", {}},
        {"ID key goes down", {{30 * kDetail, "A000000000"}, {31 * kDetail, "A999999999"}}},
        {"ID key goes down once", {{11 * kDetail, "A000000000"}}},
        {"ID chain loops back", {{40 * kDetail + kNextId, "0000001"}, {90 * kDetail + kNextId, "0000090"}}},
        {"ID chain loops within equal keys", {{58 * kDetail + kNextId, "0000020"}}},
        {"ID chain leaves the file", {{50 * kDetail + kNextId, "8888888"}}},
        {"ID chain ends early", {{60 * kDetail + kNextId, "9999999"}}},
        {"account chain names no entry", {{70 * kDetail + kNextAccount, "0000000"}}},
        {"record number out of the file", {{80 * kDetail + kRecordNo, "0009999"}}},
    };
    for (const auto &c : cases) {
        TempDir dir, cache;
        writeTestDisc(dir.path(), {{&psmDataSet(), records, kSmallSections}});
        for (const auto &[offset, bytes] : c.patches)
            patchFile(dataSetFile(dir.path(), psmDataSet(), "idxd"), offset, bytes);
        const auto first =
            runWithCache(dir.path(), cache.path(), psmDataSet(), records, std::string(c.name) + " built");
        EXPECT_EQ(first.loaded, kNone) << c.name;
        EXPECT_EQ(first.built, kAllKinds) << c.name;
        EXPECT_EQ(first.written, kAllKinds) << c.name;
        EXPECT_EQ(cacheFiles(cache.path()).size(), 3u) << c.name;
        for (int run = 2; run <= 3; ++run) {
            const auto later = runWithCache(dir.path(), cache.path(), psmDataSet(), records,
                                            c.name + (" run " + std::to_string(run)));
            EXPECT_EQ(later.loaded, kAllKinds) << c.name;
            EXPECT_EQ(later.built, kNone) << c.name;
        }
        runWithCache(dir.path(), cache.path(), psmDataSet(), records,
                     c.name + std::string(" one lookup each"), 1, true);
    }
}

// Both parties of the pledge register: six KeyKinds, each in a file of its own.
TEST(SkipIndexCache, AnswersAsTheWalkForBothParties)
{
    TempDir dir, cache;
    std::vector<Text> pla;
    for (int i = 0; i < 120; ++i)
        pla.push_back(makeRecord(plaDataSet(), {{"pledgor.account", std::to_string(20000000000LL + i % 17)},
                                                {"pledgor.id", "B" + std::to_string(200000000 + i % 11)},
                                                {"pledgor.name", i % 2 ? "王大明" : "陳美玲"},
                                                {"pledgee.account", std::to_string(90000000000LL + i % 5)},
                                                {"pledgee.id", std::to_string(12345670 + i % 3)},
                                                {"pledgee.name", i % 3 ? "第一銀行" : "台灣銀行"}}));
    writeTestDisc(dir.path(), {{&plaDataSet(), pla, kSmallSections}});
    const std::vector<int> six{1, 2, 3, 4, 5, 6};
    const auto first = runWithCache(dir.path(), cache.path(), plaDataSet(), pla, "pla built");
    EXPECT_EQ(first.written, six);
    const auto second = runWithCache(dir.path(), cache.path(), plaDataSet(), pla, "pla read back");
    EXPECT_EQ(second.loaded, six);
    runWithCache(dir.path(), cache.path(), plaDataSet(), pla, "pla one lookup each", 1, true);
    EXPECT_EQ(cacheFiles(cache.path()).size(), 6u);
}

// The sample disc of the project's disc writer, large enough that the holder register's
// sections hold several entries.
TEST(SkipIndexCache, AnswersAsTheWalkOnTheSampleDisc)
{
    TempDir dir, cache;
    writeSampleDisc(dir.path(), {.records = 50000});
    for (const DataSetSpec *spec : {&psmDataSet()}) {
        std::vector<Text> records;
        {
            OpenScreen open(dir.path(), *spec);
            RecordSource &data = open.menu.slot(spec->data.slot);
            for (std::int64_t n = 1; n <= data.recordCount(); n += 97)
                records.push_back(recordText(data.readRecord(n), spec->dataN));
        }
        const std::string what(spec->ext);
        const auto first = runWithCache(dir.path(), cache.path(), *spec, records, what + " built", 3);
        EXPECT_EQ(first.written, first.built) << what;
        EXPECT_EQ(first.written.size(), spec->keyKinds.size()) << what;
        const auto second = runWithCache(dir.path(), cache.path(), *spec, records, what + " read back", 3);
        EXPECT_EQ(second.loaded, first.written) << what;
        EXPECT_EQ(second.built, kNone) << what;
        runWithCache(dir.path(), cache.path(), *spec, records, what + " one lookup each", 3, true);
    }
}

// Between two runs a file of the disc changes: the second run answers as the walk on the
// files as they are, from an index built again, never from the cache file of the first.
TEST(SkipIndexCache, AFileChangedBetweenRunsIsReadAsItIsNow)
{
    const std::vector<Text> records = holders(), others = holders(101);
    TempDir otherDisc;
    writeTestDisc(otherDisc.path(), {{&psmDataSet(), others, kSmallSections}});
    const auto otherFile = [&](std::string_view which) {
        return dataSetFile(otherDisc.path(), psmDataSet(), which);
    };
    ASSERT_EQ(fs::file_size(otherFile("idxd")), records.size() * kDetail);

    const struct {
        const char *name;
        const char *file;  // "idxp" or "idxd"
        std::function<void(const fs::path &)> change;
        std::vector<int> rebuilt = kAllKinds;
    } cases[] = {
        // Another disc's file of the same size renamed into the file's place.
        {"DetailIndexFile replaced", "idxd",
         [&](const fs::path &file) {
             fs::copy_file(otherFile("idxd"), file.string() + ".new");
             fs::rename(file.string() + ".new", file);
         }},
        // Its bytes written over the file's own: the same file, the same size.
        {"DetailIndexFile overwritten with another disc's", "idxd",
         [&](const fs::path &file) { writeBytes(file, bytesOf(otherFile("idxd"))); }},
        // The same bytes, and even the modification time set back: its change time tells.
        {"DetailIndexFile swapped, its time set back", "idxd",
         [&](const fs::path &file) {
             const auto time = fs::last_write_time(file);
             writeBytes(file, bytesOf(otherFile("idxd")));
             fs::last_write_time(file, time);
         }},
        {"DetailIndexFile touched", "idxd",
         [&](const fs::path &file) {
             fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
         }},
        {"DetailIndexFile truncated", "idxd",
         [&](const fs::path &file) { fs::resize_file(file, fs::file_size(file) - 3 * kDetail - 20); }},
        {"TopIndexFile replaced", "idxp",
         [&](const fs::path &file) {
             fs::copy_file(otherFile("idxp"), file.string() + ".new");
             fs::rename(file.string() + ".new", file);
         }},
        {"TopIndexFile overwritten with another disc's", "idxp",
         [&](const fs::path &file) { writeBytes(file, bytesOf(otherFile("idxp"))); }},
        {"TopIndexFile touched", "idxp",
         [&](const fs::path &file) {
             fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
         }},
        {"TopIndexFile truncated", "idxp",
         [&](const fs::path &file) { fs::resize_file(file, fs::file_size(file) - 100); }},
    };
    for (const auto &c : cases) {
        TempDir dir, cache;
        writeTestDisc(dir.path(), {{&psmDataSet(), records, kSmallSections}});
        const auto first =
            runWithCache(dir.path(), cache.path(), psmDataSet(), records, std::string(c.name) + " before");
        ASSERT_EQ(first.written, kAllKinds) << c.name;
        c.change(dataSetFile(dir.path(), psmDataSet(), c.file));
        // The inputs of both discs' keys.
        std::vector<Text> both = records;
        both.insert(both.end(), others.begin(), others.end());
        const auto second =
            runWithCache(dir.path(), cache.path(), psmDataSet(), both, std::string(c.name) + " after");
        EXPECT_EQ(second.loaded, kNone) << c.name;
        EXPECT_EQ(second.built, c.rebuilt) << c.name;

        // The same change met by one-shot lookups, each reading only what lies near its key:
        // each KeyKind's first lookup builds, the later ones read what it kept.
        TempDir dir2, cache2;
        writeTestDisc(dir2.path(), {{&psmDataSet(), records, kSmallSections}});
        ASSERT_EQ(
            runWithCache(dir2.path(), cache2.path(), psmDataSet(), records, std::string(c.name) + " before")
                .written,
            kAllKinds);
        c.change(dataSetFile(dir2.path(), psmDataSet(), c.file));
        const auto each = runWithCache(dir2.path(), cache2.path(), psmDataSet(), both,
                                       std::string(c.name) + " one lookup each", 1, true);
        EXPECT_EQ(each.built, c.rebuilt) << c.name;
        EXPECT_EQ(each.written, c.rebuilt) << c.name;
    }
}

// The TopIndexFile's content is part of the key: files of the same identity (here records
// in memory, whose identity is where they lie) whose top records differ are told apart.
TEST(SkipIndexCache, TopIndexFilesOfOneIdentityAreToldApartByTheirContent)
{
    TempDir dir, cache;
    writeTestDisc(dir.path(), {{&psmDataSet(), ascendingHolders(400), {.sectionSize = 64, .blockSize = 10}}});
    std::string top = bytesOf(dataSetFile(dir.path(), psmDataSet(), "idxp"));
    const std::string detailBytes = bytesOf(dataSetFile(dir.path(), psmDataSet(), "idxd"));
    const std::string dataBytes = bytesOf(dataSetFile(dir.path(), psmDataSet(), "data"));
    const DataSetSpec &psm = psmDataSet();
    MemoryRecordSource topSource, detail(detailBytes, psm.detail.length), data(dataBytes, psm.data.length);
    topSource.openView(top, psm.top.length);
    const SkipIndexCache keeping(cache.path(), "psm", 0, kSpacing);
    SkipIndexCache::Report report;
    ASSERT_TRUE(keeping.skipIndex(psm.lookupProfile(), {&topSource, &detail, &data}, {1}, {}, &report));
    ASSERT_EQ(report.written, std::vector<int>{1});
    ASSERT_TRUE(keeping.skipIndex(psm.lookupProfile(), {&topSource, &detail, &data}, {1}, {}, &report));
    EXPECT_EQ(report.loaded, std::vector<int>{1});
    // A BlockEntry's number changed under the source: its identity stays the same.
    const SourceIdentity before = topSource.identity();
    top[static_cast<size_t>(psm.top.length) * 3 + 10] ^= 1;
    ASSERT_EQ(topSource.identity(), before);
    ASSERT_TRUE(keeping.skipIndex(psm.lookupProfile(), {&topSource, &detail, &data}, {1}, {}, &report));
    EXPECT_EQ(report.loaded, kNone);
    EXPECT_EQ(report.built, std::vector<int>{1});
}

// A damaged cache file is not trusted: the index is built again, answers as the walk, and
// the file is written anew.
TEST(SkipIndexCache, ADamagedCacheFileIsBuiltAgain)
{
    const std::vector<Text> records = holders();
    // The header: 160 bytes of key (its kind at 32), the counts of sections and points at 160
    // and 168, the header's checksum at 176. Then the table from 184: a section an entry of 32
    // bytes (first entry, count, offset of its points at 16, checksum at 24), each followed by
    // its first key (ten characters of an ID, 20 bytes), and then the points and keys.
    const auto withHeaderChecksum = [](std::string &bytes) {
        const std::uint64_t hash = contentHash(std::string_view(bytes).substr(0, 176));
        bytes.replace(176, 8, reinterpret_cast<const char *>(&hash), 8);
    };
    const auto setWord = [&](std::string &bytes, size_t at, std::uint64_t value) {
        bytes.replace(at, 8, reinterpret_cast<const char *>(&value), 8);
        withHeaderChecksum(bytes);
    };
    const auto word = [](const std::string &bytes, size_t at) {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes.data() + at, 8);
        return value;
    };
    constexpr size_t kTable = 184, kEntry = 52;
    const struct {
        const char *name;
        std::function<void(std::string &)> damage;
    } cases[] = {
        {"empty", [](std::string &b) { b.clear(); }},
        {"cut inside the header", [](std::string &b) { b.resize(100); }},
        {"cut after the header", [](std::string &b) { b.resize(kTable); }},
        {"cut in half", [](std::string &b) { b.resize(b.size() / 2); }},
        {"bytes added", [](std::string &b) { b += "more"; }},
        {"a byte of the last keys changed", [](std::string &b) { b[b.size() - 7] ^= 0x20; }},
        {"a byte of the first points changed", [&](std::string &b) { b[word(b, kTable + 16) + 5] ^= 1; }},
        {"a section's first entry changed", [](std::string &b) { b[kTable + kEntry * 2 + 1] ^= 1; }},
        {"a section's points moved", [](std::string &b) { b[kTable + 16] ^= 4; }},
        {"a section's first key changed", [](std::string &b) { b[kTable + 32 + 2] ^= 1; }},
        {"a byte of the header changed", [](std::string &b) { b[40] ^= 1; }},
        {"no magic", [](std::string &b) { b[0] = 'X'; }},
        {"another version", [&](std::string &b) { setWord(b, 8, 99); }},
        {"another KeyKind", [&](std::string &b) { setWord(b, 32, 2); }},
        {"sections beyond the file", [&](std::string &b) { setWord(b, 160, 1000000); }},
        {"points beyond the file", [&](std::string &b) { setWord(b, 168, std::uint64_t{1} << 62); }},
        {"fewer points than the sections hold", [&](std::string &b) { setWord(b, 168, 1); }},
        {"no sections", [&](std::string &b) { setWord(b, 160, 0); }},
        {"a section fewer", [&](std::string &b) { setWord(b, 160, word(b, 160) - 1); }},
        {"random bytes",
         [](std::string &b) {
             for (size_t i = 0; i < b.size(); ++i)
                 b[i] = static_cast<char>(i * 131 + 7);
         }},
    };
    TempDir dir;
    writeTestDisc(dir.path(), {{&psmDataSet(), records, kSmallSections}});
    for (const auto &c : cases) {
        TempDir cache;
        const auto first =
            runWithCache(dir.path(), cache.path(), psmDataSet(), records, std::string(c.name) + " built");
        ASSERT_EQ(first.written, kAllKinds);
        fs::path idFile;
        {
            OpenScreen open(dir.path(), psmDataSet());
            idFile = SkipIndexCache(cache.path(), "psm", 0, kSpacing).fileOf(filesOf(open, psmDataSet()), 1);
        }
        std::string bytes = bytesOf(idFile);
        ASSERT_GT(bytes.size(), 300u);
        c.damage(bytes);
        writeBytes(idFile, bytes);
        const auto second =
            runWithCache(dir.path(), cache.path(), psmDataSet(), records, std::string(c.name) + " damaged");
        EXPECT_EQ(second.loaded, (std::vector<int>{2, 3})) << c.name;
        EXPECT_EQ(second.built, std::vector<int>{1}) << c.name;
        EXPECT_EQ(second.written, std::vector<int>{1}) << c.name;
        const auto third =
            runWithCache(dir.path(), cache.path(), psmDataSet(), records, std::string(c.name) + " again");
        EXPECT_EQ(third.loaded, kAllKinds) << c.name;
    }
}

// A cache folder that cannot be made or written: every run builds, answers as the walk, and
// leaves nothing behind.
TEST(SkipIndexCache, AFolderThatCannotBeWrittenOnlyMeansBuildingAgain)
{
    const std::vector<Text> records = holders();
    TempDir dir, place;
    writeTestDisc(dir.path(), {{&psmDataSet(), records, kSmallSections}});
    writeBytes(place.path() / "a file", "not a folder");
    for (int run = 1; run <= 2; ++run) {
        const auto report =
            runWithCache(dir.path(), place.path() / "a file" / "cache", psmDataSet(), records, "unwritable");
        EXPECT_EQ(report.built, kAllKinds);
        EXPECT_EQ(report.written, kNone);
    }
    EXPECT_EQ(cacheFiles(place.path()).size(), 1u);
}

// A register below the size worth keeping is built as before and nothing is written.
TEST(SkipIndexCache, KeepsNothingOfASmallRegister)
{
    TempDir dir, cache;
    writeTestDisc(dir.path(), {{&psmDataSet(), holders(), kSmallSections}});
    OpenScreen open(dir.path(), psmDataSet());
    SkipIndexCache::Report report;
    EXPECT_TRUE(SkipIndexCache(cache.path(), "psm", SkipIndexCache::kFromEntries, kSpacing)
                    .skipIndex(psmDataSet().lookupProfile(), filesOf(open, psmDataSet()), {}, {}, &report));
    EXPECT_EQ(report.built, kAllKinds);
    EXPECT_EQ(report.written, kNone);
    EXPECT_TRUE(cacheFiles(cache.path()).empty());
}

// The kept index is the one lookups start from: a lookup late in a section of 64 reads the
// remembered entry and at most the 16 entries after it.
TEST(SkipIndexCache, ALookupStartsFromTheKeptIndex)
{
    TempDir dir, cache;
    writeTestDisc(dir.path(), {{&psmDataSet(), ascendingHolders(400), {.sectionSize = 64, .blockSize = 10}}});
    const DataSetSpec &psm = psmDataSet();
    for (int run = 1; run <= 3; ++run) {
        OpenScreen open(dir.path(), psm);
        SkipIndexCache::Report report;
        // The third run reads only what lies near the key, as a one-shot query does.
        open.screen->setSkipIndex(
            SkipIndexCache(cache.path(), "psm", 0)
                .skipIndex(psm.lookupProfile(), filesOf(open, psm), {1}, {}, &report,
                           run == 3 ? std::optional<TextView>(u"A100000190") : std::nullopt));
        EXPECT_EQ(run == 1 ? report.built : report.loaded, std::vector<int>{1});
        const auto before = open.menu.slot(psm.detail.slot).readCount();
        ASSERT_EQ(open.query("依 統一編號", "A100000190"), LookupOutcome::Shown);
        EXPECT_EQ(open.screen->recordShown(), 191);
        EXPECT_LE(open.menu.slot(psm.detail.slot).readCount() - before, 1 + 16 + 1) << "run " << run;
    }
}

// The desktop's background build reads the kept index instead of building it.
TEST(SkipIndexCache, TheBackgroundBuildReadsTheKeptIndex)
{
    TempDir dir, cache;
    const std::vector<Text> records = holders();
    writeTestDisc(dir.path(), {{&psmDataSet(), records, kSmallSections}});
    const DataSetSpec &psm = psmDataSet();
    const auto background = [&] {
        return std::make_unique<BackgroundSkipIndex>(
            psm.lookupProfile(), dataSetFile(dir.path(), psm, "idxp"), dataSetFile(dir.path(), psm, "idxd"),
            dataSetFile(dir.path(), psm, "data"), psm.top.length, psm.detail.length, psm.data.length,
            SkipIndexCache(cache.path(), "psm", 0, kSpacing));
    };
    auto first = background();
    ASSERT_TRUE(first->waitUntilBuilt(std::chrono::seconds(60)));
    ASSERT_TRUE(first->take());
    const std::vector<fs::path> files = cacheFiles(cache.path());
    ASSERT_EQ(files.size(), 3u);
    std::vector<fs::file_time_type> written;
    for (const fs::path &f : files)
        written.push_back(fs::last_write_time(f));

    auto second = background();
    ASSERT_TRUE(second->waitUntilBuilt(std::chrono::seconds(60)));
    OpenScreen walking(dir.path(), psm), cached(dir.path(), psm);
    cached.screen->setSkipIndex(second->take());
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(fs::last_write_time(files[i]), written[i]) << "read, not written again";
    for (const char *id : {"A100000000", "A100000042", "A100000043", "A1", "A2"}) {
        for (OpenScreen *open : {&walking, &cached}) {
            open->screen->chooseComboItem(u"依 統一編號");
            open->screen->typeInput(t(id));
        }
        EXPECT_EQ(stateOf(walking, walking.screen->query()), stateOf(cached, cached.screen->query())) << id;
    }
}

// A writer stopped before its rename leaves a temporary file: the next writing of that file
// removes it once it is an hour old, and leaves a newer one (a writer still at work).
TEST(SkipIndexCache, AWriterStoppedBeforeItsRenameLeavesNothingForLong)
{
    TempDir dir, cache;
    writeTestDisc(dir.path(), {{&psmDataSet(), holders(), kSmallSections}});
    fs::path idFile;
    {
        OpenScreen open(dir.path(), psmDataSet());
        idFile = SkipIndexCache(cache.path(), "psm", 0, kSpacing).fileOf(filesOf(open, psmDataSet()), 1);
    }
    const fs::path old = cache.path() / ("." + idFile.filename().string() + ".Ab12Cd");
    const fs::path recent = cache.path() / ("." + idFile.filename().string() + ".Ef34Gh");
    writeBytes(old, "half a file");
    writeBytes(recent, "half a file");
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(2));
    const auto report = runWithCache(dir.path(), cache.path(), psmDataSet(), holders(), "left temporaries");
    EXPECT_EQ(report.written, kAllKinds);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(recent));
    EXPECT_TRUE(fs::exists(idFile));
}
