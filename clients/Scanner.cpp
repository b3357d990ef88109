/*
 * Scans pages through the SANE library, and a process-wide flag lets only one TSaneScanner use
 * SANE at a time. Acquire opens a TSaneSession, picks the configured or first device, applies the
 * text options and checks whether the source is a feeder. Each page is read as one interleaved
 * frame or as up to three single-colour frames. ReadFrame drains each frame and PageImage merges
 * them into a QImage. A flatbed gives one page; a feeder repeats until it is empty or the page
 * limit is reached. On every return the session closes the device and shuts SANE down.
 */
#include "clients/Scanner.h"

#include <atomic>
#include <cstring>
#include <vector>

#include <sane/sane.h>

namespace {

// The first TSaneScanner built while this is false claims it, and only that object's destructor
// releases it.
std::atomic<bool> g_inUse{false};

QString StatusText(SANE_Status status)
{
    return QString::fromLocal8Bit(sane_strstatus(status));
}

// SANE's global state for the length of one acquisition.
class TSaneSession
{
public:
    // sane_exit runs only after a successful sane_init, and a handle that sane_open wrote through
    // Handle() is closed first.
    TSaneSession() { m_status = sane_init(nullptr, nullptr); }
    ~TSaneSession()
    {
        if (m_handle)
            sane_close(m_handle);
        if (m_status == SANE_STATUS_GOOD)
            sane_exit();
    }
    SANE_Status Status() const { return m_status; }
    SANE_Handle& Handle() { return m_handle; }

private:
    SANE_Status m_status;
    SANE_Handle m_handle = nullptr;
};

// One frame of a page as the device sent it.
struct TFrame
{
    SANE_Parameters Parameters{};
    QByteArray Data;

    int Lines() const
    {
        // SANE reports -1 lines when the length is unknown, so the count comes from the data read:
        // 9000 bytes at 300 bytes a line give 30 lines.
        if (Parameters.lines > 0)
            return Parameters.lines;
        // A hand scanner does not know its length in advance.
        return Parameters.bytes_per_line > 0 ? int(Data.size() / Parameters.bytes_per_line) : 0;
    }
    int Channels() const { return Parameters.format == SANE_FRAME_RGB ? 3 : 1; }

    // One sample brought to 8 bits. In line art 1 is black.
    uchar Sample(int x, int y, int channel) const
    {
        const qsizetype line = qsizetype(y) * Parameters.bytes_per_line;
        const qsizetype index = qsizetype(x) * Channels() + channel;
        const auto* bytes = reinterpret_cast<const uchar*>(Data.constData());
        switch (Parameters.depth) {
        case 1: {
            // Bits are packed most significant first, so sample 10 of a line is in byte 1 at bit
            // 5. A set bit gives 0 and a clear one gives 255; samples past the data read as white.
            const qsizetype at = line + index / 8;
            if (at >= Data.size())
                return 255;
            return (bytes[at] >> (7 - index % 8)) & 1 ? 0 : 255;
        }
        case 16: {
            // Each sample takes two bytes and only the high one is kept, so 0x1234 becomes 0x12.
            // Samples past the data read as 0.
            const qsizetype at = line + index * 2;
            if (at + 1 >= Data.size())
                return 0;
            quint16 value;
            std::memcpy(&value, bytes + at, 2); // SANE sends 16-bit samples in the host's byte order
            return uchar(value >> 8);
        }
        default: {
            const qsizetype at = line + index;
            return at < Data.size() ? bytes[at] : 0;
        }
        }
    }
};

QImage PageImage(const std::vector<TFrame>& frames)
{
    // The size comes from the first frame. No width or no lines gives a null image, which Acquire
    // reports as an empty page.
    if (frames.empty())
        return {};
    const TFrame& first = frames.front();
    const int width = first.Parameters.pixels_per_line;
    const int height = first.Lines();
    if (width <= 0 || height <= 0)
        return {};
    if (frames.size() == 1 && first.Parameters.format == SANE_FRAME_GRAY) {
        QImage image(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                line[x] = first.Sample(x, y, 0);
        }
        return image;
    }
    QImage image(width, height, QImage::Format_RGB888);
    // Starting black means that a channel whose frame never came stays 0. So do lines or pixels
    // that a shorter frame does not cover.
    image.fill(Qt::black);
    for (const TFrame& frame : frames) {
        const int lines = std::min(height, frame.Lines());
        const int pixels = std::min(width, frame.Parameters.pixels_per_line);
        for (int y = 0; y < lines; ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < pixels; ++x) {
                uchar* rgb = line + x * 3;
                // Separate red, green and blue frames each fill their own channel of the same
                // pixels. A gray frame in a multi-frame page sets all three.
                switch (frame.Parameters.format) {
                case SANE_FRAME_RGB:
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = frame.Sample(x, y, c);
                    break;
                case SANE_FRAME_RED:
                    rgb[0] = frame.Sample(x, y, 0);
                    break;
                case SANE_FRAME_GREEN:
                    rgb[1] = frame.Sample(x, y, 0);
                    break;
                case SANE_FRAME_BLUE:
                    rgb[2] = frame.Sample(x, y, 0);
                    break;
                default:
                    rgb[0] = rgb[1] = rgb[2] = frame.Sample(x, y, 0);
                    break;
                }
            }
        }
    }
    return image;
}

// Sets one device option from its text. Empty when it was set, else why not.
QString SetOption(SANE_Handle handle, const QString& name, const QString& value)
{
    const QByteArray wanted = name.toLatin1();
    // SANE's option 0 holds the option count, so named options start at 1. The loop ends when the
    // device returns no descriptor.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (!option)
            break;
        if (!option->name || wanted != option->name)
            continue;
        if (!SANE_OPTION_IS_ACTIVE(option->cap) || !SANE_OPTION_IS_SETTABLE(option->cap))
            return QStringLiteral("The scanner option \"%1\" cannot be set.").arg(name);
        SANE_Status status = SANE_STATUS_INVAL;
        bool ok = true;
        switch (option->type) {
        case SANE_TYPE_STRING: {
            QByteArray text = value.toLatin1();
            // A string option needs its terminating zero within option->size bytes. So the text
            // must be shorter than that, and it is padded with zeros to the full size.
            if (text.size() >= option->size)
                return QStringLiteral("The value \"%1\" is too long for the scanner option \"%2\".")
                    .arg(value, name);
            text.resize(option->size, '\0');
            status = sane_control_option(handle, i, SANE_ACTION_SET_VALUE, text.data(), nullptr);
            break;
        }
        case SANE_TYPE_BOOL: {
            const QString lower = value.trimmed().toLower();
            // Only "true", "1" and "yes", in any case, set the flag; any other text clears it.
            SANE_Bool flag = (lower == QLatin1String("true") || lower == QLatin1String("1") ||
                              lower == QLatin1String("yes"))
                                 ? SANE_TRUE
                                 : SANE_FALSE;
            status = sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &flag, nullptr);
            break;
        }
        case SANE_TYPE_INT: {
            SANE_Word word = SANE_Word(value.trimmed().toInt(&ok));
            // Only single-word options are set. An array option, or text that does not parse,
            // leaves status at SANE_STATUS_INVAL and is reported as not taken.
            if (ok && option->size == SANE_Int(sizeof(SANE_Word)))
                status = sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &word, nullptr);
            break;
        }
        case SANE_TYPE_FIXED: {
            SANE_Word word = SANE_FIX(value.trimmed().toDouble(&ok));
            if (ok && option->size == SANE_Int(sizeof(SANE_Word)))
                status = sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &word, nullptr);
            break;
        }
        // Buttons, groups and other types keep SANE_STATUS_INVAL, so they are reported as not
        // taking the value.
        default:
            break;
        }
        if (!ok || status != SANE_STATUS_GOOD)
            return QStringLiteral("The scanner option \"%1\" does not take \"%2\".").arg(name, value);
        return {};
    }
    return QStringLiteral("The scanner has no option \"%1\".").arg(name);
}

// Whether the device takes its pages from a feeder, which goes on until it is empty.
bool FromFeeder(SANE_Handle handle)
{
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (!option)
            return false;
        // Only an active string option named "source" counts; a device without one is taken as a
        // flatbed.
        if (!option->name || std::strcmp(option->name, "source") != 0 ||
            option->type != SANE_TYPE_STRING || option->size <= 0 || !SANE_OPTION_IS_ACTIVE(option->cap))
            continue;
        QByteArray text(option->size, '\0');
        if (sane_control_option(handle, i, SANE_ACTION_GET_VALUE, text.data(), nullptr) != SANE_STATUS_GOOD)
            return false;
        const QString source = QString::fromLatin1(text.constData());
        // Values such as "ADF Duplex" or "Automatic Document Feeder" count as a feeder, and
        // "Flatbed" does not.
        return source.contains(QLatin1String("ADF"), Qt::CaseInsensitive) ||
               source.contains(QLatin1String("feeder"), Qt::CaseInsensitive);
    }
}

// Reads one frame to its end.
SANE_Status ReadFrame(SANE_Handle handle, TFrame& frame)
{
    SANE_Status status = sane_get_parameters(handle, &frame.Parameters);
    if (status != SANE_STATUS_GOOD)
        return status;
    if (frame.Parameters.bytes_per_line > 0 && frame.Parameters.lines > 0)
        frame.Data.reserve(qsizetype(frame.Parameters.bytes_per_line) * frame.Parameters.lines);
    std::vector<SANE_Byte> buffer(64 * 1024);
    for (;;) {
        SANE_Int length = 0;
        // Data comes in chunks of up to 64 KiB. SANE_STATUS_EOF ends the frame and counts as
        // success.
        status = sane_read(handle, buffer.data(), SANE_Int(buffer.size()), &length);
        if (status == SANE_STATUS_EOF)
            return SANE_STATUS_GOOD;
        if (status != SANE_STATUS_GOOD)
            return status;
        frame.Data.append(reinterpret_cast<const char*>(buffer.data()), length);
    }
}

} // namespace

TSaneScanner::TSaneScanner() : TSaneScanner(TOptions{}) {}

TSaneScanner::TOptions TSaneScanner::OptionsFromEnvironment()
{
    TOptions options;
    options.Device = qEnvironmentVariable("SANE_DEFAULT_DEVICE");
    // With "source=ADF;pages=5;=x", source is set, a feed stops after 5 pages and "=x" is skipped
    // for its empty name. Pairs without "=" are skipped too. A negative or non-numeric page count
    // gives 0, which means no limit.
    for (const QString& pair : qEnvironmentVariable("QUENVAR_SCAN_OPTIONS").split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString name = pair.left(equals).trimmed();
        const QString value = pair.mid(equals + 1).trimmed();
        // "pages" is ours, not the device's: the most pages one scan takes from a feeder.
        if (name == QLatin1String("pages"))
            options.MaximumPages = std::max(0, value.toInt());
        else
            options.Values.insert(name, value);
    }
    return options;
}

TSaneScanner::TSaneScanner(TOptions options) : m_options(std::move(options))
{
    bool expected = false;
    // Only one constructor can turn the flag from false to true. The others keep m_owner false and
    // are refused in Acquire.
    m_owner = g_inUse.compare_exchange_strong(expected, true);
}

TSaneScanner::~TSaneScanner()
{
    if (m_owner)
        g_inUse = false;
}

TScanResult TSaneScanner::Acquire()
{
    TScanResult result;
    if (!m_owner) {
        result.Error = QStringLiteral("Another scan is in progress.");
        return result;
    }
    TSaneSession sane;
    if (sane.Status() != SANE_STATUS_GOOD) {
        result.Error = QStringLiteral("The scanning library could not be started: ") + StatusText(sane.Status());
        return result;
    }
    QByteArray device = m_options.Device.toLocal8Bit();
    if (device.isEmpty()) {
        const SANE_Device** devices = nullptr;
        // SANE_FALSE lists network devices as well as local ones, and the first one listed is
        // used.
        const SANE_Status status = sane_get_devices(&devices, SANE_FALSE);
        if (status != SANE_STATUS_GOOD || !devices || !devices[0]) {
            result.Error = QStringLiteral("No scanner was found.");
            return result;
        }
        device = devices[0]->name;
    }
    SANE_Status status = sane_open(device.constData(), &sane.Handle());
    if (status != SANE_STATUS_GOOD) {
        // After a failed open there is no device for the session destructor to close.
        sane.Handle() = nullptr;
        result.Error = QStringLiteral("The scanner \"%1\" could not be opened: %2")
                           .arg(QString::fromLocal8Bit(device), StatusText(status));
        return result;
    }
    const SANE_Handle handle = sane.Handle();
    // Options are applied in hash order, not in the order they were written. The first option
    // refused ends the acquisition with its text.
    for (auto it = m_options.Values.cbegin(); it != m_options.Values.cend(); ++it) {
        const QString error = SetOption(handle, it.key(), it.value());
        if (!error.isEmpty()) {
            result.Error = error;
            return result;
        }
    }

    // This check comes after the options, so a "source" set there decides whether the device
    // counts as a feeder.
    const bool feeder = FromFeeder(handle);
    QList<QImage> pages;
    for (;;) {
        if (m_options.MaximumPages > 0 && pages.size() >= m_options.MaximumPages)
            break;
        std::vector<TFrame> frames;
        for (;;) {
            // Each frame needs its own sane_start, because a three-pass device delivers red, green
            // and blue as separate frames of one page.
            status = sane_start(handle);
            // An empty feeder after the first page is the end of the document, not a failure.
            if (status == SANE_STATUS_NO_DOCS && feeder && !pages.isEmpty() && frames.empty()) {
                sane_cancel(handle);
                result.Images = pages;
                return result;
            }
            if (status == SANE_STATUS_GOOD) {
                frames.emplace_back();
                status = ReadFrame(handle, frames.back());
            }
            if (status != SANE_STATUS_GOOD) {
                sane_cancel(handle);
                result.Error = QStringLiteral("Scanning failed: ") + StatusText(status);
                return result;
            }
            // At most three frames make a page, one for each colour, even when the device never
            // marks a last frame.
            if (frames.back().Parameters.last_frame || frames.size() >= 3)
                break;
        }
        const QImage image = PageImage(frames);
        if (image.isNull()) {
            sane_cancel(handle);
            result.Error = QStringLiteral("The scanner delivered an empty page.");
            return result;
        }
        pages.append(image);
        if (!feeder)
            break;
    }
    // sane_cancel returns the device to idle before the session closes it.
    sane_cancel(handle);
    result.Images = pages;
    return result;
}
