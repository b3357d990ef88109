#pragma once

#include "forms/BrowseForm.h"

class QSplitter;
class TRecordCard;

// A list with the record card of its current row beside it ("cxCard"): the code lists whose rows have
// more columns than a grid shows well. While shown, text fields lose their leading and trailing blanks
// before a post (or the list's own before-post rule runs instead, by overriding BrowseBeforePost), and the
// tags offered follow the record's state as on the data-entry screens.
class TfrmBrowseCards : public TfrmBrowse
{
    Q_OBJECT
public:
    TfrmBrowseCards(const TFormContext& context, TDataset* dataset, QWidget* parent = nullptr,
                    const QString& formClass = QStringLiteral("TfrmBrowseCards"));

    TRecordCard* Card() const { return m_card; }
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString& table) { m_tableName = table.toUpper(); }

    void FormShow() override;
    void FormHide() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

protected:
    void FormCreate() override;
    void InstallHandlers() override;
    virtual void BrowseBeforePost(TDataset& dataset);
    virtual void dfStateChange(TDataset& dataset);

private:
    TRecordCard* m_card = nullptr;
    QSplitter* m_splitter = nullptr;
    QString m_tableName;
};
