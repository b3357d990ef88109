#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <climits>

struct TSettingKey;

// How a row of the options grid is edited.
enum class TOptionEditor {
    Check,
    Spin,    // whole number within Minimum..Maximum
    Number,  // whole number without range
    Decimal, // exact decimal text
    Text,
    Password, // masked, never shown or echoed
    Radio,    // one of Choices
    List,     // one of Choices, or free text when FreeText
    Font,     // family and size ("Arial,10")
    File,
    Folder,
    Time,   // "hh:mm"
    Lookup, // a value from a list the screen fills
    CheckList
};

// Where a row's value lives when it is not one settings key.
enum class TOptionStore {
    Key,         // the setting Key (Connection, Practice or Profile file, by the key)
    MainWindow,  // held by the main window (font, check box alignment, pending amount, base work area)
    Password,    // the new supervisor password and its confirmation: never loaded, saved as a hash
    SmtpPassword // the mail password: the secret store
};

// One row of the options grid: the row's component name, its category, caption and editor, and the
// setting it shows and saves.
struct TOptionRow
{
    const char* Id;
    const char* Category;
    const char* Caption;
    TOptionEditor Editor;
    const TSettingKey* Key = nullptr;
    TOptionStore Store = TOptionStore::Key;
    int Minimum = INT_MIN;
    int Maximum = INT_MAX;
    QStringList Choices = {};
    bool FreeText = false;
    bool Hidden = false;
    // The setting's value as the grid shows it: a stored value divided by this (IdleTime: ms to s).
    int Scale = 1;

    QString Name() const { return QLatin1String(Id); }
};

// Every row of the options grid, in the grid's order.
const QList<TOptionRow>& OptionRows();
const TOptionRow* FindOptionRow(const QString& id);
