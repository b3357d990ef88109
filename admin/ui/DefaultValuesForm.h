#pragma once

#include "admin/ui/WorkAreaLayout.h"
#include "core/options/DefaultValuesFile.h"
#include "core/rights/TRights.h"
#include "core/ui/CVBasicForm.h"

class QTableWidget;
class TdmData;
class TSettings;

// "Default Values": the value every new row of a column or domain starts with, one row each, as
// "Defaults.txt" in the table SQL folder keeps them. Saving makes them the list of this run at once;
// only an administrator may save them, since they reach every workstation.
class TfrmDefaultValues : public TfrmCVBasicForm
{
    Q_OBJECT
public:
    TfrmDefaultValues(TdmData& dm, const TSettings& settings, const TRights& rights,
                      QWidget* parent = nullptr);
    ~TfrmDefaultValues() override;

    void FormShow() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

    QTableWidget* Grid() const { return m_grid; }
    DefaultValuesFile::TRows Rows() const;
    bool Save();

private:
    void ShowRows(const DefaultValuesFile::TRows& rows);

    TdmData& m_dm;
    TRights m_rights;
    QTableWidget* m_grid = nullptr;
    TWorkAreaLayout m_layout;
};
