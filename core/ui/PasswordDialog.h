#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class QLineEdit;

// The supervisor password prompt of the password gate: one masked row and no buttons. Enter ends it with
// OK when `accepts` takes the entry (never an empty one), otherwise with abort; Escape aborts. It sits
// centred over the main window at one third of its height (over the screen without one).
class TdlgPassword : public QDialog
{
    Q_OBJECT
public:
    TdlgPassword(std::function<bool(const QString& entry)> accepts, QWidget* mainWindow = nullptr);

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Enter();

    std::function<bool(const QString&)> m_accepts;
    QPointer<QWidget> m_mainWindow;
    QLineEdit* m_edit;
};
