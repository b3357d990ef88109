#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Runs `action` on the window named `name` as soon as it is on the screen, which for a modal dialog is
// once its own event loop runs. A dialog still open after the action is rejected, so that a failing test
// ends instead of waiting for a click that never comes.
inline void WhenShown(const QString& name, std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() != name || !window->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            action(window);
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                dialog->reject();
            return;
        }
        if (++*ticks > 2000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

template<typename T> T* Child(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}
