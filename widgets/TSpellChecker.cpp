/*
 * Checks words against a hunspell dictionary, converting between QString and the dictionary's own
 * byte encoding through Encode and Decode on every call into hunspell. IsCorrect looks first at
 * the ignored words, then at a cache of earlier answers, and only then asks hunspell. Add and
 * SetPersonalWordList put words both into the ignored set and into hunspell's run-time dictionary,
 * and Add also appends them to the personal file. Shared builds one en_AU checker on its first
 * call, and Words picks out the spans of a paragraph that are worth checking.
 */
#include "widgets/TSpellChecker.h"

#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell.hxx>

TSpellChecker::TSpellChecker(const QString& affixPath, const QString& dictionaryPath)
{
    // With either file missing, m_hunspell stays null: IsValid is false, every word counts as
    // correct and there are no suggestions.
    if (!QFileInfo::exists(affixPath) || !QFileInfo::exists(dictionaryPath))
        return;
    m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(affixPath).constData(),
                                            QFile::encodeName(dictionaryPath).constData());
    const QByteArray encoding = QByteArray::fromStdString(m_hunspell->get_dict_encoding());
    // A dictionary that names no encoding is taken as UTF-8.
    m_utf8 = encoding.isEmpty() || encoding.compare("UTF-8", Qt::CaseInsensitive) == 0;
    if (!m_utf8) {
        m_encoder = std::make_unique<QStringEncoder>(encoding.constData());
        m_decoder = std::make_unique<QStringDecoder>(encoding.constData());
        // A codec name Qt does not know falls back to Latin-1, so Encode and Decode always have a
        // converter when m_utf8 is false.
        if (!m_encoder->isValid() || !m_decoder->isValid()) {
            m_encoder = std::make_unique<QStringEncoder>(QStringConverter::Latin1);
            m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Latin1);
        }
    }
}

TSpellChecker::~TSpellChecker() = default;

QString TSpellChecker::FindDictionary(const QString& language)
{
    // Searched in order: beside the program, then hunspell, myspell/dicts and myspell under each
    // generic data location, then /usr/share/hunspell. The first folder holding both files wins,
    // and the result is the path without an extension, or empty when no folder has them.
    QStringList folders{QCoreApplication::applicationDirPath() + QStringLiteral("/dictionaries")};
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << data + QStringLiteral("/hunspell") << data + QStringLiteral("/myspell/dicts")
                << data + QStringLiteral("/myspell");
    folders << QStringLiteral("/usr/share/hunspell");
    for (const QString& folder : folders) {
        const QString base = QDir(folder).filePath(language);
        if (QFileInfo::exists(base + QStringLiteral(".aff")) &&
            QFileInfo::exists(base + QStringLiteral(".dic")))
            return base;
    }
    return {};
}

QString TSpellChecker::PersonalWordListPath()
{
    return QDir(TFolders::UserDataFolder()).filePath(QStringLiteral("PersonalWords.dic"));
}

TSpellChecker* TSpellChecker::Shared()
{
    // The static is built once, so a missing or unloadable dictionary gives null for the rest of
    // the run and is not looked for again.
    static const std::unique_ptr<TSpellChecker> shared = []() -> std::unique_ptr<TSpellChecker> {
        const QString base = FindDictionary(QStringLiteral("en_AU"));
        if (base.isEmpty())
            return nullptr;
        auto checker =
            std::make_unique<TSpellChecker>(base + QStringLiteral(".aff"), base + QStringLiteral(".dic"));
        if (!checker->IsValid())
            return nullptr;
        // "Add to Dictionary" lasts between runs: the user's own words live with the user's data.
        checker->SetPersonalWordList(PersonalWordListPath());
        return checker;
    }();
    return shared.get();
}

QByteArray TSpellChecker::Encode(const QString& word) const
{
    return m_utf8 ? word.toUtf8() : QByteArray(m_encoder->encode(word));
}

QString TSpellChecker::Decode(const std::string& word) const
{
    const QByteArray bytes = QByteArray::fromStdString(word);
    return m_utf8 ? QString::fromUtf8(bytes) : QString(m_decoder->decode(bytes));
}

bool TSpellChecker::IsCorrect(const QString& word) const
{
    // The ignored set is checked before the cache, so a cached "wrong" does not outlast a later
    // Ignore or Add.
    if (!m_hunspell || word.isEmpty() || m_ignored.contains(word))
        return true;
    const auto it = m_known.constFind(word);
    if (it != m_known.cend())
        return it.value();
    QString plain = word;
    // Hunspell is asked about the straight-apostrophe form, so "don’t" is checked as "don't". The
    // cache is keyed by the word as given, so the two forms are cached separately.
    plain.replace(QChar(0x2019), u'\''); // the typographic apostrophe of word processors
    const bool correct = m_hunspell->spell(Encode(plain).toStdString());
    // The cache is dropped whole once it passes 50000 entries, which bounds its size; it then
    // refills from the next word.
    if (m_known.size() > 50000)
        m_known.clear();
    m_known.insert(word, correct);
    return correct;
}

QStringList TSpellChecker::Suggestions(const QString& word, int most) const
{
    QStringList result;
    if (!m_hunspell)
        return result;
    QString plain = word;
    plain.replace(QChar(0x2019), u'\'');
    // Hunspell returns every suggestion, and the list is cut to the first most of them; a most of
    // 0 or less gives an empty list.
    for (const std::string& suggestion : m_hunspell->suggest(Encode(plain).toStdString())) {
        if (result.size() >= most)
            break;
        result << Decode(suggestion);
    }
    return result;
}

void TSpellChecker::Ignore(const QString& word)
{
    m_ignored.insert(word);
}

void TSpellChecker::Add(const QString& word)
{
    if (word.isEmpty())
        return;
    // Putting the word in the ignored set makes IsCorrect accept it straight away, even without
    // hunspell.
    m_ignored.insert(word);
    if (m_hunspell)
        m_hunspell->add(Encode(word).toStdString());
    if (m_personalPath.isEmpty())
        return;
    QFile file(m_personalPath);
    // The file is UTF-8 with one word per line, whatever the dictionary's encoding, which is how
    // SetPersonalWordList reads it back. If it cannot be opened, the word is accepted for this run
    // only.
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(word.toUtf8() + '\n');
}

void TSpellChecker::SetPersonalWordList(const QString& path)
{
    // The path is kept even when the file cannot be read yet, so the first Add creates it.
    m_personalPath = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!file.atEnd()) {
        const QString word = QString::fromUtf8(file.readLine()).trimmed();
        if (word.isEmpty())
            continue;
        m_ignored.insert(word);
        if (m_hunspell)
            m_hunspell->add(Encode(word).toStdString());
    }
}

// A word starts at a letter or digit and runs on through letters, digits, combining marks, and any
// apostrophe that has a letter after it. "rock'n'roll" is one word, while "dogs'" stops before the
// apostrophe.
QList<TSpellChecker::TWord> TSpellChecker::Words(QStringView text)
{
    QList<TWord> words;
    const auto isApostrophe = [](QChar c) { return c == u'\'' || c.unicode() == 0x2019; };
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (!text[i].isLetterOrNumber()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        bool digits = false;
        bool lower = false;
        while (i < n) {
            const QChar c = text[i];
            if (c.isLetterOrNumber() || c.isMark()) {
                digits = digits || c.isDigit();
                lower = lower || c.isLower();
                ++i;
            } else if (isApostrophe(c) && i + 1 < n && text[i + 1].isLetter()) {
                ++i;
            } else {
                break;
            }
        }
        // Addresses and links are not words.
        const bool linked = i + 1 < n && (text[i] == u'@' || (text[i] == u':' && text[i + 1] == u'/') ||
                                          (text[i] == u'.' && text[i + 1].isLetter()));
        const bool inLink = start > 0 && (text[start - 1] == u'@' || text[start - 1] == u'/');
        if (!digits && lower && !linked && !inLink)
            words.append(TWord{start, i - start});
        else
            while (i < n && !text[i].isSpace())
                ++i; // the rest of a code, address or link
    }
    return words;
}
