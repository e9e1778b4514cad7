/*
 * Paints shareholder attendance cards and address labels onto a paged device, which writePdfFile
 * can make a PDF through writePdf. paintGrid lays items out in cells row by row, starts a new page
 * when one is full, checks for cancellation before each item and reports each page begun. A card
 * gets heading lines, the holder's name, account and shares, and a Code 128 symbol of the account
 * built by zint and painted as filled rectangles. A label gets postcode, wrapped address, name and
 * account. byPostcode sorts the holders into postcode order.
 */
#include "views/meeting_print.h"

#include "meeting/meeting.h"
#include "printing/document_renderer.h"
#include "views/qt_text.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace regdisc {

using namespace regdisc::meeting;

namespace {

qreal mm(const QPagedPaintDevice &device, qreal millimetres)
{
    // Converts millimetres with the vertical logical DPI, also for horizontal lengths; for
    // example, 4 mm at 600 dpi is about 94.5 units.
    return millimetres * device.logicalDpiY() / 25.4;
}

QFont printFont(qreal points, bool bold = false)
{
    QFont f(printFontFamily(QStringLiteral("細明體")));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A Code 128 symbol of `data` made by zint, its bars painted as rectangles into `area`
// (the quiet zones inside it), so that the printout keeps them exact at any resolution.
bool paintCode128(QPainter &painter, const QRectF &area, const QString &data, QString &error)
{
    // The deleter frees the zint symbol on every return path.
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        error = QStringLiteral("無法產生條碼");
        return false;
    }
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 10;  // the quiet zones a scanner needs
    // The account is encoded as UTF-8 bytes. A failed encode, a failed vector build or a missing
    // vector fills `error` with zint's own error text.
    const QByteArray bytes = data.toUtf8();
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                        static_cast<int>(bytes.size())) >= ZINT_ERROR ||
        ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) {
        error = QStringLiteral("無法產生帳號 %1 的條碼：%2").arg(data, QString::fromLatin1(symbol->errtxt));
        return false;
    }
    const zint_vector &v = *symbol->vector;
    if (v.width <= 0 || v.height <= 0) {
        error = QStringLiteral("無法產生帳號 %1 的條碼").arg(data);
        return false;
    }
    // Each axis is scaled on its own so the symbol fills `area` exactly. For example, a vector 200
    // units wide in a 600-unit area gives sx = 3.
    const qreal sx = area.width() / v.width, sy = area.height() / v.height;
    for (const zint_vector_rect *r = v.rectangles; r; r = r->next) {
        const QColor colour = r->colour == 8 ? Qt::white : Qt::black;
        painter.fillRect(
            QRectF(area.left() + r->x * sx, area.top() + r->y * sy, r->width * sx, r->height * sy), colour);
    }
    return true;
}

// Items laid out `columns` × `rows` to a page, in the order given, row by row, each painted
// by `paintItem` into its cell of the page; a full page is followed by a new one. A cancel
// is asked for before each item (WorkCancelled), and `progress` told of each page begun.
// False as soon as an item cannot be painted.
bool paintGrid(QPagedPaintDevice &device, std::size_t count, int columns, int rows, Progress &progress,
               const std::function<bool(std::size_t index, const QRectF &cell)> &paintItem)
{
    // The cell size is the page split evenly, for example a 4800 × 6000 page with 2 × 4 cards
    // gives 2400 × 1500 cells.
    const qreal width = device.width() / static_cast<qreal>(columns);
    const qreal height = device.height() / static_cast<qreal>(rows);
    for (std::size_t i = 0; i < count; ++i) {
        if (progress.cancelled())
            throw WorkCancelled();
        // slot is the item's place on its page. With 8 cells a page, item 9 has slot 1: the second
        // page, column 1, row 0.
        const int slot = static_cast<int>(i % static_cast<std::size_t>(columns * rows));
        if (slot == 0 && i > 0) {
            // A page break reports the number of items already painted. Nothing is reported for
            // the first page, and zero items paint nothing and return true.
            progress.step(static_cast<std::int64_t>(i));
            device.newPage();
        }
        if (!paintItem(i, QRectF(width * (slot % columns), height * (slot / columns), width, height)))
            return false;
    }
    return true;
}

}  // namespace

bool paintAttendanceCards(const CardHeading &heading, const std::vector<MailHolder> &holders,
                          std::int64_t unitsPerShare, QPagedPaintDevice &device, QString &error,
                          Progress &progress)
{
    QPainter painter;
    if (!painter.begin(&device)) {
        error = QStringLiteral("無法繪製出席證");
        return false;
    }
    const qreal pad = mm(device, 4);
    const bool painted =
        paintGrid(device, holders.size(), 2, 4, progress, [&](std::size_t i, const QRectF &card) {
            const MailHolder &h = holders[i];
            // Cutting lines.
            painter.setPen(QPen(Qt::gray, mm(device, 0.2), Qt::DashLine));
            painter.drawRect(card);
            painter.setPen(Qt::black);
            const QRectF inner = card.adjusted(pad, pad, -pad, -pad);
            qreal y = inner.top();
            // Each line takes the full inner width and one line spacing of its font, measured for
            // the device, then moves y down by that spacing.
            const auto line = [&](const QString &text, const QFont &font,
                                  Qt::Alignment align = Qt::AlignLeft) {
                painter.setFont(font);
                const qreal height = QFontMetricsF(font, &device).lineSpacing();
                painter.drawText(QRectF(inner.left(), y, inner.width(), height), align | Qt::AlignVCenter,
                                 text);
                y += height;
            };
            line(heading.issuer, printFont(9));
            line(heading.meeting, printFont(9));
            line(QStringLiteral("出席證"), printFont(15, true), Qt::AlignHCenter);
            y += mm(device, 1);
            line(QStringLiteral("戶名：") + qs(h.name), printFont(11));
            line(QStringLiteral("帳號：") + qs(h.account), printFont(11));
            line(QStringLiteral("股數：") + qs(sharesText(h.shares, unitsPerShare)) + QStringLiteral(" 股"),
                 printFont(11));
            // The symbol is at most 14 mm high and 70 mm wide, shrunk to leave 1 mm under the
            // text, centred and set on the inner bottom edge.
            const qreal barHeight = std::min(mm(device, 14), inner.bottom() - y - mm(device, 1));
            const qreal barWidth = std::min(inner.width(), mm(device, 70));
            const QRectF bars(inner.left() + (inner.width() - barWidth) / 2, inner.bottom() - barHeight,
                              barWidth, barHeight);
            // A failed symbol leaves its message in `error` and stops the grid at this card.
            return paintCode128(painter, bars, qs(h.account), error);
        });
    return painted && painter.end();
}

std::vector<MailHolder> byPostcode(std::vector<MailHolder> holders)
{
    // The sort is stable: labels without a postcode go last; the rest are ordered by postcode,
    // then by account. Holders equal in both keep their given order.
    std::stable_sort(holders.begin(), holders.end(), [](const MailHolder &a, const MailHolder &b) {
        // A label without a postcode goes last.
        if (a.postcode.empty() != b.postcode.empty())
            return b.postcode.empty();
        return a.postcode != b.postcode ? a.postcode < b.postcode : a.account < b.account;
    });
    return holders;
}

bool paintAddressLabels(const std::vector<MailHolder> &holders, QPagedPaintDevice &device, Progress &progress)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const qreal pad = mm(device, 3);
    const bool painted =
        paintGrid(device, holders.size(), 3, 8, progress, [&](std::size_t i, const QRectF &label) {
            const MailHolder &m = holders[i];
            const QRectF inner = label.adjusted(pad, pad, -pad, -pad);
            qreal y = inner.top();
            const auto text = [&](const QString &t, const QFont &font, bool wrap) {
                painter.setFont(font);
                const int flags = Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0);
                const QRectF bounds =
                    painter.boundingRect(QRectF(inner.left(), y, inner.width(), 1e6), flags, t);
                painter.drawText(QRectF(inner.left(), y, inner.width(), bounds.height()), flags, t);
                y += bounds.height();
            };
            text(qs(m.postcode), printFont(11, true), false);
            text(qs(m.address), printFont(9), true);
            y += mm(device, 1);
            text(qs(m.name) + QStringLiteral(" 台啟"), printFont(11), true);
            text(QStringLiteral("帳號 ") + qs(m.account), printFont(7), false);
            return true;
        });
    return painted && painter.end();
}

bool writePdfFile(const QString &path, const QString &title, bool replace,
                  const std::function<bool(QPagedPaintDevice &, QString &)> &paint, QString &error)
{
    // The cards' and labels' own margins, painted at 600 dots an inch.
    return writePdf(path, title, PdfLayout{QMarginsF(8, 10, 8, 10), 600}, replace, paint, error);
}

}  // namespace regdisc
