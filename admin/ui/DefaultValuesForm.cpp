/*
 * Shows the default-value list read by DefaultValuesFile as a two-column grid of names and values,
 * and writes it back through the same file class. The constructor loads the rows once and ShowRows
 * fills the grid, leaving only the value column editable. Rows reads the grid back in row order,
 * and Save passes those rows, the rights and the session to DefaultValuesFile::Save. The grid's
 * column layout goes through m_layout: it is restored on the first show and saved when the form is
 * destroyed.
 */
#include "admin/ui/DefaultValuesForm.h"

#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmDefaultValues::TfrmDefaultValues(TdmData& dm, const TSettings& settings, const TRights& rights,
                                     QWidget* parent)
    : TfrmCVBasicForm(parent), m_dm(dm), m_rights(rights),
      m_layout(this, QStringLiteral("frmDefaultValues"), settings)
{
    setWindowTitle(QStringLiteral("Default Values"));
    SetHelpKeyword(QStringLiteral("Default Values"));
    SetCommandGroups(TCommandGroups::SetFor(QStringLiteral("TfrmDefaultValues")));
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableWidget(0, 2, Body());
    m_grid->setObjectName(QStringLiteral("cxDefaults"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Column or Domain"), QStringLiteral("Default Value")});
    m_grid->horizontalHeader()->setObjectName(QStringLiteral("cxDefaultsHeader"));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setAlternatingRowColors(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnWidth(0, 280);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    layout->addWidget(m_grid);
    // The header is registered before the form is shown, so RestoreOnce in FormShow and Save in
    // the destructor both cover its column widths.
    m_layout.Store().AddHeader(m_grid->horizontalHeader());
    ShowRows(DefaultValuesFile::Load(m_dm.TableSqlFolder(), m_dm.Session()));
}

TfrmDefaultValues::~TfrmDefaultValues()
{
    m_layout.Save();
}

void TfrmDefaultValues::ShowRows(const DefaultValuesFile::TRows& rows)
{
    // Setting the row count first replaces whatever the grid held; an empty list leaves no rows.
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto* name = new QTableWidgetItem(rows.at(i).first);
        // The names are the columns and domains of the database: only their values are the user's.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(i, 0, name);
        m_grid->setItem(i, 1, new QTableWidgetItem(rows.at(i).second));
    }
}

DefaultValuesFile::TRows TfrmDefaultValues::Rows() const
{
    DefaultValuesFile::TRows rows;
    for (int i = 0; i < m_grid->rowCount(); ++i) {
        const QTableWidgetItem* name = m_grid->item(i, 0);
        const QTableWidgetItem* value = m_grid->item(i, 1);
        // A cell without an item reads as an empty string, so the result always has one pair per
        // grid row.
        rows.append({name ? name->text() : QString(), value ? value->text() : QString()});
    }
    return rows;
}

bool TfrmDefaultValues::Save()
{
    // A value still being typed is part of what is saved.
    m_grid->setCurrentIndex(QModelIndex());
    // Returns DefaultValuesFile::Save's outcome; Perform calls this and ignores the result.
    return DefaultValuesFile::Save(m_dm.TableSqlFolder(), Rows(), m_rights, m_dm.Session());
}

void TfrmDefaultValues::FormShow()
{
    TfrmCVBasicForm::FormShow();
    m_layout.RestoreOnce();
}

bool TfrmDefaultValues::CanPerform(TOperation operation, const QString& command) const
{
    return operation == TOperation::SaveTemplate;
}

void TfrmDefaultValues::Perform(TOperation operation, const QString& command)
{
    if (operation == TOperation::SaveTemplate)
        Save();
}
