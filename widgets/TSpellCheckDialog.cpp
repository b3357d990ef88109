/*
 * Asks the user about one misspelt word in a modal dialog and reports the choice. The constructor
 * lays out the read-only word, an editable replacement and the suggestion list in a grid, with a
 * column of buttons beside them. Each button, and a double-click on a suggestion, goes through
 * Finish, which records the choice and the replacement before closing. Ask builds, runs and reads
 * the dialog in one call. Closing it any other way, such as with Escape, never reaches Finish, so
 * the answer keeps its default: Cancel with an empty replacement.
 */
#include "widgets/TSpellCheckDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSpellCheckDialog::TSpellCheckDialog(const QString& word, const QStringList& suggestions, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Spelling"));
    auto* grid = new QGridLayout(this);
    auto* notFound = new QLineEdit(word, this);
    notFound->setReadOnly(true);
    notFound->setObjectName(QStringLiteral("notInDictionary"));
    // Starts at the first suggestion, or at the word itself when there are none, so Change with no
    // suggestions and no edit gives back the word unchanged.
    m_replacement = new QLineEdit(suggestions.value(0, word), this);
    m_replacement->setObjectName(QStringLiteral("changeTo"));
    m_suggestions = new QListWidget(this);
    m_suggestions->setObjectName(QStringLiteral("suggestions"));
    m_suggestions->addItems(suggestions);
    // The row is set before the connection below exists, so no signal fires; the replacement
    // already holds the same text.
    if (!suggestions.isEmpty())
        m_suggestions->setCurrentRow(0);
    // Picking a suggestion overwrites whatever was typed into Change To.
    connect(m_suggestions, &QListWidget::currentTextChanged, m_replacement, &QLineEdit::setText);
    // A double-click answers Change with the Change To field, which picking the row has already
    // filled.
    connect(m_suggestions, &QListWidget::itemDoubleClicked, this, [this] { Finish(TAnswer::Change); });

    grid->addWidget(new QLabel(tr("Not in Dictionary:"), this), 0, 0);
    grid->addWidget(notFound, 0, 1);
    grid->addWidget(new QLabel(tr("Change To:"), this), 1, 0);
    grid->addWidget(m_replacement, 1, 1);
    grid->addWidget(new QLabel(tr("Suggestions:"), this), 2, 0, Qt::AlignTop);
    grid->addWidget(m_suggestions, 2, 1);

    auto* buttons = new QVBoxLayout;
    // The kind is captured by value for each button. The object names give each control a fixed
    // name to find it by.
    const auto button = [&](const QString& caption, const char* name, TAnswer::TKind kind) {
        auto* push = new QPushButton(caption, this);
        push->setObjectName(QLatin1String(name));
        connect(push, &QPushButton::clicked, this, [this, kind] { Finish(kind); });
        buttons->addWidget(push);
        return push;
    };
    // As the default button, Change is the answer Enter gives.
    button(tr("&Change"), "change", TAnswer::Change)->setDefault(true);
    button(tr("Change A&ll"), "changeAll", TAnswer::ChangeAll);
    button(tr("&Ignore"), "ignore", TAnswer::Ignore);
    button(tr("I&gnore All"), "ignoreAll", TAnswer::IgnoreAll);
    button(tr("&Add"), "add", TAnswer::Add);
    button(tr("Cancel"), "cancel", TAnswer::Cancel);
    buttons->addStretch();
    // The button column spans all three rows of the grid.
    grid->addLayout(buttons, 0, 2, 3, 1);
}

void TSpellCheckDialog::Finish(TAnswer::TKind kind)
{
    // The replacement is recorded for every answer, even ones that do not use it.
    m_answer.Kind = kind;
    m_answer.Replacement = m_replacement->text();
    if (kind == TAnswer::Cancel)
        reject();
    else
        accept();
}

TSpellCheckDialog::TAnswer TSpellCheckDialog::Ask(QWidget* parent, const QString& word,
                                                  const QStringList& suggestions)
{
    TSpellCheckDialog dialog(word, suggestions, parent);
    dialog.exec();
    return dialog.Answer();
}
