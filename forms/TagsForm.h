#pragma once

#include "forms/BrowseForm.h"

#include <QStringList>

// The tags list ("Tags" in the Lists group). Where the practice's TAGS table names the table a tag belongs
// to, the list offers the table names of the forms folder's "Synchronise Tables.sql" for that column; a tag
// without a table belongs to every table.
class TfrmTags : public TfrmBrowse
{
    Q_OBJECT
public:
    inline static constexpr const char* TableListFile = "Synchronise Tables.sql";

    TfrmTags(const TFormContext& context, TDataset* dataset, QWidget* parent = nullptr,
             const QString& formClass = QStringLiteral("TfrmTags"));

    void FormShow() override;
    // The table names offered for a tag (empty when the table has no TABLE_NAME column or the forms
    // folder has no list).
    QStringList TableNames() const { return m_tableNames; }

private:
    void LoadTableNames();
    QStringList m_tableNames;
    bool m_loaded = false;
};
