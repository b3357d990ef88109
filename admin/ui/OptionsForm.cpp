/*
 * Builds the options grid from OptionRows: one tree row per option under nested category rows,
 * each with its own editor widget, and moves values between those widgets and TOptionsModel. The
 * constructor runs BuildRows, which creates the editors and wires their edit signals to Commit. It
 * then runs LoadOptions, which fills lookups and shows each model value while m_loading keeps
 * those changes made by code from committing. Commit sends one changed value to the model and puts
 * the held value back when the model refuses; SaveOptions commits every editor before the model
 * saves. m_editors ties each option row to its tree item and its value widget, and every later
 * step reads it.
 */
#include "admin/ui/OptionsForm.h"

#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using E = TOptionEditor;

// The lookups of the grid: value and caption, in the order offered.
QList<QPair<QString, QString>> LookupItems(TConnection& db, const QString& rowId)
{
    // Only four lookup rows have a query; any other id gets an empty list without touching the
    // database.
    QString sql;
    if (rowId == QLatin1String("WordLists"))
        sql = QStringLiteral("SELECT CODE, COALESCE(DESCRIPTION, CODE) FROM WORD_LISTS ORDER BY CODE");
    else if (rowId == QLatin1String("ServiceProvider"))
        sql = QStringLiteral("SELECT PROVIDER_NUMBER, COALESCE(TRADING_NAME, COMPANY, PROVIDER_NUMBER) "
                             "FROM PROVIDER_NUMBERS WHERE IS_ACTIVE = 'T' ORDER BY PROVIDER_NUMBER");
    else if (rowId == QLatin1String("MinorCSID"))
        sql = QStringLiteral("SELECT DISTINCT MINOR_CSID, MINOR_CSID FROM MINOR_CSIDS WHERE IS_ACTIVE = 'T' "
                             "ORDER BY 1");
    else if (rowId == QLatin1String("DefaultLabel"))
        sql = QStringLiteral("SELECT COLOUR, COALESCE(CAPTION, COLOUR) FROM CALENDAR_LABELS "
                             "ORDER BY LIST_ORDER, COLOUR");
    QList<QPair<QString, QString>> items;
    if (sql.isEmpty())
        return items;
    // The lookup only reads, so its transaction is opened read-only.
    TTransaction::TOptions options;
    options.ReadOnly = true;
    TTransaction tr(db, options);
    TStatement st(tr, sql);
    st.Execute();
    while (st.Next())
        items.append({st.Value(0).toString().trimmed(), st.Value(1).toString().trimmed()});
    return items;
}

bool TableExists(TConnection& db, const QString& table)
{
    TTransaction tr(db);
    TStatement st(tr, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"));
    st.SetParam(QStringLiteral("NAME"), table);
    // The result is false when no row comes back as well as when the count is zero; the table name
    // must match the stored relation name exactly.
    return st.ExecuteAndFetch() && st.Value(0).toLongLong() > 0;
}

QString ChoiceCaption(const QString& choice)
{
    // The empty choice reads "(None)"; a choice not in this table is shown as it stands.
    static const QHash<QString, QString> captions{{"", "(None)"},
                                                  {"frmSearch", "Search for Client"},
                                                  {"frmCalendar", "Calendar"},
                                                  {"frmDetails", "Client Details"}};
    return captions.value(choice, choice);
}

// A value editor with a button beside it that fills it (a font, a file, a folder).
QWidget* WithButton(QLineEdit* edit, QWidget* parent, const std::function<void()>& choose)
{
    // The box takes the line edit as its child, so the caller puts the box in the grid while the
    // line edit stays the value's editor.
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit->setParent(box);
    layout->addWidget(edit, 1);
    auto* button = new QToolButton(box);
    button->setObjectName(edit->objectName() + QStringLiteral("Button"));
    button->setText(QStringLiteral("…"));
    // The box is the connection's context, so the chooser is disconnected when the box is
    // destroyed.
    QObject::connect(button, &QToolButton::clicked, box, choose);
    layout->addWidget(button);
    return box;
}

} // namespace

TfrmOptions::TfrmOptions(TSettings& settings, TSecretStore& secrets, const TRights& rights, TConnection* db,
                         TOptionsHost& host, QWidget* parent)
    : TfrmCVBasicForm(parent), m_settings(settings), m_db(db),
      m_model(std::make_unique<TOptionsModel>(settings, secrets, rights, db, host)),
      m_layout(this, QStringLiteral("frmOptions"), settings)
{
    setWindowTitle(QStringLiteral("Quenvar Options & Settings"));
    SetHelpKeyword(QStringLiteral("Options"));
    SetCommandGroups(TCommandGroups::SetFor(QStringLiteral("TfrmOptions")));
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTreeWidget(Body());
    m_grid->setObjectName(QStringLiteral("cxOptions"));
    m_grid->setColumnCount(2);
    m_grid->setHeaderLabels({QStringLiteral("Setting"), QStringLiteral("Value")});
    m_grid->header()->setObjectName(QStringLiteral("cxOptionsHeader"));
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setIndentation(14);
    m_grid->setColumnWidth(0, 300);
    // Row lines are drawn through a style sheet only when the card-lines setting is on.
    if (m_settings.ReadBool(Setting::ShowLinesInCards))
        m_grid->setStyleSheet(QStringLiteral("QTreeView::item { border-bottom: 1px solid palette(mid); "
                                             "border-right: 1px solid palette(mid); }"));
    layout->addWidget(m_grid);
    m_layout.Store().AddHeader(m_grid->header());
    // BuildRows must run before LoadOptions, which walks m_editors to fill and show every row.
    BuildRows();
    LoadOptions();
}

TfrmOptions::~TfrmOptions()
{
    m_layout.Save();
}

void TfrmOptions::BuildRows()
{
    // Hidden rows get no tree row and no entry in m_editors, so this form neither loads nor
    // commits them.
    for (const TOptionRow& row : OptionRows()) {
        if (row.Hidden)
            continue;
        // "Database & Analysis/Server" is the category "Server" inside "Database & Analysis".
        QTreeWidgetItem* parent = nullptr;
        QString path;
        // Each category is keyed by its full path, so a "Server" under two different parents makes
        // two rows, while a parent shared by several options is created once.
        for (const QString& part : QString::fromUtf8(row.Category).split(QLatin1Char('/'))) {
            path += (path.isEmpty() ? QString() : QStringLiteral("/")) + part;
            QTreeWidgetItem*& category = m_categories[path];
            if (!category) {
                category = parent ? new QTreeWidgetItem(parent, QStringList{part})
                                  : new QTreeWidgetItem(m_grid, QStringList{part});
                QFont bold = category->font(0);
                bold.setBold(true);
                category->setFont(0, bold);
                category->setFirstColumnSpanned(true);
            }
            parent = category;
        }
        auto* item = new QTreeWidgetItem(parent, QStringList{QString::fromUtf8(row.Caption)});
        QWidget* editor = MakeEditor(row);
        QWidget* shown = editor;
        const QString caption = QString::fromUtf8(row.Caption);
        // Font, file and folder rows show the line edit inside a box with a chooser button;
        // m_editors still keeps the line edit itself, which EditorValue and ShowValue read.
        if (row.Editor == E::Font || row.Editor == E::File || row.Editor == E::Folder) {
            auto* edit = static_cast<QLineEdit*>(editor);
            shown = WithButton(edit, m_grid, [this, edit, row, caption] {
                QString chosen;
                if (row.Editor == E::Font) {
                    // A font is stored as "family,size": "Arial,10" gives comma 5, family "Arial"
                    // and size 10. Without a comma, left(-1) keeps the whole text as the family,
                    // and size -1 leaves the point size to the font's default.
                    const int comma = edit->text().lastIndexOf(QLatin1Char(','));
                    QFont font(edit->text().left(comma),
                               comma < 0 ? -1 : edit->text().mid(comma + 1).toInt());
                    bool ok = false;
                    const QFont picked =
                        QFontDialog::getFont(&ok, font, this, QStringLiteral("Select ") + caption);
                    if (ok)
                        chosen = picked.family() + QLatin1Char(',') + QString::number(picked.pointSize());
                } else if (row.Editor == E::Folder) {
                    chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Select ") + caption,
                                                               edit->text());
                } else {
                    // Only the row with id "Database" filters to .fdb files.
                    const QString filter = qstrcmp(row.Id, "Database") == 0
                                               ? QStringLiteral("Firebird Database Files (*.fdb)")
                                               : QStringLiteral("All files (*)");
                    chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Select ") + caption,
                                                          edit->text(), filter);
                }
                // An empty result means the dialog was cancelled, and the text stays. setText does
                // not emit editingFinished, so it is emitted here to run the same commit as
                // typing.
                if (!chosen.isEmpty()) {
                    edit->setText(chosen);
                    emit edit->editingFinished();
                }
            });
        }
        m_grid->setItemWidget(item, 1, shown);
        m_editors.append({&row, item, editor});
    }
    // Each commit lambda holds the address of its element in m_editors, so the list must not grow
    // after this loop.
    for (const TEditor& editor : m_editors) {
        const TEditor* ref = &editor;
        auto commit = [this, ref] {
            // While m_loading is set, changes made by ShowValue or LoadOptions are not sent back
            // to the model.
            if (!m_loading)
                RunGuarded([this, ref] { Commit(*ref); });
        };
        // Check boxes commit on every toggle; number and time editors, both QAbstractSpinBox,
        // commit when editing finishes.
        if (auto* check = qobject_cast<QCheckBox*>(editor.Widget))
            connect(check, &QCheckBox::toggled, this, commit);
        else if (auto* combo = qobject_cast<QComboBox*>(editor.Widget)) {
            // An editable combo commits when its typed text is finished as well as when an item is
            // picked.
            if (combo->isEditable())
                connect(combo->lineEdit(), &QLineEdit::editingFinished, this, commit);
            connect(combo, &QComboBox::activated, this, commit);
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor.Widget))
            connect(spin, &QAbstractSpinBox::editingFinished, this, commit);
        else if (auto* edit = qobject_cast<QLineEdit*>(editor.Widget))
            connect(edit, &QLineEdit::editingFinished, this, commit);
    }
    // The grid starts collapsed; FormShow applies m_expanded again so the action's caption matches
    // the tree.
    SetExpanded(false);
}

QWidget* TfrmOptions::MakeEditor(const TOptionRow& row)
{
    QWidget* editor = nullptr;
    switch (row.Editor) {
    case E::Check:
        editor = new QCheckBox(m_grid);
        break;
    case E::Spin: {
        auto* spin = new QSpinBox(m_grid);
        spin->setRange(row.Minimum, row.Maximum);
        spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        editor = spin;
        break;
    }
    case E::Time: {
        auto* time = new QTimeEdit(m_grid);
        time->setDisplayFormat(QStringLiteral("hh:mm"));
        editor = time;
        break;
    }
    case E::Radio:
    case E::List:
    case E::Lookup: {
        auto* combo = new QComboBox(m_grid);
        // Lookup rows are always editable, since the database may give no list; Radio and List
        // rows take typed text only when the row is FreeText.
        combo->setEditable(row.Editor == E::Lookup || row.FreeText);
        editor = combo;
        break;
    }
    case E::Password: {
        auto* edit = new QLineEdit(m_grid);
        edit->setEchoMode(QLineEdit::Password);
        // With no context menu, the password cannot be copied out through one.
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        editor = edit;
        break;
    }
    default:
        editor = new QLineEdit(m_grid);
        break;
    }
    // The editor is named after the row, so a row's widget can be found by its name.
    editor->setObjectName(row.Name());
    // Scrolling the grid must not change the values the wheel passes over.
    if (qobject_cast<QAbstractSpinBox*>(editor) || qobject_cast<QComboBox*>(editor)) {
        // StrongFocus keeps a wheel turn from focusing the editor, so the event filter below sees
        // the wheel while the editor is still unfocused.
        editor->setFocusPolicy(Qt::StrongFocus);
        editor->installEventFilter(this);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setFrame(false);
    return editor;
}

bool TfrmOptions::eventFilter(QObject* watched, QEvent* event)
{
    // A wheel over an unfocused spin or combo editor is sent to the grid's viewport, which
    // scrolls. Returning true keeps the editor from changing its value; once the editor has focus,
    // the wheel edits it as usual.
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        !static_cast<QWidget*>(watched)->hasFocus()) {
        QCoreApplication::sendEvent(m_grid->viewport(), event);
        return true;
    }
    return TfrmCVBasicForm::eventFilter(watched, event);
}

void TfrmOptions::FillLookup(const TOptionRow& row, QWidget* widget)
{
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (!combo)
        return;
    // Clearing first lets LoadOptions refill the list on every load without duplicates.
    combo->clear();
    if (row.Editor == E::Lookup) {
        // Without an open database the lookup stays empty, and the editable combo takes typed
        // text.
        if (!m_db || !m_db->IsOpen())
            return;
        // A list the practice's database cannot give leaves the row to be typed.
        RunGuarded([&] {
            for (const auto& [value, caption] : LookupItems(*m_db, row.Name()))
                combo->addItem(caption == value ? value : value + QStringLiteral(" - ") + caption, value);
        });
        return;
    }
    // Other lists come from the model's choices, captioned through ChoiceCaption.
    for (const QString& choice : m_model->Choices(row.Name()))
        combo->addItem(ChoiceCaption(choice), choice);
}

void TfrmOptions::LoadOptions()
{
    m_loading = true;
    // The guard clears m_loading on every exit, including an exception from the model.
    const auto done = qScopeGuard([this] { m_loading = false; });
    bool cancelledReasons = false;
    // The model is told whether the CALENDAR_CANCELLED table exists; with no open database the
    // flag stays false.
    if (m_db && m_db->IsOpen())
        RunGuarded([&] { cancelledReasons = TableExists(*m_db, QStringLiteral("CALENDAR_CANCELLED")); });
    m_model->Load(cancelledReasons);
    for (const TEditor& editor : m_editors) {
        // Lookups are filled before the value is shown, so ShowValue can find the value among the
        // items.
        FillLookup(*editor.Row, editor.Widget);
        ShowValue(editor, m_model->Value(editor.Row->Name()));
    }
    // Which rows are visible depends on the loaded values, so visibility is applied last.
    ApplyVisibility();
}

QVariant TfrmOptions::EditorValue(const TEditor& editor) const
{
    QWidget* w = editor.Widget;
    if (auto* check = qobject_cast<QCheckBox*>(w))
        return check->isChecked();
    if (auto* time = qobject_cast<QTimeEdit*>(w))
        return time->time();
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        return spin->value();
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // If the shown text is one of the items' captions, that item's data is the value, so
        // picking "ABC - Acme" gives "ABC". Typed text that matches no item is returned trimmed.
        const int index = combo->findText(combo->currentText());
        if (index >= 0 && combo->currentText() == combo->itemText(index))
            return combo->itemData(index).toString();
        return combo->currentText().trimmed();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    return {};
}

void TfrmOptions::ShowValue(const TEditor& editor, const QVariant& value)
{
    // The earlier flag is restored at the end, so ShowValue works both inside LoadOptions and on
    // its own (after a refusal or a save) without its signals committing.
    const bool loading = m_loading;
    m_loading = true;
    QWidget* w = editor.Widget;
    if (auto* check = qobject_cast<QCheckBox*>(w))
        check->setChecked(value.toBool());
    else if (auto* time = qobject_cast<QTimeEdit*>(w))
        time->setTime(value.toTime());
    else if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setValue(value.toInt());
    else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Values are matched against item data. A value that is not found is shown as text in an
        // editable combo, and as no selection otherwise, which Commit then leaves alone.
        const int index = combo->findData(value.toString());
        if (index >= 0)
            combo->setCurrentIndex(index);
        else if (combo->isEditable())
            combo->setEditText(value.toString());
        else
            combo->setCurrentIndex(-1);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(value.toString());
    m_loading = loading;
}

bool TfrmOptions::Commit(const TEditor& editor)
{
    const QString id = editor.Row->Name();
    // A list showing none of its choices has not been touched: what the setting holds stays.
    if (auto* combo = qobject_cast<QComboBox*>(editor.Widget);
        combo && !combo->isEditable() && combo->currentIndex() < 0)
        return true;
    const QVariant value = EditorValue(editor);
    const QVariant held = m_model->Value(id);
    // Times are compared as times and everything else by string, so a spin value of 5 equals a
    // held "5" and nothing is sent to the model.
    const bool same = value.typeId() == QMetaType::QTime ? value.toTime() == held.toTime()
                                                         : value.toString() == held.toString();
    if (same)
        return true;
    if (!m_model->SetValue(id, value)) {
        // The refusal was shown: the row goes back to the value the model holds.
        ShowValue(editor, held);
        return false;
    }
    // The accounts interface decides which rows are visible, so a change to it reapplies
    // visibility at once.
    if (id == QLatin1String("AccountsInterface"))
        ApplyVisibility();
    return true;
}

bool TfrmOptions::CommitAll()
{
    bool taken = true;
    // Commit is called before the && so every editor is committed even after a refusal; the result
    // is false if any edit was refused.
    for (const TEditor& editor : m_editors)
        taken = Commit(editor) && taken;
    return taken;
}

bool TfrmOptions::IsRowShown(const QString& id) const
{
    for (const TEditor& editor : m_editors)
        if (editor.Row->Name() == id)
            return !editor.Item->isHidden();
    return false;
}

void TfrmOptions::ApplyVisibility()
{
    for (const TEditor& editor : m_editors)
        editor.Item->setHidden(!m_model->IsVisible(editor.Row->Name()));
}

std::optional<TOptionsModel::TSaveResult> TfrmOptions::SaveOptions()
{
    // The model's Save is not reached while any editor holds a refused value.
    if (!CommitAll())
        return std::nullopt;
    const TOptionsModel::TSaveResult result = m_model->Save();
    // The secrets just saved (or refused) leave the grid.
    for (const TEditor& editor : m_editors)
        if (editor.Row->Editor == E::Password)
            ShowValue(editor, QString());
    return result;
}

void TfrmOptions::SetExpanded(bool expanded)
{
    // The flag is kept so that FormShow and ExpandAll work from the last state.
    m_expanded = expanded;
    for (QTreeWidgetItem* category : std::as_const(m_categories))
        category->setExpanded(expanded);
    // Collapsed, the general options still show: they are what is looked for most.
    if (!expanded)
        if (QTreeWidgetItem* general = m_categories.value(QStringLiteral("General")))
            general->setExpanded(true);
    // The toolbar caption follows the state only when the window holds an action named
    // "dxbExpand"; otherwise only the tree changes.
    if (QAction* action = window()->findChild<QAction*>(QStringLiteral("dxbExpand")))
        action->setText(expanded ? QStringLiteral("Collapse All") : QStringLiteral("Expand All"));
}

void TfrmOptions::ExpandAll()
{
    // Each call flips between all expanded and all collapsed.
    SetExpanded(!m_expanded);
}

void TfrmOptions::FormShow()
{
    TfrmCVBasicForm::FormShow();
    m_layout.RestoreOnce();
    // Reapplied on every show so the tree and the action's caption match m_expanded.
    SetExpanded(m_expanded);
}

bool TfrmOptions::CanPerform(TOperation operation, const QString& command) const
{
    // Only these two operations are offered; the command text is not used by this form.
    return operation == TOperation::SaveOptions || operation == TOperation::ExpandAll;
}

void TfrmOptions::Perform(TOperation operation, const QString& command)
{
    if (operation == TOperation::SaveOptions)
        SaveOptions();
    else if (operation == TOperation::ExpandAll)
        ExpandAll();
}
