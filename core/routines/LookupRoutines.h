#pragma once

#include <QString>
#include <QVariant>

class TConnection;

// Lookups by name that boxes and imports need. Each runs in a read-only transaction of its own and
// binds the name, whatever it holds.

// COMPANY_PK (as text) of the first company, in list order, whose name matches without regard to
// case; "-1" when none does, which a WHERE clause built from it matches to nothing.
QString CompanyKeyByName(TConnection& db, const QString& name);
// SITE_PK (as text) of the first site, in list order, whose LOCATION matches without regard to case;
// "-1" when none does.
QString SiteKeyByName(TConnection& db, const QString& location);
// The first postcode of the locality (localities are kept in capitals); empty when unknown.
QString PostcodeForLocality(TConnection& db, const QString& locality);
// GIVEN_NAME + " " + FAMILY_NAME of the practitioner; empty when there is no such practitioner.
QString PractitionerName(TConnection& db, const QVariant& practitionerKey);
