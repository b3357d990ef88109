#pragma once

#include "admin/ui/WorkAreaLayout.h"
#include "core/options/TOptionsModel.h"
#include "core/ui/CVBasicForm.h"

#include <QHash>
#include <memory>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;
class TConnection;
class TSecretStore;
class TSettings;

// "Quenvar Options & Settings": every option of the practice, the workstation and the user in one grid of
// categories, saved by "Save Settings". TOptionsModel holds the rows' values, their checks and the order
// of the save; this form gives each row its editor (named after the row) and hands edits to the model.
class TfrmOptions : public TfrmCVBasicForm
{
    Q_OBJECT
public:
    // db may be null (no practice database: nothing is written to one).
    TfrmOptions(TSettings& settings, TSecretStore& secrets, const TRights& rights, TConnection* db,
                TOptionsHost& host, QWidget* parent = nullptr);
    ~TfrmOptions() override;

    void FormShow() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

    // Reads every row from the settings into the grid.
    void LoadOptions();
    // Takes the edits still in the editors, then saves; nothing is saved while an editor holds a refused
    // value. The model's outcome, or nullopt when an edit was refused.
    std::optional<TOptionsModel::TSaveResult> SaveOptions();
    void ExpandAll();
    bool Expanded() const { return m_expanded; }

    QTreeWidget* Grid() const { return m_grid; }
    const TOptionsModel& Model() const { return *m_model; }
    // Whether the row is shown now (the accounts interface hides the rows of the others).
    bool IsRowShown(const QString& id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TEditor
    {
        const TOptionRow* Row = nullptr;
        QTreeWidgetItem* Item = nullptr;
        QWidget* Widget = nullptr; // the value's own editor, named after the row
    };
    void BuildRows();
    QWidget* MakeEditor(const TOptionRow& row);
    void FillLookup(const TOptionRow& row, QWidget* editor);
    QVariant EditorValue(const TEditor& editor) const;
    void ShowValue(const TEditor& editor, const QVariant& value);
    bool Commit(const TEditor& editor);
    bool CommitAll();
    void ApplyVisibility();
    void SetExpanded(bool expanded);

    TSettings& m_settings;
    TConnection* m_db;
    std::unique_ptr<TOptionsModel> m_model;
    QTreeWidget* m_grid = nullptr;
    QList<TEditor> m_editors;
    QHash<QString, QTreeWidgetItem*> m_categories;
    bool m_loading = false;
    bool m_expanded = false;
    TWorkAreaLayout m_layout;
};
