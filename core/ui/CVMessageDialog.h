#pragma once

#include "core/messages/TMessenger.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

// The message box every rule reports through: an icon for the kind, the text and one or two buttons.
// It sizes itself to the text and places itself over the main window when it is shown.
class TdlgCVMessage : public QDialog
{
    Q_OBJECT
public:
    // `mainWindow` lends the box its font, its place and its colour; without one (during start-up) the
    // box goes over the screen in the start-up colour. `flat` follows the main window's flat view.
    explicit TdlgCVMessage(QWidget* mainWindow = nullptr, bool flat = false);

    void SetText(const QString& text);
    void SetKind(TMessageKind kind);
    void SetAlignment(TAlignment alignment);
    // An empty `cancelCaption` leaves the box with its first button only.
    void SetButtons(const QString& okCaption, const QString& cancelCaption = QString());

    QString Text() const { return m_text; }
    TMessageKind Kind() const { return m_kind; }

    // Sizes the box to its text and buttons and moves it to its place; showing the box does it too.
    void Arrange();

    void setVisible(bool visible) override;

private:
    QPointer<QWidget> m_mainWindow;
    QString m_text;
    TMessageKind m_kind = TMessageKind::Warning;
    TAlignment m_alignment = TAlignment::Left;
    QLabel* m_icon;
    QLabel* m_message;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
