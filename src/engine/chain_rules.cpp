/*
 * Comparison helpers and damage texts behind the chain rules: Binary compares code units, and any
 * other comparison goes through the collator's compareText.
 */
#include "engine/chain_rules.h"

#include "platform/collation.h"

namespace regdisc {

bool inputGreater(Comparison comparison, TextView input, TextView key)
{
    return comparison == Comparison::Binary ? compareBinary(input, key) > 0 : compareText(input, key) > 0;
}

bool equalUnder(Comparison comparison, TextView a, TextView b)
{
    // Equality under a non-Binary comparison follows compareText, not code-unit equality.
    return comparison == Comparison::Binary ? a == b : compareText(a, b) == 0;
}

const char *chainDamageText(ChainDamage damage)
{
    switch (damage) {
    case ChainDamage::LeavesFile:
        return "the chain leads outside the detail index";
    case ChainDamage::Loops:
        return "the chain returns to an entry it has visited";
    case ChainDamage::KeysGoDown:
        return "the chain's keys go down";
    case ChainDamage::NumbersNotDigits:
        return "a DetailEntry's numbers are not digits";
    case ChainDamage::RecordNamedTwice:
        return "the chain names a record twice";
    case ChainDamage::SkipPointOutside:
        return "the skip index names no entry of the file";
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return "the chain is damaged";
}

}  // namespace regdisc
