/*
 * Adds the audiology subcommand to the command line. Help prints the usage and the calculator's
 * input guide. Otherwise exactly one known calculator command is run on the input document, and
 * its JSON answer is printed as it comes.
 */
#include "app/AudiologyCommands.h"

#include "app/TCli.h"
#include "clinical/EAudiologyInput.h"
#include "clinical/TAudiologyCalculator.h"

#include <cstdio>

namespace {

const char* const Usage = "audiology pta|classify|abr|ecog|normalise [--input FILE]   (JSON in, JSON out)";

int Audiology(TCli& cli, const QStringList& raw)
{
    if (raw.contains(QStringLiteral("--help")) || raw.value(0) == QLatin1String("help")) {
        cli.Out() << Usage << "\n\n" << TAudiologyCalculator::InputGuide();
        return 0;
    }
    const TCliArgs args = TCliArgs::Parse(raw, {QStringLiteral("input")});
    // Anything but exactly one positional word naming a known calculator command is a usage error,
    // and its text carries the input guide.
    if (args.Positional.size() != 1 || !TAudiologyCalculator::Commands().contains(args.Positional.first())) {
        const QString given =
            args.Positional.isEmpty()
                ? QStringLiteral("No audiology command given")
                : QStringLiteral("Unknown audiology command %1").arg(args.Positional.join(u' '));
        throw EUsage((given + QStringLiteral("\n\n") + TAudiologyCalculator::InputGuide()).toStdString());
    }
    try {
        const TAudiologyCalculator::TResult result =
            TAudiologyCalculator::Run(args.Positional.first(), ReadInputDocument(args));
        cli.Out() << QString::fromUtf8(result.Json);
        cli.Out().flush();
        // The JSON is printed even when the calculation failed; the failure shows only in exit
        // status 1.
        return result.Failed ? 1 : 0;
    } catch (const EAudiologyInput& error) {
        // Input the calculator rejects becomes a usage error with the calculator's own text.
        throw EUsage(error.Text().toStdString());
    }
}

} // namespace

void RegisterAudiologyCommands(TCli& cli)
{
    cli.Register({QStringLiteral("audiology")}, QLatin1String(Usage),
                 [&cli](const QStringList& args) { return Audiology(cli, args); });
}
