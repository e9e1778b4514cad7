/*
 * Prints a statistics or comparison report onto a paged device. paintReport goes down the report
 * in order: the title, the summary lines, then for each table its title, the table itself, its
 * notes and any charts. It draws through ReportPainter, which keeps the current height y_ and
 * starts a new page when a block would run past the bottom. paintStatsReport and
 * paintCompareReport differ only in the ReportCharts they pass: how many charts go under table i,
 * and how to draw chart k as an image.
 */
#include "views/stats_print.h"

#include "printing/document_renderer.h"
#include "views/compare_charts.h"
#include "views/qt_text.h"
#include "views/stats_charts.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace regdisc {

namespace {

// Paints blocks one below the other; a block that does not fit below the last one starts
// a new page.
class ReportPainter {
public:
    ReportPainter(QPagedPaintDevice &device, QPainter &painter)
        : device_(device), painter_(painter), family_(printFontFamily(QStringLiteral("細明體")))
    {
    }

    // Millimetres are converted to device units through the vertical logical DPI; at 600 dpi, 1 mm
    // is about 23.6 units.
    qreal mm(qreal millimetres) const { return millimetres * device_.logicalDpiY() / 25.4; }
    qreal width() const { return device_.width(); }
    const QString &family() const { return family_; }

    QFont font(qreal points, bool bold = false) const
    {
        QFont f(family_);
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    }

    // Room for `height` below the last block, on a new page when this one has none left.
    void makeRoom(qreal height)
    {
        // The y_ > 0 test stops a block taller than a whole page from producing blank pages: at a
        // page's top it is drawn anyway and runs past the bottom.
        if (y_ > 0 && y_ + height > device_.height()) {
            device_.newPage();
            y_ = 0;
        }
    }

    void space(qreal millimetres) { y_ += mm(millimetres); }

    void text(const QString &text, const QFont &f)
    {
        painter_.setFont(f);
        // Measuring in a very tall box of the page's width gives the wrapped height, so room can
        // be made before anything is drawn.
        const QRectF bounds =
            painter_.boundingRect(QRectF(0, 0, width(), 1e6), Qt::TextWordWrap | Qt::AlignLeft, text);
        makeRoom(bounds.height());
        painter_.drawText(QRectF(0, y_, width(), bounds.height()), Qt::TextWordWrap | Qt::AlignLeft, text);
        y_ += bounds.height();
    }

    void table(const StatsTable &t)
    {
        // The largest font up to 9 points at which the table fits the page's width.
        const qreal padding = mm(1.2);
        // The font shrinks by half a point until the columns fit the width. If the columns are too
        // wide at 9 points but fit at 8.5, the loop stops at 8.5. At 5 points it stops whatever
        // the width.
        qreal points = 9;
        std::vector<qreal> widths;
        for (;; points -= 0.5) {
            const QFontMetricsF plain(font(points), &device_);
            const QFontMetricsF bold(font(points, true), &device_);
            widths.assign(t.columns.size(), 0);
            for (size_t i = 0; i < t.columns.size(); ++i)
                widths[i] = bold.horizontalAdvance(qs(t.columns[i].label));
            for (const auto &row : t.rows)
                for (size_t i = 0; i < row.size() && i < widths.size(); ++i)
                    widths[i] = std::max(widths[i], plain.horizontalAdvance(qs(row[i].text)));
            qreal total = 0;
            // Each width grows by the padding on both sides, and total sums the padded widths.
            for (qreal &w : widths)
                total += (w += 2 * padding);
            if (total <= width() || points <= 5)
                break;
        }
        // Every row, including the bold heading, is the plain font's line spacing plus 1 mm high.
        const qreal rowHeight = QFontMetricsF(font(points), &device_).lineSpacing() + mm(1);
        const auto drawRow = [&](const std::vector<QString> &cells, bool heading) {
            painter_.setFont(font(points, heading));
            qreal x = 0;
            for (size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
                const QRectF cell(x, y_, widths[i], rowHeight);
                if (heading)
                    painter_.fillRect(cell, QColor(0xe8, 0xe8, 0xe8));
                painter_.drawRect(cell);
                // Number columns are aligned right, as in the window; the heading is always
                // aligned left.
                const bool number = !heading && t.columns[i].type == CellType::Number;
                painter_.drawText(cell.adjusted(padding, 0, -padding, 0),
                                  Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft), cells[i]);
                x += widths[i];
            }
            y_ += rowHeight;
        };
        std::vector<QString> heading;
        for (const TableColumn &c : t.columns)
            heading.push_back(qs(c.label));
        painter_.setPen(QPen(Qt::black, mm(0.15)));
        // Room is made for the heading and at least one row, so a heading is never left alone at a
        // page's foot.
        makeRoom(2 * rowHeight);
        drawRow(heading, true);
        for (const auto &row : t.rows) {
            // The row is tested before it is drawn, so that the heading can be repeated at the top
            // of each page the table continues onto.
            if (y_ + rowHeight > device_.height()) {
                makeRoom(2 * rowHeight);
                drawRow(heading, true);  // the heading again on the new page
            }
            std::vector<QString> cells;
            for (const Cell &c : row)
                cells.push_back(qs(c.text));
            drawRow(cells, false);
        }
    }

    // Charts side by side across the page's width, `height` millimetres high.
    void charts(const ReportCharts &report, size_t table, qreal height)
    {
        // A ReportCharts with no count function means no charts are drawn.
        const int count = report.count ? report.count(table) : 0;
        if (count <= 0)
            return;
        const qreal gap = mm(4);
        const qreal h = mm(height);
        // The charts share the page's width, with a 4 mm gap between neighbours: two charts on a
        // page 190 mm wide are 93 mm each.
        const qreal w = (width() - gap * static_cast<qreal>(count - 1)) / static_cast<qreal>(count);
        makeRoom(h);
        // Pictures of 300 dots an inch, laid out as on a screen of 144 (the charts' texts a
        // little smaller than on the screen, so that the levels' labels have room).
        constexpr qreal kLayoutDpi = 144;
        // The rectangle is converted into a size laid out at 144 dpi, and the scale 300/144 makes
        // the image 300 dpi once it fills w×h. A 93 mm chart at 600 dpi is about 2197 units wide,
        // which gives a logical width of 527 and an image of 1098 pixels.
        const QSize logical(static_cast<int>(w / device_.logicalDpiX() * kLayoutDpi),
                            static_cast<int>(h / device_.logicalDpiY() * kLayoutDpi));
        qreal x = 0;
        for (int k = 0; k < count; ++k) {
            painter_.drawImage(QRectF(x, y_, w, h), report.image(table, k, logical, 300 / kLayoutDpi));
            x += w + gap;
        }
        y_ += h;
    }

private:
    QPagedPaintDevice &device_;
    QPainter &painter_;
    QString family_;
    qreal y_ = 0;
};

}  // namespace

bool paintStatsReport(const StatsReport &report, const HolderStats &stats, QPagedPaintDevice &device)
{
    // The levels' charts under the distribution, the structure's under the structure.
    const std::vector<std::vector<StatsChart>> charts{
        {StatsChart::LevelHolders, StatsChart::LevelShares}, {StatsChart::Structure}, {}};
    const QString family = printFontFamily(QStringLiteral("細明體"));
    return paintReport(
        report,
        {[&](size_t table) { return table < charts.size() ? static_cast<int>(charts[table].size()) : 0; },
         [&](size_t table, int k, QSize logical, qreal scale) {
             return statsChartImage(charts[table][static_cast<size_t>(k)], stats, family, logical, scale);
         }},
        device);
}

bool paintCompareReport(const StatsReport &report, const RegisterComparison &comparison,
                        QPagedPaintDevice &device)
{
    // Charts are chosen by table name, not by position. Both lambdas call chartsUnder, so the
    // count and the images always agree.
    const auto chartsUnder = [&report](size_t table) -> std::vector<CompareChart> {
        if (report.tables[table].name == "movement")
            return {CompareChart::MovementHolders, CompareChart::MovementShares};
        if (report.tables[table].name == "distribution")
            return {CompareChart::LevelHolders, CompareChart::LevelPercent};
        return {};
    };
    const QString family = printFontFamily(QStringLiteral("細明體"));
    return paintReport(report,
                       {[&](size_t table) { return static_cast<int>(chartsUnder(table).size()); },
                        [&](size_t table, int k, QSize logical, qreal scale) {
                            return compareChartImage(chartsUnder(table)[static_cast<size_t>(k)], comparison,
                                                     family, logical, scale);
                        }},
                       device);
}

bool paintReport(const StatsReport &report, const ReportCharts &charts, QPagedPaintDevice &device)
{
    QPainter painter;
    // When the painter cannot begin on the device, the function returns false before anything is
    // drawn.
    if (!painter.begin(&device))
        return false;
    ReportPainter page(device, painter);
    page.text(qs(report.title), page.font(14, true));
    page.space(2);
    for (const Text &line : report.summary)
        page.text(qs(line), page.font(8.5));
    for (size_t i = 0; i < report.tables.size(); ++i) {
        const StatsTable &t = report.tables[i];
        page.space(5);
        // Asking for 20 mm before the title keeps a table's title from standing alone at a page's
        // foot.
        page.makeRoom(page.mm(20));
        page.text(qs(t.title), page.font(12, true));
        page.space(1.5);
        page.table(t);
        page.space(1.5);
        for (const Text &note : t.notes)
            page.text(QStringLiteral("註：") + qs(note), page.font(7.5));
        if (charts.count && charts.count(i) > 0) {
            page.space(3);
            // Charts are drawn 62 mm high, below the table's notes.
            page.charts(charts, i, 62);
        }
    }
    return painter.end();
}

}  // namespace regdisc
