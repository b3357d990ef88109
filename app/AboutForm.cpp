/*
 * Builds a modal about box from the facts it is given: a large bold title, then one
 * mouse-selectable caption and value row per fact. The database path is split into file name and
 * folder, and the server name is reduced to an access mode. A key press accepts and closes the
 * dialog.
 */
#include "app/AboutForm.h"

#include "platform/FormatPatterns.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>

TfrmAbout::TfrmAbout(const TFacts& facts, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Quenvar"));
    auto* layout = new QFormLayout(this);
    auto* title = new QLabel(QStringLiteral("Quenvar"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    layout->addRow(title);
    // Example: the path "/data/clinic.fdb" shows "clinic.fdb" as the database name and "/data" as
    // its folder.
    const QFileInfo database(facts.DatabasePath);
    const QList<std::pair<const char*, QString>> rows{
        {"Version Number:", facts.FileVersion},
        {"Release Date:", FormatDateTime(QStringLiteral("d mmmm yyyy"), facts.ReleaseDate)},
        {"Database Engine:", facts.Engine},
        {"Data Access Mode:", AccessMode(facts.ServerName)},
        {"Database Name:", database.fileName()},
        {"Database Folder on Server:", database.path()},
        {"Start-Up Folder:", facts.SettingsFolder},
        {"e-Mail:", QString()},
        {"Web Site:", QString()},
    };
    int row = 0;
    for (const auto& [caption, value] : rows) {
        auto* label = new QLabel(value, this);
        // Labels get object names in row order, from lblAbout0 for the version number up to
        // lblAbout8 for the web site.
        label->setObjectName(QStringLiteral("lblAbout%1").arg(row++));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addRow(QString::fromLatin1(caption) + QStringLiteral("  "), label);
    }
}

QString TfrmAbout::AccessMode(const QString& serverName)
{
    // Case and surrounding spaces are ignored, so " localhost " counts as Local Host; any other
    // name, such as a server's network name, is Client/Server.
    const QString server = serverName.trimmed().toUpper();
    if (server == QLatin1String("LOCAL"))
        return QStringLiteral("Single-User");
    if (server == QLatin1String("LOCALHOST") || server == QLatin1String("127.0.0.1"))
        return QStringLiteral("Local Host");
    return QStringLiteral("Client/Server");
}

void TfrmAbout::keyPressEvent(QKeyEvent* event)
{
    accept();
}
