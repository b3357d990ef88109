/*
 * Saves and restores a window's layout as INI text: the window geometry, splitter states, header
 * states (with column names when the owner supplies hooks) and named properties, each under the
 * section named by its component's objectName(). Components are registered first through the Add
 * methods, each checked for a non-empty name. Store then writes them all. Restore reads and checks
 * every value before changing any widget, snapshots the current state, applies the new one, and
 * puts the snapshots back on any failure. ApplyHeaderLayout maps a saved header state onto a
 * changed column set by name, and the free functions at the end find the layout and toolbar files
 * through the profile and report failures through a warning callback.
 */
#include "core/ui/TLayoutStore.h"

#include "core/settings/ESettingsError.h"
#include "core/settings/TProfile.h"
#include "platform/IniFile.h"

#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QMainWindow>
#include <QMetaProperty>
#include <QSplitter>
#include <QStandardItemModel>
#include <QUrl>
#include <stdexcept>

namespace {

// Key names inside each component's section; splitters and headers share State because each has
// its own section.
const QString GeometryKey = QStringLiteral("Geometry");
const QString StateKey = QStringLiteral("State");
const QString ColumnsKey = QStringLiteral("Columns");
// Bumped when the meaning of a stored state changes, so that old files are ignored rather than misread.
constexpr int LayoutVersion = 1;

// Binary states become lowercase hex with two digits per byte, e.g. bytes 0x0A 0xFF become "0aff".
QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Unlike QByteArray::fromHex, which skips characters it cannot read, this rejects any character
// other than a digit or a–f in either case, and rejects an odd count of characters. Damage is
// therefore reported rather than producing a shortened state. Empty text succeeds with empty
// bytes.
bool FromHex(const QString& text, QByteArray& bytes)
{
    for (QChar c : text) {
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return false;
    }
    if (text.size() % 2 != 0)
        return false;
    bytes = QByteArray::fromHex(text.toLatin1());
    return true;
}

// Property values as INI text: "1"/"0" for booleans, numbers in decimal, fonts in Qt's own description,
// anything else that converts to text as that text.
QString PropertyText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QFont:
        return value.value<QFont>().toString();
    case QMetaType::QByteArray:
        return Hex(value.toByteArray());
    default:
        return value.toString();
    }
}

// Reverses PropertyText for the type of the property's current value. For booleans, any integer is
// accepted and non-zero means true. Other types go through QVariant::convert, and a false result
// marks the stored value as damaged.
bool PropertyValue(const QString& text, QMetaType type, QVariant& value)
{
    switch (type.id()) {
    case QMetaType::Bool: {
        int number = 0;
        if (!TIniFile::TryParseInteger(text, number))
            return false;
        value = number != 0;
        return true;
    }
    case QMetaType::QFont: {
        QFont font;
        if (!font.fromString(text))
            return false;
        value = font;
        return true;
    }
    case QMetaType::QByteArray: {
        QByteArray bytes;
        if (!FromHex(text, bytes))
            return false;
        value = bytes;
        return true;
    }
    // The value starts as a string so that convert can parse it into the target type, e.g. "12"
    // into an int property.
    default:
        value = text;
        return value.convert(type);
    }
}

// Reads through Qt's property system by name, so dynamic properties are read as well as declared
// ones.
QString Snapshot(QObject* object, const QByteArray& property)
{
    return PropertyText(object->property(property.constData()));
}

// Column names as one INI value: each percent-encoded (a quoted identifier may hold any character), joined by
// commas.
QString ColumnsText(const QStringList& columns)
{
    QStringList encoded;
    for (const QString& name : columns)
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(name));
    return encoded.join(u',');
}

// An empty value gives no names rather than the single empty name that split would produce. No
// names makes ApplyHeaderLayout restore the state as it stands.
QStringList ColumnsFromText(const QString& text)
{
    QStringList columns;
    if (text.isEmpty())
        return columns;
    // Commas inside names were percent-encoded by ColumnsText, so every comma here separates two
    // names.
    for (const QString& part : text.split(u','))
        columns << QUrl::fromPercentEncoding(part.toLatin1());
    return columns;
}

} // namespace

// The window's own name is checked like any component's, because it names the geometry section.
TLayoutStore::TLayoutStore(QWidget* window) : m_window(window)
{
    CheckName(window);
}

// Throws std::logic_error for a null object or an empty objectName(), since the name is the
// section key. A name already seen is recorded once.
void TLayoutStore::CheckName(QObject* object)
{
    const QString name = object ? object->objectName() : QString();
    if (name.isEmpty())
        throw std::logic_error("A component of a layout store needs an object name");
    if (!m_names.contains(name))
        m_names.append(name);
}

void TLayoutStore::AddSplitter(QSplitter* splitter)
{
    CheckName(splitter);
    m_splitters.append(splitter);
}

void TLayoutStore::AddHeader(QHeaderView* header, THeaderHooks hooks)
{
    CheckName(header);
    m_headers.append({header, std::move(hooks)});
}

// Without a Save hook the columns are not known, so the layout carries the header's raw state and
// an empty name list.
THeaderLayout TLayoutStore::THeader::Save() const
{
    return hooks.Save ? hooks.Save() : THeaderLayout{header->saveState(), {}};
}

bool TLayoutStore::THeader::Restore(const THeaderLayout& layout) const
{
    return hooks.Restore ? hooks.Restore(layout) : header->restoreState(layout.State);
}

// A property is accepted when the meta-object declares it or it is already set as a dynamic
// property; otherwise std::logic_error is thrown. The name is copied into a QByteArray, so the
// caller's string does not have to outlive the call.
void TLayoutStore::AddProperty(QObject* object, const char* property)
{
    CheckName(object);
    if (object->metaObject()->indexOfProperty(property) < 0 && !object->property(property).isValid())
        throw std::logic_error("A layout store property must exist on its object");
    m_properties.append({object, QByteArray(property)});
}

// Writes the version first, then one entry per component that still exists; QPointer entries whose
// object has been destroyed are skipped. UpdateFile is called once after all values are set. An
// EIniError from any step is rethrown as ESettingsError with the same text.
void TLayoutStore::Store(const QString& fileName) const
{
    TIniFile ini;
    ini.SetFileName(fileName);
    try {
        ini.WriteInteger(QStringLiteral("Layout"), QStringLiteral("Version"), LayoutVersion);
        if (m_window)
            ini.WriteString(m_window->objectName(), GeometryKey, Hex(m_window->saveGeometry()));
        for (const auto& splitter : m_splitters) {
            if (splitter)
                ini.WriteString(splitter->objectName(), StateKey, Hex(splitter->saveState()));
        }
        for (const THeader& header : m_headers) {
            if (!header.header)
                continue;
            const THeaderLayout layout = header.Save();
            ini.WriteString(header.header->objectName(), StateKey, Hex(layout.State));
            // Column names are written only for hooked headers. A plain header's section holds
            // State alone, and Restore then reads an empty name list for it.
            if (header.hooks.Save)
                ini.WriteString(header.header->objectName(), ColumnsKey, ColumnsText(layout.Columns));
        }
        for (const TProperty& property : m_properties) {
            if (property.object)
                ini.WriteString(property.object->objectName(), QString::fromLatin1(property.name),
                                Snapshot(property.object, property.name));
        }
        ini.UpdateFile();
    } catch (const EIniError& error) {
        throw ESettingsError(error.Text());
    }
}

// Returns true without changing anything when the file does not exist. A load failure, a version
// other than LayoutVersion (a missing version reads as 0), damaged hex or an unconvertible
// property value each return false before any widget is touched. When error is given, it receives
// the reason.
bool TLayoutStore::Restore(const QString& fileName, QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!QFileInfo::exists(fileName))
        return true;
    TIniFile ini;
    if (!ini.Load(fileName))
        return fail(ini.LoadError());
    if (ini.ReadInteger(QStringLiteral("Layout"), QStringLiteral("Version"), 0) != LayoutVersion)
        return fail(QStringLiteral("%1 is not a layout this version can read.").arg(fileName));

    // Read and check everything before touching a widget, then remember how things were, so that a
    // failure half-way can put them back.
    QByteArray geometry;
    if (m_window && ini.ValueExists(m_window->objectName(), GeometryKey) &&
        !FromHex(ini.ReadString(m_window->objectName(), GeometryKey), geometry))
        return fail(QStringLiteral("The window position in %1 is damaged.").arg(fileName));
    QList<QPair<QSplitter*, QByteArray>> splitterStates;
    for (const auto& splitter : m_splitters) {
        QByteArray state;
        if (!splitter || !ini.ValueExists(splitter->objectName(), StateKey))
            continue;
        if (!FromHex(ini.ReadString(splitter->objectName(), StateKey), state))
            return fail(
                QStringLiteral("The layout of %1 in %2 is damaged.").arg(splitter->objectName(), fileName));
        splitterStates.append({splitter, state});
    }
    // These pointers into m_headers and m_properties stay valid because neither list changes while
    // Restore runs.
    QList<QPair<const THeader*, THeaderLayout>> headerStates;
    for (const THeader& header : m_headers) {
        THeaderLayout layout;
        if (!header.header || !ini.ValueExists(header.header->objectName(), StateKey))
            continue;
        const QString name = header.header->objectName();
        if (!FromHex(ini.ReadString(name, StateKey), layout.State))
            return fail(QStringLiteral("The layout of %1 in %2 is damaged.").arg(name, fileName));
        // Files written before the names were kept have none: their state applies as it stands.
        layout.Columns = ColumnsFromText(ini.ReadString(name, ColumnsKey));
        headerStates.append({&header, layout});
    }
    QList<QPair<const TProperty*, QVariant>> values;
    for (const TProperty& property : m_properties) {
        const QString name = QString::fromLatin1(property.name);
        if (!property.object || !ini.ValueExists(property.object->objectName(), name))
            continue;
        QVariant value;
        // The type of the current value decides how the stored text is parsed.
        const QVariant current = property.object->property(property.name.constData());
        if (!PropertyValue(ini.ReadString(property.object->objectName(), name), current.metaType(), value))
            return fail(QStringLiteral("The setting %1 of %2 in %3 is damaged.")
                            .arg(name, property.object->objectName(), fileName));
        values.append({&property, value});
    }

    const QByteArray oldGeometry = m_window ? m_window->saveGeometry() : QByteArray();
    QList<QPair<QSplitter*, QByteArray>> oldSplitters;
    for (const auto& [splitter, state] : splitterStates)
        oldSplitters.append({splitter, splitter->saveState()});
    QList<QPair<const THeader*, THeaderLayout>> oldHeaders;
    for (const auto& [header, layout] : headerStates)
        oldHeaders.append({header, header->Save()});
    QList<QPair<const TProperty*, QVariant>> oldValues;
    for (const auto& [property, value] : values)
        oldValues.append({property, property->object->property(property->name.constData())});

    // Empty geometry means none was stored, and that counts as success. The && chain stops at the
    // first failure: if the second splitter rejects its state, no header or property is applied.
    // All snapshots are then put back, which leaves the unapplied components unchanged.
    bool ok = geometry.isEmpty() || m_window->restoreGeometry(geometry);
    for (const auto& [splitter, state] : splitterStates)
        ok = ok && splitter->restoreState(state);
    for (const auto& [header, layout] : headerStates)
        ok = ok && header->Restore(layout);
    for (const auto& [property, value] : values)
        ok = ok && property->object->setProperty(property->name.constData(), value);
    if (ok)
        return true;

    // Geometry is put back only when some was applied; without a window, oldGeometry is empty and
    // unused.
    if (m_window && !geometry.isEmpty())
        m_window->restoreGeometry(oldGeometry);
    for (const auto& [splitter, state] : oldSplitters)
        splitter->restoreState(state);
    for (const auto& [header, layout] : oldHeaders)
        header->Restore(layout);
    for (const auto& [property, value] : oldValues)
        property->object->setProperty(property->name.constData(), value);
    return fail(QStringLiteral("The layout in %1 does not fit this window.").arg(fileName));
}

bool ApplyHeaderLayout(QHeaderView* header, const THeaderLayout& layout, const QStringList& columns)
{
    if (layout.Columns.isEmpty() || layout.Columns == columns)
        return header->restoreState(layout.State);
    // The state is read on a header of the columns it was saved for; each of those columns the header still
    // has then gets its width, its hiding and its place among them, found by name.
    QStandardItemModel model(0, int(layout.Columns.size()));
    QHeaderView saved(header->orientation());
    saved.setModel(&model);
    if (!saved.restoreState(layout.State))
        return false;
    QList<int> shared; // the header's columns that were saved, in the order they were shown then
    for (int visual = 0; visual < saved.count(); ++visual) {
        const int was = saved.logicalIndex(visual);
        // layout.Columns.value(was) gives an empty name for an index past the list, and indexOf
        // gives -1 for a name no longer in `columns`, so such sections are skipped. The
        // shared.contains check skips a second saved column with the same name.
        const int now = int(columns.indexOf(layout.Columns.value(was)));
        if (now < 0 || now >= header->count() || shared.contains(now))
            continue;
        shared << now;
        if (saved.isSectionHidden(was)) {
            header->hideSection(now);
        } else {
            header->showSection(now);
            header->resizeSection(now, saved.sectionSize(was));
        }
    }
    // The saved columns take the places they hold among themselves; a column new since stays where it is.
    QList<int> order;
    for (int visual = 0; visual < header->count(); ++visual)
        order << header->logicalIndex(visual);
    // Example: the columns are [A, B, C], shown A B C, and shared is [2, 0] because C was saved
    // before A. The order [0, 1, 2] becomes [2, 1, 0], so the header shows C B A while B keeps its
    // slot.
    int next = 0;
    for (int& logical : order) {
        if (shared.contains(logical))
            logical = shared.at(next++);
    }
    // Filling slots from left to right only ever moves a section leftwards into the current slot.
    // Slots already filled are never disturbed.
    for (int visual = 0; visual < order.size(); ++visual) {
        const int from = header->visualIndex(order.at(visual));
        if (from != visual)
            header->moveSection(from, visual);
    }
    return true;
}

// Without a window or an available profile there is nothing to restore, and this counts as
// success. The file is chosen by the profile from the window's objectName(). The reason Restore
// gives is not passed on; warn receives the fixed text.
bool RestoreLayout(TLayoutStore& store, const TProfile& profile, const TWarning& warn)
{
    if (!store.Window() || !profile.IsAvailable())
        return true;
    if (store.Restore(profile.LayoutFile(store.Window()->objectName())))
        return true;
    if (warn)
        warn(QString::fromLatin1(RestoreLayoutFailedText));
    return false;
}

// Same early success as RestoreLayout. A write failure reaches warn with the ESettingsError text
// instead of propagating.
bool StoreLayout(const TLayoutStore& store, const TProfile& profile, const TWarning& warn)
{
    if (!store.Window() || !profile.IsAvailable())
        return true;
    try {
        store.Store(profile.LayoutFile(store.Window()->objectName()));
        return true;
    } catch (const ESettingsError& error) {
        if (warn)
            warn(error.Text());
        return false;
    }
}

// A missing window, an empty toolbar file name or a missing file count as success. The chain stops
// at the first failed step: load, version, hex, non-empty state, and then
// QMainWindow::restoreState. That last step uses LayoutVersion as its version tag and rejects a
// state saved under another tag.
bool RestoreToolbarLayout(QMainWindow* window, const TProfile& profile, const TWarning& warn)
{
    const QString fileName = profile.ToolbarFile();
    if (!window || fileName.isEmpty() || !QFileInfo::exists(fileName))
        return true;
    TIniFile ini;
    QByteArray state;
    const bool ok =
        ini.Load(fileName) &&
        ini.ReadInteger(QStringLiteral("Toolbars"), QStringLiteral("Version"), 0) == LayoutVersion &&
        FromHex(ini.ReadString(QStringLiteral("Toolbars"), StateKey), state) && !state.isEmpty() &&
        window->restoreState(state, LayoutVersion);
    if (!ok && warn)
        warn(QString::fromLatin1(RestoreToolbarFailedText));
    return ok;
}

// Writes the version and the hex state into the Toolbars section. An EIniError goes to warn with
// its text and returns false rather than being thrown.
bool StoreToolbarLayout(QMainWindow* window, const TProfile& profile, const TWarning& warn)
{
    const QString fileName = profile.ToolbarFile();
    if (!window || fileName.isEmpty())
        return true;
    TIniFile ini;
    ini.SetFileName(fileName);
    try {
        ini.WriteInteger(QStringLiteral("Toolbars"), QStringLiteral("Version"), LayoutVersion);
        ini.WriteString(QStringLiteral("Toolbars"), StateKey, Hex(window->saveState(LayoutVersion)));
        ini.UpdateFile();
        return true;
    } catch (const EIniError& error) {
        if (warn)
            warn(error.Text());
        return false;
    }
}
