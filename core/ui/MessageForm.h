#pragma once

#include "core/messages/TMessenger.h"

#include <QPointer>
#include <QWidget>

class QLabel;

// The please-wait window of a long operation. It shows at once without taking the focus or waiting, and
// paints before it returns, since the operation that follows keeps the event loop busy.
class TfrmMessage : public QWidget, public TWaitWindow
{
    Q_OBJECT
public:
    explicit TfrmMessage(const QString& text, QWidget* mainWindow = nullptr);

    void SetText(const QString& text) override;
    QString Text() const;

    // Places the window over the main window, shows it and paints it.
    void ShowNow();

private:
    void Arrange();

    QPointer<QWidget> m_mainWindow;
    QLabel* m_label;
};
