/*
 * Builds a small modal-style prompt for one line of text. The constructor sizes everything from
 * the average character width of the font it ends up with, so the layout scales with the user's
 * font. Value reads the edit afterwards. setVisible places the dialog like a message box each time
 * it goes from hidden to shown, relative to the main window.
 */
#include "core/ui/AskTextDialog.h"

#include "core/ui/MessageText.h"
#include "core/ui/WindowPlacement.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Measured in average characters of the dialog's font, so that the prompt has the same room whatever
// font the user chose.
constexpr int WidthInCharacters = 45;
constexpr int MarginInCharacters = 2;

} // namespace

TdlgAskText::TdlgAskText(const QString& caption, const QString& prompt, const QString& value,
                         QWidget* mainWindow)
    : QDialog(IsMainWindowShown(mainWindow) ? mainWindow : nullptr), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("dlgAskText"));
    setWindowTitle(caption);
    if (IsMainWindowShown(mainWindow))
        setFont(mainWindow->font());

    m_prompt = new QLabel(WithLineBreaks(prompt), this);
    m_prompt->setObjectName(QStringLiteral("lblPrompt"));
    // Plain text keeps markup-like characters in the prompt from being read as rich text.
    m_prompt->setTextFormat(Qt::PlainText);
    m_prompt->setWordWrap(true);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edtValue"));
    // The limit is set before the text, so a longer preset value is cut to 255 characters.
    m_edit->setMaxLength(MaxLength);
    m_edit->setText(value);
    // The whole preset value is selected, so typing replaces it.
    m_edit->selectAll();
    // A mnemonic in the prompt moves focus to the edit.
    m_prompt->setBuddy(m_edit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // This is measured after setFont, so the main window's font decides the unit. For example, an
    // average width of 7 gives a 315-pixel dialog with 14-pixel margins.
    const int unit = fontMetrics().averageCharWidth();
    auto* layout = new QVBoxLayout(this);
    const int margin = MarginInCharacters * unit;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addSpacing(unit);
    layout->addWidget(buttons);

    const int width = WidthInCharacters * unit;
    setFixedWidth(width);
    // The wrapped prompt's height depends on the width, so the height is worked out for the fixed
    // width where the layout supports it.
    setFixedHeight(layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                               : layout->totalSizeHint().height());
    m_edit->setFocus();
}

void TdlgAskText::SetMasked(bool masked)
{
    m_edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

QString TdlgAskText::Value() const
{
    return m_edit->text();
}

void TdlgAskText::setVisible(bool visible)
{
    // Placement happens only when the dialog is first shown or shown again, not on repeated show
    // calls. m_mainWindow is null if the main window has been destroyed.
    if (visible && !isVisible())
        PlaceLikeMessage(this, m_mainWindow);
    QDialog::setVisible(visible);
}
