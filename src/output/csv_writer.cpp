// CSV as RFC 4180 describes it (comma, CR LF, fields with a comma, quote or line break in
// double quotes, quotes doubled), in UTF-8 with a byte-order mark so that spreadsheet
// programs open the Chinese text as Chinese. Files are written under temporary names and
// put in place together when the last table is complete.
#include "output/table_writer.h"
#include "platform/progress.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define write _write
#else
#include <unistd.h>
#endif

namespace regdisc {

namespace {

// The buffer is written out once it holds this many bytes (1 << 20 = 1 MiB), and each write call
// in flush is given at most this many.
constexpr size_t kBufferSize = 1 << 20;

// Writes to one file, to one file per table, or line by line to an open stream; for files, lines
// gather in buffer_ and go to the current table's OutputFile, and finish puts all begun files in
// place together.
class CsvWriter : public TableWriter {
public:
    // With one table (or none) the one OutputFile is made now. With several named tables each gets
    // its own file now, so a target that cannot be written fails before any work. With only a
    // count, files are made in beginTable.
    CsvWriter(std::filesystem::path path, const std::vector<std::string> &tables, int tableCount,
              const OutputOptions &options)
        : path_(std::move(path)), many_(tableCount > 1), options_(options)
    {
        if (!many_) {
            tables_.push_back({std::string(), std::make_unique<OutputFile>(path_, options_)});
        } else if (!tables.empty()) {
            for (const std::string &name : tables)
                tables_.push_back({name, std::make_unique<OutputFile>(tableTarget(name), options_)});
        } else {
            // The files' names come with their tables: the folder is checked now.
            OutputOptions probe = options_;
            probe.replace = true;
            // A temporary OutputFile on path_ is built and destroyed in this statement: its
            // constructor checks the folder and creates a temporary file beside path_, and its
            // destructor removes it. replace is forced because path_ itself is never written.
            OutputFile(path_, probe);
        }
    }
    // Stream mode: tables_ stays empty and current_ null, so no buffer is used and endTable does
    // nothing.
    explicit CsvWriter(std::FILE *stream) : stream_(stream) {}

    void beginTable(std::string_view name, TextView, const std::vector<TableColumn> &columns) override
    {
        line_.clear();
        if (!stream_) {
            // The previous table's buffered lines reach its own file before current_ moves on.
            endTable();
            TableFile *table = nullptr;
            // With many_ the not yet begun file of the same name is chosen; with one file its
            // single entry matches any name.
            for (TableFile &t : tables_)
                if (!t.begun && (!many_ || t.name == name))
                    table = &t;
            // A second table on a one-file writer continues the same file after the first table's
            // rows, with no second byte-order mark.
            if (!table && !many_ && !tables_.empty())
                table = &tables_.front();  // a second table in one file goes on after the first
            // A name with no file yet, as with a writer given only a count, gets its file here
            // from tableTarget.
            if (!table) {
                tables_.push_back({std::string(name),
                                   std::make_unique<OutputFile>(tableTarget(std::string(name)), options_)});
                table = &tables_.back();
            }
            if (!table->begun) {
                table->begun = true;
                // The byte-order mark goes only at the start of each file, before its first
                // header.
                line_ = "\xEF\xBB\xBF";
            }
            current_ = table->file.get();
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                line_ += ',';
            appendField(columns[i].label);
        }
        endLine();
    }

    // line_ is rebuilt for each row, so a row is whole before it reaches the buffer or the stream.
    void writeRow(const std::vector<Cell> &cells) override
    {
        line_.clear();
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                line_ += ',';
            appendField(cells[i].text);
        }
        endLine();
    }

    void endTable() override
    {
        if (stream_)
            return;
        flush();
        current_ = nullptr;
    }

    void finish() override
    {
        if (stream_) {
            if (std::fflush(stream_) != 0)
                throw OutputError(std::string("無法寫入標準輸出：") + toUtf8(outputReason(errno)));
            return;
        }
        endTable();
        // Without a Progress in the options, the reports go to a local NoProgress.
        NoProgress nobody;
        Progress &progress = options_.progress ? *options_.progress : nobody;
        progress.begin(u"寫入檔案…", 0);
        std::vector<OutputFile *> files;
        // Only begun files are completed and put in place; a file made in the constructor for a
        // table that never began is not committed, so its destructor removes its temporary file.
        for (TableFile &t : tables_)
            if (t.begun) {
                t.file->complete();
                files.push_back(t.file.get());
            }
        // Checked after every file is on the disk but before any rename, so a cancel leaves the
        // targets untouched.
        if (progress.cancelled())
            throw WorkCancelled();  // cancelled before the files were in place: none is
        commitTogether(files);
    }

    std::vector<std::filesystem::path> files() const override
    {
        std::vector<std::filesystem::path> paths;
        for (const TableFile &t : tables_)
            if (t.begun)
                paths.push_back(t.file->target());
        return paths;
    }

private:
    struct TableFile {
        std::string name;
        std::unique_ptr<OutputFile> file;
        bool begun = false;
    };

    // For example, path_ "out/r.csv" and table "a" give "out/r_a.csv".
    std::filesystem::path tableTarget(const std::string &name) const
    {
        if (!many_)
            return path_;
        return tableFilePath(path_, name, OutputFormat::Csv);
    }

    // The value in UTF-8, in double quotes when it holds a comma, a quote or a line break.
    void appendField(TextView value)
    {
        // The whole value is scanned first, because the opening quote must come before any of its
        // bytes.
        bool quote = false;
        for (char16_t c : value)
            quote = quote || c == u',' || c == u'"' || c == u'\r' || c == u'\n';
        if (quote)
            line_ += '"';
        for (size_t i = 0; i < value.size(); ++i) {
            char32_t c = value[i];
            // A high surrogate followed by a low one is combined: D840 DC00 gives 0x10000 + (0x40
            // << 10) + 0 = 0x20000, written as the four bytes F0 A0 80 80.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < value.size() && value[i + 1] >= 0xDC00 &&
                value[i + 1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (value[++i] - 0xDC00);
            else if (c >= 0xD800 && c < 0xE000)
                c = 0xFFFD;  // a lone surrogate
            // Any quote makes the field quoted, so each quote inside is doubled.
            if (c == U'"' && quote)
                line_ += '"';
            // UTF-8 by range: 中 (U+4E2D) is below 0x10000 and gives E4 B8 AD.
            if (c < 0x80) {
                line_ += static_cast<char>(c);
            } else if (c < 0x800) {
                line_ += static_cast<char>(0xC0 | (c >> 6));
                line_ += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                line_ += static_cast<char>(0xE0 | (c >> 12));
                line_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                line_ += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                line_ += static_cast<char>(0xF0 | (c >> 18));
                line_ += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                line_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                line_ += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        if (quote)
            line_ += '"';
    }

    void endLine()
    {
        line_ += "\r\n";
        if (stream_) {
            // The stream gets each line as soon as it is complete; a short fwrite is reported with
            // errno.
            if (std::fwrite(line_.data(), 1, line_.size(), stream_) != line_.size())
                throw OutputError(std::string("無法寫入標準輸出：") + toUtf8(outputReason(errno)));
            return;
        }
        buffer_ += line_;
        if (buffer_.size() >= kBufferSize)
            flush();
    }

    // The buffer written to the current table's temporary file.
    void flush()
    {
        // Nothing is written in stream mode or between tables, when current_ is null.
        if (!current_ || buffer_.empty())
            return;
        const char *data = buffer_.data();
        size_t left = buffer_.size();
        while (left > 0) {
            // A write may take fewer bytes than given; the loop goes on from where it stopped and
            // retries when interrupted. The buffer may exceed kBufferSize by one line, hence the
            // min.
            const auto n =
                write(current_->descriptor(), data, static_cast<unsigned>(std::min(left, kBufferSize)));
            if (n < 0 && errno == EINTR)
                continue;
            // A write of zero bytes sets no errno, so likelyWriteError guesses the reason.
            if (n <= 0)
                throw current_->error(n < 0 ? errno : likelyWriteError(current_->temporaryPath()));
            data += n;
            left -= static_cast<size_t>(n);
        }
        buffer_.clear();
    }

    std::filesystem::path path_;
    bool many_ = false;
    OutputOptions options_;
    std::vector<TableFile> tables_;  // std::vector of unique_ptr: stable OutputFile addresses
    // Points at a file owned by tables_, valid from beginTable until endTable.
    OutputFile *current_ = nullptr;
    std::FILE *stream_ = nullptr;
    std::string line_;
    std::string buffer_;
};

}  // namespace

std::unique_ptr<TableWriter> createCsvWriter(const std::filesystem::path &path,
                                             const std::vector<std::string> &tables,
                                             const OutputOptions &options)
{
    return std::make_unique<CsvWriter>(path, tables, static_cast<int>(tables.size()), options);
}

std::unique_ptr<TableWriter> createCsvWriter(const std::filesystem::path &path, int tableCount,
                                             const OutputOptions &options)
{
    // With a count of 1 or less everything goes to path; with more, each table's file is named
    // when it begins.
    return std::make_unique<CsvWriter>(path, std::vector<std::string>{}, tableCount, options);
}

std::unique_ptr<TableWriter> createCsvWriter(std::FILE *stream)
{
    return std::make_unique<CsvWriter>(stream);
}

}  // namespace regdisc
