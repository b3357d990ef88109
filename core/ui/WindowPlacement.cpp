/*
 * Works out where message and start-up windows go. While the main window is visible and not
 * minimized, a message window is placed over its frame; otherwise it is placed over the primary
 * screen's free area. In both cases the window is centred horizontally, with its top a third of
 * the way down the spare height.
 */
#include "core/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

bool IsMainWindowShown(const QWidget* mainWindow)
{
    return mainWindow && mainWindow->isVisible() && !mainWindow->isMinimized();
}

QRect ScreenArea(const QWidget* mainWindow)
{
    QScreen* screen = IsMainWindowShown(mainWindow) ? mainWindow->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen, a fixed 800×600 area at the origin is used.
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

QRect MessageArea(const QWidget* mainWindow)
{
    // Passing nullptr to ScreenArea sends messages to the primary screen whenever the main window
    // is hidden.
    return IsMainWindowShown(mainWindow) ? mainWindow->frameGeometry() : ScreenArea(nullptr);
}

QPoint ThirdPosition(const QRect& area, const QSize& size)
{
    // A window larger than the area keeps its top at the area's top rather than climbing above it.
    const int freeHeight = std::max(0, area.height() - size.height());
    // Example: for an area at (0,0) of 900×700 and a size of 300×100, x is (900−300)/2 = 300 and y
    // is 600/3 = 200.
    return {area.left() + (area.width() - size.width()) / 2, area.top() + freeHeight / 3};
}

void PlaceLikeMessage(QWidget* window, const QWidget* mainWindow)
{
    window->move(ThirdPosition(MessageArea(mainWindow), window->size()));
}

void PlaceOnScreen(QWidget* window)
{
    window->move(ThirdPosition(ScreenArea(nullptr), window->size()));
}
