#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;
class QStringDecoder;
class QStringEncoder;

// Spelling against a hunspell dictionary (Australian English unless told otherwise), with the words
// the user chose to ignore for the session and a personal word list.
class TSpellChecker
{
public:
    struct TWord
    {
        qsizetype Start;
        qsizetype Length;
    };

    TSpellChecker(const QString& affixPath, const QString& dictionaryPath);
    ~TSpellChecker();
    TSpellChecker(const TSpellChecker&) = delete;
    TSpellChecker& operator=(const TSpellChecker&) = delete;

    // The Australian English dictionary of this computer, loaded once; null when none is installed.
    static TSpellChecker* Shared();
    // Where the dictionaries are looked for: beside the program, then the system's folders.
    static QString FindDictionary(const QString& language);
    // The personal word list of the shared checker, in the user's data folder.
    static QString PersonalWordListPath();

    bool IsValid() const { return m_hunspell != nullptr; }
    bool IsCorrect(const QString& word) const;
    QStringList Suggestions(const QString& word, int most = 8) const;

    // "Ignore All": accepted until the program ends.
    void Ignore(const QString& word);
    // "Add to Dictionary": accepted from now on, and kept in the personal word list when there is one.
    void Add(const QString& word);
    void SetPersonalWordList(const QString& path);

    // The words of a paragraph that spelling looks at: letters with inner apostrophes. Words with digits
    // and words in capitals (OHS, ABR) are names and codes, not prose, and are left alone.
    static QList<TWord> Words(QStringView text);

private:
    QByteArray Encode(const QString& word) const;
    QString Decode(const std::string& word) const;

    std::unique_ptr<Hunspell> m_hunspell;
    bool m_utf8 = true;
    std::unique_ptr<QStringEncoder> m_encoder;
    std::unique_ptr<QStringDecoder> m_decoder;
    mutable QHash<QString, bool> m_known;
    QSet<QString> m_ignored;
    QString m_personalPath;
};
