#pragma once

#include "forms/BrowseForm.h"

#include <QColor>

// The client table ("Table" in the Client group): every client of the current selection, as the client
// list's filters choose them, in one grid coloured by kind of client. Double-click or "Go to Client" makes
// the row's client the current one and opens its details. The table's statement is the one the mail-merge
// commands work on, and its rows print as mailing labels.
class TfrmTable : public TfrmBrowse
{
    Q_OBJECT
public:
    static inline const QColor OhsColour = QColor(0xF7, 0xEA, 0xD9);
    static inline const QColor CompanyColour = QColor(0xE2, 0xF0, 0xD9);
    static inline const QColor InsuredColour = QColor(0xFF, 0xF2, 0xCC);
    static inline const QColor OtherColour = QColor(0xE1, 0xFF, 0xFF);
    static inline const QColor InactiveFontColour = QColor(0x80, 0x80, 0x80);
    inline static constexpr const char* BaseSql = "SELECT * FROM CLIENTS ORDER BY LIST_NAME";

    explicit TfrmTable(const TFormContext& context, QWidget* parent = nullptr);

    void FormShow() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;
    void GoToClientClick();

    // The statement the table shows the clients with (the client list's WHERE text and its values).
    struct TMergeStatement
    {
        QString Sql;
        QVariantMap Params;
    };
    TMergeStatement MergeStatement() const;
    // The address labels of every row of the table ("Mailing Labels"); stops with the message when the
    // table lacks a column a mailing label needs.
    QList<QStringList> MailingLabels();
    // Asks for the label settings and shows the table's mailing labels in the print preview.
    void PrintMailingLabels();

protected:
    TDatasetModel* CreateModel(TDataset* dataset) override;
    void ClientChosen(qint64 clientPk) override;

private:
    QString m_where;
    QVariantMap m_params;
};
