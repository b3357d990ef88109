#include "app/AudiologyCommands.h"
#include "app/ClaimsCommands.h"
#include "app/ClaimCommands.h"
#include "app/RightsCommands.h"
#include "app/RtfCommands.h"
#include "app/TCli.h"
#include "core/db/TConnection.h"
#include "core/messages/TScriptedMessenger.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quenvar"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    // On SIGINT or SIGTERM the database library closes every connection; the command then fails and
    // says why it stopped.
    TFirebird::OnSignalShutdown([] {});
    // Messages of the logic are printed; nobody is there to answer a question, so one is a failure.
    TScriptedMessenger messenger;
    messenger.SetEcho([&err](const TScriptedMessenger::TRecord& record) {
        if (record.What == TScriptedMessenger::TWhat::Message)
            err << QString(record.Text).replace(u'\r', u'\n') << '\n';
        err.flush();
    });
    TMessengerScope messages(messenger);
    int rc;
    {
        TCli cli(out, err);
        RegisterDbCommands(cli);
        RegisterAudiologyCommands(cli);
        RegisterRtfCommands(cli);
        RegisterClaimsCommands(cli);
        RegisterClaimCommands(cli);
        RegisterRightsCommands(cli);
        rc = cli.Run(app.arguments().mid(1));
    }
    out.flush();
    if (TFirebird::StopRequested()) {
        err << "Interrupted: the command did not finish.\n";
        err.flush();
        // The library is shutting down (or failed to) on its own threads; the clean-up of a normal
        // exit could wait on them for ever.
        std::_Exit(1);
    }
    TFirebird::Shutdown();
    return rc;
}
