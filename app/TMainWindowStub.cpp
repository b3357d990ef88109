#include "app/TMainWindowStub.h"

#include "core/db/TConnection.h"

#include <QLabel>

TMainWindowStub::TMainWindowStub(TConnection& db, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quenvar 5.0"));
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblDatabase"));
    label->setAlignment(Qt::AlignCenter);
    label->setText(tr("Database: %1").arg(db.Params().Database.toHtmlEscaped()));
    setCentralWidget(label);
    resize(800, 500);
}
