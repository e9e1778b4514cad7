/*
 * Reads numeric field values from record text: quantityOfText parses a trimmed, optionally signed
 * digit string into integer units plus a decimal scale, and shown divides the scale back out.
 */
#include "engine/field_values.h"

#include "engine/display_rules.h"
#include "engine/record_text.h"

#include <cmath>
#include <limits>

namespace regdisc {

double Quantity::shown() const
{
    return scale == 0 ? static_cast<double>(units) : static_cast<double>(units) / std::pow(10.0, scale);
}

TextView textOf(const FieldSpec &field, TextView record)
{
    return fieldView(record, field.pos, field.width);
}

Quantity quantityOfText(TextView text, Rule rule, TextView decimalFlag)
{
    Quantity q;
    // Only the Quantity rule carries the disc's implied decimals; with flag Y, "-1234" gives units
    // -1234, scale 2, and shown -12.34.
    q.scale = rule == Rule::Quantity ? quantityDecimals(decimalFlag) : 0;
    // The number between the blanks around it.
    text = trimBoth(text, isHalfWidthBlank);
    size_t from = 0;
    const size_t to = text.size();
    if (from == to)
        return q;  // only blanks: zero
    const bool negative = text[from] == u'-';
    if (text[from] == u'-' || text[from] == u'+')
        ++from;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    q.wellFormed = from < to;
    for (size_t i = from; i < to && q.wellFormed; ++i) {
        const int d = text[i] - u'0';
        // The bound keeps value * 10 + d within int64 before it is computed.
        q.wellFormed = d >= 0 && d <= 9 && value <= (kMax - d) / 10;
        if (q.wellFormed)
            value = value * 10 + d;
    }
    // A text that is not a plain number, such as a lone sign, takes wholeNumber's reading of it
    // instead.
    q.units = q.wellFormed ? (negative ? -value : value) : wholeNumber(text);
    return q;
}

Quantity quantityOf(const FieldSpec &field, TextView record, TextView decimalFlag)
{
    return quantityOfText(textOf(field, record), field.rule, decimalFlag);
}

}  // namespace regdisc
