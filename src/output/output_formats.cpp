/*
 * Keeps the three output formats in one constant table and answers every question from it: the
 * list of formats, the formats for reports, one format's record, the format a path's extension
 * names, the file name of one table, and lists of extensions or names joined into readable text. A
 * lookup with a value not in the table gets the first record, CSV.
 */
#include "output/output_formats.h"

#include <algorithm>
#include <cctype>

namespace regdisc {

namespace {

// The order of the records is the order in which allOutputFormats and reportOutputFormats list the
// formats.
constexpr OutputFormatInfo kFormats[] = {
    {OutputFormat::Csv, "CSV", ".csv", {}, "CSV", "file", true, true},
    {OutputFormat::Xlsx, "XLSX", ".xlsx", {}, "Excel 活頁簿", "workbook", false, true},
    {OutputFormat::Sqlite, "SQLite", ".sqlite", {".sqlite3", ".db"}, "SQLite", "database", false, false},
};

std::vector<OutputFormat> formatsWhere(bool (*keep)(const OutputFormatInfo &))
{
    std::vector<OutputFormat> formats;
    for (const OutputFormatInfo &f : kFormats)
        if (keep(f))
            formats.push_back(f.format);
    return formats;
}

}  // namespace

std::span<const OutputFormatInfo> outputFormatTable()
{
    return kFormats;
}

const OutputFormatInfo &outputFormatInfo(OutputFormat format)
{
    for (const OutputFormatInfo &f : kFormats)
        if (f.format == format)
            return f;
    return kFormats[0];
}

std::vector<OutputFormat> allOutputFormats()
{
    return formatsWhere([](const OutputFormatInfo &) { return true; });
}

std::vector<OutputFormat> reportOutputFormats()
{
    return formatsWhere([](const OutputFormatInfo &f) { return f.forReports; });
}

std::vector<OutputFormat> withFirst(std::vector<OutputFormat> formats, OutputFormat first)
{
    // The chosen format moves to the front and the others keep their order: {Csv, Xlsx, Sqlite}
    // with Sqlite gives {Sqlite, Csv, Xlsx}.
    std::stable_partition(formats.begin(), formats.end(), [first](OutputFormat f) { return f == first; });
    return formats;
}

std::optional<OutputFormat> outputFormatOf(const std::filesystem::path &path)
{
    std::string ext = path.extension().string();
    // The extension is compared in lower case, so "R.CSV" is Csv and "x.db" is Sqlite; an
    // extension in no record gives nullopt.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const OutputFormatInfo &f : kFormats) {
        if (ext == f.extension)
            return f.format;
        for (std::string_view other : f.otherExtensions)
            if (!other.empty() && ext == other)
                return f.format;
    }
    return std::nullopt;
}

std::filesystem::path tableFilePath(const std::filesystem::path &path, std::string_view table,
                                    OutputFormat format)
{
    // The extension comes from the format, not from the path: "out/r.xlsx" with table "a" and Csv
    // gives "out/r_a.csv".
    return path.parent_path() / (path.stem().string() + "_" + std::string(table) +
                                 std::string(outputFormatInfo(format).extension));
}

std::vector<std::string> formatExtensions(const std::vector<OutputFormat> &formats, std::string_view stem)
{
    std::vector<std::string> words;
    for (OutputFormat f : formats)
        words.push_back(std::string(stem) + std::string(outputFormatInfo(f).extension));
    return words;
}

std::vector<std::string> formatNames(const std::vector<OutputFormat> &formats)
{
    std::vector<std::string> words;
    for (OutputFormat f : formats)
        words.emplace_back(outputFormatInfo(f).name);
    return words;
}

std::string listWords(const std::vector<std::string> &words, std::string_view separator,
                      std::string_view last)
{
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        // The last pair is joined by last, the others by separator: {"A", "B", "C"} with ", " and
        // " or " gives "A, B or C"; no words give an empty text.
        if (i > 0)
            text += i + 1 == words.size() ? last : separator;
        text += words[i];
    }
    return text;
}

}  // namespace regdisc
