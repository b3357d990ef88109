#pragma once

#include <QWidget>

class QProgressBar;

// The window that stands in for the program while it connects and opens its tables. Start-up keeps the
// event loop busy, so every change paints before the call returns.
class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    // The progress bar's text ("Connecting to Database..."); an empty text clears it.
    void SetText(const QString& text);
    QString Text() const { return m_text; }

    // Starts the bar over `count` steps; each Step moves it one on.
    void SetSteps(int count);
    void Step();

    // Places the window, shows it and paints it: at start and when it comes back after a pause (the
    // schema update hides it while it asks its question).
    void ShowNow();
    void HideNow();

private:
    void PaintNow();

    QProgressBar* m_progress;
    QString m_text;
};
