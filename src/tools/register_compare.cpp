#include "tools/register_compare.h"

#include "datasets/catalogue.h"
#include "engine/record_layout.h"
#include "engine/record_text.h"
#include "platform/record_file.h"
#include "tools/holder_count.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <queue>

namespace regdisc {

namespace {

// The stages of one disc's work named after the disc.
class DiscProgress : public Progress {
public:
    DiscProgress(Progress &inner, Text prefix) : inner_(inner), prefix_(std::move(prefix)) {}
    void begin(TextView stage, std::int64_t total) override { inner_.begin(prefix_ + Text(stage), total); }
    void step(std::int64_t done) override { inner_.step(done); }
    bool cancelled() const override { return inner_.cancelled(); }

private:
    Progress &inner_;
    Text prefix_;
};

// A holder of either disc, or of both.
struct Pair {
    Holder *older = nullptr;
    Holder *newer = nullptr;
};

// Every identity of the two registers once: holders joined by ID, then the holders of one
// record joined by account (the k-th holder of an account on one disc with the k-th on
// the other).
void join(RegisterCount &older, RegisterCount &newer, const std::function<void(const Pair &)> &visit)
{
    older.table.forEachById([&](Holder &o) {
        Holder *n = newer.table.find(o.key);
        if (n)
            n->flags |= Holder::kMatched;
        visit({&o, n});
    });
    newer.table.forEachById([&](Holder &n) {
        if (!(n.flags & Holder::kMatched))
            visit({nullptr, &n});
    });
    const auto byAccount = [](HolderTable &table) {
        std::vector<size_t> order(table.aloneCount());
        std::iota(order.begin(), order.end(), size_t{0});
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (table.aloneAccount(a) != table.aloneAccount(b))
                return table.aloneAccount(a) < table.aloneAccount(b);
            return table.aloneHolder(a).firstRecord() < table.aloneHolder(b).firstRecord();
        });
        return order;
    };
    const std::vector<size_t> o = byAccount(older.table), n = byAccount(newer.table);
    size_t i = 0, j = 0;
    while (i < o.size() || j < n.size()) {
        if (j == n.size() ||
            (i < o.size() && older.table.aloneAccount(o[i]) < newer.table.aloneAccount(n[j]))) {
            visit({&older.table.aloneHolder(o[i++]), nullptr});
        } else if (i == o.size() || newer.table.aloneAccount(n[j]) < older.table.aloneAccount(o[i])) {
            visit({nullptr, &newer.table.aloneHolder(n[j++])});
        } else {
            visit({&older.table.aloneHolder(o[i++]), &newer.table.aloneHolder(n[j++])});
        }
    }
}

}  // namespace

Text movementCaption(Movement movement)
{
    switch (movement) {
    case Movement::New:
        return u"新進股東";
    case Movement::Exited:
        return u"出清股東";
    case Movement::Increased:
        return u"增持";
    case Movement::Decreased:
        return u"減持";
    case Movement::Unchanged:
        return u"持股不變";
    }
    return {};
}

const char *movementName(Movement movement)
{
    static const char *names[] = {"new", "exited", "increased", "decreased", "unchanged"};
    return names[static_cast<int>(movement)];
}

SecurityIdentity securityIdentity(const Disc &disc)
{
    // The first records a clerk's disc has: enough that a damaged one is outvoted.
    constexpr std::int64_t kRecordsAsked = 256;
    const DataSetSpec &spec = psmDataSet();
    SecurityIdentity identity;
    identity.baseName = disc.info().baseName;
    RecordFile file;
    if (!file.open(disc.dataFilePath(spec), spec.data.length))
        return identity;
    const RecordShape shape(spec.fields, spec.dataN);
    const FieldSpec &field = holderField(FieldMeaning::SecurityCode);
    const auto codeCharacter = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    };
    std::vector<std::pair<Text, int>> votes;  // in the order first met
    const std::int64_t asked = std::min(file.recordCount(), kRecordsAsked);
    try {
        for (std::int64_t n = 1; n <= asked; ++n) {
            const std::string_view bytes = file.readRecord(n);
            if (!shape.follows(bytes))
                continue;
            const Text record = recordText(bytes, spec.dataN);
            const Text code(trimEnd(fieldView(record, field.pos, field.width), isHalfWidthBlank));
            if (code.empty() || !std::all_of(code.begin(), code.end(), codeCharacter))
                continue;
            const auto vote =
                std::find_if(votes.begin(), votes.end(), [&](const auto &v) { return v.first == code; });
            if (vote == votes.end())
                votes.emplace_back(code, 1);
            else
                ++vote->second;
        }
    } catch (const RecordReadError &) {
    }
    const auto most = std::max_element(votes.begin(), votes.end(),
                                       [](const auto &a, const auto &b) { return a.second < b.second; });
    if (most != votes.end())
        identity.recordCode = most->first;
    return identity;
}

namespace {

// A disc's security as the refusal names it.
Text securityWords(const Text &which, const SecurityIdentity &identity, const DiscInfo &info)
{
    if (identity.recordCode.empty())
        return which + u"的名冊記錄沒有可讀的證券代號，光碟資訊是 " + identity.baseName + u"  " +
               info.securityName;
    return which + u"是 " + identity.recordCode + u"  " + info.securityName;
}

// Whether the two discs are of one security. The records' security codes decide; a disc
// whose records carry none readable is taken at its information file's word (and the note
// says so), and where that leaves the question open the discs are not compared and the
// refusal says why.
bool sameSecurity(const Disc &older, const Disc &newer, RegisterComparison &result)
{
    const SecurityIdentity olderSecurity = securityIdentity(older), newerSecurity = securityIdentity(newer);
    const bool bothFromRecords = !olderSecurity.recordCode.empty() && !newerSecurity.recordCode.empty();
    if (olderSecurity.code() != newerSecurity.code()) {
        result.refusal = Text(bothFromRecords ? u"兩片光碟不是同一證券：" : u"無法確定兩片光碟是同一證券：") +
                         securityWords(u"舊光碟", olderSecurity, older.info()) + u"，" +
                         securityWords(u"新光碟", newerSecurity, newer.info()) + u"，無法比較。";
        return false;
    }
    for (const auto &[which, identity] :
         {std::pair{u"舊光碟", &olderSecurity}, std::pair{u"新光碟", &newerSecurity}})
        if (identity->recordCode.empty())
            result.securityNote += Text(result.securityNote.empty() ? u"" : u"；") + which +
                                   u"的名冊記錄沒有可讀的證券代號，以光碟資訊的 " + identity->baseName +
                                   u" 為準";
    if (!result.securityNote.empty())
        result.securityNote += u"。";
    return true;
}

// Both holder registers counted and tabulated; false, with the refusal, where one of them
// is missing or could not be read (the newer is not read when the older cannot be).
bool countBoth(const Disc &older, const Disc &newer, Progress &progress, RegisterCount &o, RegisterCount &n,
               RegisterComparison &result)
{
    DiscProgress olderProgress(progress, u"舊光碟 "), newerProgress(progress, u"新光碟 ");
    o = countRegister(older, olderProgress);
    if (o.stats.state == RegisterState::Present)
        n = countRegister(newer, newerProgress);
    for (auto [count, name, disc] : {std::tuple{&o, u"舊光碟", &older}, std::tuple{&n, u"新光碟", &newer}}) {
        if (count->stats.state == RegisterState::Present)
            continue;
        result.refusal = Text(name) + u" " + disc->folderText() + u" 的 psm " + registerName(psmDataSet()) +
                         u"：" + stateText(count->stats.state) +
                         (count->stats.message.empty() ? Text() : u"：" + count->stats.message);
        return false;
    }
    // Principal holders are not listed in a comparison.
    const StatsOptions tables{.top = 0, .percentHundredths = 10000};
    tabulate(o, tables);
    tabulate(n, tables);
    return true;
}

// Both discs' totals in one unit: hundredths when either disc counts them.
void setTotals(const RegisterCount &o, const RegisterCount &n, RegisterComparison &result)
{
    result.decimals = std::max(o.stats.decimals, n.stats.decimals);
    result.olderScale = result.decimals == 2 && o.stats.decimals == 0 ? 100 : 1;
    result.newerScale = result.decimals == 2 && n.stats.decimals == 0 ? 100 : 1;
    result.olderTotal = timesCapped(o.stats.totalShares, result.olderScale, result.saturated);
    result.newerTotal = timesCapped(n.stats.totalShares, result.newerScale, result.saturated);
    result.olderHolders = o.stats.holders;
    result.newerHolders = n.stats.holders;
}

// A holder's holdings on the older and the newer disc in the comparison's unit; one too
// large for it marks the comparison saturated.
class Holdings {
public:
    explicit Holdings(RegisterComparison &result)
        : olderScale_(result.olderScale), newerScale_(result.newerScale), saturated_(result.saturated)
    {
    }
    std::pair<std::int64_t, std::int64_t> operator()(const Pair &p) const
    {
        return std::pair<std::int64_t, std::int64_t>{
            p.older ? timesCapped(p.older->shares, olderScale_, saturated_) : 0,
            p.newer ? timesCapped(p.newer->shares, newerScale_, saturated_) : 0};
    }

private:
    std::int64_t olderScale_, newerScale_;
    bool &saturated_;
};

// The changes the lists end at: the `top`-th largest increase and decrease (every holder
// tied with them is listed too); 0 where a list is empty.
struct ListEnds {
    std::int64_t gain = 0;
    std::int64_t loss = 0;
};

// The movement of every holder, counted into `result`, and where the lists end.
ListEnds countMovement(RegisterCount &o, RegisterCount &n, const Holdings &holdings, size_t top,
                       Progress &progress, RegisterComparison &result)
{
    std::priority_queue<std::int64_t, std::vector<std::int64_t>, std::greater<>> largestGains;
    std::priority_queue<std::int64_t> largestLosses;  // as negative changes: the most negative kept
    std::int64_t joined = 0;
    progress.begin(u"比對股東", o.stats.holders + n.stats.holders);
    join(o, n, [&](const Pair &p) {
        if ((++joined & 0xFFFF) == 0)
            stepOrStop(progress, joined);
        const auto [before, after] = holdings(p);
        if (before < 0 || after < 0) {
            ++result.leftOut;
            return;
        }
        if (before == 0 && after == 0)
            return;
        const auto count = [&](Movement m, std::int64_t shares) {
            MovementRow &row = result.movement[static_cast<size_t>(m)];
            ++row.holders;
            row.shares = addCapped(row.shares, shares, result.saturated);
        };
        if (before == 0)
            count(Movement::New, after);
        else if (after == 0)
            count(Movement::Exited, before);
        else if (after > before)
            count(Movement::Increased, after - before);
        else if (after < before)
            count(Movement::Decreased, before - after);
        else
            count(Movement::Unchanged, after);
        const std::int64_t change = after - before;
        if (top > 0 && change > 0) {
            largestGains.push(change);
            if (largestGains.size() > top)
                largestGains.pop();
        } else if (top > 0 && change < 0) {
            largestLosses.push(change);
            if (largestLosses.size() > top)
                largestLosses.pop();
        }
    });
    return {largestGains.empty() ? 0 : largestGains.top(), largestLosses.empty() ? 0 : largestLosses.top()};
}

// The holders on the three lists.
struct Listed {
    std::vector<Pair> buyers, sellers, crossings;
};

// The holders on the lists, in register order.
Listed selectListed(RegisterCount &o, RegisterCount &n, const Holdings &holdings, ListEnds ends,
                    const RegisterComparison &result)
{
    const int percent = result.options.percentHundredths;
    const auto crosses = [&](std::int64_t before, std::int64_t after) {
        return reachesPercent(before, result.olderTotal, percent) !=
               reachesPercent(after, result.newerTotal, percent);
    };
    Listed listed;
    join(o, n, [&](const Pair &p) {
        const auto [before, after] = holdings(p);
        if (before < 0 || after < 0 || (before == 0 && after == 0))
            return;
        const std::int64_t change = after - before;
        if (ends.gain > 0 && change >= ends.gain)
            listed.buyers.push_back(p);
        if (ends.loss < 0 && change <= ends.loss)
            listed.sellers.push_back(p);
        if (crosses(before, after))
            listed.crossings.push_back(p);
    });
    return listed;
}

// Each list in its order: buyers and sellers by the size of the change, equal changes in
// register order (the newer register's for buyers, all on it; the older's for sellers, all
// on it); crossings upward first, then downward, each by the size of the change.
void sortListed(Listed &listed, const Holdings &holdings, const RegisterComparison &result)
{
    std::sort(listed.buyers.begin(), listed.buyers.end(), [&](const Pair &a, const Pair &b) {
        const std::int64_t ca = holdings(a).second - holdings(a).first,
                           cb = holdings(b).second - holdings(b).first;
        if (ca != cb)
            return ca > cb;
        return a.newer->firstRecord() < b.newer->firstRecord();
    });
    std::sort(listed.sellers.begin(), listed.sellers.end(), [&](const Pair &a, const Pair &b) {
        const std::int64_t ca = holdings(a).second - holdings(a).first,
                           cb = holdings(b).second - holdings(b).first;
        if (ca != cb)
            return ca < cb;
        return a.older->firstRecord() < b.older->firstRecord();
    });
    // A crossing is upward when the newer holding reaches the percentage (the older does not).
    const auto upward = [&](const Pair &p) {
        return reachesPercent(holdings(p).second, result.newerTotal, result.options.percentHundredths);
    };
    std::sort(listed.crossings.begin(), listed.crossings.end(), [&](const Pair &a, const Pair &b) {
        if (upward(a) != upward(b))
            return upward(a) > upward(b);
        const std::int64_t ca = std::abs(holdings(a).second - holdings(a).first);
        const std::int64_t cb = std::abs(holdings(b).second - holdings(b).first);
        if (ca != cb)
            return ca > cb;
        // Holders on the newer disc in its order, then those only on the older in its.
        if ((a.newer != nullptr) != (b.newer != nullptr))
            return a.newer != nullptr;
        const Holder *ha = a.newer ? a.newer : a.older, *hb = b.newer ? b.newer : b.older;
        return ha->firstRecord() < hb->firstRecord();
    });
}

// The listed holders as the tables show them: named by their first records, with both
// holdings and percentages; buyers and sellers ranked, a tie sharing its rank.
void listChanges(const Listed &listed, const RegisterCount &o, const RegisterCount &n,
                 const Holdings &holdings, RegisterComparison &result)
{
    FirstRecords olderRecords(o.dataFile), newerRecords(n.dataFile);
    const auto change = [&](const Pair &p) {
        const FirstRecords::Names names =
            p.newer ? newerRecords.names(*p.newer) : olderRecords.names(*p.older);
        HolderChange c;
        c.name = names.name;
        c.id = names.id;
        c.account = names.account;
        c.byAccount = (p.newer ? p.newer : p.older)->key == 0;
        c.onOlder = p.older != nullptr;
        c.onNewer = p.newer != nullptr;
        std::tie(c.oldShares, c.newShares) = holdings(p);
        c.oldPercent = percentOf(c.oldShares, result.olderTotal);
        c.newPercent = percentOf(c.newShares, result.newerTotal);
        return c;
    };
    const auto list = [&](const std::vector<Pair> &pairs, std::vector<HolderChange> &out, bool ranked) {
        for (size_t i = 0; i < pairs.size(); ++i) {
            HolderChange c = change(pairs[i]);
            c.rank = static_cast<int>(i) + 1;
            if (ranked && i > 0 && out.back().change() == c.change())
                c.rank = out.back().rank;
            out.push_back(std::move(c));
        }
    };
    list(listed.buyers, result.buyers, true);
    list(listed.sellers, result.sellers, true);
    list(listed.crossings, result.crossings, false);
}

}  // namespace

RegisterComparison compareRegisters(const Disc &older, const Disc &newer, const CompareOptions &options,
                                    Progress &progress)
{
    RegisterComparison result;
    result.options = options;
    result.olderInfo = older.info();
    result.newerInfo = newer.info();
    result.olderFolder = older.folderText();
    result.newerFolder = newer.folderText();
    if (!sameSecurity(older, newer, result))
        return result;
    RegisterCount o, n;
    if (!countBoth(older, newer, progress, o, n, result))
        return result;
    setTotals(o, n, result);
    const Holdings holdings(result);
    // First the movement and the changes the lists end at, then the holders on the lists.
    const ListEnds ends =
        countMovement(o, n, holdings, static_cast<size_t>(std::max(options.top, 0)), progress, result);
    Listed listed = selectListed(o, n, holdings, ends, result);
    sortListed(listed, holdings, result);
    listChanges(listed, o, n, holdings, result);
    result.saturated = result.saturated || o.stats.saturated || n.stats.saturated;
    result.older = std::move(o.stats);
    result.newer = std::move(n.stats);
    return result;
}

}  // namespace regdisc
