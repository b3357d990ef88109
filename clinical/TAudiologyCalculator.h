#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The audiometric computations as a calculator for clinics and integrations: one JSON document in, one
// out. Commands: "pta", "classify", "abr", "ecog", "normalise"; InputGuide() describes their input.
class TAudiologyCalculator
{
public:
    struct TResult
    {
        QByteArray Json;
        bool Failed = false; // the computation refused the record: Json is {"error": text}
    };

    static QStringList Commands();
    static QString InputGuide();
    // Throws EAudiologyInput when the command is unknown or the input unusable.
    static TResult Run(const QString& command, const QByteArray& input);
};
