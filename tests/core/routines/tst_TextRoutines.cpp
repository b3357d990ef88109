/*
 * Data-driven tests of the text, date and system routines. They cover name casing, list-name
 * tidying, character filters, splitting by delimiter and by fixed positions, the July-based
 * schedule date, and the user and computer names. Each _data slot supplies rows that its matching
 * slot fetches and compares. UserName also changes the process environment and restores it before
 * comparing.
 */
#include "core/routines/DateRoutines.h"
#include "core/routines/SystemRoutines.h"
#include "core/routines/TextRoutines.h"

#include <QTest>

class TstTextRoutines : public QObject
{
    Q_OBJECT
private slots:
    void NameCaseExamples_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // O'NEILL capitalises after the apostrophe, while the possessive cases below keep the s
        // small.
        QTest::newRow("apostrophe and hyphen") << "JOHN O'NEILL-SMITH"
                                               << "John O'Neill-Smith";
        QTest::newRow("Mc at the start") << "MCDONALD"
                                         << "McDonald";
        QTest::newRow("Mc after a blank") << "ANGUS MCDONALD"
                                          << "Angus McDonald";
        QTest::newRow("possessive s stays small") << "THE BOY'S HAT"
                                                  << "The Boy's Hat";
        QTest::newRow("possessive at the end") << "THE BOY'S"
                                               << "The Boy's";
        // Parentheses, quotes, the full stop, the slash and the blank all count as separators that
        // start a capitalised word.
        QTest::newRow("every separator") << "A (BEE) \"CEE\" D.EFG H/IJK"
                                         << "A (Bee) \"Cee\" D.Efg H/Ijk";
        // Three characters must follow a separator: a short last word stays small.
        QTest::newRow("short last word") << "JAN DE BO"
                                         << "Jan De bo";
        QTest::newRow("lower case in") << "mary-jane smith"
                                       << "Mary-Jane Smith";
        QTest::newRow("accented") << "ZOË ÉLODIE"
                                  << "Zoë Élodie";
        QTest::newRow("one character") << "x"
                                       << "X";
        QTest::newRow("empty") << ""
                               << "";
    }
    void NameCaseExamples()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(NameCase(text), expected);
    }

    void TidyListName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("family and given") << "SMITH,JOHN"
                                          << "Smith, John";
        QTest::newRow("leading blanks of both parts") << "  SMITH,   JOHN"
                                                      << "Smith, John";
        QTest::newRow("only the first comma splits") << "SMITH, JOHN, JUNIOR"
                                                     << "Smith, John, Junior";
        // Without a comma the whole text goes after ", " and the part before it stays empty.
        QTest::newRow("no comma") << "MADONNA"
                                  << ", Madonna";
        QTest::newRow("no comma, leading blanks") << "  MADONNA"
                                                  << ", Madonna";
        QTest::newRow("empty") << ""
                               << ", ";
    }
    void TidyListName()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::TidyListName(text), expected);
    }

    void CharacterFilters()
    {
        // ë is dropped along with punctuation and blanks.
        QCOMPARE(AlphanumericOnly("O'Neill-Smith, Zoë 2nd"), QString("ONeillSmithZo2nd"));
        QCOMPARE(AlphanumericOnly("-, !"), QString());
        // The Arabic-Indic digit is dropped, so only the ASCII digits 0 to 9 are kept.
        QCOMPARE(DigitsOnly("(02) 9555-1234 ext. ٣"), QString("0295551234"));
        QCOMPARE(RemoveCharacter("1,234,567", u','), QString("1234567"));
        QCOMPARE(PadRight("AB", 5, u'0'), QString("AB000"));
        // Longer text is returned whole, not cut to the width.
        QCOMPARE(PadRight("ABCDEF", 5, u'0'), QString("ABCDEF"));
        // With no fill character given, blanks are used.
        QCOMPARE(PadRight("", 3), QString("   "));
    }

    void SplitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("trimmed parts") << " a ; b ;c "
                                       << ";" << QStringList{"a", "b", "c"};
        QTest::newRow("empty parts between delimiters kept") << "a;;b"
                                                             << ";" << QStringList{"a", "", "b"};
        QTest::newRow("leading delimiter gives an empty part") << ";a"
                                                               << ";" << QStringList{"", "a"};
        // A trailing delimiter or a blank remainder adds no part, although a leading delimiter
        // does give an empty first part.
        QTest::newRow("trailing delimiter adds nothing") << "a;b;"
                                                         << ";" << QStringList{"a", "b"};
        QTest::newRow("blank rest is dropped") << "a;b;   "
                                               << ";" << QStringList{"a", "b"};
        // A letter delimiter matches both cases, so x and X both split.
        QTest::newRow("letter delimiter without regard to case") << "1x2X3"
                                                                 << "x" << QStringList{"1", "2", "3"};
        QTest::newRow("no delimiter") << "abc"
                                      << ";" << QStringList{"abc"};
        QTest::newRow("empty text") << ""
                                    << ";" << QStringList{};
    }
    void SplitText()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(QStringList, expected);
        // Prefilled so that the comparison shows SplitText replaces the list's contents. The
        // return value must equal the number of parts.
        QStringList list{"left over"};
        QCOMPARE(::SplitText(text, list, delimiter.at(0)), int(expected.size()));
        QCOMPARE(list, expected);
    }

    void SplitAtPositions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<int>>("positions");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("expected");
        // Part i runs from positions[i] up to positions[i+1] and is trimmed. "ABC  " becomes
        // "ABC", and "X " at 10..12 becomes "X".
        QTest::newRow("fixed width") << "ABC  12345X " << QVector<int>{0, 5, 10, 12} << 3
                                     << QStringList{"ABC", "12345", "X"};
        QTest::newRow("fewer parts than positions allow")
            << "ABCDEF" << QVector<int>{0, 2, 4, 6} << 2 << QStringList{"AB", "CD"};
        QTest::newRow("past the end of a short line")
            << "AB" << QVector<int>{0, 2, 4, 6} << 3 << QStringList{"AB", "", ""};
        // A count of 2 with only two positions has no end for the second part, so only one part
        // comes back.
        QTest::newRow("missing end position") << "ABCDEF" << QVector<int>{0, 3} << 2 << QStringList{"ABC"};
        // An end before the start gives an empty part.
        QTest::newRow("end before start") << "ABCDEF" << QVector<int>{4, 2} << 1 << QStringList{""};
        QTest::newRow("no parts") << "ABC" << QVector<int>{0} << 0 << QStringList{};
    }
    void SplitAtPositions()
    {
        QFETCH(QString, text);
        QFETCH(QVector<int>, positions);
        QFETCH(int, count);
        QFETCH(QStringList, expected);
        QStringList list{"left over"};
        ::SplitAtPositions(text, list, positions, count);
        QCOMPARE(list, expected);
    }

    void ScheduleDateFor_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("expected");
        // The result is the 1 July on or before the date. 30 June 2026 falls back to 1 July 2025,
        // while 1 July 2026 maps to itself.
        QTest::newRow("30 June") << QDate(2026, 6, 30) << QDate(2025, 7, 1);
        QTest::newRow("1 July") << QDate(2026, 7, 1) << QDate(2026, 7, 1);
        QTest::newRow("1 January") << QDate(2026, 1, 1) << QDate(2025, 7, 1);
        QTest::newRow("31 December") << QDate(2026, 12, 31) << QDate(2026, 7, 1);
        QTest::newRow("invalid") << QDate() << QDate();
    }
    void ScheduleDateFor()
    {
        QFETCH(QDate, date);
        QFETCH(QDate, expected);
        QCOMPARE(::ScheduleDateFor(date), expected);
    }

    void UserName_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("expected");
        QTest::newRow("login name") << QByteArray("reception") << "reception";
        QTest::newRow("cut to 255") << QByteArray(300, 'u') << QString(255, u'u');
        QTest::newRow("none") << QByteArray() << "Unknown";
    }
    void UserName()
    {
        QFETCH(QByteArray, user);
        QFETCH(QString, expected);
        // All three variables are saved and cleared so that only the USER value set below can
        // supply the name.
        const char* variables[] = {"USER", "USERNAME", "LOGNAME"};
        QByteArray saved[3];
        for (int i = 0; i < 3; ++i) {
            saved[i] = qgetenv(variables[i]);
            qunsetenv(variables[i]);
        }
        if (!user.isEmpty())
            qputenv("USER", user);
        const QString name = WindowsUserName();
        // Restored before the comparison, so a failed comparison does not leave the environment
        // changed for later tests.
        for (int i = 0; i < 3; ++i) {
            if (saved[i].isNull())
                qunsetenv(variables[i]);
            else
                qputenv(variables[i], saved[i]);
        }
        QCOMPARE(name, expected);
    }

    // ComputerName must equal QSysInfo::machineHostName exactly.
    void ComputerNameIsTheHostName() { QCOMPARE(ComputerName(), QSysInfo::machineHostName()); }
};

QTEST_GUILESS_MAIN(TstTextRoutines)
#include "tst_TextRoutines.moc"
