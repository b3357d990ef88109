/*
 * Qt Test cases for the ABR and ECoG analyses: the norm limits that TAbrNorms loads from practice
 * settings, the verdict key and sentence from AnalyseAbr and AnalyseEcog, the messages that stop
 * an analysis, the presets taken from a pure-tone record, and copying left-ear values to the
 * right. Every test builds a fresh TSettings and writes only the practice keys its row names,
 * through Write. Expected sentences are read from the TSettingsRegistry defaults, so they follow
 * the registry. A stop is checked by installing a TScriptedMessenger through TMessengerScope,
 * expecting ESilentAbort, and then reading the recorded messages.
 */
#include "clinical/EvokedResponses.h"
#include "clinical/TAbrNorms.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSettingsRegistry.h"

#include <QTest>

class TestEvokedResponses : public QObject
{
    Q_OBJECT

    // Settings as "ABR.key" / "ECoG.key" → value, written as the settings file holds them.
    static void Write(TSettings& settings, const QVariantMap& values)
    {
        // Each key is split at its dot into a section and a name. A key the registry does not know
        // fails the check, with the key as the message, before anything is written.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const QStringList parts = it.key().split(u'.');
            const TSettingKey* key = TSettingsRegistry::Find(TSettingsFile::Practice, parts[0], parts[1]);
            QVERIFY2(key, qPrintable(it.key()));
            settings.WriteText(*key, it.value().toString());
        }
    }

    // Both click levels 80 dB over 4 kHz thresholds of 40 dB, unless the row says otherwise.
    static TRecordValues Abr(const QVariantMap& values)
    {
        // The defaults give both ears a click level 40 dB above the 4 kHz threshold. insert lets a
        // row replace any default, including with a null value, and the stop rows use this to
        // blank one column.
        QVariantMap record{{"SEX", "M"}, {"L_DB", 80}, {"L_4K", 40}, {"R_DB", 80}, {"R_4K", 40}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            record.insert(it.key(), it.value());
        return TRecordValues(record);
    }

private slots:
    // Rows give sex, stored practice settings, a TAbrNorms field name and the limit expected in
    // that field. Stored means and SDs give the 95th limit as mean + 1.645 × SD and the 99th as
    // mean + 2.326 × SD. Anything other than "F" takes the male norms.
    void norms_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("limit");
        const QVariantMap none;
        QTest::newRow("male n95V") << "M" << none << "n95V" << 5.9461;
        QTest::newRow("male n99V") << "M" << none << "n99V" << 6.06868;
        QTest::newRow("male n95I_V") << "M" << none << "n95I_V" << 4.3632;
        QTest::newRow("male n99I_III") << "M" << none << "n99I_III" << 2.42912;
        QTest::newRow("male n95III_V") << "M" << none << "n95III_V" << 2.1474;
        QTest::newRow("n99ITI_V") << "M" << none << "n99ITI_V" << 0.37912;
        QTest::newRow("n95ITV") << "F" << none << "n95ITV" << 0.2516;
        QTest::newRow("n99ITV") << "M" << none << "n99ITV" << 0.30608;
        QTest::newRow("nSPAP") << "M" << none << "nSPAP" << 0.3;
        // A stored ECoG.SPAPNorm replaces the 0.3 default directly.
        QTest::newRow("nSPAP stored") << "M" << QVariantMap{{"ECoG.SPAPNorm", "0.35"}} << "nSPAP" << 0.35;
        QTest::newRow("unknown sex takes male norms") << "U" << none << "n95I_V" << 4.3632;
        QTest::newRow("empty sex takes male norms") << "" << none << "n99V" << 6.06868;
        QTest::newRow("female n95I_V") << "F" << none << "n95I_V" << 4.20965;
        QTest::newRow("female n99V") << "F" << none << "n99V" << 5.92868;
        // The female I-III and III-V defaults differ between the two limits.
        QTest::newRow("female n95I_III default") << "F" << none << "n95I_III" << 2.3474;
        QTest::newRow("female n99I_III default") << "F" << none << "n99I_III" << 2.3326;
        QTest::newRow("female n95III_V default") << "F" << none << "n95III_V" << 2.1474;
        QTest::newRow("female n99III_V default") << "F" << none << "n99III_V" << 2.21216;
        const QVariantMap stored{{"ABR.fI_III", "2.2"}, {"ABR.fI_IIIs", "0.1"}};
        // 2.2 + 1.645 × 0.1 = 2.3645. The 99th row below gives 2.2 + 2.326 × 0.1 = 2.4326.
        QTest::newRow("female n95I_III stored") << "F" << stored << "n95I_III" << 2.3645;
        QTest::newRow("female n99I_III stored") << "F" << stored << "n99I_III" << 2.4326;
        // With only the mean stored, the default SD is kept. That SD is (2.37216 - 2) / 2.326 =
        // 0.16.
        QTest::newRow("female n99III_V, mean stored, SD default")
            << "F" << QVariantMap{{"ABR.fIII_V", "2"}} << "n99III_V" << 2.37216;
        // 5.5 + 2.326 × 0.2 = 5.9652.
        QTest::newRow("male keys stored")
            << "M" << QVariantMap{{"ABR.mV", "5.5"}, {"ABR.mVs", "0.2"}} << "n99V" << 5.9652;
        // The text "x" is not read as a number, so the default 2.3326 stays.
        QTest::newRow("a stored value that is no number")
            << "F" << QVariantMap{{"ABR.fI_III", "x"}} << "n99I_III" << 2.3326;
    }

    void norms()
    {
        QFETCH(QString, sex);
        QFETCH(QVariantMap, stored);
        QFETCH(QString, field);
        QFETCH(double, limit);
        TSettings settings{TSettingsFolders()};
        Write(settings, stored);
        const TAbrNorms norms = TAbrNorms::Load(settings, sex);
        int index = 0;
        // The loop searches the 13 entries of TAbrNorms::FieldNames in turn. The QVERIFY fails for
        // a name that is not among them before Field is called.
        while (index < 13 && field != QLatin1String(TAbrNorms::FieldNames[index]))
            ++index;
        QVERIFY(index < 13);
        QCOMPARE(norms.Field(index), limit);
    }

    // Rows give the record values that replace the Abr defaults, any stored settings and the
    // expected verdict key. The key's letters name the ears affected: L, R or LR.
    void analyseAbr_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("key");
        const QVariantMap none;
        // No wave V: the click sensation levels (click level - 4 kHz threshold) decide.
        QTest::newRow("no wave V, both levels good") << QVariantMap() << none << "NoWaveVLR";
        // The right sensation level becomes 80 - 70 = 10, which counts as low.
        QTest::newRow("no wave V, right level low") << QVariantMap{{"R_4K", 70}} << none << "NoWaveVLRLowSLR";
        QTest::newRow("no wave V, left level low")
            << QVariantMap{{"L_DB", 80}, {"L_4K", 75}, {"R_DB", 80}, {"R_4K", 40}} << none
            << "NoWaveVLRLowSLL";
        QTest::newRow("no wave V, 10 dB is low")
            << QVariantMap{{"L_4K", 70}, {"R_4K", 70}} << none << "NoWaveVLRLowSLLR";
        QTest::newRow("no right wave V") << QVariantMap{{"L_V", 5.7}} << none << "NoWaveVR";
        // The right ear lacks wave V and its level is low, so both are reported for the right.
        QTest::newRow("no right wave V, right level low")
            << QVariantMap{{"L_V", 5.7}, {"R_4K", 75}} << none << "NoWaveVRLowSLR";
        // A low right level is not mentioned when right wave V is present. Only the missing left
        // wave V is.
        QTest::newRow("no left wave V") << QVariantMap{{"R_V", 5.7}, {"R_4K", 75}} << none << "NoWaveVL";
        QTest::newRow("no left wave V, left level low")
            << QVariantMap{{"R_V", 5.7}, {"L_4K", 75}} << none << "NoWaveVLLowSLL";

        // Both waves I and V: the I-V interpeak intervals decide (male: 95th 4.3632, 99th 4.47216;
        // interaural 0.2974 and 0.37912).
        auto interpeak = [](double left, double right, const char* sex = "M") {
            return QVariantMap{
                {"SEX", sex}, {"L_I", 1.5}, {"L_V", 1.5 + left}, {"R_I", 1.6}, {"R_V", 1.6 + right}};
        };
        // The interaural difference of 0.6 is above 0.37912. This outranks the right interval of
        // 4.6, which is above its own 99th limit.
        QTest::newRow("interaural 0.6") << interpeak(4.0, 4.6) << none << "ITDI-V99";
        // The difference of 0.3 is above 0.2974 and below 0.37912, so the 95th interaural key is
        // chosen.
        QTest::newRow("interaural 0.3") << interpeak(4.0, 4.3) << none << "ITDI-V95";
        QTest::newRow("both beyond the 99th") << interpeak(4.5, 4.6) << none << "IPII-V99LR";
        QTest::newRow("left beyond the 99th") << interpeak(4.5, 4.3) << none << "IPII-V99L";
        QTest::newRow("right beyond the 99th") << interpeak(4.3, 4.5) << none << "IPII-V99R";
        QTest::newRow("both beyond the 95th") << interpeak(4.4, 4.45) << none << "IPII-V95LR";
        QTest::newRow("left beyond the 95th") << interpeak(4.4, 4.2) << none << "IPII-V95L";
        QTest::newRow("right beyond the 95th") << interpeak(4.2, 4.4) << none << "IPII-V95R";
        QTest::newRow("normal intervals") << interpeak(4.0, 4.1) << none << "NormalIPII-VLR";
        // 4.25 is above the female 95th limit of 4.20965 but below the male limit of 4.3632, so
        // sex alone changes the verdict.
        QTest::newRow("female intervals 4.25") << interpeak(4.25, 4.25, "F") << none << "IPII-V95LR";
        QTest::newRow("male intervals 4.25") << interpeak(4.25, 4.25, "M") << none << "NormalIPII-VLR";

        // A wave I missing: the wave V latencies decide (male: 95th 5.9461, 99th 6.06868; interaural
        // 0.2516 and 0.30608).
        auto waveV = [](double left, double right) {
            return QVariantMap{{"R_I", 1.6}, {"L_V", left}, {"R_V", right}};
        };
        QTest::newRow("left wave I missing, normal") << waveV(5.7, 5.8) << none << "NormalWaveVLR";
        // The difference of 0.35 is above 0.30608. It outranks the right latency of 5.95, which is
        // above the 5.9461 limit.
        QTest::newRow("interaural 0.35") << waveV(5.6, 5.95) << none << "ITDV99";
        QTest::newRow("interaural 0.28") << waveV(5.6, 5.88) << none << "ITDV95";
        QTest::newRow("both beyond the 99th V") << waveV(6.1, 6.2) << none << "V99LR";
        QTest::newRow("left beyond the 99th V") << waveV(6.1, 5.9) << none << "V99L";
        QTest::newRow("right beyond the 99th V") << waveV(5.9, 6.1) << none << "V99R";
        QTest::newRow("both beyond the 95th V") << waveV(5.95, 6.0) << none << "V95LR";
        QTest::newRow("left beyond the 95th V") << waveV(6.0, 5.8) << none << "V95L";
        QTest::newRow("right beyond the 95th V") << waveV(5.8, 6.0) << none << "V95R";
        QTest::newRow("wave I after wave V")
            << QVariantMap{{"L_I", 6.0}, {"L_V", 5.7}, {"R_I", 1.6}, {"R_V", 5.8}} << none << "NormalWaveVLR";
        // With a mean of 5.5 and an SD of 0, both limits equal 5.5. A latency exactly on the limit
        // is still normal.
        const QVariantMap onLimit{{"ABR.mV", "5.5"}, {"ABR.mVs", "0"}};
        QTest::newRow("left wave V on the 95th") << waveV(5.5, 5.4) << onLimit << "NormalWaveVLR";
        QTest::newRow("right wave V on the 95th") << waveV(5.4, 5.5) << onLimit << "NormalWaveVLR";
        // 5.7 - 5.6 as binary fractions is just above 0.1.
        QTest::newRow("interaural difference on its limit")
            << waveV(5.7, 5.6) << QVariantMap{{"ABR.Vitd", "0.1"}, {"ABR.Vitds", "0"}} << "NormalWaveVLR";
    }

    // The key is checked first. The registry must then hold an ABR sentence under that key, and
    // since no sentence is written, the verdict carries its default text.
    void analyseAbr()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QVariantMap, stored);
        QFETCH(QString, key);
        TSettings settings{TSettingsFolders()};
        Write(settings, stored);
        const TEvokedVerdict verdict = AnalyseAbr(Abr(record), settings);
        QCOMPARE(verdict.Key, key);
        const TSettingKey* sentence =
            TSettingsRegistry::Find(TSettingsFile::Practice, QStringLiteral("ABR"), key);
        QVERIFY(sentence);
        QCOMPARE(verdict.Sentence, QString::fromUtf8(sentence->Default));
    }

    // A written sentence replaces the registry default for its key. Keys that are not written,
    // such as NoWaveVLR for the record without any wave V, keep their default text.
    void sentencesFromTheSettings()
    {
        TSettings settings{TSettingsFolders()};
        Write(settings, {{"ABR.NormalWaveVLR", "Wave V latencies within normal limits."},
                         {"ECoG.BothNormal", "Normal ECoG."}});
        QCOMPARE(AnalyseAbr(Abr({{"L_V", 5.7}, {"R_V", 5.8}}), settings).Sentence,
                 QStringLiteral("Wave V latencies within normal limits."));
        // Both ratios of 0.2 are within the 0.3 default limit, which gives BothNormal.
        QCOMPARE(AnalyseEcog(TRecordValues(QVariantMap{{"L_SPAP", 0.2}, {"R_SPAP", 0.2}}), settings).Sentence,
                 QStringLiteral("Normal ECoG."));
        QCOMPARE(AnalyseAbr(Abr({}), settings).Sentence,
                 QStringLiteral("Abnormal study: No wave V in the either ear."));
    }

    // Rows give a record and the single error message expected. An invalid QVariant stands for no
    // record at all.
    void analyseAbrStops_data()
    {
        QTest::addColumn<QVariant>("record"); // a QVariantMap; invalid for no record
        QTest::addColumn<QString>("message");
        QTest::newRow("no record") << QVariant() << "You must add a test record first!";
        const QString missing = QStringLiteral(
            "Enter the 4 kHz threshold and the stimulus level of both ears before the analysis!");
        // Each row blanks one of the four level columns and leaves both wave V latencies present.
        for (const char* column : {"L_DB", "L_4K", "R_DB", "R_4K"})
            QTest::newRow(column) << QVariant(QVariantMap{{column, QVariant()}, {"L_V", 5.7}, {"R_V", 5.8}})
                                  << missing;
    }

    void analyseAbrStops()
    {
        QFETCH(QVariant, record);
        QFETCH(QString, message);
        TSettings settings{TSettingsFolders()};
        TScriptedMessenger messenger;
        TMessengerScope scope(messenger);
        // The analysis shows its message through the installed messenger and then throws
        // ESilentAbort. Exactly one Error message must be recorded.
        QVERIFY_THROWS_EXCEPTION(
            ESilentAbort, AnalyseAbr(record.isValid() ? Abr(record.toMap()) : TRecordValues(), settings));
        QCOMPARE(messenger.Texts(), QStringList{message});
        QCOMPARE(messenger.Records().first().Kind, TMessageKind::Error);
    }

    // A ratio at or below the limit is normal, so 0.3 passes and 0.301 does not. ECoG.ECoGNrm
    // replaces the 0.3 default limit.
    void analyseEcog_data()
    {
        QTest::addColumn<QVariant>("left");
        QTest::addColumn<QVariant>("right");
        QTest::addColumn<QString>("limit"); // ECoGNrm; empty for the default 0.3
        QTest::addColumn<QString>("key");
        QTest::newRow("left on the limit, right above") << QVariant(0.3) << QVariant(0.45) << ""
                                                        << "LeftNormal";
        QTest::newRow("right normal") << QVariant(0.31) << QVariant(0.1) << ""
                                      << "RightNormal";
        QTest::newRow("both normal") << QVariant(0.2) << QVariant(0.3) << ""
                                     << "BothNormal";
        QTest::newRow("neither normal") << QVariant(0.5) << QVariant(0.301) << ""
                                        << "NeitherNormal";
        QTest::newRow("the practice's limit") << QVariant(0.45) << QVariant(0.45) << "0.5"
                                              << "BothNormal";
        // ECoG.SPAPNorm is written as 0.1 in every row, but 0.2 still counts as normal, so that
        // setting does not act as this limit.
        QTest::newRow("SPAPNorm is not the limit") << QVariant(0.45) << QVariant(0.2) << ""
                                                   << "RightNormal";
    }

    void analyseEcog()
    {
        QFETCH(QVariant, left);
        QFETCH(QVariant, right);
        QFETCH(QString, limit);
        QFETCH(QString, key);
        TSettings settings{TSettingsFolders()};
        // ECoGNrm is written only when the row names a limit, so the other rows use the 0.3
        // default.
        Write(settings, {{"ECoG.SPAPNorm", "0.1"}});
        if (!limit.isEmpty())
            Write(settings, {{"ECoG.ECoGNrm", limit}});
        const TEvokedVerdict verdict =
            AnalyseEcog(TRecordValues({{"L_SPAP", left}, {"R_SPAP", right}}), settings);
        QCOMPARE(verdict.Key, key);
        QCOMPARE(verdict.Sentence,
                 QString::fromUtf8(
                     TSettingsRegistry::Find(TSettingsFile::Practice, QStringLiteral("ECoG"), key)->Default));
    }

    // A ratio that is missing on either side, or on both, stops the analysis with the same
    // message.
    void analyseEcogStops_data()
    {
        QTest::addColumn<QVariant>("record"); // a QVariantMap; invalid for no record
        QTest::addColumn<QString>("message");
        QTest::newRow("no record") << QVariant() << "You must add a test record first!";
        const QString missing = QStringLiteral("Enter the SP/AP ratio of both ears before the analysis!");
        QTest::newRow("nothing entered")
            << QVariant(QVariantMap{{"L_SPAP", QVariant()}, {"R_SPAP", QVariant()}}) << missing;
        QTest::newRow("left missing")
            << QVariant(QVariantMap{{"L_SPAP", QVariant()}, {"R_SPAP", 0.5}}) << missing;
        QTest::newRow("right missing")
            << QVariant(QVariantMap{{"L_SPAP", 0.2}, {"R_SPAP", QVariant()}}) << missing;
    }

    void analyseEcogStops()
    {
        QFETCH(QVariant, record);
        QFETCH(QString, message);
        TSettings settings{TSettingsFolders()};
        TScriptedMessenger messenger;
        TMessengerScope scope(messenger);
        QVERIFY_THROWS_EXCEPTION(
            ESilentAbort,
            AnalyseEcog(record.isValid() ? TRecordValues(record.toMap()) : TRecordValues(), settings));
        QCOMPARE(messenger.Texts(), QStringList{message});
        QCOMPARE(messenger.Records().first().Kind, TMessageKind::Error);
    }

    // Rows give the 4 kHz air thresholds and the click levels and ear mark that AbrPresets should
    // derive. The click level rises in 5 dB steps with the threshold: up to 50 gives 80, 51 to 70
    // gives 85, 71 to 90 gives 90, and above 90 gives 95. BETTER_EAR takes the ear with the higher
    // threshold, or "E" when the two are equal.
    void presets_data()
    {
        QTest::addColumn<QVariant>("left"); // L_AIR_4000 of the pure-tone record
        QTest::addColumn<QVariant>("right");
        QTest::addColumn<int>("leftClick");
        QTest::addColumn<int>("rightClick");
        QTest::addColumn<QString>("marked");
        QTest::newRow("50 and 75 dB") << QVariant(50) << QVariant(75) << 80 << 90 << "R";
        QTest::newRow("51 and 70 dB") << QVariant(51) << QVariant(70) << 85 << 85 << "R";
        QTest::newRow("left higher") << QVariant(90) << QVariant(71) << 90 << 90 << "L";
        QTest::newRow("above 90 dB") << QVariant(91) << QVariant(91) << 95 << 95 << "E";
        // An untested left ear gets the 80 dB click level, and the right ear with 10 dB is the one
        // marked.
        QTest::newRow("not tested") << QVariant() << QVariant(10) << 80 << 80 << "R";
    }

    void presets()
    {
        QFETCH(QVariant, left);
        QFETCH(QVariant, right);
        QFETCH(int, leftClick);
        QFETCH(int, rightClick);
        QFETCH(QString, marked);
        const QVariantMap values =
            AbrPresets(QStringLiteral("F"), TRecordValues({{"L_AIR_4000", left}, {"R_AIR_4000", right}}));
        // The presets also carry the sex and the thresholds unchanged, including a null one, into
        // L_4K and R_4K.
        QCOMPARE(values.value("SEX").toString(), QStringLiteral("F"));
        QCOMPARE(values.value("L_4K"), left);
        QCOMPARE(values.value("R_4K"), right);
        QCOMPARE(values.value("L_DB").toInt(), leftClick);
        QCOMPARE(values.value("R_DB").toInt(), rightClick);
        QCOMPARE(values.value("BETTER_EAR").toString(), marked);
    }

    // Without a pure-tone record only the sex is preset.
    void presetsWithoutPureToneRecord()
    {
        const QVariantMap values = AbrPresets(QStringLiteral("M"), TRecordValues());
        QCOMPARE(values, (QVariantMap{{"SEX", "M"}}));
    }

    // AbrCopyLeftToRight returns only right-ear columns holding the left values, nulls included.
    // The existing R_V of 6.0 is replaced by 5.7 and not kept. ECoG copies only the SP/AP ratio.
    // An empty record stops the ECoG copy with the no-record message.
    void copyLeftToRight()
    {
        const QVariantMap abr = AbrCopyLeftToRight(TRecordValues(
            {{"L_4K", 50}, {"L_DB", 80}, {"L_I", 1.6}, {"L_III", QVariant()}, {"L_V", 5.7}, {"R_V", 6.0}}));
        QCOMPARE(abr, (QVariantMap{
                          {"R_4K", 50}, {"R_DB", 80}, {"R_I", 1.6}, {"R_III", QVariant()}, {"R_V", 5.7}}));
        QCOMPARE(EcogCopyLeftToRight(TRecordValues({{"L_SPAP", 0.25}})), (QVariantMap{{"R_SPAP", 0.25}}));

        TScriptedMessenger messenger;
        TMessengerScope scope(messenger);
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, EcogCopyLeftToRight(TRecordValues()));
        QCOMPARE(messenger.Texts(), QStringList{"You must add a test record first!"});
    }
};

QTEST_GUILESS_MAIN(TestEvokedResponses)
#include "tst_EvokedResponses.moc"
