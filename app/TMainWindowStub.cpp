/*
 * Shows a placeholder main window listing the open database, the login and the client count, and
 * registers itself with the data module as its main window until it is destroyed.
 */
#include "app/TMainWindowStub.h"

#include "app/TProgramStart.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

#include <QLabel>
#include <QLocale>

TMainWindowStub::TMainWindowStub(TProgramStart& start, QWidget* parent) : QMainWindow(parent), m_start(start)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quenvar 5.0"));
    TdmData& dm = start.Data();
    QString clients = QStringLiteral("?");
    TDataset& count = dm.Dataset(QStringLiteral("Client_Count"));
    if (!count.IsOpen())
        count.Open();
    // With no current row the count stays "?".
    if (count.CurrentRow() >= 0)
        clients = QLocale(QLocale::English).toString(count.Field(0).AsInteger());
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblDatabase"));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setText(tr("Quenvar 5.0 — the practice's screens are not built yet; this window only shows the "
                      "open database.\n\nDatabase: %1\nLogged in as: %2\nClients: %3")
                       .arg(start.Connection().Params().Database, start.Login(), clients));
    setCentralWidget(label);
    resize(800, 500);
    dm.SetMainWindow(this);
}

TMainWindowStub::~TMainWindowStub()
{
    // Clears the data module's link before this window goes away.
    m_start.Data().SetMainWindow(nullptr);
}
