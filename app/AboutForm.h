#pragma once

#include <QDate>
#include <QDialog>

// The About window: what is running, against which database. Any key closes it.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    struct TFacts
    {
        QString FileVersion;
        QDate ReleaseDate;
        QString Engine; // as the engine reports itself
        QString ServerName;
        QString DatabasePath;
        QString SettingsFolder;
    };

    explicit TfrmAbout(const TFacts& facts, QWidget* parent = nullptr);

    // "Single-User", "Local Host" or "Client/Server", by the server name.
    static QString AccessMode(const QString& serverName);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
