#pragma once

#include "forms/logic/LabelSheet.h"

#include <QDialog>

class QSpinBox;
class TDataset;
class TSettings;
struct TFormContext;

// "  Label Settings": the label sheet (labels down and across, the page's top margin) and, for this run,
// where on the sheet to start and how often to print each label. Every change keeps the values within
// the sheet; mailing labels keep their copies as they are.
class TfrmLabels : public QDialog
{
    Q_OBJECT
public:
    TfrmLabels(const TLabelSettings& settings, bool mailing, QWidget* parent = nullptr);

    TLabelSettings Settings() const { return m_settings; }

private:
    void Changed();
    TLabelSettings m_settings;
    bool m_mailing;
    bool m_updating = false;
    QSpinBox* m_down = nullptr;
    QSpinBox* m_across = nullptr;
    QSpinBox* m_margin = nullptr;
    QSpinBox* m_column = nullptr;
    QSpinBox* m_row = nullptr;
    QSpinBox* m_copies = nullptr;
};

// The sheet values of the practice's label settings, read once from the settings and kept for the rest of
// the run (the options dialog saves them).
TLabelSettings& ProgramLabelSettings(const TSettings* settings);

// Asks for the label settings of a run (false on "&Cancel"), then shows the labels in the print preview,
// from which they are printed. With no labels: "There are no records to process!" and nothing else.
bool PreviewLabels(QWidget* parent, const TSettings* settings, const QList<QStringList>& labels,
                   bool mailing);

// "Address Label" on a list: the label of the list's current row (its supplier's, for devices and order
// forms), after the label settings. Nothing happens without a current row or an address.
void PrintRecordLabel(QWidget* parent, const TFormContext& context, TDataset& list, const QString& table);
