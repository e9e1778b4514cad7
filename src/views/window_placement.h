// Where windows go and how they hand the keyboard back: centring, a screen's place beside
// the main menu, the message boxes' title and width, the focus after a dialog.
#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class QMessageBox;
class QWidget;

namespace regdisc {

// The part of the window's display that windows may take (without the desktop's panels);
// a test may name another in its place.
QRect availableArea(const QWidget *window);
void setAvailableAreaForTesting(const QRect &area);  // an empty rectangle: the display's again

// The height a window manager's frame adds to a window, title bar and edges, before the
// window is shown and its frame known: what the style tells, at least two lines of text.
int estimatedFrameHeight(const QWidget *window);

// Resizes a new top-level window to its contents (at most the available screen area)
// and centres it on the screen.
void sizeAndCentre(QWidget *window);

// Where a screen's frame of `frameSize` goes so that the main menu (its frame
// `menuFrame`) stays within reach: beside the menu where the display has room for it
// (right of it, otherwise left of it), otherwise at the display's edge on the side of the
// menu with more room, leaving the other part of the menu in sight. A further screen is
// cascaded one `step` lower and further out, so that no two screens lie on one spot
// (`taken`: the frames' top-left corners of the screens already open). The result is the
// frame's top-left corner, inside `area` wherever the frame fits in it.
QPoint screenPlacement(const QRect &area, const QRect &menuFrame, QSize frameSize, const QList<QPoint> &taken,
                       int step);

// Whether a window's `frame` hides the title bar (`titleHeight` high) of the window whose
// frame is `other` all but wholly: less of it than three title bars' width stays in sight.
bool hidesTitleBar(const QRect &frame, const QRect &other, int titleHeight);

// The frame a new window takes: where screenPlacement puts it, unless there it would hide
// the title bar (`titleHeight` high) of the menu or of an open window (`open`: their
// frames) all but wholly; then below the lowest of the title bars it would hide, and as
// much shorter as the area needs, down to half the area's height.
QRect screenFrame(const QRect &area, const QRect &menuFrame, QSize frameSize, const QList<QRect> &open,
                  int step, int titleHeight);

// Resizes a new screen to its contents (at most the available screen area) and moves it
// to its place beside the main menu, away from the screens already open, leaving their
// title bars and the menu's in sight.
void placeBesideMenu(QWidget *screen, const QWidget *menu, const QList<QWidget *> &openScreens);

// The title of the application's message boxes: the main menu's caption, the name the
// clerk knows the application by.
QString applicationTitle();

// Widens a message box, as it is about to be shown, so that the window manager need not
// cut its title.
void makeRoomForTitle(QMessageBox &box);

// Gives the keyboard back to the window that opened a dialog once the dialog has closed:
// the window comes forward again and the control that had the focus has it again. A window
// manager may otherwise hand the keyboard to another window of the application, where the
// next Enter would press a button the clerk does not see.
class FocusReturn {
public:
    explicit FocusReturn(QWidget *owner);
    ~FocusReturn();
    FocusReturn(const FocusReturn &) = delete;
    FocusReturn &operator=(const FocusReturn &) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

}  // namespace regdisc
