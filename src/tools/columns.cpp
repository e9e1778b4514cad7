/*
 * Builds the columns of a register's record table from its description, and fills one cell of a
 * column from a record's text. recordColumns walks the printout's lines in order. Each line
 * becomes a column of one or more fields; a Caption line sets the party heading, and a
 * Continuation line extends the column before it. Fields the printout leaves out are added
 * afterwards under their screen caption. Repeated labels then take their heading or a number, each
 * column gets a unique snake_case name, and single quantity or whole-number fields become numeric,
 * which columnCell relies on when it turns text into a number.
 */
#include "tools/columns.h"

#include "engine/display_rules.h"
#include "engine/field_values.h"
#include "engine/record_text.h"

#include <algorithm>
#include <map>
#include <set>

namespace regdisc {

namespace {

// The first field whose box is `box`, or nullptr; a box without a field adds nothing to a column.
const FieldSpec *fieldOfBox(const DataSetSpec &spec, std::string_view box)
{
    for (const FieldSpec &f : spec.fields)
        if (f.box == box)
            return &f;
    return nullptr;
}

}  // namespace

// Example: "AccountNo" gives "account_no", and "ID" gives "i_d", since each capital after a letter
// starts a new word. A run of other characters becomes one underscore, never a leading one, but a
// trailing one stays ("Name." gives "name_").
std::string snakeCase(std::string_view meaning)
{
    std::string out;
    for (char c : meaning) {
        if (c >= 'A' && c <= 'Z') {
            if (!out.empty() && out.back() != '_')
                out.push_back('_');
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out.push_back(c);
        } else if (!out.empty() && out.back() != '_') {
            out.push_back('_');
        }
    }
    return out;
}

// Searches every cell of every screen row; the caption of the first cell holding the box wins,
// trimmed at both ends; empty text when no cell holds it.
Text boxCaption(const DataSetSpec &spec, std::string_view box)
{
    for (const RowSpec &row : spec.rows)
        for (const CellSpec &cell : row)
            for (const BoxSpec &b : cell.boxes)
                if (b.name == box)
                    return Text(trimBoth(cell.caption));
    return {};
}

std::vector<Column> recordColumns(const DataSetSpec &spec, TextView decimalFlag)
{
    // Label captions as the screen shows them.
    std::map<std::string, Text, std::less<>> captions;
    // emplace leaves an existing key alone, so a label used in two cells keeps the first cell's
    // caption.
    for (const RowSpec &row : spec.rows)
        for (const CellSpec &cell : row)
            if (!cell.label.empty())
                captions.emplace(std::string(cell.label), Text(trimBoth(cell.caption)));

    // A column whose label and name are not yet settled, kept with the heading current when it was
    // added.
    struct Draft {
        Column column;
        Text heading;  // the printout's heading above it (a party), if any
    };
    std::vector<Draft> drafts;
    // Boxes already placed in a column, so that the pass after the printout adds only the fields
    // it skipped.
    std::set<std::string, std::less<>> covered;
    Text heading;
    // Only boxes with a field are kept, and a draft without any part is dropped, so every kept
    // draft has at least one part.
    const auto add = [&](Text label, std::initializer_list<std::string_view> boxes) {
        Draft d;
        d.column.label = std::move(label);
        d.heading = heading;
        for (std::string_view box : boxes)
            if (const FieldSpec *f = fieldOfBox(spec, box)) {
                d.column.parts.push_back(f);
                covered.insert(std::string(box));
            }
        if (!d.column.parts.empty())
            drafts.push_back(std::move(d));
    };
    // A line's own text wins over the screen caption of its label; with neither, the label is
    // empty.
    const auto captionOf = [&](const PrintLineSpec &line) {
        if (!line.text.empty())
            return Text(trimBoth(line.text));
        const auto it = captions.find(line.label);
        return it == captions.end() ? Text() : it->second;
    };

    for (const PrintLineSpec &line : spec.print.lines) {
        switch (line.kind) {
        case PrintLineKind::Blank:
            break;
        case PrintLineKind::Caption:
            heading = Text(trimBoth(line.text));
            break;
        case PrintLineKind::Label:
        case PrintLineKind::OwnWidth:
            add(captionOf(line), {line.box});
            break;
        case PrintLineKind::TwoBoxes:
            add(captionOf(line), {line.box, line.box2});
            break;
        case PrintLineKind::Continuation:
            // The rest of the value above it.
            if (const FieldSpec *f = fieldOfBox(spec, line.box); f && !drafts.empty()) {
                // A Continuation before any column, or naming a box without a field, is ignored.
                drafts.back().column.parts.push_back(f);
                covered.insert(std::string(line.box));
            }
            break;
        }
    }
    // Shown fields the printout leaves out keep their screen label.
    for (const FieldSpec &f : spec.fields)
        if (!f.box.empty() && !covered.count(f.box))
            add(boxCaption(spec, f.box), {f.box});

    // A label that repeats (帳號 of both parties) takes its party's heading in front.
    std::map<Text, int> uses;
    // All labels are counted before any is changed, so that both parties' 帳號 take their heading,
    // not only the second.
    for (const Draft &d : drafts)
        ++uses[d.column.label];
    std::vector<Column> columns;
    std::set<Text> labels;
    std::set<std::string> names;
    for (Draft &d : drafts) {
        Column &c = d.column;
        if (uses[c.label] > 1 && !d.heading.empty())
            c.label = d.heading + c.label;
        // Suffixes pile up rather than replace: a taken "帳號" becomes "帳號(2)", and if that too is
        // taken, "帳號(2)(3)".
        for (int n = 2; labels.count(c.label); ++n)
            c.label += u"(" + fromAscii(std::to_string(n)) + u")";
        labels.insert(c.label);

        // The widest part names the column (the pledge number, not its one-character mark).
        const FieldSpec *main = *std::max_element(c.parts.begin(), c.parts.end(),
                                                  [](auto *a, auto *b) { return a->width < b->width; });
        FieldSpec whole = *main;  // a name laid out in parts is one column
        whole.part = 0;
        std::string name = snakeCase(fieldName(whole));
        // snakeCase keeps only ASCII letters and digits, so a name without them falls back to the
        // box.
        if (name.empty())
            name = std::string(main->box);
        const std::string base = name;
        // Suffixes build on the base: "name", "name_2", "name_3".
        for (int n = 2; names.count(name); ++n)
            name = base + "_" + std::to_string(n);
        names.insert(name);
        c.name = name;

        // A column joined from several parts always stays text.
        if (c.parts.size() == 1 && (main->rule == Rule::Quantity || main->rule == Rule::WholeNumber)) {
            c.type = CellType::Number;
            c.decimals = main->rule == Rule::Quantity ? quantityDecimals(decimalFlag) : 0;
        }
        // A column is marked indexed when any of its parts starts where a key kind is taken from.
        for (const KeyKindSpec &k : spec.keyKinds)
            for (const FieldSpec *p : c.parts)
                if (p->pos == k.sourcePos)
                    c.indexed = true;
        columns.push_back(std::move(c));
    }
    return columns;
}

void columnCell(const Column &column, TextView record, const DisplayContext &context, Cell &cell)
{
    cell.text.clear();
    for (const FieldSpec *f : column.parts) {
        // pos counts from 1; the start is clamped to the record's length, so a short record gives
        // an empty part instead of throwing.
        if (f->rule == Rule::Text)
            cell.text += TextView(record).substr(std::min(record.size(), static_cast<size_t>(f->pos - 1)),
                                                 static_cast<size_t>(f->width));
        else
            cell.text += applyRule(f->rule, field(record, f->pos, f->width), context);
    }
    // Only trailing blanks are dropped; leading ones stay.
    cell.text.resize(trimEnd(cell.text).size());
    // The cell may be reused between calls, so every number field is reset first.
    cell.isNumber = false;
    cell.decimals = -1;
    if (column.type != CellType::Number)
        return;
    // A quantity is written as a number only when it is one: a field the numeric rule
    // would read only part of keeps its text.
    const FieldSpec *f = column.parts.front();
    const Quantity q = quantityOf(*f, record, context.decimalFlag);
    if (!q.wellFormed) {
        // The stored characters, not the part of them the numeric rule would read.
        cell.text = Text(trimBoth(textOf(*f, record)));
        return;
    }
    cell.isNumber = true;
    cell.number = q.shown();
    // whole carries the units only when the quantity has no decimals; otherwise it is 0.
    cell.whole = q.scale == 0 ? q.units : 0;
}

}  // namespace regdisc
