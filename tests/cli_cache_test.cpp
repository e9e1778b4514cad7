// regdisc-cli query on a register large enough that its skip index is kept in the cache
// folder (and that its sections hold more entries than the index's spacing): the first run builds and keeps
// it, later runs read it, and every run prints what the walk prints, also after a file of the disc changed
// between two runs. The disc is not written.
#include "cli_run.h"
#include "test_support.h"
#include "writer/sample_disc.h"

#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

using namespace regdisc;
using namespace regdisc::test;
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> filesIn(const fs::path &folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error))
        files.push_back(entry.path());
    return files;
}

// regdisc-cli with REGDISC_CACHE_DIR set to `cache` ("off": no cache).
CliRun cliWithCache(const QString &cache, const QStringList &args)
{
    const QByteArray before = qgetenv("REGDISC_CACHE_DIR");
    const bool was = qEnvironmentVariableIsSet("REGDISC_CACHE_DIR");
    qputenv("REGDISC_CACHE_DIR", cache.toUtf8());
    CliRun run = cli(args);
    if (was)
        qputenv("REGDISC_CACHE_DIR", before);
    else
        qunsetenv("REGDISC_CACHE_DIR");
    return run;
}

}  // namespace

TEST(CliSkipIndexCache, EveryRunPrintsWhatTheWalkPrints)
{
    TempDir disc, cache;
    writeSampleDisc(disc.path(), {.records = 200000});
    const QString folder = QString::fromStdString(disc.path().string());
    const QString cacheFolder = QString::fromStdString(cache.path().string());
    const fs::path detail = disc.path() / "stkidx" / "X001idxd.psm";
    const std::vector<QStringList> queries = {
        {"query", folder, "psm", "--by", "依 統一編號", "--key", "A1", "--next", "3", "--json"},
        {"query", folder, "psm", "--by", "依 統一編號", "--key", "Z9", "--json"},
        {"query", folder, "psm", "--by", "依 帳號", "--key", "5", "--next", "2", "--json"},
        {"query", folder, "psm", "--by", "依 中文戶名", "--key", "陳", "--next", "2", "--json"},
    };
    const auto walked = [&] {
        std::vector<CliRun> runs;
        for (const QStringList &q : queries)
            runs.push_back(cliWithCache("off", q));
        return runs;
    };
    const auto expectSame = [&](const std::vector<CliRun> &walk, const std::string &what) {
        for (size_t i = 0; i < queries.size(); ++i) {
            const CliRun run = cliWithCache(cacheFolder, queries[i]);
            EXPECT_EQ(run.status, walk[i].status) << what << " " << queries[i].join(' ').toStdString();
            EXPECT_EQ(run.out, walk[i].out) << what << " " << queries[i].join(' ').toStdString();
            EXPECT_EQ(run.err, walk[i].err) << what << " " << queries[i].join(' ').toStdString();
        }
    };
    const std::vector<CliRun> before = walked();
    ASSERT_EQ(before[0].status, 0) << before[0].err.toStdString();
    ASSERT_EQ(before[0].lines().size(), 4);

    // Every file of the disc, its size and time: the runs that keep an index write none.
    const auto discState = [&] {
        std::vector<std::pair<std::string, std::pair<std::uintmax_t, fs::file_time_type>>> state;
        for (const auto &entry : fs::recursive_directory_iterator(disc.path()))
            state.push_back({entry.path().string(),
                             {entry.is_regular_file() ? entry.file_size() : 0, entry.last_write_time()}});
        std::sort(state.begin(), state.end());
        return state;
    };
    const auto discBefore = discState();

    expectSame(before, "first run");
    // One file a KeyKind, the ID's kept by the first query.
    ASSERT_EQ(filesIn(cache.path()).size(), 3u);
    const auto kept = fs::last_write_time(filesIn(cache.path())[0]);
    expectSame(before, "second run");
    EXPECT_EQ(fs::last_write_time(filesIn(cache.path())[0]), kept) << "read, not built again";
    EXPECT_EQ(discState(), discBefore);

    // The DetailIndexFile swapped between two runs with another disc's of the same size,
    // written over its bytes (the same file): the walk's answers change with it, and so do
    // those of the runs that keep an index.
    {
        TempDir other;
        writeSampleDisc(other.path(), {.records = 200000, .seed = 2});
        const fs::path otherDetail = other.path() / "stkidx" / "X001idxd.psm";
        ASSERT_EQ(fs::file_size(otherDetail), fs::file_size(detail));
        std::ifstream in(otherDetail, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream out(detail, std::ios::binary | std::ios::in);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::vector<CliRun> after = walked();
    EXPECT_NE(after[0].out, before[0].out);
    expectSame(after, "after a change");
    expectSame(after, "after a change, again");
    EXPECT_EQ(filesIn(cache.path()).size(), 3u) << "the stale files are written over";
}
