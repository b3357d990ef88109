/*
 * Tests the label layout logic, the label settings dialog and PDF printing of label sheets. It
 * also covers the client table's mail-merge statement and labels, the address labels of code
 * lists, the template explorer's view, edit, new and close paths, the tags' table list and the
 * refusal of a binary import file. Each test builds a fresh TFixture with a real database,
 * scripted messages and a temp folder. Write, Read and PrintToPdf move data between the forms and
 * real files, and PrintToPdf reads the page count back from the written PDF.
 */
#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "forms/CodeLists.h"
#include "forms/ExplorerForm.h"
#include "forms/LabelsForm.h"
#include "forms/TableForm.h"
#include "forms/TagsForm.h"
#include "forms/logic/LabelSheet.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRichTextEdit.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

// The template explorer's editing, the client table's mailing labels and merge statement, the address
// labels of the lists, the tags' table list and the refusal of binary import files, on a real database
// and real files.
class TstTemplates : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void LabelSettingsKeepToTheSheet_data();
    void LabelSettingsKeepToTheSheet();
    void LabelSequenceAndRowHeight();
    void LabelSettingsDialog();
    void LabelsPrintOnePagePerSheet();
    void ClientTableMailingLabelsAndMergeStatement();
    void AddressLabelOfListRows();
    void ExplorerModifiesAnRtfTemplate();
    void ExplorerMakesANewTemplate();
    void ExplorerAsksTheSupervisorPassword();
    void ExplorerAsksBeforeAnEditIsLost();
    void TagsOfferTheTableList();
    void BinaryImportFileIsRefused();

private:
    // Members are built in declaration order, so the database and its temp folder exist before
    // Folders, Settings and Dm use them. Messages records every message shown and takes the
    // scripted answers.
    struct TFixture
    {
        TTestDatabase Database;
        TScriptedMessenger Messages;
        TMessengerScope Scope{Messages};
        TSettingsFolders Folders{Database.TempDir(), Database.TempDir(), Database.TempDir(), {}, "tester"};
        TSettings Settings{Folders};
        TdmData Dm{Database.Db(), Database.TempDir() + "/Tables/"};
        // The body runs after Dm is built; it only makes sure the Tables folder exists on disk.
        TFixture() { QDir().mkpath(Database.TempDir() + "/Tables"); }
    };
    // Rebuilt in init and dropped in cleanup, so each test function and data row gets its own
    // database and temp folder.
    std::unique_ptr<TFixture> m_f;
    QString Dir() const { return m_f->Database.TempDir(); }
    TConnection& Db() { return m_f->Database.Db(); }
    QVariant Scalar(const QString& sql) { return TestSql::Scalar(Db(), sql); }
    void Exec(const QString& sql) { TestSql::Exec(Db(), sql); }
    TFormContext Context(bool administrator = true)
    {
        TFormContext context;
        context.Data = &m_f->Dm;
        context.Settings = &m_f->Settings;
        context.Administrator = administrator;
        context.SettingsFolder = Dir();
        // Reports go under the temp folder; the explorer tests write their templates there.
        context.ReportFolder = Dir() + QStringLiteral("/Reports");
        return context;
    }
    // Makes any missing parent folders, so a test can write straight into Reports/Letters or
    // Reports/Forms.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // QVERIFY in a void helper only returns from the helper on failure; the calling test keeps
        // running.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Gives an empty array when the file cannot be opened, so a missing file just fails a contains
    // check.
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Prints the labels to a PDF file as the preview would print them; the pages the file holds.
    static int PrintToPdf(const QString& path, const QList<QStringList>& sequence,
                          const TLabelSettings& settings)
    {
        {
            // The inner scope destroys the writer, which finishes the PDF before QPdfDocument
            // loads it.
            QPdfWriter writer(path);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setResolution(300);
            LabelSheet::Print(writer, sequence, settings);
        }
        QPdfDocument document;
        // Returns -1 when the file cannot be loaded, which can never match an expected page count.
        if (document.load(path) != QPdfDocument::Error::None)
            return -1;
        return document.pageCount();
    }
};

void TstTemplates::init()
{
    m_f = std::make_unique<TFixture>();
}

void TstTemplates::cleanup()
{
    m_f.reset();
}

void TstTemplates::LabelSettingsKeepToTheSheet_data()
{
    // The five values of given and kept are across, down, start column, start row and copies, in
    // that order.
    QTest::addColumn<QList<int>>("given"); // across, down, column, row, copies
    QTest::addColumn<bool>("mailing");
    QTest::addColumn<bool>("sheetChanged");
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("copies");
    QTest::newRow("skip and cut copies")
        << QList<int>{3, 8, 2, 3, 30} << true << false << QList<int>{3, 8, 2, 3, 30} << 7 << 17;
    QTest::newRow("no sheet of nothing")
        << QList<int>{0, 0, 5, 2, 1} << true << false << QList<int>{1, 1, 1, 1, 1} << 0 << 1;
    QTest::newRow("start within the sheet")
        << QList<int>{3, 8, 5, 9, 1} << true << false << QList<int>{3, 8, 3, 8, 1} << 23 << 1;
    QTest::newRow("a new sheet fills itself")
        << QList<int>{2, 7, 1, 1, 1} << false << true << QList<int>{2, 7, 1, 1, 14} << 0 << 14;
    QTest::newRow("copies typed are kept")
        << QList<int>{3, 8, 1, 1, 5} << false << false << QList<int>{3, 8, 1, 1, 5} << 0 << 5;
    QTest::newRow("mailing keeps one copy")
        << QList<int>{4, 6, 1, 1, 1} << true << true << QList<int>{4, 6, 1, 1, 1} << 0 << 1;
}

void TstTemplates::LabelSettingsKeepToTheSheet()
{
    QFETCH(QList<int>, given);
    QFETCH(bool, mailing);
    QFETCH(bool, sheetChanged);
    QFETCH(QList<int>, kept);
    TLabelSettings settings;
    settings.Across = given[0];
    settings.Down = given[1];
    settings.StartColumn = given[2];
    settings.StartRow = given[3];
    settings.Copies = given[4];
    // Normalise is the only step between the given values and the checked ones; the data row's two
    // flags pick its case.
    settings.Normalise(mailing, sheetChanged);
    QCOMPARE((QList<int>{settings.Across, settings.Down, settings.StartColumn, settings.StartRow,
                         settings.Copies}),
             kept);
    QTEST(settings.Skip(), "skip");
    QTEST(settings.SheetCopies(), "copies");
}

void TstTemplates::LabelSequenceAndRowHeight()
{
    const QStringList ann{QStringLiteral("Ann Able")};
    const QStringList bob{QStringLiteral("Bob Baker")};
    // Two skipped places come out as empty labels before the two copies.
    QCOMPARE(LabelSheet::Sequence({ann}, 2, 2), (QList<QStringList>{{}, {}, ann, ann}));
    // Copies repeat the whole list in turn (Ann, Bob, Ann, Bob) rather than each label back to
    // back.
    QCOMPARE(LabelSheet::Sequence({ann, bob}, 0, 2), (QList<QStringList>{ann, bob, ann, bob}));
    // With no labels the sequence is empty, even with places to skip.
    QVERIFY(LabelSheet::Sequence({}, 3, 2).isEmpty());
    // The expected row heights are whole millimetres; with a zero second value and one row, the
    // row takes the whole 297.
    QCOMPARE(LabelSheet::RowHeightMm(297, 5, 8), 35);
    QCOMPARE(LabelSheet::RowHeightMm(297, 0, 1), 297);

    QVariantMap row{{QStringLiteral("ADDRESS_NAME"), QStringLiteral("Mrs A Able")},
                    {QStringLiteral("ADDRESS_LINE_1"), QStringLiteral("12 High St")},
                    {QStringLiteral("ADDRESS_LINE_2"), QVariant()},
                    {QStringLiteral("CITY"), QStringLiteral("NORTH PARRAMATTA")},
                    {QStringLiteral("POSTCODE"), QStringLiteral("2151")}};
    // The null second address line is left out, and the city and postcode share one line, two
    // spaces apart.
    QCOMPARE(LabelSheet::AddressLines(row),
             (QStringList{QStringLiteral("Mrs A Able"), QStringLiteral("12 High St"),
                          QStringLiteral("NORTH PARRAMATTA  2151")}));
    // An empty string means no merge column is missing; the lower-case "city" still matches.
    QCOMPARE(
        LabelSheet::MissingMergeColumn({QStringLiteral("CLIENT_PK"), QStringLiteral("ADDRESS_NAME"),
                                        QStringLiteral("ADDRESS_LINE_1"), QStringLiteral("ADDRESS_LINE_2"),
                                        QStringLiteral("city"), QStringLiteral("POSTCODE")},
                                       false, false),
        QString());
    // With the first flag set, TITLE_NAME is the column reported missing.
    QCOMPARE(LabelSheet::MissingMergeColumn({QStringLiteral("CLIENT_PK"), QStringLiteral("ADDRESS_NAME")},
                                            true, false),
             QStringLiteral("TITLE_NAME"));
}

void TstTemplates::LabelSettingsDialog()
{
    TLabelSettings start;
    // A default TLabelSettings is 3 across and 8 down, as the print test also assumes.
    TfrmLabels dialog(start, false);
    auto* across = dialog.findChild<QSpinBox*>(QStringLiteral("LabelsAcross"));
    auto* column = dialog.findChild<QSpinBox*>(QStringLiteral("StartColumn"));
    auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("Copies"));
    QVERIFY(across && column && copies);
    column->setValue(3);
    across->setValue(2);
    // A narrower sheet pulls the start column in and proposes a full sheet of the label.
    QCOMPARE(column->value(), 2);
    QCOMPARE(copies->value(), 16);
    across->setValue(0);
    // A value of 0 across is raised to 1 at once.
    QCOMPARE(across->value(), 1);
    copies->setValue(3);
    // The settings read back follow the spin box without any confirm step.
    QCOMPARE(dialog.Settings().Copies, 3);
    // Enter in a box reports its value again: an unchanged sheet keeps the copies typed.
    QTest::keyClick(across, Qt::Key_Return);
    // Enter reports the unchanged sheet size again, and the copies typed are not replaced by a
    // full sheet.
    QCOMPARE(copies->value(), 3);
}

void TstTemplates::LabelsPrintOnePagePerSheet()
{
    QList<QStringList> labels;
    for (int i = 0; i < 25; ++i)
        labels << QStringList{QStringLiteral("Client %1").arg(i), QStringLiteral("1 Long Road"),
                              QStringLiteral("SYDNEY  2000")};
    TLabelSettings settings; // 3 across, 8 down
    // 24 labels fill one 3 by 8 sheet exactly: one page. The 25th label starts a second page.
    QCOMPARE(PrintToPdf(Dir() + "/one.pdf", LabelSheet::Sequence(labels.mid(0, 24), 0, 1), settings), 1);
    QCOMPARE(PrintToPdf(Dir() + "/two.pdf", LabelSheet::Sequence(labels, 0, 1), settings), 2);
    // Skipping the first sheet's first 23 places pushes the second label over the page.
    QCOMPARE(PrintToPdf(Dir() + "/skip.pdf", LabelSheet::Sequence(labels.mid(0, 2), 23, 1), settings), 2);
    QPdfWriter empty(Dir() + "/none.pdf");
    // Print returns the number of pages drawn; an empty sequence draws none.
    QCOMPARE(LabelSheet::Print(empty, {}, settings), 0);
}

void TstTemplates::ClientTableMailingLabelsAndMergeStatement()
{
    Exec("INSERT INTO CLIENTS (OBJECT_ID, FAMILY_NAME, GIVEN_NAME, ADDRESS_LINE_1, CITY, POSTCODE) VALUES "
         "('21111111-2222-3333-4444-555555555555', 'Able', 'Ann', '12 High St', 'NORTH PARRAMATTA', '2151')");
    Exec("INSERT INTO CLIENTS (OBJECT_ID, FAMILY_NAME, GIVEN_NAME, ADDRESS_LINE_1, ADDRESS_LINE_2, CITY, "
         "POSTCODE) "
         "VALUES ('31111111-2222-3333-4444-555555555555', 'Baker', 'Bob', 'Unit 4', '9 Low Rd', 'DUBBO', "
         "'2830')");
    TDataset& clients = m_f->Dm.Clients;
    // The clients dataset is filtered to DUBBO by a parameter, so only Bob's row is in the table
    // form.
    clients.Sql().Where = QStringLiteral("CITY = :CITY");
    clients.Params().insert(QStringLiteral("CITY"), QStringLiteral("DUBBO"));
    clients.Open();
    TfrmTable form(Context());
    form.setObjectName(QStringLiteral("frmTable"));
    form.FormShow();

    // The table's statement, with the client list's selection, is the one the mail merge works on.
    const TfrmTable::TMergeStatement statement = form.MergeStatement();
    QVERIFY(statement.Sql.contains(QLatin1String("CITY = :CITY")));
    QCOMPARE(m_f->Dm.qryMailMerge.Sql().Text(), statement.Sql);
    QCOMPARE(m_f->Dm.qryMailMerge.Params().value(QStringLiteral("CITY")).toString(), QStringLiteral("DUBBO"));

    // Merge labels are offered on this form, while quick e-mail and the custom mail merge are not.
    QVERIFY(form.CanPerform(TOperation::Own, QStringLiteral("dxbMergeLabels")));
    QVERIFY(!form.CanPerform(TOperation::QuickEMail, QStringLiteral("dxbQuickEMail")));
    QVERIFY(!form.CanPerform(TOperation::Own, QStringLiteral("dxbCustomMailMerge")));
    const QList<QStringList> labels = form.MailingLabels();
    // ADDRESS_NAME was not inserted, so the expected label name is read back from the table.
    const QString bob = Scalar("SELECT ADDRESS_NAME FROM CLIENTS WHERE FAMILY_NAME = 'Baker'").toString();
    // Both address lines of Bob's row appear, each on its own label line, followed by the city and
    // postcode.
    QCOMPARE(labels, (QList<QStringList>{{bob, QStringLiteral("Unit 4"), QStringLiteral("9 Low Rd"),
                                          QStringLiteral("DUBBO  2830")}}));
    TLabelSettings settings;
    QCOMPARE(PrintToPdf(Dir() + "/table.pdf", LabelSheet::Sequence(labels, 0, 1), settings), 1);
    form.FormHide();

    // A statement without an address column gives no labels, and says which column it lacks.
    form.Query().Close();
    form.Query().SetSql(QStringLiteral("SELECT CLIENT_PK, ADDRESS_NAME FROM CLIENTS"));
    form.Query().Open();
    // Clearing the messages leaves the missing-column error as the only text to compare.
    m_f->Messages.Clear();
    QVERIFY(!RunGuarded([&form] { form.MailingLabels(); }));
    QCOMPARE(m_f->Messages.Texts(),
             QStringList{QStringLiteral("Field \"ADDRESS_LINE_1\" is missing from the query!")});
}

void TstTemplates::AddressLabelOfListRows()
{
    Exec("INSERT INTO SUPPLIERS (SUPPLIER_PK, OBJECT_ID, SUPPLIER, ADDRESS_LINE_1, CITY, POSTCODE) VALUES "
         "(77, '4F0C7A4E-8C4B-4C61-9E0B-5D5A7B3C2D11', 'Acme Hearing', '1 Factory Lane', 'RYDE', '2112')");
    const QStringList acme{QStringLiteral("Acme Hearing"), QStringLiteral("1 Factory Lane"),
                           QStringLiteral("RYDE  2112")};
    QVariantMap supplier{{QStringLiteral("SUPPLIER"), QStringLiteral("Acme Hearing")},
                         {QStringLiteral("ADDRESS_LINE_1"), QStringLiteral("1 Factory Lane")},
                         {QStringLiteral("CITY"), QStringLiteral("RYDE")},
                         {QStringLiteral("POSTCODE"), QStringLiteral("2112")}};
    // For the SUPPLIERS table, the SUPPLIER value stands as the label's name line.
    QCOMPARE(LabelSheet::RecordAddress(Db(), QStringLiteral("SUPPLIERS"), supplier), acme);
    // A device and an order form print their supplier's label, read by its key.
    QCOMPARE(
        LabelSheet::RecordAddress(Db(), QStringLiteral("DEVICES"), {{QStringLiteral("SUPPLIER_PK"), 77}}),
        acme);
    QCOMPARE(LabelSheet::RecordAddress(Db(), QStringLiteral("ORDERS_FORMS"),
                                       {{QStringLiteral("SUPPLIER_PK"), 77}}),
             acme);
    // A null supplier key gives an empty label instead of an error.
    QVERIFY(LabelSheet::RecordAddress(Db(), QStringLiteral("DEVICES"),
                                      {{QStringLiteral("SUPPLIER_PK"), QVariant()}})
                .isEmpty());

    // The label command is the lists' whose groups show it, with a current row.
    const TCodeList* suppliers = FindCodeList(QStringLiteral("frmSuppliers"));
    const TCodeList* titles = FindCodeList(QStringLiteral("frmTitles"));
    QVERIFY(suppliers && titles);
    // Suppliers and titles are both built from their code-list entries; only the suppliers list
    // offers the label command.
    std::unique_ptr<TfrmCVBasicForm> withLabel(CreateCodeList(*suppliers, Context(), nullptr));
    std::unique_ptr<TfrmCVBasicForm> without(CreateCodeList(*titles, Context(), nullptr));
    withLabel->FormShow();
    without->FormShow();
    QVERIFY(withLabel->CanPerform(TOperation::Own, QStringLiteral("dxbPrintLabel")));
    QVERIFY(!without->CanPerform(TOperation::Own, QStringLiteral("dxbPrintLabel")));
    withLabel->FormHide();
    without->FormHide();
}

void TstTemplates::ExplorerModifiesAnRtfTemplate()
{
    const QString reports = Dir() + QStringLiteral("/Reports");
    Write(reports + "/Letters/Welcome.rtf", "{\\rtf1\\ansi Welcome to the practice\\par}");
    // The query file's name differs from the letter's in case; the explorer must still pair them.
    Write(reports + "/Letters/welcome.SQL", "SELECT * FROM CLIENTS WHERE CLIENT_PK = :client_pk");
    // The .rtm file is never parsed; the test only checks that it is not offered for changes.
    Write(reports + "/Letters/Invoice.rtm", "report layout");
    TfrmExplorer form(Context());
    form.FormShow();
    auto* preview = form.findChild<TRichTextEdit*>(QStringLiteral("rePreview"));
    auto* sql = form.findChild<QPlainTextEdit*>(QStringLiteral("memSql"));

    // A report layout is previewed by name only and cannot be changed without the designer.
    QVERIFY(form.Select(reports + "/Letters/Invoice.rtm"));
    QVERIFY(!form.CanPerform(TOperation::ReportTemplate, QStringLiteral("dxbModifyReport")));
    QVERIFY(form.CanPerform(TOperation::ReportTemplate, QStringLiteral("dxbPreviewReport")));
    QVERIFY(sql->isHidden());

    // A PDF form shows its first page; a file that only says it is one is refused with its name.
    {
        // The painter is destroyed before the writer at the end of the block, so the PDF is
        // complete before Select reads it.
        QPdfWriter pdf(reports + "/Letters/Form.pdf");
        QPainter painter(&pdf);
        painter.drawText(QPointF(200, 200), QStringLiteral("Hearing services form"));
    }
    QVERIFY(form.Select(reports + "/Letters/Form.pdf"));
    QVERIFY(form.PreviewReport());
    // A rendered page shows as a pixmap in the imgPreview label.
    auto* page = form.findChild<QLabel*>(QStringLiteral("imgPreview"));
    QVERIFY(page && !page->pixmap().isNull());
    Write(reports + "/Letters/Broken.pdf", "not a pdf");
    QVERIFY(form.Select(reports + "/Letters/Broken.pdf"));
    m_f->Messages.Clear();
    // A file named .pdf that holds no PDF makes PreviewReport stop with a message naming the file.
    QVERIFY(!RunGuarded([&form] { form.PreviewReport(); }));
    QCOMPARE(m_f->Messages.Texts(),
             QStringList{QStringLiteral("Broken.pdf is not a PDF document that can be shown!")});

    // The RTF letter shows its query file beside it, found whatever the case of its name.
    QVERIFY(form.Select(reports + "/Letters/Welcome.rtf"));
    QVERIFY(!sql->isHidden());
    QVERIFY(sql->toPlainText().contains(QLatin1String(":client_pk")));
    QVERIFY(form.CanPerform(TOperation::ReportTemplate, QStringLiteral("dxbModifyReport")));
    // Modify puts the preview into editing, which makes it writable.
    form.Perform(TOperation::ReportTemplate, QStringLiteral("dxbModifyReport"));
    QVERIFY(form.IsEditingTemplate());
    QVERIFY(!preview->isReadOnly());
    // While it is edited nothing else is chosen, and the commands wait.
    QVERIFY(!form.Select(reports + "/Letters/Invoice.rtm"));
    QVERIFY(!form.CanPerform(TOperation::ReportTemplate, QStringLiteral("dxbNewReport")));
    QTextCursor cursor(preview->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" We look forward to seeing you."));

    // Cancel leaves the file as it was; saving writes it back as RTF.
    form.CancelTemplate();
    QVERIFY(!form.IsEditingTemplate());
    QVERIFY(!Read(reports + "/Letters/Welcome.rtf").contains("forward"));
    // ModifyReport starts a new edit from the file, so the text is typed again before saving.
    QVERIFY(form.ModifyReport());
    QTextCursor again(preview->document());
    again.movePosition(QTextCursor::End);
    again.insertText(QStringLiteral(" We look forward to seeing you."));
    // The saved file holds both the old text and the new, as RTF.
    QVERIFY(form.SaveTemplate());
    QVERIFY(!form.IsEditingTemplate());
    const QByteArray saved = Read(reports + "/Letters/Welcome.rtf");
    QVERIFY(saved.startsWith("{\\rtf1"));
    QVERIFY(saved.contains("We look forward to seeing you."));
    QVERIFY(saved.contains("Welcome to the practice"));
    // After saving, the preview is read-only again but still shows the saved text.
    QVERIFY(preview->isReadOnly());
    QVERIFY(preview->toPlainText().contains(QLatin1String("look forward")));
}

void TstTemplates::ExplorerMakesANewTemplate()
{
    const QString reports = Dir() + QStringLiteral("/Reports");
    Write(reports + "/Forms/Existing.rtf", "{\\rtf1\\ansi Old\\par}");
    TfrmExplorer form(Context());
    form.FormShow();
    auto* preview = form.findChild<TRichTextEdit*>(QStringLiteral("rePreview"));
    // The editor takes the place of a PDF form that was shown before.
    {
        QPdfWriter pdf(reports + "/Forms/Form.pdf");
        QPainter painter(&pdf);
        painter.drawText(QPointF(200, 200), QStringLiteral("Hearing services form"));
    }
    QVERIFY(form.Select(reports + "/Forms/Form.pdf"));
    // The PDF form is shown, and the rich-text editor is hidden while it is.
    QVERIFY(form.PreviewReport());
    QVERIFY(preview->isHidden());
    // Selecting the folder makes it the place where NewReport saves.
    QVERIFY(form.Select(reports + "/Forms"));
    QVERIFY(form.NewReport());
    // NewReport brings the editor back, empty.
    QVERIFY(!preview->isHidden());
    QVERIFY(preview->toPlainText().isEmpty());
    preview->insertPlainText(QStringLiteral("Your hearing aids are ready."));

    // A name that reaches outside the folder is refused and writes nothing.
    m_f->Messages.Answer(QStringLiteral("../Escaped"));
    QVERIFY(!RunGuarded([&form] { form.SaveTemplate(); }));
    QCOMPARE(m_f->Messages.Texts().last(), QStringLiteral("\"../Escaped\" is not a valid template name!"));
    QVERIFY(!QFile::exists(reports + "/Escaped.rtf"));
    // After the refused name, the template is still being edited, so the typed text is not lost.
    QVERIFY(form.IsEditingTemplate());

    // An existing template is replaced only when the user says so.
    m_f->Messages.Answer(QStringLiteral("existing"));
    m_f->Messages.Press(QStringLiteral("&No"));
    QVERIFY(!form.SaveTemplate());
    QVERIFY(Read(reports + "/Forms/Existing.rtf").contains("Old"));

    m_f->Messages.Answer(QStringLiteral("Aids Ready"));
    QVERIFY(form.SaveTemplate());
    // The last recorded message is the name prompt, whose Buttons field holds NewReportCaption.
    QCOMPARE(m_f->Messages.Records().last().Buttons,
             QString::fromLatin1(TfrmCustomExplorer::NewReportCaption));
    QVERIFY(Read(reports + "/Forms/Aids Ready.rtf").contains("Your hearing aids are ready."));
    // After saving, the selection moves to the new file's absolute path.
    QCOMPARE(form.SelectedPath(), QDir(reports).absoluteFilePath(QStringLiteral("Forms/Aids Ready.rtf")));
    // Every queued answer and press has been used up, so each question came in the expected order.
    QCOMPARE(m_f->Messages.PendingAnswers(), 0);
}

void TstTemplates::ExplorerAsksTheSupervisorPassword()
{
    const QString reports = Dir() + QStringLiteral("/Reports");
    Write(reports + "/Welcome.rtf", "{\\rtf1\\ansi Welcome\\par}");
    // With UseCVP on and the explorer opened for a user who is not an administrator, both Modify
    // and New ask for the supervisor password.
    m_f->Settings.WriteBool(Setting::UseCVP, true);
    TfrmExplorer form(Context(false));
    form.FormShow();
    QVERIFY(form.Select(reports + "/Welcome.rtf"));
    m_f->Messages.Answer(QStringLiteral("wrong"));
    QVERIFY(!form.ModifyReport());
    QVERIFY(m_f->Messages.Texts().contains(QStringLiteral("Password was incorrect!")));
    QVERIFY(!form.IsEditingTemplate());
    // Each attempt asks again, so a second wrong answer is queued for NewReport.
    m_f->Messages.Answer(QStringLiteral("wrong"));
    QVERIFY(!form.NewReport());
    QVERIFY(!form.IsEditingTemplate());
}

void TstTemplates::ExplorerAsksBeforeAnEditIsLost()
{
    const QString reports = Dir() + QStringLiteral("/Reports");
    Write(reports + "/Welcome.rtf", "{\\rtf1\\ansi Welcome\\par}");
    TfrmExplorer form(Context());
    form.FormShow();
    QVERIFY(form.Select(reports + "/Welcome.rtf"));

    // An edit that changed nothing is left without a question.
    QVERIFY(form.ModifyReport());
    QVERIFY(form.CloseQuery());
    QVERIFY(!form.IsEditingTemplate());
    QVERIFY(m_f->Messages.Records().isEmpty());

    // Cancel keeps the explorer open with the change still in the editor; OK discards it.
    QVERIFY(form.ModifyReport());
    auto* preview = form.findChild<TRichTextEdit*>(QStringLiteral("rePreview"));
    preview->insertPlainText(QStringLiteral("Changed. "));
    m_f->Messages.Press(QStringLiteral("&Cancel"));
    // Cancel makes CloseQuery return false, which keeps the form open.
    QVERIFY(!form.CloseQuery());
    QCOMPARE(m_f->Messages.Texts(), QStringList{QStringLiteral("Discard changes?")});
    QVERIFY(form.IsEditingTemplate());
    QVERIFY(preview->toPlainText().contains(QLatin1String("Changed.")));
    // OK discards the change, and the file on disk keeps its old text.
    m_f->Messages.Press(QStringLiteral("&OK"));
    QVERIFY(form.CloseQuery());
    QVERIFY(!form.IsEditingTemplate());
    QVERIFY(!Read(reports + "/Welcome.rtf").contains("Changed."));

    // A new template not yet named asks the same.
    QVERIFY(form.NewReport());
    preview->insertPlainText(QStringLiteral("Draft"));
    m_f->Messages.Press(QStringLiteral("&Cancel"));
    QVERIFY(!form.CloseQuery());
    QVERIFY(form.IsEditingTemplate());
    QCOMPARE(m_f->Messages.PendingAnswers(), 0);
}

void TstTemplates::TagsOfferTheTableList()
{
    const QString forms = Dir() + QStringLiteral("/Reports/Forms");
    // QUENVAR_REPORTS is a path supplied at build time, and the installed file must exist there.
    const QString installed = QStringLiteral(QUENVAR_REPORTS "/Forms/Synchronise Tables.sql");
    QVERIFY2(QFile::exists(installed), qPrintable(installed));
    // The copy is given a lower-case name, so the tags form must find it whatever the case.
    Write(forms + "/synchronise tables.sql", Read(installed));
    const TCodeList* tags = FindCodeList(QStringLiteral("frmTags"));
    QVERIFY(tags);
    std::unique_ptr<TfrmCVBasicForm> form(CreateCodeList(*tags, Context(), nullptr));
    auto* screen = qobject_cast<TfrmTags*>(form.get());
    QVERIFY(screen);
    screen->FormShow();
    QVERIFY(m_f->Messages.Texts().isEmpty());
    // TableNames come from the copied file: CLIENTS and CLAIMS are listed, USER_ACCESS is not.
    const QStringList names = screen->TableNames();
    QVERIFY(names.contains(QStringLiteral("CLIENTS")));
    QVERIFY(names.contains(QStringLiteral("CLAIMS")));
    QVERIFY(!names.contains(QStringLiteral("USER_ACCESS")));
    // The TABLE_NAME column gets its own item delegate in the grid.
    const int column =
        qobject_cast<TDatasetModel*>(screen->Grid()->Model())->ColumnOf(QStringLiteral("TABLE_NAME"));
    QVERIFY(column >= 0);
    QVERIFY(screen->Grid()->View()->itemDelegateForColumn(column) != nullptr);
    screen->FormHide();

    // Without the file the list offers nothing and says nothing.
    QFile::remove(forms + "/synchronise tables.sql");
    std::unique_ptr<TfrmCVBasicForm> bare(CreateCodeList(*tags, Context(), nullptr));
    bare->FormShow();
    QVERIFY(qobject_cast<TfrmTags*>(bare.get())->TableNames().isEmpty());
    QVERIFY(m_f->Messages.Texts().isEmpty());
    bare->FormHide();
}

void TstTemplates::BinaryImportFileIsRefused()
{
    // The title count before the import; an equal count afterwards shows that no row was added.
    const int titles = Scalar("SELECT COUNT(*) FROM TITLES").toInt();
    // Eight header bytes and then 64 zero bytes; the import must take this as a binary packet.
    QByteArray packet("\x96\x19\xE0\xBD\x01\x00\x00\x00", 8);
    packet += QByteArray(64, '\0');
    Write(Dir() + "/titles.bin", packet);
    TfrmBrowse form(Context(), &m_f->Dm.qBrowse);
    form.setObjectName(QStringLiteral("frmBrowse"));
    form.ShowTableBox();
    form.FormShow();
    // The import works on the table opened here, TITLES.
    QVERIFY(form.OpenBrowseTable(QStringLiteral("TITLES")));
    m_f->Messages.Clear();
    form.ImportFile(Dir() + "/titles.bin");
    const QStringList texts = m_f->Messages.Texts();
    // Exactly one message is shown: it names the file and ends with the import failure after a
    // carriage return.
    QCOMPARE(texts.size(), 1);
    QVERIFY2(
        texts.first().startsWith(QLatin1String("titles.bin is a binary data packet, which cannot be read.")),
        qPrintable(texts.first()));
    QVERIFY(texts.first().endsWith(QLatin1String("\rData import failed!")));
    QCOMPARE(Scalar("SELECT COUNT(*) FROM TITLES").toInt(), titles);
    form.FormHide();
}

QTEST_MAIN(TstTemplates)
#include "tst_Templates.moc"
