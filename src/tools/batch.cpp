#include "tools/batch.h"

#include "datasets/catalogue.h"
#include "engine/skip_index_cache.h"
#include "platform/codepage.h"
#include "platform/cores.h"
#include "platform/paths.h"
#include "tools/columns.h"
#include "tools/list_lookups.h"
#include "tools/record_scan.h"

#include <algorithm>
#include <functional>

namespace regdisc {

namespace {

// The longest value a list may hold: the widest ID number, account or name of any
// register (a name laid out in parts counts whole), so that every key a register holds can
// be looked up.
std::size_t longestKey()
{
    std::size_t longest = 0;
    for (const DataSetSpec *spec : allDataSets())
        for (const FieldSpec &field : spec->fields) {
            if (field.meaning != FieldMeaning::Id && field.meaning != FieldMeaning::Account &&
                field.meaning != FieldMeaning::Name && field.meaning != FieldMeaning::EnglishName)
                continue;
            std::size_t whole = 0;
            for (const FieldSpec &f : spec->fields)
                if (f.meaning == field.meaning && f.owner == field.owner && (f.part > 0) == (field.part > 0))
                    whole += static_cast<std::size_t>(f.width);
            longest = std::max(longest, field.part > 0 ? whole : static_cast<std::size_t>(field.width));
        }
    return longest;
}

// Blanks around a value: the fill blanks and the tab.
bool isListBlank(char16_t c)
{
    return isFillBlank(c) || c == u'\t';
}

// The bytes of a list file, read a piece at a time up to kMaxListBytes. A line longer than
// kMaxLineBytes ends the read where it is found, so that a file of one long line is
// refused after its first piece, not read whole; the bytes are kept only when Read and up
// to the long line when LongLine.
struct ListBytes {
    enum Status { Read, CannotRead, TooLarge, LongLine } status = CannotRead;
    std::string bytes;
    std::size_t line = 1;  // LongLine: the line that is too long
};

ListBytes readListBytes(const std::filesystem::path &path)
{
    ListBytes list;
    SequentialFile file;
    if (!file.open(path))
        return list;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > kMaxListBytes) {
        list.status = ListBytes::TooLarge;
        return list;
    }
    std::string &bytes = list.bytes;
    std::size_t lineBytes = 0;
    while (bytes.size() <= kMaxListBytes) {
        const std::size_t from = bytes.size();
        if (file.readMore(bytes, std::min<std::size_t>(64u << 10, kMaxListBytes + 1 - from)) == 0)
            break;
        for (std::size_t i = from; i < bytes.size(); ++i) {
            // LF, CR LF or CR ends a line.
            if (bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))) {
                ++list.line;
                lineBytes = 0;
            } else if (bytes[i] != '\n' && ++lineBytes > kMaxLineBytes) {
                list.status = ListBytes::LongLine;
                return list;
            }
        }
    }
    if (file.failed())
        list.status = ListBytes::CannotRead;
    else if (bytes.size() > kMaxListBytes)
        list.status = ListBytes::TooLarge;
    else
        list.status = ListBytes::Read;
    if (list.status != ListBytes::Read)
        bytes.clear();
    return list;
}

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0.
size_t utf8Sequence(std::string_view bytes)
{
    const auto c = static_cast<unsigned char>(bytes[0]);
    const size_t more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    if (more > 3 || more >= bytes.size() + (more == 0 ? 1 : 0))
        return 0;
    for (size_t k = 1; k <= more; ++k)
        if ((static_cast<unsigned char>(bytes[k]) >> 6) != 2)
            return 0;
    return more + 1;
}

bool isUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = utf8Sequence(bytes.substr(i));
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// Code page 950: bytes below 0x80, and pairs of a lead byte 0x81-0xFE and a trail byte
// 0x40-0x7E or 0xA1-0xFE.
bool isBig5(std::string_view bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        if (b[i] < 0x80) {
            ++i;
            continue;
        }
        if (b[i] < 0x81 || b[i] > 0xFE || i + 1 >= bytes.size() ||
            !((b[i + 1] >= 0x40 && b[i + 1] <= 0x7E) || (b[i + 1] >= 0xA1 && b[i + 1] <= 0xFE)))
            return false;
        i += 2;
    }
    return true;
}

// The lines of a file's bytes (LF, CR LF or CR).
std::vector<std::string_view> linesOf(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i <= bytes.size(); ++i)
        if (i == bytes.size() || bytes[i] == '\n' || bytes[i] == '\r') {
            lines.push_back(bytes.substr(start, i - start));
            if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    return lines;
}

// "名單第 N 行", the start of a message about a line of the list.
Text lineError(size_t line)
{
    return u"名單第 " + fromAscii(std::to_string(line)) + u" 行";
}

// Where the bytes of a list break its encoding: UTF-8 when a line with more than ASCII is
// UTF-8, else code page 950. The first line that breaks it is named.
Text encodingError(std::string_view raw)
{
    const std::vector<std::string_view> lines = linesOf(raw);
    bool utf8 = false;
    for (std::string_view line : lines)
        utf8 =
            utf8 || (isUtf8(line) && std::any_of(line.begin(), line.end(), [](char c) { return c & 0x80; }));
    for (size_t n = 0; n < lines.size(); ++n)
        if (utf8 ? !isUtf8(lines[n]) : !isBig5(lines[n]))
            return lineError(n + 1) + u"無法讀取：" +
                   (utf8 ? Text(u"不是 UTF-8 文字") : Text(u"不是 UTF-8 也不是 Big5 文字"));
    return u"名單無法讀取：不是 UTF-8 也不是 Big5 文字";
}

// A value of the list: the field's bytes decoded, blanks around it dropped.
Text listValue(std::string_view bytes, bool utf8)
{
    return Text(trimBoth(utf8 ? fromUtf8(bytes) : decodeCp950(bytes), isListBlank));
}

// A field of a CSV row: its bytes, the quotes of a quoted field taken away, and the line
// of the file it begins on.
struct CsvField {
    std::string bytes;
    size_t line = 0;
};

bool isCsvBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The rows of a CSV file (RFC 4180) as fields of bytes, each with the line it begins on.
// Parsed on the bytes: a quote, a comma and a line break are single bytes below 0x40 in
// UTF-8 and in code page 950, never part of another character. As a spreadsheet reads
// it, a double quote opens a quoted field only at the field's start (blanks before it
// aside); anywhere else, and after a quoted field's closing quote, it is a character of
// the field. A line without a value, a comma or a quote is no row. Returns the line of a
// quote that is never closed, or 0.
size_t parseCsvBytes(std::string_view bytes, const std::function<bool(const std::vector<CsvField> &)> &row)
{
    enum class State { Start, Unquoted, Quoted, AfterQuote };
    std::vector<CsvField> fields;
    CsvField field{{}, 1};
    State state = State::Start;
    size_t line = 1;
    bool any = false;  // the row holds a value, a comma or a quote
    const auto endField = [&] {
        fields.push_back(std::move(field));
        field = CsvField{{}, line};
        state = State::Start;
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const bool lineEnd = c == '\r' || c == '\n';
        const bool crLf = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        if (state == State::Quoted) {
            if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                field.bytes += '"';
                ++i;
            } else if (c == '"') {
                state = State::AfterQuote;
            } else {
                field.bytes += c;
                if (lineEnd) {
                    if (crLf)
                        field.bytes += bytes[++i];
                    ++line;
                }
            }
            continue;
        }
        if (c == ',') {
            endField();
            any = true;
        } else if (lineEnd) {
            if (crLf)
                ++i;
            if (any) {
                endField();
                const bool more = row(fields);
                fields.clear();
                if (!more)
                    return 0;
            }
            any = false;
            ++line;
            field = CsvField{{}, line};
            state = State::Start;
        } else if (c == '"' && state == State::Start) {
            field.bytes.clear();
            state = State::Quoted;
            any = true;
        } else {
            field.bytes += c;
            if (!isCsvBlank(c)) {
                any = true;
                if (state == State::Start)
                    state = State::Unquoted;
            }
        }
    }
    if (state == State::Quoted)
        return field.line;
    if (any) {
        endField();
        row(fields);
    }
    return 0;
}

Text listOfHeadings(const std::vector<Text> &headings)
{
    Text out;
    for (const Text &h : headings) {
        if (!out.empty())
            out += u"、";
        out += u"「" + Text(trimBoth(h)) + u"」";
    }
    return out;
}

// The values of one column of a list's rows, a CSV file's or a worksheet's: the column
// named by its heading in the first row, or by its number, or the first; the first row
// holds the headings unless it is said to hold values.
class ColumnPicker {
public:
    ColumnPicker(const ListOptions &options, bool sheet, Text &error)
        : options_(options), sheet_(sheet), maxValueLength_(longestKey()), error_(error)
    {
    }

    // Whether the column is named as a list without headings can name it: by its number.
    bool start()
    {
        if (!options_.noHeader || options_.column.empty())
            return true;
        const std::string &c = options_.column;
        const bool number = c.size() < 6 && std::all_of(c.begin(), c.end(), ::isdigit) && std::stoi(c) >= 1;
        if (!number) {
            error_ = u"沒有標題列的名單以欄號（由 1 起）指定欄位，不能用「" + fromUtf8(c) + u"」";
            return false;
        }
        index_ = static_cast<size_t>(std::stoi(c) - 1);
        return true;
    }

    // Takes one row; false when the list is refused.
    bool row(const ListRow &cells)
    {
        if (++rows_ == 1 && !options_.noHeader) {
            if (options_.column.empty())
                return true;
            const Text wanted = fromUtf8(options_.column);
            std::vector<Text> headings;
            for (const ListCell &c : cells)
                headings.emplace_back(trimBoth(c.text, isListBlank));
            const auto it = std::find(headings.begin(), headings.end(), Text(trimBoth(wanted)));
            if (it == headings.end()) {
                error_ = u"名單沒有「" + wanted + u"」欄；第一列的欄位是 " + listOfHeadings(headings);
                return false;
            }
            index_ = cells[static_cast<size_t>(it - headings.begin())].column;
            return true;
        }
        const auto cell =
            std::find_if(cells.begin(), cells.end(), [&](const ListCell &c) { return c.column == index_; });
        // A worksheet leaves its empty cells out; a CSV row has every field up to its last.
        if (cell == cells.end()) {
            if (sheet_)
                return true;
            error_ = where(cells.front().line) + u"沒有" +
                     (options_.noHeader ? u"第 " + fromAscii(std::to_string(index_ + 1)) + u" 欄"
                                        : u"「" + Text(trimBoth(fromUtf8(options_.column))) + u"」欄") +
                     u"（只有 " + fromAscii(std::to_string(cells.size())) + u" 欄）";
            return false;
        }
        Text value(trimBoth(cell->text, isListBlank));
        // A value is a key, which never holds a line end: a value that runs over lines
        // would join them into one input.
        if (value.find_first_of(u"\r\n") != Text::npos) {
            error_ = where(cell->line) + (sheet_ ? Text(u"的值含有換行：一個值不能跨行")
                                                 : Text(u"的值在雙引號內跨行：一個值不能跨行"));
            return false;
        }
        if (value.size() > maxValueLength_) {
            error_ = where(cell->line) + u"的值超過 " + fromAscii(std::to_string(maxValueLength_)) +
                     u" 個字，不是統一編號、帳號或戶名";
            return false;
        }
        if (!value.empty())
            values_.push_back(std::move(value));
        return true;
    }

    // The values, or nothing when a column was named by its heading and the list is empty.
    std::optional<std::vector<Text>> finish()
    {
        if (rows_ == 0 && !options_.column.empty() && !options_.noHeader) {
            error_ = u"名單沒有「" + fromUtf8(options_.column) + u"」欄：名單是空的";
            return std::nullopt;
        }
        return std::move(values_);
    }

private:
    // "名單第 N 行" of a file's line, "名單第 N 列" of a worksheet's row.
    Text where(size_t line) const
    {
        return sheet_ ? u"名單第 " + fromAscii(std::to_string(line)) + u" 列" : lineError(line);
    }

    const ListOptions options_;
    const bool sheet_;
    const std::size_t maxValueLength_;
    Text &error_;
    std::vector<Text> values_;
    size_t index_ = 0;
    size_t rows_ = 0;
};

int quantityCount(const DataSetSpec &spec)
{
    return static_cast<int>(std::count_if(spec.fields.begin(), spec.fields.end(), [](const FieldSpec &f) {
        return !f.box.empty() && isQuantity(f);
    }));
}

void setText(Cell &cell, Text text)
{
    cell.text = std::move(text);
    cell.isNumber = false;
    cell.decimals = -1;
}

void setWhole(Cell &cell, std::int64_t value)
{
    cell.text = fromAscii(std::to_string(value));
    cell.isNumber = true;
    cell.number = static_cast<double>(value);
    cell.whole = value;
    cell.decimals = 0;
}

// A quantity as the screen shows it and, when it is a whole number under its rule, as a
// number with the field's own decimals.
void setQuantity(Cell &cell, const LabelledValue &value)
{
    cell.text = value.value;
    cell.isNumber = value.quantity.wellFormed;
    cell.number = value.quantity.shown();
    cell.whole = value.quantity.scale == 0 ? value.quantity.units : 0;
    cell.decimals = value.quantity.scale;
}

// What is wrong with a found record, for the note column.
Text recordNote(const HolderMatch &m)
{
    if (!m.followsLayout)
        return u"記錄損壞：位元組與欄位配置不符，欄位可能錯位";
    Text note;
    for (const LabelledValue &q : m.quantities)
        if (!q.quantity.wellFormed) {
            if (!note.empty())
                note += u"；";
            note += q.label + u"不是整數";
        }
    return note;
}

constexpr size_t kFixedColumns = 9;

}  // namespace

std::optional<std::vector<Text>> readInputList(const std::filesystem::path &path, const ListOptions &options,
                                               WorkbookReader workbook, Text &error)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto saveAsCsv = [&] {
        error = u"名單 " + fromUtf8(path.string()) +
                u" 是試算表活頁簿，無法直接讀取：請在試算表程式以「另存新檔」存成 CSV（逗號分隔）檔，"
                u"再以該 .csv 檔查詢";
        return std::nullopt;
    };
    const auto sheetValues = [&]() -> std::optional<std::vector<Text>> {
        if (!workbook)
            return saveAsCsv();
        ColumnPicker picker(options, true, error);
        if (!picker.start())
            return std::nullopt;
        const std::optional<std::vector<ListRow>> rows = workbook(path, error);
        if (!rows)
            return std::nullopt;
        for (const ListRow &row : *rows)
            if (!picker.row(row))
                return std::nullopt;
        return picker.finish();
    };
    // An .xlsx workbook (a zip of XML parts) is read by its first worksheet; an older
    // compound file or another kind of workbook is no text: the clerk is told how to make
    // one of it.
    if (ext == ".xlsx" || ext == ".xlsm")
        return sheetValues();
    ListBytes list = readListBytes(path);
    const std::string_view head = std::string_view(list.bytes).substr(0, 8);
    if (ext == ".xls" || ext == ".ods" || head == "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")
        return saveAsCsv();
    if (head.substr(0, 4) == "PK\x03\x04")
        return sheetValues();
    if (list.status == ListBytes::LongLine) {
        error = lineError(list.line) + u"超過 64 KB，不是一行一個值的名單";
        return std::nullopt;
    }
    if (list.status != ListBytes::Read) {
        std::error_code code;
        const bool exists = std::filesystem::exists(path, code);
        error = u"無法讀取名單 " + fromUtf8(path.string()) +
                (!exists                              ? Text(u"：檔案不存在")
                 : list.status == ListBytes::TooLarge ? Text(u"：檔案超過 64 MB")
                                                      : Text(u"：無法開啟"));
        return std::nullopt;
    }
    std::string_view raw = list.bytes;
    if (raw.substr(0, 3) == "\xEF\xBB\xBF")
        raw.remove_prefix(3);
    // UTF-8 or code page 950, decided for the whole file, so that one bad byte cannot turn
    // a UTF-8 list into code page 950 text.
    const bool utf8 = isUtf8(raw);
    if (!utf8 && !isBig5(raw)) {
        error = encodingError(raw);
        return std::nullopt;
    }

    if (ext != ".csv") {
        // One value a line: each line a row of one cell.
        ColumnPicker picker({{}, true}, false, error);
        const std::vector<std::string_view> lines = linesOf(raw);
        for (size_t n = 0; n < lines.size(); ++n)
            if (!picker.row({ListCell{0, listValue(lines[n], utf8), n + 1}}))
                return std::nullopt;
        return picker.finish();
    }

    ColumnPicker picker(options, false, error);
    if (!picker.start())
        return std::nullopt;
    bool failed = false;
    ListRow cells;
    const size_t unclosed = parseCsvBytes(raw, [&](const std::vector<CsvField> &fields) {
        cells.clear();
        for (size_t i = 0; i < fields.size(); ++i)
            cells.push_back(
                {i, utf8 ? fromUtf8(fields[i].bytes) : decodeCp950(fields[i].bytes), fields[i].line});
        failed = !picker.row(cells);
        return !failed;
    });
    if (!failed && unclosed > 0) {
        error = lineError(unclosed) + u"的雙引號沒有結束：一個值不能跨行";
        return std::nullopt;
    }
    if (failed)
        return std::nullopt;
    return picker.finish();
}

bool BatchSummary::whole() const
{
    return std::none_of(registers.begin(), registers.end(),
                        [](const RegisterMatches &r) { return r.state == RegisterState::Unreadable; });
}

std::vector<TableColumn> batchColumns(const std::vector<const DataSetSpec *> &dataSets)
{
    std::vector<TableColumn> columns{
        {u"輸入值", "input", CellType::Text, 0, true, 14},
        {u"結果", "result", CellType::Text, 0, false, 8},
        {u"名冊代碼", "register", CellType::Text, 0, false, 4},
        {u"名冊", "register_name", CellType::Text, 0, false, 24},
        {u"當事人", "party", CellType::Text, 0, false, 12},
        {u"筆號", "record_no", CellType::Number, 0, false, 8, false},
        {u"帳號", "account", CellType::Text, 0, true, 11},
        {u"戶名", "name", CellType::Text, 0, true, 38},
        {u"統一編號", "id", CellType::Text, 0, true, 10},
    };
    int quantities = 0;
    for (const DataSetSpec *spec : dataSets)
        quantities = std::max(quantities, quantityCount(*spec));
    for (int i = 1; i <= quantities; ++i) {
        const std::string n = std::to_string(i);
        columns.push_back({u"數量名稱" + fromAscii(n), "quantity_label_" + n, CellType::Text, 0, false, 8});
        // Each value carries its own field's decimals.
        columns.push_back({u"數量" + fromAscii(n), "quantity_" + n, CellType::Number, 0, false, 16});
    }
    columns.push_back({u"說明", "note", CellType::Text, 0, false, 30});
    return columns;
}

namespace {

// A row's cells: the input and the result, the register's code and name, the rest empty.
std::vector<Cell> startRow(const std::vector<TableColumn> &columns, TextView input, TextView result,
                           const DataSetSpec *spec)
{
    std::vector<Cell> cells(columns.size());
    setText(cells[0], Text(input));
    setText(cells[1], Text(result));
    if (spec) {
        setText(cells[2], fromAscii(spec->ext));
        setText(cells[3], registerName(*spec));
    }
    return cells;
}

}  // namespace

void writeMatchRow(TableWriter &writer, const std::vector<TableColumn> &columns, TextView input,
                   const HolderMatch &m)
{
    std::vector<Cell> cells = startRow(columns, input, outcomeText(RegisterOutcome::Found), m.spec);
    const size_t quantityPairs = (columns.size() - kFixedColumns - 1) / 2;
    setText(cells[4], m.party);
    setWhole(cells[5], m.recordNo);
    setText(cells[6], m.account);
    setText(cells[7], m.name);
    setText(cells[8], m.id);
    for (size_t q = 0; q < m.quantities.size() && q < quantityPairs; ++q) {
        setText(cells[kFixedColumns + 2 * q], m.quantities[q].label);
        setQuantity(cells[kFixedColumns + 2 * q + 1], m.quantities[q]);
        // The fields of a damaged record may be shifted: no number is taken from them.
        if (!m.followsLayout)
            cells[kFixedColumns + 2 * q + 1].isNumber = false;
    }
    setText(cells.back(), recordNote(m));
    writer.writeRow(cells);
}

void writeUnreadableRow(TableWriter &writer, const std::vector<TableColumn> &columns, TextView input,
                        const RegisterMatches &reg)
{
    std::vector<Cell> cells = startRow(columns, input, outcomeText(RegisterOutcome::Unreadable), reg.spec);
    setText(cells.back(), reg.message);
    writer.writeRow(cells);
}

void writeNotFoundRow(TableWriter &writer, const std::vector<TableColumn> &columns, TextView input)
{
    writer.writeRow(startRow(columns, input, outcomeText(RegisterOutcome::None), nullptr));
}

std::int64_t writeMatchRows(TableWriter &writer, const std::vector<TableColumn> &columns, TextView input,
                            const std::vector<HolderMatch> &matches,
                            const std::vector<const RegisterMatches *> &unreadable)
{
    for (const HolderMatch &m : matches)
        writeMatchRow(writer, columns, input, m);
    for (const RegisterMatches *r : unreadable)
        writeUnreadableRow(writer, columns, input, *r);
    if (!matches.empty() || !unreadable.empty())
        return static_cast<std::int64_t>(matches.size() + unreadable.size());
    writeNotFoundRow(writer, columns, input);
    return 1;
}

namespace {

using Registers = std::vector<std::unique_ptr<Register>>;

Queries queriesOf(const Registers &registers)
{
    Queries queries;
    for (const auto &reg : registers)
        queries.push_back(reg && reg->state() == RegisterState::Present ? &reg->query() : nullptr);
    return queries;
}

bool skipIndexPays(const BatchOptions &options, std::size_t inputs, Register &reg)
{
    const auto entries = static_cast<double>(reg.query().entryCount());
    return inputs >= options.skipIndexFrom ||
           (entries > 0 && static_cast<double>(inputs) * entries * entries >= options.skipIndexWorth);
}

int threadsFor(const BatchOptions &options, std::size_t inputs)
{
    if (inputs < options.threadsFrom)
        return 1;
    if (options.threads > 0)
        return options.threads;
    return static_cast<int>(threadsACore());
}

}  // namespace

BatchSummary runBatch(const Disc &disc, const std::vector<Text> &inputs, const BatchOptions &options,
                      TableWriter &writer, Progress &progress)
{
    BatchSummary summary;
    const std::vector<const DataSetSpec *> dataSets =
        options.dataSets.empty() ? selectDataSets({}) : options.dataSets;
    const std::vector<TableColumn> columns = batchColumns(dataSets);
    writer.beginTable("batch", u"批次查詢", columns);

    // Every register opened once for the whole list.
    Registers registers;
    for (const DataSetSpec *spec : dataSets) {
        RegisterMatches r;
        r.spec = spec;
        if (keyKindsOf(*spec, options.keyClass).empty()) {
            r.state = disc.presence(*spec);
            registers.push_back(nullptr);
        } else {
            registers.push_back(disc.openRegister(*spec));
            r.state = registers.back()->state();
            r.message = registers.back()->message();
        }
        summary.registers.push_back(std::move(r));
    }

    for (const auto &reg : registers)
        if (reg && reg->state() == RegisterState::Present && skipIndexPays(options, inputs.size(), *reg)) {
            std::vector<int> kinds;
            for (const KeyKindSpec *k : keyKindsOf(reg->spec(), options.keyClass))
                kinds.push_back(k->number);
            progress.begin(u"建立索引 " + registerName(reg->spec()), 0);
            // 取消 stops the build as it stops the lookups.
            const auto stopped = [&progress] { return progress.cancelled(); };
            if (options.cacheFolder) {
                // Read from the cache folder where a file there describes the register's
                // files as they are now, built (and kept there) otherwise.
                const SkipIndexCache cache(*options.cacheFolder, std::string(reg->spec().ext),
                                           options.cacheFromEntries, options.skipSpacing);
                RegisterQuery &query = reg->query();
                if (std::shared_ptr<const SkipIndex> skip =
                        cache.skipIndex(query.profile(), query.files(), kinds, stopped))
                    query.setSkipIndex(std::move(skip));
            } else {
                reg->query().buildSkipIndex(kinds, options.skipSpacing, stopped);
            }
            stepOrStop(progress, 0);
        }

    std::vector<RegisterMatches> damaged(dataSets.size());  // this input's damaged lookups
    std::vector<const RegisterMatches *> unreadable;
    progress.begin(u"批次查詢", static_cast<std::int64_t>(inputs.size()));
    const int threads = threadsFor(options, inputs.size());
    std::unique_ptr<ParallelAnswers> parallel;
    if (threads > 1)
        parallel = std::make_unique<ParallelAnswers>(disc, dataSets, registers, inputs, options, threads);
    const Queries queries = queriesOf(registers);
    // On this thread the list is looked up a few inputs at a time, so that a request to stop
    // is seen soon even where each lookup walks a long chain.
    constexpr std::size_t chunk = 16;
    std::vector<InputAnswer> alone;  // their answers
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Text &input = inputs[i];
        const bool onThreads = parallel && parallel->running();
        if (!onThreads && i % chunk == 0)
            alone = answersOf(dataSets, queries, inputs, i, std::min(inputs.size(), i + chunk), options,
                              disc.info());
        const InputAnswer &answer = onThreads ? parallel->take(i) : alone[i % chunk];
        // A register that could not be opened, or whose index met damage for this input,
        // answers 無法讀取, in the registers' order.
        unreadable.clear();
        for (size_t s = 0; s < registers.size(); ++s) {
            RegisterMatches &state = summary.registers[s];
            if (registers[s] && registers[s]->state() == RegisterState::Unreadable) {
                unreadable.push_back(&state);
            } else if (std::find(answer.damaged.begin(), answer.damaged.end(), s) != answer.damaged.end()) {
                state.state = RegisterState::Unreadable;
                state.message = Text(dataSets[s]->damagedMessage);
                damaged[s] = state;
                damaged[s].message =
                    Text(dataSets[s]->damagedMessage) + u"（查詢此值時索引損壞，結果不完整）";
                unreadable.push_back(&damaged[s]);
            }
        }
        if (!answer.matches.empty())
            ++summary.found;
        else if (!unreadable.empty())
            ++summary.unknown;
        summary.rows += writeMatchRows(writer, columns, input, answer.matches, unreadable);
        stepOrStop(progress, ++summary.inputs);
    }
    writer.endTable();
    writer.finish();
    return summary;
}

}  // namespace regdisc
