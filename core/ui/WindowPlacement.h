#pragma once

#include <QColor>
#include <QRect>

class QWidget;

// Where the message windows go. The main window counts only once it is on the screen: during start-up
// it exists before it is shown, and a message then belongs over the screen, not over an invisible frame.
bool IsMainWindowShown(const QWidget* mainWindow);

// The free area of the screen the main window is on; the primary screen without one.
QRect ScreenArea(const QWidget* mainWindow);

// The rectangle a message window is placed over: the main window's frame, or the screen's free area.
QRect MessageArea(const QWidget* mainWindow);

// Horizontally centred in `area`, the top at one third of the height left free by `size`.
QPoint ThirdPosition(const QRect& area, const QSize& size);

// Moves `window` to its place over the main window (or the screen without one).
void PlaceLikeMessage(QWidget* window, const QWidget* mainWindow);
// Moves `window` to its place on the primary screen: start-up windows, before there is a main window.
void PlaceOnScreen(QWidget* window);

// The background of a message box without a main window to take its look from.
inline const QColor StartupMessageColour(0xFB, 0xDA, 0xBE);
