#pragma once

#include "core/shell/CommandGroups.h"

#include <QColor>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class QFont;
class QLabel;
class TDataset;

// What a change of the client filters tells the open work areas: the client list's new WHERE text (empty
// when nothing filters) and the row colour of the view, for the screens that list clients.
struct TClientViewChange
{
    QString Where;
    QColor RowColour;
};

// What a work area needs of the window that hosts it.
class TWorkAreaHost
{
public:
    virtual ~TWorkAreaHost() = default;
    // Shows exactly the commands of these groups (the contextual toolbar).
    virtual void ShowCommandGroups(const TGroupSet& groups) = 0;
    // The navigator's dataset changed state or row: the commands that depend on it are re-checked.
    virtual void NavigatorChanged() = 0;
};

// The base of every work area: a borderless form inside the main window, with a title strip, the set of
// command groups it shows while current, and the one interface through which the main window's routed
// commands reach it. A derived form adds its groups to those of its base.
class TfrmCVBasicForm : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmCVBasicForm(QWidget* parent = nullptr);

    const TGroupSet& CommandGroups() const { return m_groups; }
    QString HelpKeyword() const { return m_helpKeyword; }
    void SetHelpKeyword(const QString& keyword) { m_helpKeyword = keyword; }
    void SetHost(TWorkAreaHost* host) { m_host = host; }
    TWorkAreaHost* Host() const { return m_host; }

    // The dataset the main window's record navigator works on while this form is current; none by default.
    virtual TDataset* NavigatorDataset() const { return nullptr; }

    // Driven by the main window: shown when it becomes current, hidden when another does, activated after
    // the show. The basic show sets the title and the toolbar.
    virtual void FormShow();
    virtual void FormHide() {}
    virtual void FormActivate() {}

    // The reporting period changed: a browse whose query has period parameters takes those it has and
    // reads again. BEGINNING, ENDING, BEGINMONTH, ENDMONTH, BEGINDAY, ENDDAY.
    virtual void ApplyPeriod(const QVariantMap& parameters) {}

    // The main window's font on the form and its title strip, which is as high as the font needs.
    void ApplyFont(const QFont& font);
    // The client filters changed: a screen that lists clients takes the new selection and its row colour.
    virtual void ClientViewChanged(const TClientViewChange& change) {}

    // Routed commands. A form that cannot do an operation leaves the command disabled.
    virtual bool CanPerform(TOperation operation, const QString& command) const { return false; }
    virtual void Perform(TOperation operation, const QString& command) {}

protected:
    void AddCommandGroups(const TGroupSet& groups) { m_groups |= groups; }
    void SetCommandGroups(const TGroupSet& groups) { m_groups = groups; }
    void SetToolBar();
    // The title strip's second section (a row count, for lists).
    void SetHeaderNote(const QString& text);
    QWidget* Body() const { return m_body; }

private:
    TGroupSet m_groups;
    QString m_helpKeyword;
    TWorkAreaHost* m_host = nullptr;
    QWidget* m_strip = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_headerNote = nullptr;
    QWidget* m_body = nullptr;
};
