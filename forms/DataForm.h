#pragma once

#include "core/ui/CVBasicForm.h"
#include "forms/FormContext.h"
#include "forms/ShownHandlers.h"

#include <QPointer>
#include <memory>

class QSplitter;
class TDataGrid;
class TDataset;
class TDatasetModel;
class TField;
class TLayoutStore;
class TRecordCard;

// The base of the data-entry screens: a record card ("cxRecordCard") over the screen's dataset and, below
// it, the list of the same rows ("cxData"). A derived screen adds its card rows in its constructor (or
// lets the card show every field), and its own rules by overriding InstallHandlers and calling the base
// first: they run after the shared rules and the base's, while the screen is shown only.
//
// Created once and then shown and hidden as the user switches work areas: the first show opens the
// dataset, every later one reads it again; hiding gives the dataset back to the shared rules alone and
// keeps the screen's layout.
class TfrmData : public TfrmCVBasicForm
{
    Q_OBJECT
public:
    TfrmData(const TFormContext& context, TDataset& dataset, QWidget* parent = nullptr);
    ~TfrmData() override;

    TDataset* NavigatorDataset() const override { return &m_dataset; }
    TDataset& Dataset() const { return m_dataset; }
    TRecordCard* Card() const { return m_card; }
    TDataGrid* List() const { return m_list; }

    // The table whose tags a record may take (empty: the screen offers every tag).
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString& table) { m_tableName = table.toUpper(); }
    bool Inserting() const { return m_inserting; }
    bool Modified() const { return m_modified; }
    bool IsShown() const { return !m_shown.IsEmpty(); }

    void FormShow() override;
    void FormHide() override;
    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

    // "<user>.<Form>Card.ini" in the profile; empty without a profile.
    QString CardLayoutFile() const;
    void CustomiseCard();
    void PrintCard();

protected:
    // Runs once, before the first show (the screen's name and rows are known by then).
    virtual void FormCreate();
    // Subscribes the base's handlers; an override calls the base first, then subscribes its own to
    // Handlers(), which are dropped when the screen is hidden.
    virtual void InstallHandlers();
    TShownHandlers& Handlers() { return m_shown; }
    // A field's change hook that holds while the screen is shown.
    void SetFieldChangeHook(TField& field, std::function<void(TField&)> hook);
    const TFormContext& Context() const { return m_context; }
    TLayoutStore& LayoutStore() const { return *m_layout; }

    // The base's handlers; derived screens chain to them.
    virtual void dfBeforePost(TDataset& dataset);
    virtual void dfStateChange(TDataset& dataset);
    virtual void dfAfterInsert(TDataset& dataset);
    virtual void dfAfterPost(TDataset& dataset);
    virtual void dfAfterCancel(TDataset& dataset);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The wheel over the list moves the current row, a row per notch, as the arrow keys would.
    void WheelRows(int notches);
    void EnsureCreated();
    void Leave();
    TFormContext m_context;
    TDataset& m_dataset;
    TRecordCard* m_card = nullptr;
    TDataGrid* m_list = nullptr;
    TDatasetModel* m_model = nullptr;
    QSplitter* m_splitter = nullptr;
    std::unique_ptr<TLayoutStore> m_layout;
    TShownHandlers m_shown;
    QStringList m_hookedFields;
    QString m_tableName;
    bool m_created = false;
    bool m_firstShow = true;
    bool m_inserting = false;
    bool m_modified = false;
    int m_wheelRemainder = 0; // eighths of a degree not yet a whole notch (fine-grained wheels)
};
