#pragma once

#include "forms/CustomBrowseForm.h"
#include "forms/ShownHandlers.h"

class QComboBox;

// An editable list over one dataset, and the generic table browser ("frmBrowse", with its table box
// "cbTables"). Whether the screen may change data is settled when it is made: administrators, and
// everyone when the practice does not use the supervisor password, may; anyone else who cannot give the
// password browses read-only ("Data will be displayed in "Read-Only" view!") with the navigator alone.
// While shown the title strip counts the rows ("<n> records").
class TfrmBrowse : public TfrmCustomBrowse
{
    Q_OBJECT
public:
    inline static constexpr const char* ReadOnlyText = "Data will be displayed in \"Read-Only\" view!";
    inline static constexpr const char* ImportNotAllowedText =
        "Your database login does not allow you to import data into this table!";
    inline static constexpr const char* OpenTableFirstText = "Open a table first!";

    // `formClass` names the screen for its command groups ("TfrmCompanies" shows the label command too).
    TfrmBrowse(const TFormContext& context, TDataset* dataset, QWidget* parent = nullptr,
               const QString& formClass = QStringLiteral("TfrmBrowse"));
    ~TfrmBrowse() override;

    QString FormClass() const { return m_formClass; }
    bool Editing() const { return m_editing; }
    bool IsShown() const { return m_isShown; }

    void FormShow() override;
    void FormHide() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

    // The generic browser: a table box over the database's own tables; choosing one opens it.
    void ShowTableBox();
    QComboBox* TableBox() const { return m_tables; }
    QString BrowseTable() const { return m_browseTable; }
    // Opens the table, live and editable only when the screen may edit; false (message shown) when it
    // could not be opened.
    bool OpenBrowseTable(const QString& table);
    // Imports an XML data packet into the open table, all rows or none.
    void ImportTable();
    void ImportFile(const QString& fileName);
    QString ExportName() const override;

    // "<n> records" in the title strip.
    QString RecordCountText() const;

protected:
    void FormCreate() override;
    // Subscribes the base's handlers while shown; an override calls the base first.
    virtual void InstallHandlers();
    TShownHandlers& Handlers() { return m_shown; }
    void UpdateRecordCount();
    // A screen that never writes (the client table) does not ask for the supervisor password.
    void SetAsksPassword(bool asks) { m_asksPassword = asks; }

private:
    void Leave();
    QString m_formClass;
    TShownHandlers m_shown;
    QList<QMetaObject::Connection> m_countConnections;
    QComboBox* m_tables = nullptr;
    QString m_browseTable;
    qint64 m_records = 0;
    bool m_editing = false;
    bool m_asksPassword = true;
    bool m_isShown = false;
    bool m_readOnlyBefore = false;
};
