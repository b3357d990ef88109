/*
 * Runs the command-line program's "audiology" subcommand as a separate process. It feeds JSON on
 * stdin or through --input and checks the exit code, stdout and stderr. answers compares parsed
 * JSON objects. ptaText checks the raw text, where number formatting and key order matter.
 * badInput checks that invalid requests end with exit code 2, a message on stderr and nothing on
 * stdout. Clinical refusals, such as a missing date of birth, instead end with exit code 1 and a
 * JSON "error" object on stdout.
 */
#include "tests/support/ProgramRun.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// "quenvar-cli audiology" as clinics and integrations run it: the real program, JSON through its pipes.
class TestAudiologyCli : public QObject
{
    Q_OBJECT

    using TRun = TProgramRun;

    // Every call puts "audiology" in front of the given arguments, so rows list only the
    // subcommand and its options.
    static TRun Cli(const QStringList& args, const QByteArray& input)
    {
        return RunProgram(QStringLiteral(QUENVAR_CLI), QStringList{"audiology"} + args, input, 60000);
    }

    // On a parse failure it logs the raw text and returns the document's object, which is empty.
    // The comparison in answers then fails against any expectation that has keys.
    static QJsonObject Json(const QByteArray& text)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError)
            qWarning("not JSON: %s", text.constData());
        return document.object();
    }

private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("expected");

        // The expected 3FAHL values match the mean of 500, 1000 and 2000 Hz with the fraction
        // dropped. Left: (40+50+60)/3 = 50. Right: (20+25+35)/3 = 26.7, expected as 26.
        QTest::newRow("pta, interpolated 1500 and 3000 Hz") << "pta" << QByteArray(R"({
            "record": {"L_AIR_500": 40, "L_AIR_1000": 50, "L_AIR_1500": null, "L_AIR_2000": 60,
                       "L_AIR_4000": 70, "R_AIR_500": 20, "R_AIR_1000": 25, "R_AIR_1500": 30,
                       "R_AIR_2000": 35, "R_AIR_3000": 40, "R_AIR_4000": 45, "DB_UNITS": "HL",
                       "BINAURAL": "F", "L_AIR_500_MASKED": true},
            "client": {"DOB": "1950-03-01", "SEX": "M"}, "test_date": "2024-05-01",
            "settings": {"Options": {"OHS3FAHLCriterion": 0, "OHSHFACriterion": 0}}})")
                                                            << 0 << QByteArray(R"({
            "L_3FAHL": 50, "R_3FAHL": 26, "L_HFA": 43, "R_HFA": 40,
            "BINAURAL_PERCENT_LOSS": 24.4, "L_PERCENT_LOSS": 53.5, "R_PERCENT_LOSS": 15.2,
            "AGE_RELATED": 7.1, "AGE_RELATED_SHOWN": 7.1,
            "FITTING_CRITERIA": "Can fit binaurally", "FITTING_STYLE": "normal"})");
        // With only three left levels and DB_UNITS "SPL", the left 3FAHL is still (50+50+50)/3 =
        // 50. Every percentage loss and both fitting fields come out as zero or empty.
        QTest::newRow("pta in SPL") << "pta" << QByteArray(R"({
            "record": {"L_AIR_500": 50, "L_AIR_1000": 50, "L_AIR_2000": 50, "DB_UNITS": "SPL"}})")
                                    << 0 << QByteArray(R"({
            "L_3FAHL": 50, "R_3FAHL": 0, "L_HFA": 16, "R_HFA": 0, "BINAURAL_PERCENT_LOSS": 0,
            "L_PERCENT_LOSS": 0, "R_PERCENT_LOSS": 0, "AGE_RELATED": 0, "AGE_RELATED_SHOWN": 0,
            "FITTING_CRITERIA": "", "FITTING_STYLE": ""})");
        // The criteria settings take a numeric string ("40") as well as a number. Here a missing
        // right 500 and 1000 Hz count as nothing: 50/3 = 16.7, expected as 16.
        QTest::newRow("pta with the practice's criteria") << "pta" << QByteArray(R"({
            "record": {"L_AIR_500": 30, "L_AIR_1000": 30, "L_AIR_2000": 45, "L_AIR_3000": 60,
                       "L_AIR_4000": 70, "R_AIR_2000": 50, "R_AIR_3000": 50, "R_AIR_4000": 50},
            "client": {"DOB": "1940-01-01", "SEX": "F"}, "test_date": "2024-01-01",
            "settings": {"Options": {"OHS3FAHLCriterion": "40", "OHSHFACriterion": 55}}})")
                                                          << 0 << QByteArray(R"({
            "L_3FAHL": 35, "R_3FAHL": 16, "L_HFA": 58, "R_HFA": 50,
            "BINAURAL_PERCENT_LOSS": 20.9, "L_PERCENT_LOSS": 31.7, "R_PERCENT_LOSS": 17.9,
            "AGE_RELATED": 3.9, "AGE_RELATED_SHOWN": 3.9,
            "FITTING_CRITERIA": "Could possibly fit left ear", "FITTING_STYLE": "warning"})");
        // DOB 1984-01-01 and a test date of 2024-06-01 make the client 40 years old, the age the
        // row name refers to.
        QTest::newRow("classify, 36 dB at 40 years") << "classify" << QByteArray(R"({
            "current": {"L_AIR_4000": 36}, "reference": null,
            "client": {"DOB": "1984-01-01"}, "test_date": "2024-06-01"})")
                                                     << 0 << QByteArray(R"({"CLASSIFICATION": "A"})");
        // Only the 3000 Hz level differs from the reference: 41 against a baseline of 30. That
        // change alone moves the class from A to B.
        QTest::newRow("classify, worse at 3000 Hz than the baseline")
            << "classify" << QByteArray(R"({
            "current": {"L_AIR_3000": 41, "L_AIR_4000": 36}, "reference": {"L_AIR_3000": 30},
            "client": {"DOB": "1984-01-01"}, "test_date": "2024-06-01"})")
            << 0 << QByteArray(R"({"CLASSIFICATION": "B"})");
        // Industrial limits may be given as numbers or numeric strings. With Norm8000 at 40, a
        // right 8000 Hz level of 45 leads to class D.
        QTest::newRow("classify with the practice's limits") << "classify" << QByteArray(R"({
            "current": {"R_AIR_8000": 45, "L_AIR_4000": 36},
            "client": {"DOB": "1984-01-01"}, "test_date": "2024-06-01",
            "settings": {"Industrial": {"Norm8000": 40, "Norm4000": "25"}}})")
                                                             << 0 << QByteArray(R"({"CLASSIFICATION": "D"})");
        // Refusals based on the data end with exit code 1 and a JSON error on stdout. Input errors
        // use exit code 2 and stderr instead.
        QTest::newRow("classify without a date of birth") << "classify" << QByteArray(R"({
            "current": {"L_AIR_4000": 36}, "client": {"DOB": null}})")
                                                          << 1 << QByteArray(R"({
            "error": "Date of Birth has not been entered!"})");
        // Expected norms are compared as parsed JSON numbers, so the decimals must match what the
        // program prints exactly.
        QTest::newRow("abr") << "abr" << QByteArray(R"({
            "record": {"SEX": "M", "L_DB": 80, "L_4K": 40, "R_DB": 80, "R_4K": 40,
                       "L_I": 1.6, "L_V": 5.6, "R_I": 1.0, "R_V": 5.6}})")
                             << 0
                             << QByteArray(R"({
            "NOTE": "Abnormal study: Interaural difference for I-V interpeak interval was outside )"
                                           R"(the 99th percentile.",
            "norms": {"n95I_III": 2.3474, "n95III_V": 2.1474, "n95I_V": 4.3632, "n95V": 5.9461,
                      "n99I_III": 2.42912, "n99III_V": 2.22912, "n99I_V": 4.47216, "n99V": 6.06868,
                      "n95ITI_V": 0.2974, "n99ITI_V": 0.37912, "n95ITV": 0.2516, "n99ITV": 0.30608,
                      "nSPAP": 0.3}})");
        // Stored ABR and ECoG settings replace their defaults. fI_III changes n95I_III,
        // "NoWaveVLRLowSLL" supplies the note text, and the string "0.4" becomes nSPAP 0.4.
        QTest::newRow("abr, female, stored norms and sentence") << "abr" << QByteArray(R"({
            "record": {"SEX": "F", "L_DB": 80, "L_4K": 75, "R_DB": 80, "R_4K": 40},
            "settings": {"ABR": {"fI_III": 2.2, "NoWaveVLRLowSLL": "Low left."},
                         "ECoG": {"SPAPNorm": "0.4"}}})") << 0 << QByteArray(R"({
            "NOTE": "Low left.",
            "norms": {"n95I_III": 2.3974, "n95III_V": 2.1474, "n95I_V": 4.20965, "n95V": 5.8061,
                      "n99I_III": 2.4326, "n99III_V": 2.21216, "n99I_V": 4.32542, "n99V": 5.92868,
                      "n95ITI_V": 0.2974, "n99ITI_V": 0.37912, "n95ITV": 0.2516, "n99ITV": 0.30608,
                      "nSPAP": 0.4}})");
        // A null click level is a clinical refusal (exit code 1), not an input error.
        QTest::newRow("abr without a click level") << "abr" << QByteArray(R"({
            "record": {"L_DB": null, "L_V": 5.7, "R_V": 5.8}})")
                                                   << 1 << QByteArray(R"({
            "error": "Enter the 4 kHz threshold and the stimulus level of both ears before the analysis!"})");
        // Under the default limit the left ratio of 0.3 counts as normal and the right ratio of
        // 0.45 as elevated.
        QTest::newRow("ecog") << "ecog" << QByteArray(R"({"record": {"L_SPAP": 0.3, "R_SPAP": 0.45}})") << 0
                              << QByteArray(R"({
            "NOTE": "The SP/AP ratio was normal in the left ear but elevated in the right, )"
                                            R"(consistent with endolymphatic hydrops."})");
        // Raising the limit to 0.5 makes both ratios normal, which shows the setting replaces the
        // default.
        QTest::newRow("ecog with the practice's limit") << "ecog" << QByteArray(R"({
            "record": {"L_SPAP": 0.3, "R_SPAP": 0.45}, "settings": {"ECoG": {"ECoGNrm": 0.5}}})")
                                                        << 0 << QByteArray(R"({
            "NOTE": "SP/AP ratios were normal bilaterally."})");
        QTest::newRow("ecog without a right ratio")
            << "ecog" << QByteArray(R"({"record": {"L_SPAP": 0.3}})") << 1 << QByteArray(R"({
            "error": "Enter the SP/AP ratio of both ears before the analysis!"})");
        // Normalising applies the rule of the named column. These rows show 55 becoming 40 for
        // bone conduction at 250 Hz, a latency kept as given, and -640 becoming -600 for a
        // pressure.
        QTest::newRow("normalise bone at 250 Hz")
            << "normalise" << QByteArray(R"({"column": "L_BONE_250", "value": 55})") << 0
            << QByteArray(R"({"value": 40})");
        QTest::newRow("normalise a latency")
            << "normalise" << QByteArray(R"({"column": "R_V", "value": 5.678})") << 0
            << QByteArray(R"({"value": 5.678})");
        QTest::newRow("normalise a pressure")
            << "normalise" << QByteArray(R"({"column": "r_middle_ear_pressure", "value": -640})") << 0
            << QByteArray(R"({"value": -600})");
        // A null value passes through as null and is not an error.
        QTest::newRow("normalise nothing")
            << "normalise" << QByteArray(R"({"column": "L_AIR_500", "value": null})") << 0
            << QByteArray(R"({"value": null})");
    }

    // Expected texts are parsed the same way as the output, so spacing and key order do not affect
    // this test.
    void answers()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, expected);
        const TRun run = Cli({command}, input);
        QVERIFY2(run.ExitCode == exitCode, qPrintable(run.Err));
        // When the exit code check fails, stderr is printed, which usually holds the program's
        // reason.
        QCOMPARE(Json(run.Out), Json(expected));
    }

    // Integrations read the text: percentages keep their decimal, keys come in the documented order.
    void ptaText()
    {
        // All twelve levels at 50 dB give a whole-number binaural loss, which must still be
        // printed with a decimal.
        const TRun run = Cli({"pta"}, R"({"record": {"L_AIR_500": 50, "L_AIR_1000": 50, "L_AIR_1500": 50,
            "L_AIR_2000": 50, "L_AIR_3000": 50, "L_AIR_4000": 50, "R_AIR_500": 50, "R_AIR_1000": 50,
            "R_AIR_1500": 50, "R_AIR_2000": 50, "R_AIR_3000": 50, "R_AIR_4000": 50}})");
        QCOMPARE(run.ExitCode, 0);
        // Parsed JSON cannot tell 48 from 48.0, so the formatting is checked as text, including
        // the comma that follows the value.
        QVERIFY(run.Out.contains(R"("BINAURAL_PERCENT_LOSS": 48.0,)"));
        QVERIFY(run.Out.contains(R"("AGE_RELATED": 0.0,)"));
        const QList<QByteArray> keys = {"L_3FAHL",
                                        "R_3FAHL",
                                        "L_HFA",
                                        "R_HFA",
                                        "BINAURAL_PERCENT_LOSS",
                                        "L_PERCENT_LOSS",
                                        "R_PERCENT_LOSS",
                                        "AGE_RELATED",
                                        "AGE_RELATED_SHOWN",
                                        "FITTING_CRITERIA",
                                        "FITTING_STYLE"};
        // Each key must be found after the one before it. A missing key gives -1 and fails the
        // check, just as a key out of order does.
        qsizetype at = 0;
        for (const QByteArray& key : keys) {
            const qsizetype next = run.Out.indexOf('"' + key + "\":");
            QVERIFY2(next > at, key.constData());
            at = next;
        }
    }

    // --input replaces stdin: the "ignored" bytes on stdin must not be read, and the file's 83
    // must become 80.
    void inputFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("in.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"column": "L_BONE_1000", "value": 83})");
        file.close();
        const TRun run = Cli({"normalise", "--input", path}, "ignored");
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(Json(run.Out), Json(R"({"value": 80})"));

        // A file that cannot be read is an input error: exit code 2 with the reason on stderr.
        const TRun missing = Cli({"normalise", "--input", dir.filePath("none.json")}, {});
        QCOMPARE(missing.ExitCode, 2);
        QVERIFY2(missing.Err.contains("Cannot read the input file"), qPrintable(missing.Err));
    }

    void help()
    {
        // The help text must show a usable example request for normalise, and --help must exit
        // with code 0.
        const TRun run = Cli({"--help"}, {});
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(run.Out.contains("normalise  {\"column\": \"L_BONE_250\", \"value\": 55}"));
    }

    // Each message is matched as a substring of stderr, so rows give only the part that names the
    // field and the fault.
    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QStringList{"pta"} << QByteArray(R"({"record": {"L_AIR_500": 40})")
                                  << "The input is not valid JSON";
        QTest::newRow("no input") << QStringList{"ecog"} << QByteArray("  \n") << "No input";
        QTest::newRow("not an object")
            << QStringList{"ecog"} << QByteArray("[1, 2]") << "must be a JSON object";
        QTest::newRow("pta without record") << QStringList{"pta"} << QByteArray(R"({"client": {"SEX": "M"}})")
                                            << R"(Missing required field "record")";
        QTest::newRow("record null") << QStringList{"abr"} << QByteArray(R"({"record": null})")
                                     << R"("record" must be an object)";
        QTest::newRow("classify without current")
            << QStringList{"classify"} << QByteArray(R"({"reference": null})")
            << R"(Missing required field "current")";
        QTest::newRow("normalise without value")
            << QStringList{"normalise"} << QByteArray(R"({"column": "L_AIR_500"})")
            << R"(Missing required field "value")";
        QTest::newRow("normalise without column") << QStringList{"normalise"} << QByteArray(R"({"value": 5})")
                                                  << R"(Missing required field "column")";
        // Record levels must be JSON numbers. Unlike settings, a numeric string is rejected here.
        QTest::newRow("a level as text")
            << QStringList{"pta"} << QByteArray(R"({"record": {"L_AIR_500": "40"}})")
            << "record.L_AIR_500 must be a whole number or null, not a string";
        // Levels must be whole numbers, so 40.5 is rejected rather than rounded.
        QTest::newRow("a level with a fraction")
            << QStringList{"pta"} << QByteArray(R"({"record": {"L_AIR_500": 40.5}})")
            << "record.L_AIR_500 must be a whole number";
        QTest::newRow("a flag") << QStringList{"pta"} << QByteArray(R"({"record": {"BINAURAL": "yes"}})")
                                << R"(record.BINAURAL must be "T", "F", true or false)";
        QTest::newRow("a column misspelt")
            << QStringList{"pta"} << QByteArray(R"({"record": {"L_AIR_450": 40}})")
            << "REPORTS_PTA has no column L_AIR_450";
        QTest::newRow("an ABR column in an ECoG record")
            << QStringList{"ecog"} << QByteArray(R"({"record": {"L_V": 5}})")
            << "REPORTS_ECOG has no column L_V";
        QTest::newRow("an unknown field")
            << QStringList{"ecog"} << QByteArray(R"({"record": {}, "client": {}})")
            << R"(has no field "client")";
        QTest::newRow("an unknown setting")
            << QStringList{"classify"}
            << QByteArray(R"({"current": {}, "settings": {"Industrial": {"Norm450": 5}}})")
            << "settings.Industrial.Norm450 is not a setting";
        QTest::newRow("a setting of the wrong kind")
            << QStringList{"abr"} << QByteArray(R"({"record": {}, "settings": {"ABR": {"mV": "slow"}}})")
            << "settings.ABR.mV must be a number";
        // A whole-number setting accepts "40" (see the criteria row in answers) but rejects 2.5.
        QTest::newRow("a whole-number setting")
            << QStringList{"pta"}
            << QByteArray(R"({"record": {}, "settings": {"Options": {"OHS3FAHLCriterion": 2.5}}})")
            << "settings.Options.OHS3FAHLCriterion must be a whole number";
        // Only the sections that analysis uses are accepted under "settings". Other sections, such
        // as SMTP, are rejected as unknown fields.
        QTest::newRow("another settings section")
            << QStringList{"pta"} << QByteArray(R"({"record": {}, "settings": {"SMTP": {"Port": 25}}})")
            << R"("settings" has no field "SMTP")";
        // A month of 13 fails date parsing, and the message quotes the value it received.
        QTest::newRow("a date of birth")
            << QStringList{"pta"} << QByteArray(R"({"record": {}, "client": {"DOB": "1950-13-01"}})")
            << R"(client.DOB must be a date as "YYYY-MM-DD" or null, not "1950-13-01")";
        QTest::newRow("a test date as a number")
            << QStringList{"classify"} << QByteArray(R"({"current": {}, "test_date": 20240101})")
            << "test_date must be a date";
        QTest::newRow("a column without a rule")
            << QStringList{"normalise"} << QByteArray(R"({"column": "L_TYMPANOGRAM", "value": 5})")
            << R"(No value rule applies to the column "L_TYMPANOGRAM")";
        QTest::newRow("a value as text")
            << QStringList{"normalise"} << QByteArray(R"({"column": "L_AIR_500", "value": "5"})")
            << R"("value" must be a number or null, not a string)";
        // The subcommand is checked before the input is used; "{}" is sent only so that stdin is
        // never empty.
        QTest::newRow("unknown command")
            << QStringList{"speech"} << QByteArray("{}") << "Unknown audiology command speech";
        QTest::newRow("no command") << QStringList{} << QByteArray("{}") << "No audiology command given";
        QTest::newRow("unknown option")
            << QStringList{"pta", "--output", "x"} << QByteArray("{}") << "Unknown option --output";
    }

    // An input error must end with exit code 2, and the expected message must appear in stderr.
    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        const TRun run = Cli(args, input);
        QCOMPARE(run.ExitCode, 2);
        QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
        // An empty stdout means nothing that reads the output can mistake a failed run for a
        // result.
        QVERIFY(run.Out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAudiologyCli)
#include "tst_AudiologyCli.moc"
