#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;

// Asks for one line of text: a prompt, an edit preset with the current value, OK and Cancel.
class TdlgAskText : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxLength = 255;

    TdlgAskText(const QString& caption, const QString& prompt, const QString& value,
                QWidget* mainWindow = nullptr);

    QString Value() const;
    // For a secret: the text typed is not shown.
    void SetMasked(bool masked);

    void setVisible(bool visible) override;

private:
    QPointer<QWidget> m_mainWindow;
    QLabel* m_prompt;
    QLineEdit* m_edit;
};
