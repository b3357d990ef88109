#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QHeaderView;
class QMainWindow;
class QObject;
class QSplitter;
class QWidget;
class TProfile;

// A header's state and the names of the columns it was saved for (none in files stored before the names were
// kept).
struct THeaderLayout
{
    QByteArray State;
    QStringList Columns;
};

// How a header whose columns follow its data (a grid over a dataset) is stored and restored: its owner gives
// the state with the column names, and takes them back to apply to the columns it has then.
struct THeaderHooks
{
    std::function<THeaderLayout()> Save;
    std::function<bool(const THeaderLayout&)> Restore;
};

// What a window remembers between runs for its user: its place and size, the splitters, the column
// layout of its grids and a list of named properties (a menu item's checked state, a panel's visibility,
// the font). Each component is known in the file by its objectName(). The file is INI text in the user's
// profile folder, one section per component.
class TLayoutStore
{
public:
    explicit TLayoutStore(QWidget* window);

    QWidget* Window() const { return m_window; }

    // The component must have an objectName() unique in this store; std::logic_error otherwise.
    void AddSplitter(QSplitter* splitter);
    void AddHeader(QHeaderView* header, THeaderHooks hooks = {});
    void AddProperty(QObject* object, const char* property);

    // Nothing happens for a missing file. A file that cannot be read or applied leaves every component
    // as it was and returns false with the reason.
    bool Restore(const QString& fileName, QString* error = nullptr);
    // Throws ESettingsError when the file cannot be written.
    void Store(const QString& fileName) const;

private:
    struct TProperty
    {
        QPointer<QObject> object;
        QByteArray name;
    };
    struct THeader
    {
        QPointer<QHeaderView> header;
        THeaderHooks hooks;
        THeaderLayout Save() const;
        bool Restore(const THeaderLayout& layout) const;
    };
    void CheckName(QObject* object);

    QPointer<QWidget> m_window;
    QList<QPointer<QSplitter>> m_splitters;
    QList<THeader> m_headers;
    QList<TProperty> m_properties;
    QStringList m_names;
};

// Applies a header state saved for layout.Columns to a header whose columns are now `columns`: as it stands
// when they are the same (or the saved ones are not known); otherwise column by column by name, so that no
// width, hiding or place lands on another column, and columns new since keep their places. False when the
// state cannot be read.
bool ApplyHeaderLayout(QHeaderView* header, const THeaderLayout& layout, const QStringList& columns);

using TWarning = std::function<void(const QString&)>;

inline constexpr const char* RestoreLayoutFailedText = "Restoring your settings failed...";
inline constexpr const char* RestoreToolbarFailedText = "Restoring toolbar settings failed...";

// Restores the window's layout from its file in the profile ("clerk.Claims.cfg" for frmClaims); on
// failure warns "Restoring your settings failed..." and the window keeps its designed layout.
bool RestoreLayout(TLayoutStore& store, const TProfile& profile, const TWarning& warn);
// Saves it to the same file; a file that cannot be written is reported through `warn` as well.
bool StoreLayout(const TLayoutStore& store, const TProfile& profile, const TWarning& warn);

// The toolbar and docking layout of the main window, in the profile's ".bar" file.
bool RestoreToolbarLayout(QMainWindow* window, const TProfile& profile, const TWarning& warn);
bool StoreToolbarLayout(QMainWindow* window, const TProfile& profile, const TWarning& warn);
