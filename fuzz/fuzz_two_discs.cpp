// Two discs, one of them damaged: a small whole sample disc, and a copy of it whose files of
// one data set are replaced by the fuzz input (the lookup target's input, so its seeds serve
// here too). The holder registers are compared both ways, and the next book closure is
// written after the damaged disc as `sample --after` writes it. Each ends in bounded time and
// memory; the whole disc's side of a comparison is what it is against itself, whatever the
// other disc holds; and a disc before that the check finds whole gives a later disc the
// check finds whole, while one it finds damaged never makes the writer fail other than by
// its error.
#include "datasets/catalogue.h"
#include "fuzz_input.h"
#include "tools/disc_check.h"
#include "tools/register_compare.h"
#include "writer/disc_writer.h"
#include "writer/sample_disc.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace regdisc;
using namespace regdisc::fuzz;

namespace {

namespace fs = std::filesystem;

// The folders of this process, in memory where the system has a memory file system, removed
// when the process ends: the whole disc, written once, with its comparison against itself.
struct Discs {
    Discs()
    {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        root = base / ("regdisc-fuzz-two-discs-" + std::to_string(::getpid()));
        fs::create_directories(root);
        whole = root / "whole";
        writeSampleDisc(whole, {.records = 60, .seed = 3});
        Disc disc(fromUtf8(whole.string()));
        FUZZ_CHECK(disc.open());
        NoProgress progress;
        FUZZ_CHECK(checkDisc(disc, progress).exitStatus() == 0);
        const RegisterComparison self = compareRegisters(disc, disc, {}, progress);
        FUZZ_CHECK(self.refusal.empty());
        wholeTotal = self.olderTotal;
        wholeHolders = self.olderHolders;
    }
    ~Discs()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root, whole;
    std::int64_t wholeTotal = 0, wholeHolders = 0;
};

const Discs &discs()
{
    static const Discs d;
    return d;
}

void writeFile(const fs::path &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The whole disc's side of a comparison: as against itself, or a refusal that says why.
void checkWholeSide(const RegisterComparison &c, bool wholeIsOlder)
{
    if (!c.refusal.empty() || c.saturated)
        return;
    FUZZ_CHECK((wholeIsOlder ? c.olderTotal : c.newerTotal) == discs().wholeTotal);
    FUZZ_CHECK((wholeIsOlder ? c.olderHolders : c.newerHolders) == discs().wholeHolders);
    std::int64_t holders = 0;
    for (const MovementRow &row : c.movement) {
        FUZZ_CHECK(row.holders >= 0);
        holders += row.holders;
    }
    FUZZ_CHECK(holders >= std::max(c.olderHolders, c.newerHolders));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Discs &d = discs();
    InputReader in(data, size);
    const auto &sets = allDataSets();
    const DataSetSpec &spec = *sets[in.byte() % sets.size()];
    in.bytes(3);  // the lookup's key kind, presses and cut
    in.bytes(in.byte() % 25);  // the lookup's input

    // The damaged disc: the whole one with this data set's three files from the input.
    const fs::path damaged = d.root / "damaged", later = d.root / "later";
    std::error_code ignored;
    fs::remove_all(damaged, ignored);
    fs::remove_all(later, ignored);
    fs::copy(d.whole, damaged, fs::copy_options::recursive);
    const std::string ext(spec.ext);
    writeFile(damaged / "stkidx" / ("X001idxp." + ext), in.piece());
    writeFile(damaged / "stkidx" / ("X001idxd." + ext), in.piece());
    writeFile(damaged / "stk" / ("X001." + ext), in.piece());

    Disc whole(fromUtf8(d.whole.string())), broken(fromUtf8(damaged.string()));
    FUZZ_CHECK(whole.open() && broken.open());
    NoProgress progress;
    checkWholeSide(compareRegisters(whole, broken, {}, progress), true);
    checkWholeSide(compareRegisters(broken, whole, {}, progress), false);

    const bool sound = checkDisc(broken, progress).exitStatus() == 0;
    bool written = false;
    try {
        writeSampleDisc(later, {.seed = 5, .after = damaged});
        written = true;
    } catch (const DiscWriteError &) {
    }
    if (sound) {
        FUZZ_CHECK(written);
        Disc next(fromUtf8(later.string()));
        FUZZ_CHECK(next.open());
        FUZZ_CHECK(checkDisc(next, progress).exitStatus() == 0);
    }
    return 0;
}
