/*
 * Shows a TPageSetup for editing in millimetres and hands it back in twips. The constructor builds
 * the form and loads the given set-up through Show before it connects the paper and orientation
 * handlers, so loading never triggers them. Choosing a named paper fills the sizes for the current
 * orientation, and toggling the orientation swaps width and height. PageSetup reads the spin boxes
 * back and passes the result through TPageSetup::Bounded. Edit runs the dialog modally and writes
 * the set-up back only on OK.
 */
#include "widgets/TRichTextPageSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A named paper size, with both sides in millimetres and the width always the shorter side.
struct TPaper
{
    const char* Name;
    double Width; // mm, upright
    double Height;
};

// The combo box lists these in this order and adds "Custom" after them, so the index equal to the
// array's size means Custom.
const TPaper Papers[] = {
    {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}};

// 1440 twips to the inch, 25.4 mm to the inch: 11906 twips gives 11906 × 25.4 / 1440 ≈ 210.0 mm.
double Millimetres(int twips)
{
    return twips * 25.4 / 1440.0;
}

// The inverse of Millimetres, rounded to a whole twip: 210 mm gives 11905.5, which qRound turns
// into 11906.
int Twips(double millimetres)
{
    return qRound(millimetres * 1440.0 / 25.4);
}

// A millimetre spin box from 0 to the given maximum with one decimal place, found by its
// objectName.
QDoubleSpinBox* Spin(QWidget* parent, const char* name, double maximum)
{
    auto* spin = new QDoubleSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setDecimals(1);
    spin->setRange(0, maximum);
    spin->setSuffix(QStringLiteral(" mm"));
    return spin;
}

} // namespace

TRichTextPageSetupDialog::TRichTextPageSetupDialog(const TPageSetup& page, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Page Setup"));
    auto* form = new QFormLayout;
    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("paperSize"));
    for (const TPaper& paper : Papers)
        m_paper->addItem(QLatin1String(paper.Name));
    m_paper->addItem(tr("Custom"));
    m_width = Spin(this, "paperWidth", 2000);
    m_height = Spin(this, "paperHeight", 2000);
    m_portrait = new QRadioButton(tr("Portrait"), this);
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape = new QRadioButton(tr("Landscape"), this);
    m_landscape->setObjectName(QStringLiteral("landscape"));
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    m_left = Spin(this, "marginLeft", 1000);
    m_right = Spin(this, "marginRight", 1000);
    m_top = Spin(this, "marginTop", 1000);
    m_bottom = Spin(this, "marginBottom", 1000);
    form->addRow(tr("Paper:"), m_paper);
    form->addRow(tr("Width:"), m_width);
    form->addRow(tr("Height:"), m_height);
    form->addRow(tr("Orientation:"), orientation);
    form->addRow(tr("Left margin:"), m_left);
    form->addRow(tr("Right margin:"), m_right);
    form->addRow(tr("Top margin:"), m_top);
    form->addRow(tr("Bottom margin:"), m_bottom);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Loading comes before the connects below, so setting the values does not fire PaperChosen or
    // the swap.
    Show(page.Bounded());
    connect(m_paper, &QComboBox::activated, this, &TRichTextPageSetupDialog::PaperChosen);
    // Puts the longer side into the width for landscape and the shorter into it for portrait. The
    // radio buttons are exclusive, so toggled fires on the landscape button whichever way the
    // choice goes.
    const auto swap = [this](bool landscape) {
        const double longer = std::max(m_width->value(), m_height->value());
        const double shorter = std::min(m_width->value(), m_height->value());
        m_width->setValue(landscape ? longer : shorter);
        m_height->setValue(landscape ? shorter : longer);
    };
    connect(m_landscape, &QRadioButton::toggled, this, swap);
}

void TRichTextPageSetupDialog::Show(const TPageSetup& page)
{
    m_width->setValue(Millimetres(page.PaperWidth));
    m_height->setValue(Millimetres(page.PaperHeight));
    // A set-up counts as landscape when it says so or when its paper is wider than it is tall.
    const bool landscape = page.Landscape || page.PaperWidth > page.PaperHeight;
    // Signals of the landscape button are held back so that setting the orientation cannot start a
    // swap of the sizes being loaded.
    m_landscape->blockSignals(true);
    (landscape ? m_landscape : m_portrait)->setChecked(true);
    m_landscape->blockSignals(false);
    const double shorter = std::min(m_width->value(), m_height->value());
    const double longer = std::max(m_width->value(), m_height->value());
    // The paper is matched by its sides sorted shorter and longer, each within 1 mm, so a
    // landscape Letter of 279.4 × 215.9 still finds Letter. With no match the index stays at the
    // Custom entry.
    int index = int(std::size(Papers));
    for (int i = 0; i < int(std::size(Papers)); ++i)
        if (qAbs(Papers[i].Width - shorter) < 1 && qAbs(Papers[i].Height - longer) < 1)
            index = i;
    m_paper->setCurrentIndex(index);
    m_left->setValue(Millimetres(page.MarginLeft));
    m_right->setValue(Millimetres(page.MarginRight));
    m_top->setValue(Millimetres(page.MarginTop));
    m_bottom->setValue(Millimetres(page.MarginBottom));
}

void TRichTextPageSetupDialog::PaperChosen(int index)
{
    // Custom, or no selection, keeps the sizes as they are typed.
    if (index < 0 || index >= int(std::size(Papers)))
        return;
    const bool landscape = m_landscape->isChecked();
    m_width->setValue(landscape ? Papers[index].Height : Papers[index].Width);
    m_height->setValue(landscape ? Papers[index].Width : Papers[index].Height);
}

TPageSetup TRichTextPageSetupDialog::PageSetup() const
{
    TPageSetup page;
    page.PaperWidth = Twips(m_width->value());
    page.PaperHeight = Twips(m_height->value());
    page.Landscape = m_landscape->isChecked();
    page.MarginLeft = Twips(m_left->value());
    page.MarginRight = Twips(m_right->value());
    page.MarginTop = Twips(m_top->value());
    page.MarginBottom = Twips(m_bottom->value());
    return page.Bounded();
}

// Runs the dialog modally. The page is overwritten only when the dialog is accepted; Cancel leaves
// it untouched and returns false.
bool TRichTextPageSetupDialog::Edit(QWidget* parent, TPageSetup& page)
{
    TRichTextPageSetupDialog dialog(page, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    page = dialog.PageSetup();
    return true;
}
