// The walk and the skip index on the same index files answer alike. A data set's three files
// are held in memory from the fuzz input (laid out as the lookup target's); for every KeyKind
// and a few inputs (none, the fuzzed text, DetailEntries' own keys), a cursor
// that walks from the sections' first entries and one that begins at the skip index's points
// give the same records in the same order and end the same way: at the chain's end, or both
// at the same damage.
#include "datasets/catalogue.h"
#include "engine/index_layout.h"
#include "engine/record_text.h"
#include "engine/register_query.h"
#include "engine/skip_index.h"
#include "fuzz_input.h"
#include "platform/codepage.h"
#include "platform/record_source.h"

#include <algorithm>
#include <vector>

using namespace regdisc;
using namespace regdisc::fuzz;

namespace {

// Steps taken through one cursor at most: enough to pass several sections.
constexpr int kMostSteps = 48;
// Entries whose own keys are looked up.
constexpr std::int64_t kKeyedEntries = 12;

void compareCursors(KeyCursor walked, KeyCursor skipped)
{
    for (int i = 0; i < kMostSteps; ++i) {
        const KeyCursor::Step a = walked.next(), b = skipped.next();
        FUZZ_CHECK(a == b);
        if (a != KeyCursor::Step::Record)
            return;
        FUZZ_CHECK(walked.recordNo() == skipped.recordNo());
        FUZZ_CHECK(walked.recordBytes() == skipped.recordBytes());
    }
}

// The first `length` characters of DetailEntry n's key of `kind`, when the entry is in the file.
Text keyOfEntry(const LookupProfile &profile, const KeyKindSpec &kind, RecordSource &detail, std::int64_t n,
                std::size_t length)
{
    if (!detail.hasRecord(n))
        return {};
    const Text entry = recordText(detail.read(n), profile.detailN);
    return Text(DetailEntryLayout(profile).key(entry, kind).substr(0, length));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    InputReader in(data, size);
    const auto &sets = allDataSets();
    const DataSetSpec &spec = *sets[in.byte() % sets.size()];
    const int spacing = 1 + in.byte() % 4;
    const std::uint8_t pick = in.byte();  // the DetailEntry whose key is looked up
    const std::uint8_t cut = in.byte();  // how much of that key
    const Text typed = decodeCp950(in.bytes(in.byte() % 25));

    MemoryRecordSource top, detail, records;
    top.openView(in.piece(), spec.top.length);
    detail.openView(in.piece(), spec.detail.length);
    records.openView(in.piece(), spec.data.length);
    const LookupProfile profile = spec.lookupProfile();
    const DataSetFiles files{&top, &detail, &records};

    RegisterQuery walk(profile, files), skip(profile, files);
    skip.buildSkipIndex({}, spacing);
    FUZZ_CHECK(skip.skipIndex() != nullptr);  // a build that is not asked to stop gives an index

    // The inputs: none, the fuzzed text, the beginning of the picked entry's key, and the keys
    // of the first entries of the file (a walk that begins past damage it should have met
    // answers differently for a key after the damage).
    const std::int64_t picked = detail.recordCount() > 0 ? 1 + pick % detail.recordCount() : 0;
    const std::int64_t keyed = std::min<std::int64_t>(detail.recordCount(), kKeyedEntries);
    for (const KeyKindSpec &kind : profile.keyKinds) {
        std::vector<Text> inputs{Text(), typed,
                                 keyOfEntry(profile, kind, detail, picked, cut % (kind.keyWidth + 1u))};
        for (std::int64_t n = 1; n <= keyed; ++n)
            inputs.push_back(keyOfEntry(profile, kind, detail, n, static_cast<std::size_t>(kind.keyWidth)));
        for (const Text &input : inputs)
            for (const KeyMatch match : {KeyMatch::Beginning, KeyMatch::Whole})
                compareCursors(walk.find(kind.number, input, match), skip.find(kind.number, input, match));
    }
    return 0;
}
