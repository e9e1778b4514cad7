/*
 * Builds the registers the tool tests read, and runs Python as an independent reader of what the
 * tools write. Each writer turns field-name/value pairs into records with makeRecord, using a data
 * set's layout, and hands them to writeTestDisc, sometimes with disc info such as the decimal
 * flag. writeControlCharacterRegister then patches the files already written, so the patch must
 * follow writeRegister. runPython writes a script to a temporary file and returns its standard
 * output. csvRows builds on runPython, joining each CSV row's cells with U+241F so that commas and
 * pipes inside cells stay visible.
 */
#include "tools_support.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace regdisc::test {

// Holders, pledges and registrations share IDs so that lookups can join them. A123456789 holds two
// accounts (1,000 and 123,456) and appears as pledgor, pledgee and registrant. D100000000 is only
// in the registrations. decimalFlag reaches the disc through testDiscInfo.
void writeHolderDisc(const std::filesystem::path &folder, const std::string &decimalFlag)
{
    const DataSetSpec &psm = psmDataSet();
    std::vector<Text> holders{
        makeRecord(
            psm, {{"account", "11110000001"}, {"name", "王大明"}, {"id", "A123456789"}, {"shares", "1000"}}),
        makeRecord(
            psm, {{"account", "11110000002"}, {"name", "王小明"}, {"id", "A223456789"}, {"shares", "2000"}}),
        makeRecord(
            psm, {{"account", "22220000003"}, {"name", "陳美玲"}, {"id", "B123456789"}, {"shares", "3000"}}),
        makeRecord(
            psm,
            {{"account", "11110000004"}, {"name", "王大明"}, {"id", "A123456789"}, {"shares", "123456"}}),
        makeRecord(
            psm,
            {{"account", "33330000005"}, {"name", "歐陽小明明明明"}, {"id", "C100000001"}, {"shares", "5"}}),
    };
    const DataSetSpec &pla = plaDataSet();
    // Each pledge is a pledgor triple and a pledgee triple of account, name and ID, in that order,
    // followed by the pledged shares. The security code is always "2330".
    const auto pledge = [&](const char *a1, const char *n1, const char *i1, const char *a2, const char *n2,
                            const char *i2, const char *shares) {
        return makeRecord(pla, {{"pledgor.account", a1},
                                {"pledgor.name", n1},
                                {"pledgor.id", i1},
                                {"pledgee.account", a2},
                                {"pledgee.name", n2},
                                {"pledgee.id", i2},
                                {"pledgedShares", shares},
                                {"securityCode", "2330"}});
    };
    std::vector<Text> pledges{
        pledge("11110000001", "王大明", "A123456789", "99990000001", "第一銀行", "12345678", "500"),
        pledge("22220000003", "陳美玲", "B123456789", "11110000004", "王大明", "A123456789", "700"),
        pledge("33330000005", "歐陽小明明明明", "C100000001", "99990000001", "第一銀行", "12345678", "900"),
    };
    const DataSetSpec &psr = psrDataSet();
    std::vector<Text> registrations{
        makeRecord(psr, {{"id", "A123456789"}, {"name", "王大明"}, {"shares", "10"}}),
        makeRecord(psr, {{"id", "D100000000"}, {"name", "林志豪"}, {"shares", "20"}}),
    };
    // Small sections and blocks, so that lookups cross blocks.
    const IndexOptions small{.sectionSize = 1, .blockSize = 2, .topEntries = 100};
    // All three data sets get the small index options. With one entry per section and two per
    // block, even these few records span several blocks.
    writeTestDisc(folder, {{&psm, holders, small}, {&pla, pledges, small}, {&psr, registrations, small}},
                  testDiscInfo(decimalFlag));
}

namespace {

// Shares and the stored holder total are separate arguments, so a record can store a total that
// its accounts do not add up to.
Text holderRecord(const char *account, const char *name, const char *id, const char *shares,
                  const char *total, const char *type)
{
    return makeRecord(psmDataSet(), {{"account", account},
                                     {"name", name},
                                     {"id", id},
                                     {"shares", shares},
                                     {"totalShares", total},
                                     {"holderType", type},
                                     {"securityCode", "2330"}});
}

}  // namespace

// These are the nineteen records the stats tests work out by hand. B200000001's 400 + 600 + 4,000
// match its stored 5,000. C100000001's 2,000 + 3,000 = 5,000 against a stored 6,000 is the one
// total mismatch. F100000001 has types 0 then 2, which is the type conflict. D100000001 holds
// zero. The two blank IDs and A12-345678 are the three records counted by account.
void writeStatsDisc(const std::filesystem::path &folder)
{
    std::vector<Text> records{
        holderRecord("10000000001", "王一", "A100000001", "999", "999", "0"),
        holderRecord("10000000002", "王二", "A100000002", "1000", "1000", "0"),
        holderRecord("10000000003", "陳美", "B200000001", "400", "5000", "0"),
        holderRecord("10000000004", "王三", "A100000003", "5000", "5000", "0"),
        holderRecord("10000000005", "王四", "A100000004", "5001", "5001", "0"),
        holderRecord("10000000006", "台灣科技股份有限公司", "12345678", "1000000", "1000000", "0"),
        holderRecord("10000000007", "環球基金投資專戶", "87654321", "1000001", "1000001", "1"),
        holderRecord("10000000008", "陳美", "B200000001", "600", "5000", "0"),
        holderRecord("10000000009", "林大", "C100000001", "2000", "6000", "0"),
        holderRecord("10000000010", "張零", "D100000001", "0", "0", "0"),
        holderRecord("77770000001", "無編一", "", "700", "700", "0"),
        holderRecord("77770000002", "無編二", "", "300", "300", "0"),
        holderRecord("10000000013", "格式錯", "A12-345678", "50000", "50000", "2"),
        holderRecord("10000000014", "舊證號", "AB12345678", "15000", "15000", "2"),
        holderRecord("10000000015", "未知戶", "E100000001", "20001", "20001", "9"),
        holderRecord("10000000016", "陳美", "B200000001", "4000", "5000", "0"),
        holderRecord("10000000017", "林大", "C100000001", "3000", "6000", "0"),
        holderRecord("10000000018", "方甲", "F100000001", "600", "1000", "0"),
        holderRecord("10000000019", "方甲", "F100000001", "400", "1000", "2"),
    };
    writeTestDisc(folder, {{&psmDataSet(), records}});
}

// Under flag "Y" the stored digits are hundredths: 99900 is 999.00, 99999 is 999.99 and 50 is
// 0.50. A100000004's two accounts of 0.50 join to 1.00, which matches its stored 100. 100000099 is
// 1,000,000.99, which stays in the 800,001 至 1,000,000 level.
void writeDecimalStatsDisc(const std::filesystem::path &folder)
{
    std::vector<Text> records{
        holderRecord("20000000001", "甲", "A100000001", "99900", "99900", "0"),
        holderRecord("20000000002", "乙", "A100000002", "99999", "99999", "0"),
        holderRecord("20000000003", "丙", "A100000003", "50", "50", "0"),
        holderRecord("20000000004", "丁", "A100000004", "50", "100", "0"),
        holderRecord("20000000005", "戊", "A100000005", "100000", "100000", "0"),
        holderRecord("20000000006", "丁", "A100000004", "50", "100", "0"),
        holderRecord("20000000007", "己", "A100000006", "500099", "500099", "0"),
        holderRecord("20000000008", "庚", "A100000007", "500100", "500100", "0"),
        holderRecord("20000000009", "辛", "12345678", "100000099", "100000099", "0"),
        holderRecord("20000000010", "壬", "87654321", "100000100", "100000100", "1"),
        holderRecord("20000000011", "癸", "A100000008", "0", "0", "0"),
    };
    writeTestDisc(folder, {{&psmDataSet(), records}}, testDiscInfo("Y"));
}

namespace {

// Unlike holderRecord, this also fills the postcode and mailing address, and it takes the security
// code from the caller.
Text holdingRecord(const Holding &h, const char *security)
{
    return makeRecord(psmDataSet(), {{"account", h.account},
                                     {"name", h.name},
                                     {"id", h.id},
                                     {"shares", h.shares},
                                     {"totalShares", h.total},
                                     {"holderType", h.type},
                                     {"postcode", h.postcode},
                                     {"mailingAddress", h.address},
                                     {"securityCode", security}});
}

}  // namespace

// Records are written in the order of holdings. That order is the register order, which the tests
// rely on for ties and for listing order.
void writeRegister(const std::filesystem::path &folder, const std::vector<Holding> &holdings,
                   const DiscInfo &info, const char *security)
{
    std::vector<Text> records;
    for (const Holding &h : holdings)
        records.push_back(holdingRecord(h, security));
    writeTestDisc(folder, {{&psmDataSet(), records}}, info);
}

// The older register: nine holders with shares (125,300 shares) and 張五 with none.
// C100000001 holds two accounts, B100000001 one; 40000000001 has no ID.
const std::vector<Holding> kOlderHoldings{
    {"10000000001", "王一", "A100000001", "1000", "1000"},
    {"10000000002", "王二", "A100000002", "2000", "2000"},
    {"10000000003", "陳三", "A100000003", "4000", "4000"},
    {"10000000004", "林四", "A100000004", "500", "500"},
    {"10000000005", "張五", "A100000005", "0", "0"},
    {"20000000001", "許八", "B100000001", "6000", "6000"},
    {"30000000001", "周七", "C100000001", "1500", "3000"},
    {"30000000002", "周七", "C100000001", "1500", "3000"},
    {"40000000001", "無編號", "", "800", "800"},
    {"50000000001", "台灣科技股份有限公司", "12345678", "100000", "100000"},
    {"50000000002", "環球基金投資專戶", "87654321", "8000", "8000", "1"},
};

// The newer register (137,500 shares, eleven holders): 林四 gone; 李六 new, before 王二 in
// the register; 許八's one holding now in two accounts under the same ID; 周七's two
// accounts now without an ID (two holders by account); 張五 bought 700.
const std::vector<Holding> kNewerHoldings{
    {"10000000001", "王一", "A100000001", "1000", "1000"},
    {"10000000006", "李六", "A100000006", "3000", "3000"},
    {"10000000002", "王二", "A100000002", "5000", "5000"},
    {"10000000003", "陳三", "A100000003", "1000", "1000"},
    {"10000000005", "張五", "A100000005", "700", "700"},
    {"20000000001", "許八", "B100000001", "4000", "6000"},
    {"20000000002", "許八", "B100000001", "2000", "6000"},
    {"30000000001", "周七", "", "1500", "1500"},
    {"30000000002", "周七", "", "1500", "1500"},
    {"40000000001", "無編號", "", "800", "800"},
    {"50000000001", "台灣科技股份有限公司", "12345678", "97000", "97000"},
    {"50000000002", "環球基金投資專戶", "87654321", "20000", "20000", "1"},
};

// Only the newer register is written with an explicit DiscInfo. The older one takes
// writeRegister's default.
void writeComparePair(const std::filesystem::path &older, const std::filesystem::path &newer)
{
    writeRegister(older, kOlderHoldings);
    writeRegister(newer, kNewerHoldings, {u"T01", u"測試公司", u"114/06/30", u"N", u"114/07/02"});
}

// The ID is written with "?" in place of the control character, then each occurrence is patched to
// byte 0x01. The search runs over the bytes read before patching; the one-byte patch leaves every
// offset where it was.
void writeControlCharacterRegister(const std::filesystem::path &folder)
{
    writeRegister(folder, {{"10000000001", "王一", "A100?00001", "1000", "1000"},
                           {"10000000002", "王二", "B100000002", "2000", "2000"}});
    // The writer keeps control characters out of single-byte fields ("?"): the byte is
    // put where it stands in each file.
    for (const char *which : {"data", "idxd", "idxp"}) {
        const std::filesystem::path path = dataSetFile(folder, psmDataSet(), which);
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Offset 4 is the "?" inside "A100?00001". Resuming 10 bytes on, past the whole ID, finds
        // each later copy exactly once.
        for (size_t at = bytes.find("A100?00001"); at != std::string::npos;
             at = bytes.find("A100?00001", at + 10))
            patchFile(path, at + 4, std::string_view("\x01", 1));
    }
}

std::string runPython(const std::string &script, const std::filesystem::path &path)
{
    // The file name is derived from the address of the script string. The file is removed once the
    // output has been read.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("regdisc-test-" + std::to_string(reinterpret_cast<std::uintptr_t>(&script)) + ".py");
    std::ofstream(file) << script;
    // The system's Python, which has the packages scripts/install-deps.sh installs.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // Both paths are wrapped in single quotes so that spaces in them survive the shell.
    const std::string command = python + " '" + file.string() + "' '" + path.string() + "'";
    // Only standard output is captured. If popen fails, the pointer is null, the loop never runs,
    // and the result is an empty string.
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buffer{};
    // fgets reads at most 4,095 characters per call. A longer line arrives in pieces, which are
    // appended in order.
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get()))
        out += buffer.data();
    // Resetting the pointer calls pclose, which waits for Python to exit. Only then is the script
    // file deleted.
    pipe.reset();
    std::filesystem::remove(file);
    return out;
}

// utf-8-sig drops a leading byte-order mark, and newline='' leaves line endings to the csv module.
// Each printed line becomes one entry, so a header row plus sixteen data rows yields seventeen
// entries.
std::vector<std::string> csvRows(const std::filesystem::path &path)
{
    const std::string out = runPython(R"(import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    for row in csv.reader(f):
        print('\u241f'.join(row))
)",
                                      path);
    std::vector<std::string> rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    return rows;
}

}  // namespace regdisc::test
