#include "workbook/list_workbook.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDir>
#include <QHash>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <system_error>

namespace regdisc {

namespace {

// What a part of the workbook may unpack to: a worksheet of a million rows (the most a
// worksheet has) of a few columns is about a hundred megabytes of XML; a zip that unpacks
// to more is refused before it has been read whole, and the XML reader, which holds a run
// of text whole, is never handed more.
constexpr qint64 kMaxPartBytes = 256ll << 20;
// The largest row and column a worksheet has (XFD1048576).
constexpr std::size_t kMaxRow = 1048576;
constexpr std::size_t kMaxColumn = 16384;

// Why the workbook cannot be read, said after "無法讀取名單 <file>：".
struct Refusal {
    Text why;
};

Text textOf(const QString &s)
{
    return s.toStdU16String();
}

// The bytes a text takes in UTF-8, as a CSV list's are counted.
std::size_t utf8Length(const QString &s)
{
    std::size_t n = 0;
    for (const QChar c : s)
        n += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
    return n;
}

// A string of the workbook with its escaped characters (_xHHHH_, as a spreadsheet writes
// a control character) restored.
QString unescaped(const QString &s)
{
    if (!s.contains(QStringLiteral("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            bool ok = false;
            const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// A number of a cell as its decimal digits, without an exponent or a fraction of zeros:
// "1.0000000011E10" and "10000000011.0" are "10000000011". Anything else as it is.
QString plainNumber(const QString &v)
{
    const QString s = v.trimmed();
    qsizetype i = 0;
    QString sign;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        sign = s[i++] == u'-' ? QStringLiteral("-") : QString();
    QString digits;
    qsizetype point = -1;  // digits before the point
    for (; i < s.size() && (s[i].isDigit() || s[i] == u'.'); ++i) {
        if (s[i] == u'.') {
            if (point >= 0)
                return s;
            point = digits.size();
        } else {
            digits += s[i];
        }
    }
    if (digits.isEmpty())
        return s;
    if (point < 0)
        point = digits.size();
    if (i < s.size()) {
        if (s[i] != u'e' && s[i] != u'E')
            return s;
        bool ok = false;
        const int exponent = s.mid(i + 1).toInt(&ok);
        // A number far beyond any key keeps its own form.
        if (!ok || exponent > 400 || exponent < -400)
            return s;
        point += exponent;
    }
    if (point < 0) {
        digits = QString(-point, u'0') + digits;
        point = 0;
    } else if (point > digits.size()) {
        digits += QString(point - digits.size(), u'0');
    }
    QString whole = digits.left(point);
    QString fraction = digits.mid(point);
    while (whole.size() > 1 && whole[0] == u'0')
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    if (whole == u"0" && fraction.isEmpty())
        sign.clear();
    return sign + whole + (fraction.isEmpty() ? QString() : u'.' + fraction);
}

// The column of a cell reference from 0 ("C5": 2), or -1 when it is no reference.
qsizetype columnOf(const QString &reference)
{
    qsizetype column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i] >= u'A' && reference[i] <= u'Z'; ++i) {
        column = column * 26 + (reference[i].unicode() - u'A' + 1);
        if (i >= 3)
            return -1;
    }
    const qsizetype letters = i;
    for (; i < reference.size() && reference[i].isDigit() && i - letters < 8; ++i) {
    }
    if (letters == 0 || i == letters || i != reference.size() || column > static_cast<qsizetype>(kMaxColumn))
        return -1;
    return column - 1;
}

// A number of the worksheet (a row number): 0 when it is none.
std::size_t wholeNumber(QStringView text)
{
    bool ok = false;
    const qulonglong n = text.toULongLong(&ok);
    return ok ? static_cast<std::size_t>(n) : 0;
}

// Whether there is more of a part to read: not at its end, and no error. A part that ends
// too soon is an error (PrematureEndOfDocumentError) without being the end, as the XML
// reader waits for more data that a part never brings.
bool reading(const QXmlStreamReader &xml)
{
    return !xml.atEnd() && !xml.hasError();
}

// A part as it unpacks, up to a number of bytes: past them, and where the part cannot be
// unpacked, the reading ends as an error (the XML reader then stops).
class BoundedReader : public QIODevice {
public:
    BoundedReader(QIODevice &inner, qint64 limit) : inner_(inner), left_(limit) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return exceeded_ || failed_ || inner_.atEnd(); }
    bool exceeded() const { return exceeded_; }
    bool failed() const { return failed_; }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        if (exceeded_ || failed_)
            return -1;
        const qint64 n = inner_.read(data, most);
        // Nothing more before the part's end: its compressed data ended too soon.
        if (n < 0 || (n == 0 && most > 0 && !inner_.atEnd()))
            failed_ = true;
        else if ((left_ -= n) < 0)
            exceeded_ = true;
        return exceeded_ || failed_ ? -1 : n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &inner_;
    qint64 left_;
    bool exceeded_ = false, failed_ = false;
};

// The parts of a workbook, read one at a time from its zip.
class Workbook {
public:
    explicit Workbook(const std::filesystem::path &path) : zip_(QString::fromStdU16String(path.u16string()))
    {
    }

    bool open() { return zip_.open(QuaZip::mdUnzip); }

    bool has(const QString &part)
    {
        return !part.isEmpty() && zip_.setCurrentFile(part, QuaZip::csInsensitive);
    }

    // Reads a part with `parse`, which reads its XML and may stop early; a part that is
    // missing, damaged or not well-formed XML, or that unpacks to too much, is refused.
    void read(const QString &part, const std::function<void(QXmlStreamReader &)> &parse)
    {
        if (!has(part))
            throw Refusal{u"活頁簿中沒有 " + textOf(part)};
        QuaZipFile file(&zip_);
        if (!file.open(QIODevice::ReadOnly))
            throw Refusal{u"活頁簿的 " + textOf(part) + u" 無法解壓縮"};
        BoundedReader bounded(file, kMaxPartBytes);
        QXmlStreamReader xml(&bounded);
        parse(xml);
        // The rest of the part, past what was wanted of it, is read too: only a part read
        // to its end is checked against its checksum.
        char rest[16384];
        qint64 got = 0;
        if (!xml.hasError())
            while ((got = bounded.read(rest, sizeof rest)) > 0) {
            }
        if (bounded.exceeded())
            throw Refusal{u"活頁簿的 " + textOf(part) + u" 解壓縮後超過 256 MB"};
        if (xml.hasError() && !bounded.failed())
            throw Refusal{u"活頁簿的 " + textOf(part) + u" 損壞（第 " +
                          fromAscii(std::to_string(xml.lineNumber())) + u" 行）"};
        file.close();
        if (bounded.failed() || got < 0 || file.getZipError() != UNZ_OK)
            throw Refusal{u"活頁簿的 " + textOf(part) + u" 損壞（解壓縮的內容與其檢查碼不符）"};
    }

private:
    QuaZip zip_;
};

// A part named by a relationship's target: relative to the folder of the part whose
// relationships they are, or from the package's root when it begins with a slash.
QString resolved(const QString &folder, const QString &target)
{
    const QString path = target.startsWith(u'/') ? target.mid(1) : folder + target;
    return QDir::cleanPath(path);
}

struct Relationship {
    QString type;
    QString target;
};

// The relationships in a .rels part, by their ids, their targets resolved from `folder`;
// none when there is no such part.
QHash<QString, Relationship> relationshipsOf(Workbook &book, const QString &rels, const QString &folder)
{
    QHash<QString, Relationship> found;
    if (!book.has(rels))
        return found;
    book.read(rels, [&](QXmlStreamReader &xml) {
        while (reading(xml))
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
                const QXmlStreamAttributes a = xml.attributes();
                if (a.value(QLatin1String("TargetMode")) == u"External")
                    continue;
                found.insert(a.value(QLatin1String("Id")).toString(),
                             {a.value(QLatin1String("Type")).toString(),
                              resolved(folder, a.value(QLatin1String("Target")).toString())});
            }
    });
    return found;
}

// The relationship id of a sheet of the workbook (its r:id, in whichever namespace).
QString relationshipId(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return {};
}

bool isType(const Relationship &r, QStringView kind)
{
    return r.type.endsWith(u'/' + kind.toString());
}

// The text of a shared or inline string (<si>, <is>) at its start tag: its text, or the
// text of its rich-text runs joined; the phonetic guide (<rPh>) is no part of it.
QString richText(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && reading(xml)) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"t")
                text += xml.readElementText();
            else if (xml.name() == u"rPh")
                xml.skipCurrentElement();
            else
                ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
        if (text.size() > static_cast<qsizetype>(kMaxLineBytes))
            throw Refusal{u"活頁簿中有超過 64 KB 的字串，不是名單"};
    }
    return unescaped(text);
}

std::vector<QString> sharedStrings(Workbook &book, const QString &part)
{
    std::vector<QString> strings;
    if (part.isEmpty())
        return strings;
    std::size_t bytes = 0;
    book.read(part, [&](QXmlStreamReader &xml) {
        while (reading(xml))
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
                strings.push_back(richText(xml));
                bytes += utf8Length(strings.back()) + 1;
                if (bytes > kMaxListBytes)
                    throw Refusal{u"活頁簿的字串超過 64 MB"};
            }
    });
    return strings;
}

Text rowText(std::size_t row)
{
    return u"第 " + fromAscii(std::to_string(row)) + u" 列";
}

// For each cell style of the workbook, the digits its number format pads a whole number
// to with leading zeros (a format of zeros alone, such as 00000000000), or 0.
std::vector<int> zeroPadding(Workbook &book, const QString &part)
{
    std::vector<int> padding;
    if (part.isEmpty())
        return padding;
    QHash<QString, int> zeros;  // numFmtId: the digits its format pads to
    std::vector<QString> formats;  // numFmtId of each cell style
    book.read(part, [&](QXmlStreamReader &xml) {
        bool cellStyles = false;
        while (reading(xml)) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"numFmt") {
                const QString code = a.value(QLatin1String("formatCode")).toString().section(u';', 0, 0);
                if (!code.isEmpty() && code.size() <= 64 && code.count(u'0') == code.size())
                    zeros.insert(a.value(QLatin1String("numFmtId")).toString(),
                                 static_cast<int>(code.size()));
            } else if (xml.name() == u"cellXfs") {
                cellStyles = true;
            } else if (cellStyles && xml.name() == u"xf") {
                formats.push_back(a.value(QLatin1String("numFmtId")).toString());
                xml.skipCurrentElement();
            }
        }
    });
    for (const QString &id : formats)
        padding.push_back(zeros.value(id, 0));
    return padding;
}

// The cells of a worksheet, row by row.
std::vector<ListRow> worksheetRows(Workbook &book, const QString &part, const std::vector<QString> &strings,
                                   const std::vector<int> &padding)
{
    std::vector<ListRow> rows;
    std::size_t bytes = 0;
    book.read(part, [&](QXmlStreamReader &xml) {
        std::size_t rowNumber = 0;
        ListRow row;
        std::size_t rowBytes = 0;
        qsizetype column = -1;
        const auto endRow = [&] {
            if (row.empty())
                return;
            std::stable_sort(row.begin(), row.end(),
                             [](const ListCell &a, const ListCell &b) { return a.column < b.column; });
            rows.push_back(std::move(row));
            row.clear();
        };
        while (reading(xml)) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == u"sheetData")
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"row") {
                endRow();
                const QStringView r = xml.attributes().value(QLatin1String("r"));
                rowNumber = r.isEmpty() ? rowNumber + 1 : wholeNumber(r);
                if (rowNumber == 0 || rowNumber > kMaxRow)
                    throw Refusal{u"工作表的列號「" + textOf(r.toString()) + u"」不是列號"};
                rowBytes = 0;
                column = -1;
                continue;
            }
            if (xml.name() != u"c")
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            const QString reference = a.value(QLatin1String("r")).toString();
            column = reference.isEmpty() ? column + 1 : columnOf(reference);
            if (column < 0 || column >= static_cast<qsizetype>(kMaxColumn))
                throw Refusal{rowText(rowNumber) + u"的儲存格位置「" + textOf(reference) + u"」不是儲存格"};
            if (rowNumber == 0)
                rowNumber = 1;
            const QStringView type = a.value(QLatin1String("t"));
            QString value;
            QString inlineText;
            // The cell's children: its value, its inline string, its formula.
            while (reading(xml)) {
                const QXmlStreamReader::TokenType t = xml.readNext();
                if (t == QXmlStreamReader::EndElement && xml.name() == u"c")
                    break;
                if (t != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() == u"v")
                    value = xml.readElementText();
                else if (xml.name() == u"is")
                    inlineText = richText(xml);
                else
                    xml.skipCurrentElement();
            }
            QString text;
            if (type == u"s") {
                bool ok = false;
                const qulonglong index = value.trimmed().toULongLong(&ok);
                if (!ok || index >= strings.size())
                    throw Refusal{rowText(rowNumber) + u"的儲存格 " + textOf(reference) +
                                  u" 指向不存在的字串「" + textOf(value) + u"」"};
                text = strings[index];
            } else if (type == u"inlineStr") {
                text = inlineText;
            } else if (type == u"str" || type == u"e" || type == u"d") {
                text = unescaped(value);
            } else if (type == u"b") {
                text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else {
                text = plainNumber(value);
                // A whole number shown with leading zeros (an account 0001234 kept as the
                // number 1234 under the format 0000000) as it is shown.
                bool styled = false;
                const std::size_t style = a.value(QLatin1String("s")).toULongLong(&styled);
                if (styled && style < padding.size() && text.size() < padding[style] &&
                    std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
                    text = QString(padding[style] - text.size(), u'0') + text;
            }
            if (text.isEmpty())
                continue;
            rowBytes += utf8Length(text) + 1;
            bytes += utf8Length(text) + 1;
            if (rowBytes > kMaxLineBytes)
                throw Refusal{rowText(rowNumber) + u"超過 64 KB，不是一列一筆的名單"};
            if (bytes > kMaxListBytes)
                throw Refusal{u"工作表的文字超過 64 MB"};
            row.push_back({static_cast<std::size_t>(column), textOf(text), rowNumber});
        }
        endRow();
    });
    return rows;
}

// The parts a list is read from.
struct ListParts {
    QString sheet, strings, styles;
};

// The first worksheet of the workbook, its shared strings and its styles, by the package's
// and the workbook's relationships; a package without them is taken to have the usual
// parts.
ListParts firstWorksheet(Workbook &book)
{
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relationship &r : relationshipsOf(book, QStringLiteral("_rels/.rels"), QString()))
        if (isType(r, u"officeDocument"))
            workbookPart = r.target;
    if (!book.has(workbookPart))
        throw Refusal{u"不是 Excel 活頁簿（其中沒有 " + textOf(workbookPart) + u"）"};
    const qsizetype slash = workbookPart.lastIndexOf(u'/');
    const QString folder = workbookPart.left(slash + 1);
    const QHash<QString, Relationship> rels = relationshipsOf(
        book, folder + QStringLiteral("_rels/") + workbookPart.mid(slash + 1) + QStringLiteral(".rels"),
        folder);
    QString sheet;
    book.read(workbookPart, [&](QXmlStreamReader &xml) {
        while (reading(xml) && sheet.isEmpty())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                const auto r = rels.constFind(relationshipId(xml.attributes()));
                if (r != rels.constEnd() && isType(*r, u"worksheet"))
                    sheet = r->target;
            }
    });
    if (sheet.isEmpty() && rels.isEmpty() && book.has(QStringLiteral("xl/worksheets/sheet1.xml")))
        sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    if (sheet.isEmpty())
        throw Refusal{u"活頁簿中沒有工作表"};
    if (!book.has(sheet))
        throw Refusal{u"活頁簿中沒有 " + textOf(sheet)};
    ListParts parts{sheet, {}, {}};
    for (const Relationship &r : rels) {
        if (isType(r, u"sharedStrings"))
            parts.strings = r.target;
        if (isType(r, u"styles") && book.has(r.target))
            parts.styles = r.target;
    }
    if (parts.strings.isEmpty() && rels.isEmpty() && book.has(QStringLiteral("xl/sharedStrings.xml")))
        parts.strings = QStringLiteral("xl/sharedStrings.xml");
    return parts;
}

}  // namespace

std::optional<std::vector<ListRow>> readWorkbookList(const std::filesystem::path &path, Text &error)
{
    const Text cannotRead = u"無法讀取名單 " + fromUtf8(path.string()) + u"：";
    std::error_code code;
    if (!std::filesystem::exists(path, code)) {
        error = cannotRead + u"檔案不存在";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, code);
    if (!code && size > kMaxListBytes) {
        error = cannotRead + u"檔案超過 64 MB";
        return std::nullopt;
    }
    Workbook book(path);
    if (!book.open()) {
        error = cannotRead + u"不是完整的 Excel 活頁簿（.xlsx），可能已損壞或沒有存完";
        return std::nullopt;
    }
    try {
        const ListParts parts = firstWorksheet(book);
        const std::vector<QString> strings = sharedStrings(book, parts.strings);
        return worksheetRows(book, parts.sheet, strings, zeroPadding(book, parts.styles));
    } catch (const Refusal &r) {
        error = cannotRead + r.why;
        return std::nullopt;
    }
}

}  // namespace regdisc
