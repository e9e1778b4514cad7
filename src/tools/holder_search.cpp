/*
 * Looks a holder up in a disc's registers by ID, account or name. findHolder walks the chosen data
 * sets and, for each one with a key kind of the asked class, opens the register and passes it to
 * findInRegister. That function runs one KeyCursor per key kind and turns each hit into a
 * HolderMatch through matchOf. Matches and per-register outcomes go out through callbacks in
 * order: each register's matches first, then its RegisterMatches. The collecting overload gathers
 * them into vectors instead.
 */
#include "tools/holder_search.h"

#include "datasets/catalogue.h"
#include "engine/display_rules.h"
#include "tools/columns.h"

#include <map>
#include <optional>

namespace regdisc {

namespace {

// The field a KeyKind's key is taken from.
const FieldSpec *sourceField(const DataSetSpec &spec, const KeyKindSpec &kind)
{
    // Only a field that has a box can be the source. A field at the source position without a box
    // is passed over, and the first boxed one in the spec's field order wins.
    for (const FieldSpec &f : spec.fields)
        if (f.pos == kind.sourcePos && !f.box.empty())
            return &f;
    // With no boxed field at the key kind's source position, partyKey moves on to the next key
    // kind.
    return nullptr;
}

// The party's key of a class in the record: the source of the party's KeyKind of that
// class.
Text partyKey(const DataSetSpec &spec, TextView record, const KeyKindSpec &found, KeyClass keyClass)
{
    // The key is taken from a KeyKind of the wanted class that belongs to the party that found the
    // record, for example the account of the party whose name matched. The first such kind with a
    // source field decides; the result is empty Text when there is none.
    for (const KeyKindSpec &k : spec.keyKinds)
        if (k.keyClass == keyClass && k.party == found.party)
            if (const FieldSpec *f = sourceField(spec, k))
                return Text(trimEnd(textOf(*f, record)));
    return {};
}

// The shape of a data set's records, worked out once for every data set of the catalogue
// (a long list checks one for each match) and for another only when asked.
const RecordShape &shapeOf(const DataSetSpec &spec, std::optional<RecordShape> &other)
{
    // Built on the first call only. It is keyed by the address of each catalogue spec, so a spec
    // at any other address misses the map.
    static const std::map<const DataSetSpec *, RecordShape> shapes = [] {
        std::map<const DataSetSpec *, RecordShape> out;
        for (const DataSetSpec *s : allDataSets())
            out.emplace(s, RecordShape(s->fields, s->dataN));
        return out;
    }();
    if (const auto it = shapes.find(&spec); it != shapes.end())
        return it->second;
    // A spec outside the map gets its shape built into the caller's optional, so the reference
    // returned is valid only while that optional lives.
    return other.emplace(spec.fields, spec.dataN);
}

// One match from the cursor's current record: the found party's account, name and ID, then every
// boxed quantity or date field with its caption and display text, and whether the raw record bytes
// follow the data set's layout.
HolderMatch matchOf(const DataSetSpec &spec, const KeyCursor &cursor, const DiscInfo &info)
{
    const KeyKindSpec &kind = cursor.keyKind();
    const Text &record = cursor.record();
    const DisplayContext context{info.decimalFlag, info.securityName};
    HolderMatch m;
    m.spec = &spec;
    m.keyKind = kind.number;
    m.typed = cursor.typed();
    m.party = Text(kind.party);
    m.recordNo = cursor.recordNo();
    m.account = partyKey(spec, record, kind, KeyClass::Account);
    m.name = partyKey(spec, record, kind, KeyClass::Name);
    m.id = partyKey(spec, record, kind, KeyClass::Id);
    for (const FieldSpec &f : spec.fields) {
        // Boxed fields that are neither quantities nor dates, and fields without a box, are left
        // out of the match.
        if (f.box.empty() || (!isQuantity(f) && !isDate(f)))
            continue;
        // The caption comes from the field's box. The value is the display rule's output with
        // trailing blanks trimmed; the quantity member is filled below for quantities only.
        LabelledValue v{boxCaption(spec, f.box),
                        Text(trimEnd(applyRule(f.rule, textOf(f, record), context))),
                        isQuantity(f),
                        {}};
        if (v.isQuantity) {
            v.quantity = quantityOf(f, record, info.decimalFlag);
            // A field the numeric rule would read only part of is shown as it is stored.
            if (!v.quantity.wellFormed)
                v.value = Text(trimBoth(textOf(f, record)));
            m.quantities.push_back(std::move(v));
        } else {
            m.dates.push_back(std::move(v));
        }
    }
    std::optional<RecordShape> other;
    // `other` is declared in this scope so that a shape built for an uncatalogued spec still
    // exists when follows() is called.
    m.followsLayout = shapeOf(spec, other).follows(cursor.recordBytes());
    return m;
}

}  // namespace

// The register's state decides first, and only a present register is judged by its count. A
// present register with no matches therefore gives None, the same as one with no data.
RegisterOutcome outcomeOf(const RegisterMatches &r)
{
    switch (r.state) {
    case RegisterState::Absent:
        return RegisterOutcome::Absent;
    case RegisterState::Unreadable:
        return RegisterOutcome::Unreadable;
    case RegisterState::NoData:
        return RegisterOutcome::None;
    case RegisterState::Present:
        break;
    }
    return r.count > 0 ? RegisterOutcome::Found : RegisterOutcome::None;
}

Text outcomeText(RegisterOutcome outcome)
{
    switch (outcome) {
    case RegisterOutcome::Found:
        return u"符合";
    case RegisterOutcome::None:
        return u"查無資料";
    case RegisterOutcome::Absent:
        return u"無此名冊";
    case RegisterOutcome::Unreadable:
        return u"無法讀取";
    }
    return {};
}

// Names are only trimmed. IDs and accounts are also folded and then trimmed again, because folding
// can turn full-width blanks at the ends into ASCII blanks.
Text clerkInput(KeyClass keyClass, TextView input)
{
    Text text(trimBoth(input));
    if (keyClass == KeyClass::Name)
        return text;
    // Full-width letters, digits and blanks become ASCII.
    return Text(trimBoth(compatibilityFolded(text)));
}

// The pointers point into spec.keyKinds, so they live as long as the spec. The list is empty when
// the data set has no key of this class.
std::vector<const KeyKindSpec *> keyKindsOf(const DataSetSpec &spec, KeyClass keyClass)
{
    std::vector<const KeyKindSpec *> kinds;
    for (const KeyKindSpec &k : spec.keyKinds)
        if (k.keyClass == keyClass)
            kinds.push_back(&k);
    return kinds;
}

// Each key kind of the class is searched in turn with the same input, and its matches are reported
// in cursor order. A damaged step stops the whole search with false; matches already passed to
// onMatch stay reported.
bool findInRegister(const DataSetSpec &spec, RegisterQuery &registerQuery, const HolderQuery &query,
                    const DiscInfo &info, const std::function<void(const HolderMatch &)> &onMatch)
{
    const Text input = clerkInput(query.keyClass, query.input);
    for (const KeyKindSpec *kind : keyKindsOf(spec, query.keyClass)) {
        KeyCursor cursor =
            registerQuery.find(kind->number, input, query.exact ? KeyMatch::Whole : KeyMatch::Beginning);
        for (;;) {
            const KeyCursor::Step step = cursor.next();
            if (step == KeyCursor::Step::Damaged)
                return false;
            if (step == KeyCursor::Step::End)
                break;
            onMatch(matchOf(spec, cursor, info));
        }
    }
    return true;
}

bool findInRegister(Register &reg, const HolderQuery &query, const DiscInfo &info,
                    const std::function<void(const HolderMatch &)> &onMatch)
{
    return findInRegister(reg.spec(), reg.query(), query, info, onMatch);
}

void findHolder(const Disc &disc, const HolderQuery &query, const std::vector<const DataSetSpec *> &dataSets,
                Progress &progress, const std::function<void(const HolderMatch &)> &onMatch,
                const std::function<void(const RegisterMatches &)> &onRegister)
{
    // An empty list stands for the data sets that selectDataSets returns for an empty selection.
    const std::vector<const DataSetSpec *> list = dataSets.empty() ? selectDataSets({}) : dataSets;
    progress.begin(u"全冊查詢", static_cast<std::int64_t>(list.size()));
    std::int64_t done = 0;
    for (const DataSetSpec *spec : list) {
        RegisterMatches r;
        r.spec = spec;
        if (keyKindsOf(*spec, query.keyClass).empty()) {
            // Nothing to look up by this key; the register's presence is still told.
            r.state = disc.presence(*spec);
        } else {
            std::unique_ptr<Register> reg = disc.openRegister(*spec);
            r.state = reg->state();
            r.message = reg->message();
            // Only a present register is searched. Damage met during the search turns its state to
            // Unreadable and replaces the open's message with the spec's damaged message; the
            // count keeps the matches reported before it.
            if (reg->state() == RegisterState::Present &&
                !findInRegister(*reg, query, disc.info(), [&](const HolderMatch &m) {
                    ++r.count;
                    onMatch(m);
                })) {
                r.state = RegisterState::Unreadable;
                r.message = Text(spec->damagedMessage);
            }
        }
        // Called once for every data set in the list, including registers that were not searched,
        // and always after that register's matches.
        onRegister(r);
        stepOrStop(progress, ++done);
    }
}

// Matches wait in `pending` until their register is reported, and are then moved into its entry.
// This relies on onRegister following its own matches. The clear after the move leaves `pending`
// empty for the next register.
std::vector<RegisterMatches> findHolder(const Disc &disc, const HolderQuery &query,
                                        const std::vector<const DataSetSpec *> &dataSets, Progress &progress)
{
    std::vector<RegisterMatches> results;
    std::vector<HolderMatch> pending;
    findHolder(
        disc, query, dataSets, progress, [&](const HolderMatch &m) { pending.push_back(m); },
        [&](const RegisterMatches &r) {
            results.push_back(r);
            results.back().matches = std::move(pending);
            pending.clear();
        });
    return results;
}

// These names are what parseKeyClass accepts. The empty name only appears for a value outside the
// enum.
const char *keyClassName(KeyClass keyClass)
{
    switch (keyClass) {
    case KeyClass::Id:
        return "id";
    case KeyClass::Account:
        return "account";
    case KeyClass::Name:
        return "name";
    }
    return "";
}

// The inverse of keyClassName. On an unknown name it returns false and leaves `keyClass` as it
// was.
bool parseKeyClass(std::string_view name, KeyClass &keyClass)
{
    for (KeyClass k : {KeyClass::Id, KeyClass::Account, KeyClass::Name})
        if (name == keyClassName(k)) {
            keyClass = k;
            return true;
        }
    return false;
}

Text keyClassLabel(KeyClass keyClass)
{
    switch (keyClass) {
    case KeyClass::Id:
        return u"統一編號";
    case KeyClass::Account:
        return u"帳號";
    case KeyClass::Name:
        return u"戶名";
    }
    return {};
}

}  // namespace regdisc
