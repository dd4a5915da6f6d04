/*
 * Reads the usable area of the window's screen, or of the primary screen when the window gives
 * none, into a frame that keeps its start value when there is no application or screen.
 */
#include "platform/interface/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/interface/Window.h"
#include "platform/interface/private/WindowPrivate.h"

BScreen::BScreen(BWindow* window) : fFrame(0, 0, -1, -1)
{
    if (QGuiApplication::instance() == nullptr)
        return;
    QScreen* screen = nullptr;
    if (window != nullptr && window->Widget() != nullptr)
        screen = window->Widget()->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect r = screen->availableGeometry();
    // QRect's right and bottom are inclusive: 1920 pixels from 0 end at 1919.
    fFrame.Set(r.left(), r.top(), r.right(), r.bottom());
}
