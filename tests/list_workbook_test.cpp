// A list kept in an .xlsx workbook: workbooks written by libxlsxwriter (shared strings,
// inline strings, numbers, rich text, a column left empty), parts written by hand (numbers
// in an exponent's form, cells without a reference, a phonetic guide), damaged files each
// refused naming the file, and regdisc-cli batch and meeting import-evotes reading one.
#include "cli_run.h"
#include "tools_support.h"

#include "platform/shared_library.h"
#include "workbook/list_workbook.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <QJsonArray>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace regdisc;
using namespace regdisc::test;

namespace {

std::string u8(const Text &t)
{
    return toUtf8(t);
}

QString text(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

std::string fileBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// libxlsxwriter opened as the XLSX export opens it: linked beside QuaZip, its minizip calls
// would be bound to QuaZip's copy of minizip.
struct XlsxWriterLibrary {
    SharedLibrary library{"libxlsxwriter.so.4"};
    template <typename F> F *get(F *, const char *name) const
    {
        return reinterpret_cast<F *>(library.symbol(name));
    }
#define REGDISC_XLSX_FUNCTION(name) decltype(&::name) name = get(&::name, #name)
    REGDISC_XLSX_FUNCTION(workbook_new_opt);
    REGDISC_XLSX_FUNCTION(workbook_add_worksheet);
    REGDISC_XLSX_FUNCTION(workbook_add_format);
    REGDISC_XLSX_FUNCTION(format_set_bold);
    REGDISC_XLSX_FUNCTION(worksheet_write_string);
    REGDISC_XLSX_FUNCTION(worksheet_write_number);
    REGDISC_XLSX_FUNCTION(worksheet_write_rich_string);
    REGDISC_XLSX_FUNCTION(workbook_close);
#undef REGDISC_XLSX_FUNCTION
};

// A list in the first worksheet, as a spreadsheet user lays it out: headings in row 1,
// column B left empty, the accounts in column C as numbers and as text, rich text, an
// empty row, a row without an account, blanks around a value.
void writeListWorkbook(const std::filesystem::path &path, bool inlineStrings)
{
    static const XlsxWriterLibrary x;
    ASSERT_NE(x.workbook_close, nullptr);
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = x.workbook_new_opt(path.string().c_str(), &options);
    ASSERT_NE(book, nullptr);
    lxw_worksheet *sheet = x.workbook_add_worksheet(book, "名單");
    x.workbook_add_worksheet(book, "其他");  // a second sheet is not read
    lxw_format *bold = x.workbook_add_format(book);
    x.format_set_bold(bold);
    x.worksheet_write_string(sheet, 0, 0, "序號", nullptr);
    x.worksheet_write_string(sheet, 0, 2, "帳號", nullptr);
    x.worksheet_write_number(sheet, 1, 0, 1, nullptr);
    x.worksheet_write_number(sheet, 1, 2, 10000000011.0, nullptr);
    x.worksheet_write_number(sheet, 2, 0, 2, nullptr);
    x.worksheet_write_string(sheet, 2, 2, "A123456789", nullptr);
    x.worksheet_write_number(sheet, 3, 0, 3, nullptr);
    lxw_rich_string_tuple plain{nullptr, const_cast<char *>("王")};
    lxw_rich_string_tuple strong{bold, const_cast<char *>("大明")};
    lxw_rich_string_tuple *rich[] = {&plain, &strong, nullptr};
    x.worksheet_write_rich_string(sheet, 3, 2, rich, nullptr);
    x.worksheet_write_number(sheet, 5, 0, 4, nullptr);
    x.worksheet_write_number(sheet, 6, 0, 5, nullptr);
    x.worksheet_write_string(sheet, 6, 2, "  B1  ", nullptr);
    ASSERT_EQ(x.workbook_close(book), LXW_NO_ERROR);
}

// A zip of the parts given, each deflated, or stored as it is when `stored`.
void writeZip(const std::filesystem::path &path, const std::vector<std::pair<QString, std::string>> &parts,
              bool stored = false)
{
    QuaZip zip(text(path));
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto &[name, content] : parts) {
        QuaZipFile file(&zip);
        ASSERT_TRUE(
            file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, stored ? 0 : Z_DEFLATED));
        ASSERT_EQ(file.write(content.data(), static_cast<qint64>(content.size())),
                  static_cast<qint64>(content.size()));
        file.close();
    }
    zip.close();
    ASSERT_EQ(zip.getZipError(), 0);
}

const std::string kWorkbookXml =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="名單" sheetId="1" r:id="rId7"/><sheet name="b" sheetId="2" r:id="rId9"/></sheets>)"
    R"(</workbook>)";
const std::string kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/sheets/other.xml"/>)"
    R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheets/list.xml"/>)"
    R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";
const std::string kStrings =
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">)"
    R"(<si><t>帳號</t></si>)"
    R"(<si><r><t>王</t></r><r><rPr><b/></rPr><t xml:space="preserve">大明</t></r>)"
    R"(<rPh sb="0" eb="1"><t>ㄨㄤˊ</t></rPh></si></sst>)";

// Cell style 1 pads a number to 11 digits with leading zeros; style 2 shows two decimals.
const std::string kStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="00000000000"/><numFmt numFmtId="165" formatCode="0.00"/>)"
    R"(</numFmts><cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs></styleSheet>)";

std::string sheetXml(const std::string &rows)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           rows + "</sheetData></worksheet>";
}

// A hand-made workbook whose first sheet holds `rows` (the XML of its rows).
void writeHandMade(const std::filesystem::path &path, const std::string &rows, bool stored = false)
{
    writeZip(path,
             {{"xl/workbook.xml", kWorkbookXml},
              {"xl/_rels/workbook.xml.rels", kWorkbookRels},
              {"xl/strings.xml", kStrings},
              {"xl/styles.xml", kStyles},
              {"xl/sheets/list.xml", sheetXml(rows)},
              {"xl/sheets/other.xml", sheetXml(R"(<row r="1"><c r="A1"><v>9</v></c></row>)")}},
             stored);
}

// A column's letters: A, B, … Z, AA, AB, …
std::string columnName(std::size_t column)
{
    return column < 26 ? std::string(1, char('A' + column))
                       : columnName(column / 26 - 1) + char('A' + column % 26);
}

// The rows as "row:column=text".
std::vector<std::string> shown(const std::vector<ListRow> &rows)
{
    std::vector<std::string> out;
    for (const ListRow &row : rows)
        for (const ListCell &c : row)
            out.push_back(std::to_string(c.line) + ":" + columnName(c.column) + "=" + u8(c.text));
    return out;
}

std::vector<std::string> valuesOf(const std::vector<Text> &values)
{
    std::vector<std::string> out;
    for (const Text &v : values)
        out.push_back(u8(v));
    return out;
}

}  // namespace

// libxlsxwriter's workbook with shared strings and with inline strings: each cell in the
// column its reference names, the account written as a number back as its digits, rich
// text joined, the empty row and cells left out; the list's column found by its heading,
// by its number, or the first.
TEST(ListWorkbook, WorkbooksOfSharedAndInlineStringsGiveTheirColumns)
{
    TempDir dir;
    for (const bool inlineStrings : {false, true}) {
        const std::filesystem::path file = dir.path() / (inlineStrings ? "inline.xlsx" : "shared.xlsx");
        writeListWorkbook(file, inlineStrings);
        Text error;
        const auto rows = readWorkbookList(file, error);
        ASSERT_TRUE(rows) << u8(error);
        EXPECT_EQ(shown(*rows), (std::vector<std::string>{"1:A=序號", "1:C=帳號", "2:A=1", "2:C=10000000011",
                                                          "3:A=2", "3:C=A123456789", "4:A=3", "4:C=王大明",
                                                          "6:A=4", "7:A=5", "7:C=  B1  "}))
            << file;

        const struct {
            ListOptions options;
            std::vector<std::string> expected;
        } lists[] = {
            {{"帳號", false}, {"10000000011", "A123456789", "王大明", "B1"}},
            {{}, {"1", "2", "3", "4", "5"}},
            {{"3", true}, {"帳號", "10000000011", "A123456789", "王大明", "B1"}},
        };
        for (const auto &l : lists) {
            const auto values = readInputList(file, l.options, readWorkbookList, error);
            ASSERT_TRUE(values) << u8(error);
            EXPECT_EQ(valuesOf(*values), l.expected) << file << " " << l.options.column;
        }
        EXPECT_FALSE(readInputList(file, {"統一編號", false}, readWorkbookList, error));
        EXPECT_EQ(u8(error), "名單沒有「統一編號」欄；第一列的欄位是 「序號」、「帳號」");
    }
}

// Parts as other programs write them: numbers in an exponent's form or with a fraction of
// zeros, a formula's text, cells and rows without a reference, shared strings found by the
// workbook's relationships (a phonetic guide is no part of the text), escaped characters,
// a number under a format of zeros with the leading zeros it is shown with.
TEST(ListWorkbook, HandMadePartsNumbersAndReferences)
{
    TempDir dir;
    const std::filesystem::path file = dir.path() / "hand.xlsx";
    writeHandMade(file,
                  R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"
                  R"(<row r="2"><c r="A2"><v>1.0000000011E10</v></c></row>)"
                  R"(<row r="3"><c r="A3" s="1"><v>10000000012.0</v></c></row>)"
                  R"(<row r="4"><c r="A4" t="str"><f>A2&amp;""</f><v>10000000013</v></c></row>)"
                  R"(<row r="5"><c r="A5" t="s"><v>1</v></c></row>)"
                  R"(<row><c><v>1.5E-3</v></c><c><v>-0.0</v></c></row>)"
                  R"(<row r="9"><c r="B9" t="inlineStr"><is><t>x_x0041_</t></is></c><c><v>8</v></c></row>)"
                  R"(<row r="10"><c r="AB10" t="b"><v>1</v></c></row>)"
                  R"(<row r="11"><c r="A11" s="1"><v>1234</v></c><c r="B11" s="2"><v>5</v></c></row>)");
    Text error;
    const auto rows = readWorkbookList(file, error);
    ASSERT_TRUE(rows) << u8(error);
    EXPECT_EQ(shown(*rows),
              (std::vector<std::string>{"1:A=帳號", "2:A=10000000011", "3:A=10000000012", "4:A=10000000013",
                                        "5:A=王大明", "6:A=0.0015", "6:B=0", "9:B=xA", "9:C=8", "10:AB=TRUE",
                                        "11:A=00000001234", "11:B=5"}));
    const auto values = readInputList(file, {"帳號", false}, readWorkbookList, error);
    ASSERT_TRUE(values) << u8(error);
    EXPECT_EQ(valuesOf(*values), (std::vector<std::string>{"10000000011", "10000000012", "10000000013",
                                                           "王大明", "0.0015", "00000001234"}));
}

// A workbook saved by LibreOffice Calc from libreoffice_list.csv beside it (shared strings,
// numbers typed "n", a style on every cell): the CSV's cells, the account as its digits;
// 0012 was taken for the number 12 by Calc itself.
TEST(ListWorkbook, AWorkbookSavedByLibreOffice)
{
    Text error;
    const std::filesystem::path file = std::filesystem::path(REGDISC_WORKBOOKS_DIR) / "libreoffice_list.xlsx";
    const auto rows = readWorkbookList(file, error);
    ASSERT_TRUE(rows) << u8(error);
    EXPECT_EQ(shown(*rows),
              (std::vector<std::string>{"1:A=序號", "1:B=帳號", "1:C=戶名", "2:A=1", "2:B=10000000011",
                                        "2:C=王大明", "3:A=2", "3:B=A123456789", "3:C=陳美玲", "4:A=3",
                                        "4:C=林", "5:A=4", "5:B=12", "5:C=x,y"}));
    const auto values = readInputList(file, {"帳號", false}, readWorkbookList, error);
    ASSERT_TRUE(values) << u8(error);
    EXPECT_EQ(valuesOf(*values), (std::vector<std::string>{"10000000011", "A123456789", "12"}));
}

// Damaged and hostile files: each refused with what is wrong, naming the file, never read
// as an empty list.
TEST(ListWorkbook, DamagedWorkbooksAreRefusedNamingTheFile)
{
    TempDir dir;
    const auto at = [&](const char *name) { return dir.path() / name; };
    writeListWorkbook(at("whole.xlsx"), false);
    const std::string whole = fileBytes(at("whole.xlsx"));
    writeFileBytes(at("truncated.xlsx"), whole.substr(0, whole.size() / 2));
    writeFileBytes(at("garbage.xlsx"), "序號,帳號\n1,10000000011\n");
    writeFileBytes(at("empty.xlsx"), "");
    writeZip(at("notabook.xlsx"), {{"readme.txt", "hello"}});
    writeZip(at("nosheet.xlsx"),
             {{"xl/workbook.xml", kWorkbookXml}, {"xl/_rels/workbook.xml.rels", kWorkbookRels}});
    writeZip(at("nosheets.xlsx"), {{"xl/workbook.xml", "<workbook><sheets/></workbook>"},
                                   {"xl/_rels/workbook.xml.rels", kWorkbookRels}});
    writeHandMade(at("malformed.xlsx"), R"(<row r="1"><c r="A1"><v>1</v></row>)");
    writeHandMade(at("badstring.xlsx"), R"(<row r="1"><c r="A1" t="s"><v>2</v></c></row>)");
    writeHandMade(at("badcell.xlsx"), R"(<row r="3"><c r="A0x"><v>2</v></c></row>)");
    writeHandMade(at("badrow.xlsx"), R"(<row r="0"><c r="A1"><v>2</v></c></row>)");
    const std::string half(40000, 'x');
    writeHandMade(at("longrow.xlsx"), R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2">)"
                                      R"(<c r="A2" t="inlineStr"><is><t>)" +
                                          half + R"(</t></is></c><c r="B2" t="inlineStr"><is><t>)" + half +
                                          "</t></is></c></row>");
    // The sheet stored without compression, one digit of it changed afterwards: its
    // checksum no longer matches.
    writeHandMade(at("checksum.xlsx"), R"(<row r="1"><c r="A1"><v>10000000011</v></c></row>)", true);
    std::string bytes = fileBytes(at("checksum.xlsx"));
    const std::size_t digit = bytes.find("10000000011");
    ASSERT_NE(digit, std::string::npos);
    bytes[digit + 10] = '9';
    writeFileBytes(at("checksum.xlsx"), bytes);
    // A worksheet's XML that stops short: in a whole zip entry, and in an entry whose
    // compressed data ends before the size its header gives.
    const std::string cut = R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c>)";
    writeZip(at("cutxml.xlsx"), {{"xl/workbook.xml", kWorkbookXml},
                                 {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                                 {"xl/strings.xml", kStrings},
                                 {"xl/sheets/list.xml", cut}});
    {
        writeZip(at("cutdata.xlsx"), {{"xl/workbook.xml", kWorkbookXml},
                                      {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                                      {"xl/strings.xml", kStrings}});
        QuaZip zip(text(at("cutdata.xlsx")));
        ASSERT_TRUE(zip.open(QuaZip::mdAdd));
        std::string deflated(256, '\0');
        z_stream z{};
        ASSERT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
                  Z_OK);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(cut.data()));
        z.avail_in = static_cast<uInt>(cut.size());
        z.next_out = reinterpret_cast<Bytef *>(deflated.data());
        z.avail_out = static_cast<uInt>(deflated.size());
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        deflated.resize(z.total_out);
        deflateEnd(&z);
        QuaZipNewInfo info("xl/sheets/list.xml");
        info.uncompressedSize = static_cast<ulong>(cut.size() + 100);
        const quint32 crc =
            crc32(0, reinterpret_cast<const Bytef *>(cut.data()), static_cast<uInt>(cut.size()));
        QuaZipFile part(&zip);
        ASSERT_TRUE(
            part.open(QIODevice::WriteOnly, info, nullptr, crc, Z_DEFLATED, Z_DEFAULT_COMPRESSION, true));
        part.write(deflated.data(), static_cast<qint64>(deflated.size()));
        part.close();
        zip.close();
    }
    writeFileBytes(at("big.xlsx"), "PK\x03\x04");
    std::filesystem::resize_file(at("big.xlsx"), (64u << 20) + 1);

    const std::string notWhole = "：不是完整的 Excel 活頁簿（.xlsx），可能已損壞或沒有存完";
    const struct {
        const char *file;
        std::string why;
    } refused[] = {
        {"truncated.xlsx", notWhole},
        {"garbage.xlsx", notWhole},
        {"empty.xlsx", notWhole},
        {"notabook.xlsx", "：不是 Excel 活頁簿（其中沒有 xl/workbook.xml）"},
        {"nosheet.xlsx", "：活頁簿中沒有 xl/sheets/list.xml"},
        {"nosheets.xlsx", "：活頁簿中沒有工作表"},
        {"malformed.xlsx", "：活頁簿的 xl/sheets/list.xml 損壞（第 1 行）"},
        {"badstring.xlsx", "：第 1 列的儲存格 A1 指向不存在的字串「2」"},
        {"badcell.xlsx", "：第 3 列的儲存格位置「A0x」不是儲存格"},
        {"badrow.xlsx", "：工作表的列號「0」不是列號"},
        {"longrow.xlsx", "：第 2 列超過 64 KB，不是一列一筆的名單"},
        {"checksum.xlsx", "：活頁簿的 xl/sheets/list.xml 損壞（解壓縮的內容與其檢查碼不符）"},
        {"cutxml.xlsx", "：活頁簿的 xl/sheets/list.xml 損壞（第 1 行）"},
        {"cutdata.xlsx", "：活頁簿的 xl/sheets/list.xml 損壞（解壓縮的內容與其檢查碼不符）"},
        {"big.xlsx", "：檔案超過 64 MB"},
        {"missing.xlsx", "：檔案不存在"},
    };
    for (const auto &r : refused) {
        Text error;
        EXPECT_FALSE(readWorkbookList(at(r.file), error)) << r.file;
        EXPECT_EQ(u8(error), "無法讀取名單 " + at(r.file).string() + r.why) << r.file;
        error.clear();
        EXPECT_FALSE(readInputList(at(r.file), {}, readWorkbookList, error)) << r.file;
        EXPECT_EQ(u8(error), "無法讀取名單 " + at(r.file).string() + r.why) << r.file;
    }

    // An older workbook, or another kind, is still met with the advice to save it as CSV.
    writeFileBytes(at("old.xls"),
                   std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(500, '\0'));
    writeZip(at("calc.ods"), {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}});
    for (const char *name : {"old.xls", "calc.ods"}) {
        Text error;
        EXPECT_FALSE(readInputList(at(name), {}, readWorkbookList, error)) << name;
        EXPECT_EQ(u8(error), "名單 " + at(name).string() +
                                 " 是試算表活頁簿，無法直接讀取：請在試算表程式以「另存新檔」存成 "
                                 "CSV（逗號分隔）檔，再以該 .csv 檔查詢");
    }
}

// A worksheet that unpacks to more than any list (a few hundred kilobytes of zip that
// would unpack to over 256 MB, most of it one run of blanks) is refused before it has been
// read whole.
TEST(ListWorkbook, AWorksheetThatUnpacksToTooMuchIsRefused)
{
    TempDir dir;
    const std::filesystem::path file = dir.path() / "bomb.xlsx";
    {
        QuaZip zip(text(file));
        ASSERT_TRUE(zip.open(QuaZip::mdCreate));
        const std::vector<std::pair<QString, std::string>> small{
            {"xl/workbook.xml", kWorkbookXml},
            {"xl/_rels/workbook.xml.rels", kWorkbookRels},
            {"xl/strings.xml", kStrings}};
        for (const auto &[name, content] : small) {
            QuaZipFile part(&zip);
            ASSERT_TRUE(part.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED));
            part.write(content.data(), static_cast<qint64>(content.size()));
        }
        QuaZipFile sheet(&zip);
        ASSERT_TRUE(
            sheet.open(QIODevice::WriteOnly, QuaZipNewInfo("xl/sheets/list.xml"), nullptr, 0, Z_DEFLATED, 1));
        const std::string head = R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row>)";
        sheet.write(head.data(), static_cast<qint64>(head.size()));
        const std::string rows(1 << 20, ' ');
        for (int i = 0; i < 257; ++i)
            sheet.write(rows.data(), static_cast<qint64>(rows.size()));
        sheet.write("</sheetData></worksheet>");
    }
    ASSERT_LT(std::filesystem::file_size(file), 4u << 20);
    Text error;
    EXPECT_FALSE(readWorkbookList(file, error));
    EXPECT_EQ(u8(error),
              "無法讀取名單 " + file.string() + "：活頁簿的 xl/sheets/list.xml 解壓縮後超過 256 MB");
}

// regdisc-cli batch and meeting import-evotes read a workbook's first worksheet, the column
// found by its heading as in a CSV list.
TEST(ListWorkbook, BatchAndElectronicVotesReadAWorkbook)
{
    TempDir dir;
    const std::filesystem::path disc = dir.path() / "disc";
    writeRegister(disc, {{"10000000011", "王大明", "A123456789", "300", "300"},
                         {"10000000012", "陳美玲", "B123456789", "200", "200"}});
    writeListWorkbook(dir.path() / "list.xlsx", false);

    const CliRun batch = cli({"batch", text(disc), text(dir.path() / "list.xlsx"), "--column", "帳號", "--by",
                              "account", "--out", text(dir.path() / "out.csv"), "--json"});
    ASSERT_EQ(batch.status, 0) << batch.err.toStdString();
    const QJsonObject summary = batch.json();
    EXPECT_EQ(summary["inputs"].toInt(), 4);
    EXPECT_EQ(summary["notFound"].toInt(), 3);  // only 10000000011 is on the register
    const std::vector<std::string> rows = csvRows(dir.path() / "out.csv");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1].substr(0, rows[1].find("␟符合")), "10000000011");

    const std::filesystem::path meeting = dir.path() / "agm.meeting";
    ASSERT_EQ(cli({"meeting", "new", text(meeting), "--disc", text(disc)}).status, 0);
    const CliRun imported = cli({"meeting", "import-evotes", text(meeting), text(dir.path() / "list.xlsx"),
                                 "--column", "帳號", "--json"});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.json()["counted"].toInt(), 1);
    EXPECT_EQ(imported.json()["refused"].toArray().size(), 3);
    EXPECT_EQ(imported.json()["totals"].toObject()["presentShares"].toInteger(), 300);

    // The register exported to a workbook (libxlsxwriter opened beside QuaZip's minizip),
    // then read back as a list of accounts.
    const CliRun exported = cli({"export", text(disc), "psm", "--out", text(dir.path() / "register.xlsx")});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    Text error;
    const auto accounts =
        readInputList(dir.path() / "register.xlsx", {"帳號", false}, readWorkbookList, error);
    ASSERT_TRUE(accounts) << u8(error);
    EXPECT_EQ(valuesOf(*accounts), (std::vector<std::string>{"10000000011", "10000000012"}));

    writeFileBytes(dir.path() / "broken.xlsx", "PK\x03\x04 not a zip");
    const CliRun broken =
        cli({"meeting", "import-evotes", text(meeting), text(dir.path() / "broken.xlsx"), "--json"});
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(broken.err.trimmed().toStdString(),
              "無法讀取名單 " + (dir.path() / "broken.xlsx").string() +
                  "：不是完整的 Excel 活頁簿（.xlsx），可能已損壞或沒有存完");
}
