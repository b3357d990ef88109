#include "core/ui/CVBasicForm.h"

#include "core/shell/Appearance.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmCVBasicForm::TfrmCVBasicForm(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = m_strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("cxHeader"));
    strip->setAutoFillBackground(true);
    strip->setBackgroundRole(QPalette::Mid);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 0, 6, 0);
    m_header = new QLabel(strip);
    m_header->setObjectName(QStringLiteral("cxHeaderCaption"));
    m_headerNote = new QLabel(strip);
    m_headerNote->setObjectName(QStringLiteral("cxHeaderNote"));
    stripLayout->addWidget(m_header);
    stripLayout->addStretch(1);
    stripLayout->addWidget(m_headerNote);
    layout->addWidget(strip);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("pnlBody"));
    layout->addWidget(m_body, 1);
    ApplyFont(font());
}

void TfrmCVBasicForm::FormShow()
{
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr)
        ApplyFont(window->font());
    m_header->setText(windowTitle());
    SetToolBar();
}

void TfrmCVBasicForm::ApplyFont(const QFont& font)
{
    // Under a style sheet a widget keeps the font it was polished with rather than following its form's, so
    // the form's widgets that show the default or the previous font are given the new one; a font chosen on
    // purpose stays.
    const QFont previous = this->font();
    setFont(font);
    for (QWidget* widget : findChildren<QWidget*>())
        if (widget != m_header && (widget->font() == previous || widget->font() == QApplication::font()))
            widget->setFont(font);
    QFont bold = font;
    bold.setBold(true);
    m_header->setFont(bold);
    m_headerNote->setFont(font);
    m_strip->setFixedHeight(TitleStripHeight(font.pointSize(), QFontMetrics(bold).height()));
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
