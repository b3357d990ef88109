/*
 * Asks where a scanned document goes, with External File checked at the start and Database as the
 * other choice. OK accepts the dialog and Cancel rejects it. Target reads the choice once the
 * dialog has closed.
 */
#include "clients/ui/ScanToDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TdlgScanTo::TdlgScanTo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgScanTo"));
    setWindowTitle(QStringLiteral("Scan Document To:"));
    m_file = new QRadioButton(QStringLiteral("External File"), this);
    m_file->setObjectName(QStringLiteral("rbExternalFile"));
    m_file->setChecked(true);
    m_database = new QRadioButton(QStringLiteral("Database"), this);
    m_database->setObjectName(QStringLiteral("rbDatabase"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Both buttons take the wider button's width so that they match.
    const int width = std::max(ok->sizeHint().width(), cancel->sizeHint().width());
    ok->setFixedWidth(width);
    cancel->setFixedWidth(width);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_file);
    layout->addWidget(m_database);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The width is fixed at 223 pixels; only the height follows the layout.
    setFixedWidth(223);
}

TScanTarget TdlgScanTo::Target() const
{
    // Only the Database button is tested, so any state without it checked gives ExternalFile.
    return m_database->isChecked() ? TScanTarget::Database : TScanTarget::ExternalFile;
}
