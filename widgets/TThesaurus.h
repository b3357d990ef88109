#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class MyThes;

// Synonyms from a MyThes thesaurus (Australian English unless told otherwise).
class TThesaurus
{
public:
    struct TMeaning
    {
        QString Definition; // "(adj) glad"
        QStringList Synonyms;
    };

    TThesaurus(const QString& indexPath, const QString& dataPath);
    ~TThesaurus();
    TThesaurus(const TThesaurus&) = delete;
    TThesaurus& operator=(const TThesaurus&) = delete;

    // The Australian English thesaurus of this computer, loaded once; null when none is installed.
    static TThesaurus* Shared();

    bool IsValid() const { return m_thesaurus != nullptr; }
    // The word's meanings with their synonyms; antonyms are left out.
    QList<TMeaning> Lookup(const QString& word) const;

private:
    std::unique_ptr<MyThes> m_thesaurus;
    QByteArray m_encoding;
};
