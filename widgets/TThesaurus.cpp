/*
 * Looks up synonyms in a MyThes index and data pair, converting words to and from the thesaurus's
 * own encoding. Shared searches beside the program, then each data location's mythes folder, then
 * /usr/share/mythes, and keeps the first th_en_AU_v2 that loads. Lookup tries the word as typed
 * and then in lower case. It strips bracketed notes, drops antonyms, repeats and the word itself,
 * and keeps only meanings that still have a synonym.
 */
#include "widgets/TThesaurus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <mythes.hxx>

TThesaurus::TThesaurus(const QString& indexPath, const QString& dataPath)
{
    // With either file missing, m_thesaurus stays null and Lookup returns nothing.
    if (!QFileInfo::exists(indexPath) || !QFileInfo::exists(dataPath))
        return;
    m_thesaurus = std::make_unique<MyThes>(QFile::encodeName(indexPath).constData(),
                                           QFile::encodeName(dataPath).constData());
    const char* encoding = m_thesaurus->get_th_encoding();
    // A thesaurus that names no encoding is read as ISO8859-1.
    m_encoding = encoding ? QByteArray(encoding) : QByteArray("ISO8859-1");
}

TThesaurus::~TThesaurus() = default;

TThesaurus* TThesaurus::Shared()
{
    static const std::unique_ptr<TThesaurus> shared = []() -> std::unique_ptr<TThesaurus> {
        QStringList folders{QCoreApplication::applicationDirPath() + QStringLiteral("/dictionaries")};
        for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
            folders << data + QStringLiteral("/mythes");
        folders << QStringLiteral("/usr/share/mythes");
        for (const QString& folder : folders) {
            const QString base = QDir(folder).filePath(QStringLiteral("th_en_AU_v2"));
            // Only the index is checked here. A folder missing the .dat file gives an invalid
            // thesaurus, and the search moves on to the next folder.
            if (!QFileInfo::exists(base + QStringLiteral(".idx")))
                continue;
            auto thesaurus =
                std::make_unique<TThesaurus>(base + QStringLiteral(".idx"), base + QStringLiteral(".dat"));
            if (thesaurus->IsValid())
                return thesaurus;
        }
        return nullptr;
    }();
    return shared.get();
}

QList<TThesaurus::TMeaning> TThesaurus::Lookup(const QString& word) const
{
    QList<TMeaning> meanings;
    if (!m_thesaurus || word.isEmpty())
        return meanings;
    QStringEncoder encoder(m_encoding.constData());
    QStringDecoder decoder(m_encoding.constData());
    // An encoding name Qt does not know falls back to Latin-1.
    if (!encoder.isValid() || !decoder.isValid()) {
        encoder = QStringEncoder(QStringConverter::Latin1);
        decoder = QStringDecoder(QStringConverter::Latin1);
    }
    // "glad (related term)": the note in brackets says how the word relates, it is not part of it.
    static const QRegularExpression note(QStringLiteral("\\s*\\(([^)]*)\\)\\s*$"));
    // "Happy" is tried as "Happy" and then as "happy". The lower-case try runs only when the first
    // gave no meaning with synonyms, and an already lower-case word is simply looked up twice.
    for (const QString& candidate : {word, word.toLower()}) {
        const QByteArray key = encoder.encode(candidate);
        mentry* entries = nullptr;
        const int count = m_thesaurus->Lookup(key.constData(), int(key.size()), &entries);
        for (int i = 0; i < count; ++i) {
            TMeaning meaning;
            meaning.Definition = QString(decoder.decode(QByteArray(entries[i].defn)));
            meaning.Definition.remove(note);
            for (int j = 0; j < entries[i].count; ++j) {
                QString synonym = decoder.decode(QByteArray(entries[i].psyns[j]));
                const QRegularExpressionMatch match = note.match(synonym);
                // A synonym such as "sad (antonym)" is dropped, not stripped.
                if (match.hasMatch() && match.captured(1).contains(QLatin1String("antonym")))
                    continue;
                synonym.remove(note);
                // The case-blind comparison keeps "Happy" out of the synonyms of "happy". Repeats
                // are removed within one meaning only.
                if (!synonym.isEmpty() && synonym.compare(word, Qt::CaseInsensitive) != 0 &&
                    !meaning.Synonyms.contains(synonym))
                    meaning.Synonyms << synonym;
            }
            if (!meaning.Synonyms.isEmpty())
                meanings << meaning;
        }
        // The entries are freed before the next form is tried; a count of 0 has nothing to free.
        if (count > 0)
            m_thesaurus->CleanUpAfterLookup(&entries, count);
        if (!meanings.isEmpty())
            break;
    }
    return meanings;
}
