#include "app/TCli.h"
#include "core/db/TConnection.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quenvar"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    int rc;
    {
        TCli cli(out, err);
        RegisterDbCommands(cli);
        rc = cli.Run(app.arguments().mid(1));
    }
    out.flush();
    TFirebird::Shutdown();
    return rc;
}
