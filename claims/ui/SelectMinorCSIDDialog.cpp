/*
 * Builds a modal picker of Minor CSIDs from a dataset. The list is read once, when the dialog is
 * made. Each entry shows the CSID, with its description when there is one, and stores the bare
 * CSID as its data. The box is editable, so MinorCsid resolves typed text back to an entry's CSID
 * where it can.
 */
#include "claims/ui/SelectMinorCSIDDialog.h"

#include "core/data/TDataset.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TdlgSelectMinorCSID::TdlgSelectMinorCSID(TDataset& csids, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSelectMinorCSID"));
    setWindowTitle(QStringLiteral("Select Minor CSID"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Select Minor CSID/Provider Number"), this);
    label->setObjectName(QStringLiteral("lblMinorCSID"));
    layout->addWidget(label);
    m_lookup = new QComboBox(this);
    m_lookup->setObjectName(QStringLiteral("lcbMinorCSID"));
    // The box is editable but NoInsert keeps typed text from being added to the list.
    m_lookup->setEditable(true);
    m_lookup->setInsertPolicy(QComboBox::NoInsert);
    if (!csids.IsOpen())
        csids.Open();
    // Each row becomes one entry: "CSID  -  description" for display, or the bare CSID when the
    // description is empty, with the CSID as its data.
    for (bool row = csids.First(); row; row = csids.Next()) {
        const QString csid = csids.FieldValue(QStringLiteral("MINOR_CSID")).toString();
        const QString description = csids.FieldValue(QStringLiteral("DESCRIPTION")).toString();
        m_lookup->addItem(description.isEmpty() ? csid : csid + QStringLiteral("  -  ") + description, csid);
    }
    m_lookup->setMinimumContentsLength(30);
    layout->addWidget(m_lookup);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TdlgSelectMinorCSID::MinorCsid() const
{
    // A typed value that is no entry of the list goes back as typed: the preparation refuses it.
    const int index = m_lookup->findText(m_lookup->currentText(), Qt::MatchFixedString);
    if (index >= 0)
        return m_lookup->itemData(index).toString();
    // Typing just the CSID of an entry that has a description does not match its display text, so
    // the stored CSIDs are searched next.
    const int byKey = m_lookup->findData(m_lookup->currentText().trimmed());
    return byKey >= 0 ? m_lookup->itemData(byKey).toString() : m_lookup->currentText().trimmed();
}

void TdlgSelectMinorCSID::SetMinorCsid(const QString& csid)
{
    int index = -1;
    // The comparison ignores case, and the loop runs to the end, so the last matching entry is the
    // one chosen.
    for (int i = 0; i < m_lookup->count(); ++i)
        if (m_lookup->itemData(i).toString().compare(csid, Qt::CaseInsensitive) == 0)
            index = i;
    if (index >= 0)
        m_lookup->setCurrentIndex(index);
    else
        m_lookup->setEditText(csid);
}
