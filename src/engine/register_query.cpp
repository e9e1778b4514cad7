#include "engine/register_query.h"

#include "engine/field_values.h"
#include "engine/record_text.h"
#include "engine/skip_index.h"

#include <algorithm>

namespace regdisc {

RegisterQuery::RegisterQuery(const LookupProfile &profile, DataSetFiles files) : walk_(profile, files) {}

KeyCursor RegisterQuery::find(int keyKind, TextView input, KeyMatch match)
{
    return KeyCursor(walk_, walk_.profile().keyKind(keyKind), input, match);
}

void RegisterQuery::buildSkipIndex(const std::vector<int> &keyKinds, int spacing,
                                   const std::function<bool()> &stopped)
{
    std::shared_ptr<const SkipIndex> skip =
        SkipIndex::build(walk_.profile(), walk_.files(), keyKinds, spacing, stopped);
    if (skip)
        walk_.setSkipIndex(std::move(skip));
}

Text RegisterQuery::readRecord(std::int64_t n, std::string *bytes)
{
    RecordReads data(*walk_.files().data);
    const std::string_view read = data.record(n);
    Text record = recordText(read, walk_.profile().dataN);
    if (bytes)
        bytes->assign(read);
    data.confirm();
    return record;
}

KeyCursor::KeyCursor(IndexWalk &walk, const KeyKindSpec &kind, TextView input, KeyMatch match)
    : walk_(walk), kind_(kind), input_(kind.inputCase == InputCase::Upper ? toUpper(input) : Text(input)),
      match_(match)
{
    typed_ = input_.substr(0, std::min({static_cast<size_t>(std::max(kind.keyWidth, 0)),
                                        static_cast<size_t>(kInputMaxLength), input_.size()}));
    for (const FieldSpec &f : walk.profile().fields)
        if (f.pos == kind.sourcePos && f.width >= kind.keyWidth) {
            source_ = &f;
            break;
        }
    decideOnField_ = match == KeyMatch::Whole || typed_.size() < input_.size();
    // Without the field there is nothing to decide on.
    ended_ = decideOnField_ && !source_;
}

namespace {

// The prefix test of 查詢 and of the look-ahead, on the typed text's length.
bool beginsWithTyped(Comparison comparison, const KeyKindSpec &kind, TextView entry, TextView typed)
{
    return beginsWith(comparison, kind, entry, typed, static_cast<int>(typed.size()));
}

}  // namespace

bool KeyCursor::nextCandidate(RecordReads &top, RecordReads &detail)
{
    const LookupProfile &profile = walk_.profile();
    if (!started_) {
        started_ = true;
        IndexWalk::Walk walk;
        walk_.toKey(kind_, typed_, position_, top, detail, walk);
        if (walk.end != IndexWalk::End::Reached)
            return false;
        requireWellFormed();
        return beginsWithTyped(kind_.lookup, kind_, position_.heldEntry, typed_);
    }
    // 次筆: the entry after the one held, when it begins with the typed text as the
    // look-ahead compares.
    const std::int64_t next = walk_.entryLayout().next(position_.heldEntry, kind_);
    if (next == profile.chainEnd())
        return false;
    Text entry;
    walk_.step(kind_, next, position_.chain, detail, &position_.heldEntry, entry);
    position_.heldEntry = std::move(entry);
    position_.heldNo = next;
    requireWellFormed();
    return beginsWithTyped(kind_.lookAhead, kind_, position_.heldEntry, typed_);
}

// The entry a step stops at decides the answer: where its own numbers are not numbers, a
// key that does not begin with the input may be the damage and not the end of the matches,
// so the register is unreadable rather than without a match.
void KeyCursor::requireWellFormed() const
{
    if (!walk_.entryLayout().numbersWellFormed(position_.heldEntry, kind_))
        throw ChainDamaged(ChainDamage::NumbersNotDigits);
}

bool KeyCursor::fieldMatches() const
{
    const TextView value = textOf(*source_, record_);
    if (match_ == KeyMatch::Whole)
        return equalUnder(kind_.lookup, trimEnd(value), trimEnd(input_));
    return value.size() >= input_.size() && equalUnder(kind_.lookup, value.substr(0, input_.size()), input_);
}

KeyCursor::Step KeyCursor::next()
{
    if (ended_)
        return Step::End;
    const DataSetFiles &files = walk_.files();
    try {
        RecordReads top(*files.top);
        RecordReads detail(*files.detail);
        RecordReads data(*files.data);
        for (;;) {
            if (!nextCandidate(top, detail)) {
                top.confirm();
                detail.confirm();
                ended_ = true;
                return Step::End;
            }
            // Each DetailEntry of a chain names a record of its own: a record met again means
            // the chain came back round.
            recordNo_ = walk_.entryLayout().recordNo(position_.heldEntry);
            if (!given_.insert(recordNo_).second)
                throw ChainDamaged(ChainDamage::RecordNamedTwice);
            const std::string_view bytes = data.record(recordNo_);
            recordText(bytes, walk_.profile().dataN, record_);
            bytes_.assign(bytes);
            if (!decideOnField_ || fieldMatches()) {
                top.confirm();
                detail.confirm();
                data.confirm();
                return Step::Record;
            }
        }
    } catch (const RecordReadError &) {
        ended_ = true;
        return Step::Damaged;
    }
}

}  // namespace regdisc
