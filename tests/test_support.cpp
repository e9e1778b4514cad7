/*
 * Helpers behind the skip index and batch tests: they make throwaway disc folders, build record
 * texts, write test discs through the project's disc writer, locate and patch a data set's files,
 * and drive a query screen. A test typically makes records with makeRecord, ascendingHolders or
 * sharedKeyHolders, writes them with writeTestDisc into a TempDir, and opens the result through
 * OpenScreen. patchFile and dataSetFile let tests damage one index file in place after the disc is
 * written.
 */
#include "test_support.h"

#include <atomic>
#include <fstream>
#include <random>

namespace regdisc::test {

TempDir::TempDir()
{
    // The counter differs for each folder made in the process, so two TempDirs of one run get
    // different names even if the random number repeats.
    static std::atomic<int> counter{0};
    std::random_device device;
    path_ = std::filesystem::temp_directory_path() /
            ("regdisc-test-" + std::to_string(device()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

Text TempDir::text() const
{
    return fromUtf8(path_.string());
}

std::vector<std::string> RecordedMessages::texts() const
{
    std::vector<std::string> out;
    for (const Message &m : shown)
        out.push_back(toUtf8(m.text));
    return out;
}

std::string u8(TextView text)
{
    return toUtf8(text);
}
Text t(std::string_view utf8)
{
    return fromUtf8(utf8);
}

Text makeRecord(const DataSetSpec &spec, const std::map<std::string, std::string> &values)
{
    RecordBuilder record(spec.dataN);
    for (const FieldSpec &f : spec.fields) {
        // Fields missing from `values` are still put, as empty text, so every field of the spec is
        // laid out in the record.
        const auto it = values.find(fieldName(f));
        record.put(f.pos, f.width, it == values.end() ? Text() : t(it->second), f.doubleByte);
    }
    return record.text();
}

std::vector<Text> ascendingHolders(int count)
{
    std::vector<Text> records;
    for (int i = 0; i < count; ++i)
        records.push_back(makeRecord(psmDataSet(), {{"account", std::to_string(10000000000LL + i)},
                                                    {"id", "A" + std::to_string(100000000 + i)},
                                                    {"name", "王"}}));
    return records;
}

DiscInfo testDiscInfo(std::string decimalFlag)
{
    return {u"T01", u"測試公司", u"113/12/06", t(decimalFlag), u"113/12/09"};
}

void writeTestDisc(const std::filesystem::path &folder, const std::vector<DataSetContent> &dataSets,
                   const DiscInfo &info)
{
    std::filesystem::create_directories(folder / "stk");
    writeDiscInfo(folder, info);
    for (const DataSetContent &content : dataSets)
        writeDataSet(folder, info.baseName, *content.spec, content.records, content.options);
}

std::filesystem::path dataSetFile(const std::filesystem::path &folder, const DataSetSpec &spec,
                                  std::string_view which)
{
    const std::string ext(spec.ext);
    // Any `which` other than "idxp" or "idxd" gives the DataFile under stk.
    if (which == "idxp")
        return folder / "stkidx" / ("T01idxp." + ext);
    if (which == "idxd")
        return folder / "stkidx" / ("T01idxd." + ext);
    return folder / "stk" / ("T01." + ext);
}

std::vector<Text> sharedKeyHolders(int shift)
{
    static const char *names[] = {"王大明", "王小明", "陳美玲", "林志豪", "歐陽小明", "張三"};
    std::vector<Text> records;
    for (int n = 0; n < 240; ++n) {
        // Because 7 and 240 share no factor, i takes each value 0..239 exactly once; with shift 0,
        // n = 1 gives i = 7, and with shift 101, n = 0 gives i = 101.
        const int i = (n * 7 + shift) % 240;
        records.push_back(
            makeRecord(psmDataSet(), {{"account", std::to_string(10000000000LL + (i % 97) * 31)},
                                      {"id", "A" + std::to_string(100000000 + (i % 13) * 7)},
                                      {"name", names[i % 6]},
                                      {"shares", std::to_string(i)}}));
    }
    return records;
}

void patchFile(const std::filesystem::path &path, std::uint64_t offset, std::string_view bytes)
{
    // Opening for both reading and writing keeps the file's other bytes and its length where the
    // patch fits inside it.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

OpenScreen::OpenScreen(const std::filesystem::path &folder, const DataSetSpec &spec)
    : menu(messages, fromUtf8(folder.string()))
{
    menu.checkDataFolder(menu.folderText());
    screen = menu.openDataSet(spec);
}

LookupOutcome OpenScreen::query(std::string caption, std::string input)
{
    screen->chooseComboItem(t(caption));
    screen->typeInput(t(input));
    return screen->query();
}

std::vector<std::int64_t> OpenScreen::queryAll(std::string caption, std::string input)
{
    std::vector<std::int64_t> shown;
    // A lookup that shows nothing gives an empty list.
    if (query(std::move(caption), std::move(input)) != LookupOutcome::Shown)
        return shown;
    shown.push_back(screen->recordShown());
    // Collection stops when 次筆 is disabled or a press shows no record.
    while (screen->nextEnabled()) {
        if (screen->next() != LookupOutcome::Shown)
            break;
        shown.push_back(screen->recordShown());
    }
    return shown;
}

}  // namespace regdisc::test
