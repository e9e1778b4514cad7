#include "views/window_placement.h"

#include <QHBoxLayout>

#include "datasets/catalogue.h"
#include "printing/document_renderer.h"
#include "screens/printout.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QWindow>

#include "views/qt_text.h"

namespace regdisc {

namespace {

QRect testArea;

}  // namespace

QRect availableArea(const QWidget *window)
{
    if (!testArea.isEmpty())
        return testArea;
    QScreen *screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void setAvailableAreaForTesting(const QRect &area)
{
    testArea = area;
}

int estimatedFrameHeight(const QWidget *window)
{
    const int title = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                               window->fontMetrics().height() * 3 / 2);
    return title +
           2 * std::max(4, window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window));
}

void sizeAndCentre(QWidget *window)
{
    window->ensurePolished();
    window->adjustSize();
    const QRect area = availableArea(window);
    const QSize wanted = window->sizeHint().expandedTo(window->minimumSizeHint());
    QSize size = wanted.boundedTo(area.size());
    // A window cut short gets room for its vertical scroll bar.
    if (wanted.height() > area.height())
        size.setWidth(std::min(area.width(),
                               size.width() + window->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4));
    window->resize(size);
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft().x() < area.left() ? area.left() : frame.topLeft().x(),
                 frame.topLeft().y() < area.top() ? area.top() : frame.topLeft().y());
}

QPoint screenPlacement(const QRect &area, const QRect &menuFrame, QSize frameSize, const QList<QPoint> &taken,
                       int step)
{
    constexpr int kGap = 6;
    const int w = frameSize.width();
    const int h = frameSize.height();
    const int areaRight = area.x() + area.width();  // one past the last pixel
    const int menuRight = menuFrame.x() + menuFrame.width();
    const int rightRoom = areaRight - (menuRight + kGap);
    const int leftRoom = menuFrame.x() - kGap - area.x();

    // The frame's left edge runs from x0 towards xEnd as screens are cascaded.
    int x0 = 0;
    int xEnd = 0;
    if (w <= rightRoom) {
        x0 = menuRight + kGap;
        xEnd = areaRight - w;
    } else if (w <= leftRoom) {
        x0 = menuFrame.x() - kGap - w;
        xEnd = area.x();
    } else {
        // Over the side of the menu with more room; a quarter of the menu stays in sight
        // where the screen leaves that much.
        const int keep = menuFrame.width() / 4;
        if (rightRoom >= leftRoom) {
            x0 = std::max(area.x(), areaRight - w);
            xEnd = std::min(x0, std::max(area.x(), menuFrame.x() + keep));
        } else {
            x0 = area.x();
            xEnd = std::max(x0, std::min(areaRight - w, menuRight - keep - w));
        }
    }
    // Top edges: from the menu's top edge downwards, wrapping round to the display's top,
    // one step at a time; left edges one step further out at a time, as far as the range
    // allows.
    const int yTop = area.y();
    const int yBottom = std::max(yTop, area.y() + area.height() - h);
    const int y0 = std::clamp(menuFrame.y(), yTop, yBottom);
    const int yShift = step > 0 ? (y0 - yTop) % step : 0;
    const int yCount = step > 0 ? (yBottom - yTop - yShift) / step + 1 : 1;
    const int yFirst = step > 0 ? (y0 - yTop - yShift) / step : 0;
    const int xCount = step > 0 ? std::abs(xEnd - x0) / step + 1 : 1;
    const int xDirection = xEnd >= x0 ? 1 : -1;

    const auto position = [&](int k) {
        return QPoint(x0 + xDirection * (k % xCount) * step, yTop + yShift + ((yFirst + k) % yCount) * step);
    };
    const auto isTaken = [&](QPoint p) {
        return std::any_of(taken.begin(), taken.end(), [&](QPoint t) {
            return std::abs(t.x() - p.x()) < step / 2 + 1 && std::abs(t.y() - p.y()) < step / 2 + 1;
        });
    };
    if (step > 0)
        for (int k = 0; k < 64; ++k)
            if (!isTaken(position(k)))
                return position(k);
    return position(static_cast<int>(taken.size()));
}

namespace {

// Once the window manager has framed a window it shows for the first time, the frame as
// it is: a resizable window may have a thicker lower edge (a grip) than the main menu's,
// whose frame its place was worked out by. What the real frame puts past the area's
// lower or right edge is taken off the window's size where it may be smaller, or off its
// place otherwise.
class FrameInArea : public QObject {
public:
    explicit FrameInArea(QWidget *window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()) {
            window_->removeEventFilter(this);
            window_->windowHandle()->installEventFilter(this);
        } else if (watched == window_->windowHandle() && event->type() == QEvent::Expose) {
            window_->windowHandle()->removeEventFilter(this);
            fit();
            deleteLater();
        }
        return false;
    }

private:
    void fit()
    {
        const QRect area = availableArea(window_);
        const QRect frame = window_->frameGeometry();
        const int below = frame.y() + frame.height() - (area.y() + area.height());
        const int beyond = frame.x() + frame.width() - (area.x() + area.width());
        if (below <= 0 && beyond <= 0)
            return;
        QSize size = window_->size();
        QPoint at = frame.topLeft();
        const auto take = [](int over, int &length, int least, int &start, int first) {
            if (over <= 0)
                return;
            const int shorter = std::min(over, std::max(0, length - least));
            length -= shorter;
            start -= std::min(over - shorter, std::max(0, start - first));
        };
        int width = size.width(), height = size.height(), x = at.x(), y = at.y();
        take(below, height, window_->minimumHeight(), y, area.y());
        take(beyond, width, window_->minimumWidth(), x, area.x());
        size = QSize(width, height);
        at = QPoint(x, y);
        if (size != window_->size())
            window_->resize(size);
        if (at != frame.topLeft())
            window_->move(at);
    }

    QWidget *window_;
};

}  // namespace

void placeBesideMenu(QWidget *screen, const QWidget *menu, const QList<QWidget *> &openScreens)
{
    new FrameInArea(screen);
    // The screen is not shown yet and has no frame: the menu's frame tells how much the
    // window manager adds.
    const QRect menuFrame = menu->frameGeometry();
    const QRect menuInside = menu->geometry();
    const QMargins frame(menuInside.left() - menuFrame.left(), menuInside.top() - menuFrame.top(),
                         menuFrame.right() - menuInside.right(), menuFrame.bottom() - menuInside.bottom());
    const QRect area = availableArea(menu);

    screen->ensurePolished();
    screen->adjustSize();
    const QSize room = area.size().shrunkBy(frame);
    const QSize wanted = screen->sizeHint().expandedTo(screen->minimumSizeHint());
    QSize size = wanted.boundedTo(room);
    // A screen cut short gets room for its vertical scroll bar.
    if (wanted.height() > room.height())
        size.setWidth(std::min(room.width(),
                               size.width() + screen->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4));
    screen->resize(size);

    QList<QRect> open;
    for (const QWidget *w : openScreens)
        if (w != screen && w->isVisible())
            open.push_back(w->frameGeometry());
    // One title bar lower and further out, and never less than a line and a half of text:
    // a thin frame (or one the window manager has not told yet) would otherwise put the
    // next window all but on top of the last.
    const int step = std::max(frame.top(), screen->fontMetrics().height() * 3 / 2);
    const QRect placed = screenFrame(area, menuFrame, size.grownBy(frame), open, step, step);
    if (placed.size() != size.grownBy(frame))
        screen->resize(placed.size().shrunkBy(frame));
    screen->move(placed.topLeft());
}

bool hidesTitleBar(const QRect &frame, const QRect &other, int titleHeight)
{
    const int top = frame.y();
    const int bottom = frame.y() + frame.height();
    if (top >= other.y() + titleHeight || bottom <= other.y())
        return false;
    const int left = std::max(frame.x(), other.x());
    const int right = std::min(frame.x() + frame.width(), other.x() + other.width());
    return other.width() - std::max(0, right - left) < 3 * titleHeight;
}

QRect screenFrame(const QRect &area, const QRect &menuFrame, QSize frameSize, const QList<QRect> &open,
                  int step, int titleHeight)
{
    QList<QPoint> taken;
    for (const QRect &r : open)
        taken.push_back(r.topLeft());
    const QPoint at = screenPlacement(area, menuFrame, frameSize, taken, step);
    QList<QRect> titled = open;
    titled.push_back(menuFrame);
    const auto hides = [&](const QRect &frame, const QRect &other) {
        return hidesTitleBar(frame, other, titleHeight);
    };
    const int areaBottom = area.y() + area.height();
    const int shortest = std::min(frameSize.height(), area.height() / 2);
    QRect frame(at, frameSize);
    for (;;) {
        int below = frame.y();
        for (const QRect &other : titled)
            if (hides(frame, other))
                below = std::max(below, other.y() + titleHeight);
        if (below == frame.y())
            return frame;
        const int height = std::min(frameSize.height(), areaBottom - below);
        if (height < shortest)
            return QRect(at, frameSize);  // no room left below: as the cascade had it
        frame = QRect(frame.x(), below, frame.width(), height);
    }
}

QString applicationTitle()
{
    return qs(mainMenu().windowCaption);
}

void makeRoomForTitle(QMessageBox &box)
{
    // The title bar shows the title in a bold face, with the window's icon and three
    // buttons beside it.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int wanted = metrics.horizontalAdvance(box.windowTitle()) + metrics.height() * 8;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
}

FocusReturn::FocusReturn(QWidget *owner)
    : window_(owner ? owner->window() : QApplication::activeWindow()),
      focus_(window_ ? window_->focusWidget() : nullptr)
{
}

FocusReturn::~FocusReturn()
{
    if (!window_ || !window_->isVisible())
        return;
    window_->raise();
    window_->activateWindow();
    if (focus_ && focus_->window() == window_ && focus_->isVisible() && focus_->isEnabled())
        focus_->setFocus(Qt::OtherFocusReason);
}

}  // namespace regdisc
