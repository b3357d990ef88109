#include "core/ui/CVBasicForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmCVBasicForm::TfrmCVBasicForm(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("cxHeader"));
    strip->setAutoFillBackground(true);
    strip->setBackgroundRole(QPalette::Mid);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 2, 6, 2);
    m_header = new QLabel(strip);
    m_header->setObjectName(QStringLiteral("cxHeaderCaption"));
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    m_headerNote = new QLabel(strip);
    m_headerNote->setObjectName(QStringLiteral("cxHeaderNote"));
    stripLayout->addWidget(m_header);
    stripLayout->addStretch(1);
    stripLayout->addWidget(m_headerNote);
    layout->addWidget(strip);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("pnlBody"));
    layout->addWidget(m_body, 1);
}

void TfrmCVBasicForm::FormShow()
{
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr)
        setFont(window->font());
    m_header->setText(windowTitle());
    SetToolBar();
}

void TfrmCVBasicForm::SetToolBar()
{
    if (m_host)
        m_host->ShowCommandGroups(m_groups);
}

void TfrmCVBasicForm::SetHeaderNote(const QString& text)
{
    m_headerNote->setText(text);
}
