/*
 * Draws holder statistics as Qt Charts bar charts, either for the screen or as images for
 * printing. createStatsChart builds the chart for one StatsChart kind from HolderStats: the
 * structure as stacked bars per holder type, or the share levels as a single bar set. newChart and
 * addAxes give every chart the same fonts, margins and axes. chartImage lays a chart out at a
 * given logical size in a scene of its own and paints it onto a white image with `scale` times the
 * pixels.
 */
#include "views/stats_charts.h"

#include "tools/stats_report.h"
#include "views/qt_text.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <numeric>

namespace regdisc {

// A level in thousands of shares, short enough to stand under a bar.
QString levelCategory(int level)
{
    // Level 0 has no lower bound and the last level has no upper bound, so the last is named by
    // the bound below it. A middle level runs from one past the previous bound to its own. With
    // bounds of 999 and 5,000 shares, the level between them reads 1–5.
    if (level == 0)
        return QStringLiteral("未滿1");
    // Integer division rounds toward zero, so a label shows whole thousands only.
    const auto thousands = [](std::int64_t shares) { return QString::number(shares / 1000); };
    if (level == kLevels - 1)
        return QStringLiteral("逾") + thousands(kLevelUpperBounds.back());
    return thousands(kLevelUpperBounds[static_cast<size_t>(level - 1)] + 1) + QStringLiteral("–") +
           thousands(kLevelUpperBounds[static_cast<size_t>(level)]);
}

namespace {

QFont fontOf(const QString &family, qreal points, bool bold = false)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

}  // namespace

QChart *newChart(const QString &title, const QString &family)
{
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitleFont(fontOf(family, 10, true));
    chart->legend()->setFont(fontOf(family, 8));
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setTitle(title);
    return chart;
}

void addAxes(QChart *chart, QAbstractSeries *series, const QStringList &categories, const QString &xTitle,
             const QString &yTitle, qreal maximum, const QString &family)
{
    auto *x = new QBarCategoryAxis(chart);
    x->append(categories);
    x->setTitleText(xTitle);
    x->setLabelsFont(fontOf(family, 7));
    x->setTitleFont(fontOf(family, 8));
    // Many bars, or long captions (大陸地區投資人): upright labels would run into each other
    // under their bars.
    const qsizetype longest =
        std::accumulate(categories.begin(), categories.end(), qsizetype(0),
                        [](qsizetype most, const QString &c) { return std::max(most, c.size()); });
    // Labels turn to −90° when there are more than 8 categories or any caption is longer than 4
    // characters.
    if (categories.size() > 8 || longest > 4)
        x->setLabelsAngle(-90);
    // A category is read whole: the chart gives its labels the room they need rather than
    // cutting them short ("800–…").
    x->setTruncateLabels(false);
    auto *y = new QValueAxis(chart);
    // The range leaves 5% headroom above the tallest bar, and an all-zero chart gets 0–1 so that
    // the axis has a span. applyNiceNumbers then rounds the ends to round tick values, which can
    // widen the range further.
    y->setRange(0, maximum > 0 ? maximum * 1.05 : 1);
    y->applyNiceNumbers();
    y->setTitleText(yTitle);
    y->setLabelsFont(fontOf(family, 7));
    y->setTitleFont(fontOf(family, 8));
    // When the largest value is under 10, labels show one decimal place; otherwise they show none.
    y->setLabelFormat(maximum >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // attachAxis needs the series already in the chart, so callers add the series before calling
    // addAxes.
    series->attachAxis(x);
    series->attachAxis(y);
}

QChart *createStatsChart(StatsChart which, const HolderStats &stats, const QString &family)
{
    QChart *chart = newChart({}, family);
    if (which == StatsChart::Structure) {
        // Share of the total per holder type, stacked by the form of the ID.
        chart->setTitle(QStringLiteral("股東結構：持股比例(%)"));
        auto *series = new QStackedBarSeries(chart);
        QStringList categories;
        for (const HolderType &type : stats.types)
            categories << qs(type.caption);
        qreal maximum = 0;
        // The axis must reach the height of a whole stack, not just one piece of it, so each
        // holder type's values are summed across all kinds.
        std::vector<qreal> stacked(stats.types.size(), 0);
        for (int k = 0; k < kHolderKinds; ++k) {
            auto *set = new QBarSet(qs(holderKindCaption(static_cast<HolderKind>(k))));
            for (size_t t = 0; t < stats.types.size(); ++t) {
                // structure is indexed first by type, then by kind, so it needs a row for every
                // entry of stats.types and kHolderKinds values in each row.
                const qreal value = stats.structure[t][static_cast<size_t>(k)].percent / 100.0;
                *set << value;
                stacked[t] += value;
            }
            series->append(set);
        }
        for (qreal v : stacked)
            maximum = std::max(maximum, v);
        chart->addSeries(series);
        addAxes(chart, series, categories, QStringLiteral("戶別"), QStringLiteral("%"), maximum, family);
        chart->legend()->setAlignment(Qt::AlignBottom);
        return chart;
    }
    // Any kind other than Structure draws the levels: holder counts for LevelHolders, otherwise
    // the percent column.
    const bool holders = which == StatsChart::LevelHolders;
    chart->setTitle(holders ? QStringLiteral("各級股東人數") : QStringLiteral("各級持股比例(%)"));
    auto *series = new QBarSeries(chart);
    auto *set = new QBarSet(holders ? QStringLiteral("股東人數") : QStringLiteral("持股比例(%)"));
    set->setColor(holders ? QColor(0x2f, 0x6d, 0xb5) : QColor(0xd0, 0x7a, 0x2c));
    QStringList categories;
    qreal maximum = 0;
    for (int level = 0; level < kLevels; ++level) {
        const LevelRow &row = stats.levels[static_cast<size_t>(level)];
        // Holder counts are plotted as they are; percents are divided by 100, as in the structure
        // chart.
        const qreal value = holders ? static_cast<qreal>(row.holders) : row.percent / 100.0;
        *set << value;
        maximum = std::max(maximum, value);
        categories << levelCategory(level);
    }
    series->append(set);
    chart->addSeries(series);
    // With a single set, the title already names what the bars show, so the legend is hidden.
    chart->legend()->hide();
    addAxes(chart, series, categories, QStringLiteral("持股分級（千股）"),
            holders ? QStringLiteral("人數") : QStringLiteral("%"), maximum, family);
    return chart;
}

QImage statsChartImage(StatsChart which, const HolderStats &stats, const QString &family, QSize size,
                       qreal scale)
{
    return chartImage(createStatsChart(which, stats, family), size, scale);
}

QImage chartImage(QChart *chart, QSize size, qreal scale)
{
    QGraphicsScene scene;
    // When the scene goes out of scope at return, it deletes the chart too, so a chart passed in
    // must not be used after this call.
    scene.addItem(chart);  // the scene owns it
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    // Activating the layout now places the axes, legend and plot at the requested geometry before
    // painting, without waiting for an event loop.
    chart->layout()->activate();
    // The image has size×scale pixels but a device pixel ratio of scale, so painting still works
    // in logical units. At 300/144, a 400×300 chart gives an 833×625-pixel image.
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // The image's pixels start undefined, so it is filled white before the chart is painted over
    // it.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

}  // namespace regdisc
