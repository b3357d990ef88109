#pragma once

#include "claims/ui/BatchScreens.h"
#include "core/ui/CVBasicForm.h"

#include <QHash>
#include <QStringList>

class QLabel;
class QTreeWidget;

// A batch file line by line above, the chosen line's fields with their labels below: where a value
// that the programme refused sits in the file.
class TfrmParseBatch : public TfrmCVBasicForm
{
    Q_OBJECT
public:
    // Reads the segment labels (MSH.xml to Z15.xml) from the context's XML folder; a missing or damaged
    // label file stops the view from opening, with its reason.
    TfrmParseBatch(const TBatchScreenContext& context, QWidget* parent = nullptr);

    void FormShow() override;

    // Reads the file into the upper list and breaks up its first line; false after the error box.
    bool LoadFile(const QString& path);
    void SelectLine(int row);
    QTreeWidget* Records() const { return m_records; }
    QTreeWidget* Fields() const { return m_fields; }
    QString Header() const;

    static const QStringList& SegmentNames();

private:
    void BreakUp(const QString& line);

    TBatchScreenContext m_context;
    QHash<QString, QStringList> m_labels; // by segment name, upper case
    QLabel* m_header = nullptr;
    QTreeWidget* m_records = nullptr;
    QTreeWidget* m_fields = nullptr;
};
