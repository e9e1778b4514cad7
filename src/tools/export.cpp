/*
 * Writes each asked-for register's DataFile records as rows of one table per present register,
 * through a TableWriter. exportRegisters first records every register's presence. If all of them
 * are absent, it returns before the writer is touched. For each present register, a DataFile that
 * is not a regular file, or that its index cannot fully name, gets only a marker row. Otherwise
 * scanRecords hands each record to a callback that decodes it, refills one reused row of cells
 * (record number, columns, note) and writes it. After the scan, a failed read or records past the
 * index's reach add a closing marker row.
 */
#include "tools/export.h"

#include "engine/display_rules.h"
#include "engine/index_layout.h"
#include "engine/record_layout.h"
#include "engine/record_text.h"
#include "platform/codepage.h"
#include "tools/record_scan.h"

#include <algorithm>

namespace regdisc {

namespace {

// How many record numbers each example list keeps.
constexpr size_t kExamples = 5;

// Keeps only the first kExamples numbers passed in; later ones are dropped, while the callers
// still count them in their totals.
void note(std::vector<std::int64_t> &first, std::int64_t recordNo)
{
    if (first.size() < kExamples)
        first.push_back(recordNo);
}

}  // namespace

// An empty request is not "nothing": with no registers asked for, exportRegisters goes on to
// finish the writer with no tables.
bool ExportSummary::nothing() const
{
    return !registers.empty() && std::all_of(registers.begin(), registers.end(), [](const RegisterExport &r) {
        return r.state == RegisterState::Absent;
    });
}

// Absent registers do not spoil wholeness. A register that was read but had records past the index
// (beyondIndex > 0) keeps state Present, yet still makes the export not whole.
bool ExportSummary::whole() const
{
    return std::none_of(registers.begin(), registers.end(), [](const RegisterExport &r) {
        return r.state == RegisterState::Unreadable || r.beyondIndex > 0;
    });
}

std::vector<TableColumn> exportTableColumns(const std::vector<Column> &columns)
{
    std::vector<TableColumn> table;
    // The record-number column comes first and the note column last, which is why exportRegisters
    // sizes its row as columns.size() + 2.
    table.push_back({u"筆號", "record_no", CellType::Number, 0, false, 8, false});
    for (const Column &c : columns) {
        // A column's width is the sum of its parts, with double-byte fields counting twice. For
        // example, a 4-character double-byte part plus a 3-character part gives 11.
        int width = 0;
        for (const FieldSpec *f : c.parts)
            width += f->doubleByte ? 2 * f->width : f->width;
        table.push_back({c.label, c.name, c.type, c.decimals, c.indexed, width});
    }
    table.push_back({u"說明", "note", CellType::Text, 0, false, 30});
    return table;
}

ExportSummary exportRegisters(const Disc &disc, const std::vector<const DataSetSpec *> &dataSets,
                              TableWriter &writer, Progress &progress)
{
    ExportSummary summary;
    const DiscInfo &info = disc.info();
    const DisplayContext context{info.decimalFlag, info.securityName};
    // Registers none of whose files is on the disc have no table; when that is every one
    // asked for, there is nothing to write, and no file is.
    for (const DataSetSpec *spec : dataSets) {
        RegisterExport result;
        result.spec = spec;
        // Every register's presence is settled before anything is written, so nothing() can be
        // decided while the writer is still untouched.
        result.state = disc.presence(*spec);
        summary.registers.push_back(result);
    }
    if (summary.nothing())
        return summary;
    for (RegisterExport &result : summary.registers) {
        const DataSetSpec *spec = result.spec;
        if (result.state != RegisterState::Present)
            continue;
        const std::vector<Column> columns = recordColumns(*spec, info.decimalFlag);
        writer.beginTable(spec->ext, fromAscii(spec->ext) + u" " + registerName(*spec),
                          exportTableColumns(columns));
        // Reused for every row: cell 0 holds the record number, cells 1..n the columns, and the
        // last cell the note.
        std::vector<Cell> cells(columns.size() + 2);
        // A row of its own that says, in the table itself, why the rows above it are not
        // the whole register.
        const auto markRow = [&](TextView words) {
            // Empties every cell, so a marker row has no record number and no fields, only its
            // note.
            for (Cell &c : cells)
                c = Cell{};
            cells.back().text = Text(words);
            writer.writeRow(cells);
        };
        const std::filesystem::path path = disc.dataFilePath(*spec);
        std::error_code error;
        // The error_code overload does not throw; a missing path or a directory turns into an
        // Unreadable register whose table holds just the marker row.
        if (!std::filesystem::is_regular_file(path, error)) {
            result.state = RegisterState::Unreadable;
            result.message = u"無法開啟資料檔 " + fromUtf8(path.string());
            markRow(u"無法讀取：" + result.message);
            writer.endTable();
            continue;
        }
        // A register with more records than its index can name is refused before it is
        // read, as the statistics refuse it.
        if (const DataFileRecords size = dataFileRecords(*spec, path); !size.refusal.empty()) {
            result.state = RegisterState::Unreadable;
            result.message = size.refusal;
            markRow(u"無法讀取：" + result.message);
            writer.endTable();
            continue;
        }
        const RecordShape shape(spec->fields, spec->dataN);
        Cell &noteCell = cells.back();
        Text record;
        progress.begin(registerName(*spec), 0);
        // Only records the index can address are passed to the callback; the count of later ones
        // comes back in scan.beyond.
        const ScanResult scan =
            scanRecords(path, spec->data.length, addressableRecords(spec->lookupProfile()), progress,
                        [&](std::int64_t recordNo, std::string_view bytes) {
                            recordText(bytes, spec->dataN, record);
                            // Every replacement character is added to the total, but a record is
                            // counted only once among undecodable records.
                            const auto bad = std::count(record.begin(), record.end(), u'\uFFFD');
                            if (bad > 0) {
                                result.undecodable += bad;
                                ++result.undecodableRecords;
                            }
                            cells[0].isNumber = true;
                            cells[0].whole = recordNo;
                            cells[0].number = static_cast<double>(recordNo);
                            cells[0].text = fromAscii(std::to_string(recordNo));
                            // The note must be cleared per row because cells is reused; otherwise
                            // a sound record would inherit the previous record's note.
                            noteCell.text.clear();
                            // A record whose fields would be read from shifted positions is
                            // written as text, its quantities no numbers, and marked.
                            const bool damaged = !shape.follows(bytes);
                            if (damaged) {
                                ++result.damagedRecords;
                                note(result.firstDamaged, recordNo);
                                noteCell.text = u"記錄損壞：位元組與欄位配置不符，欄位可能錯位";
                            }
                            bool malformed = false;
                            for (size_t i = 0; i < columns.size(); ++i) {
                                columnCell(columns[i], record, context, cells[i + 1]);
                                // In a damaged record every quantity is written as text and the
                                // malformed check is skipped, so a damaged record never also
                                // counts as malformed.
                                if (damaged) {
                                    cells[i + 1].isNumber = false;
                                    continue;
                                }
                                // Each bad quantity field counts once and appends its label to the
                                // note, joined by "；". For example, two bad fields add 2 to
                                // malformedQuantities, while the record enters firstMalformed
                                // once.
                                if (columns[i].type == CellType::Number && !cells[i + 1].isNumber) {
                                    ++result.malformedQuantities;
                                    malformed = true;
                                    if (!noteCell.text.empty())
                                        noteCell.text += u"；";
                                    noteCell.text += columns[i].label + u"不是整數";
                                }
                            }
                            if (malformed)
                                note(result.firstMalformed, recordNo);
                            writer.writeRow(cells);
                        });
        // Rows already written stay in the table; the message tells after how many records the
        // export stopped.
        if (!scan.opened) {
            result.state = RegisterState::Unreadable;
            result.message = u"無法讀取資料檔 " + fromUtf8(path.string());
            if (scan.records > 0)
                result.message += u"，第 " + formatCount(scan.records) + u" 筆之後未匯出";
            markRow(u"無法讀取：" + result.message);
        }
        result.records = scan.records;
        result.trailingBytes = scan.trailingBytes;
        result.beyondIndex = scan.beyond;
        // This replaces any earlier message. The state stays Present, and whole() reports the loss
        // through beyondIndex.
        if (scan.beyond > 0) {
            result.message = u"資料檔的筆數超過索引所能指向的 " +
                             formatCount(addressableRecords(spec->lookupProfile())) + u" 筆，其後 " +
                             formatCount(scan.beyond) + u" 筆未匯出";
            markRow(result.message);
        }
        writer.endTable();
    }
    // Reached whenever at least one register was not absent, even if every such register was
    // Unreadable; files() is read only after finish().
    writer.finish();
    summary.files = writer.files();
    return summary;
}

}  // namespace regdisc
