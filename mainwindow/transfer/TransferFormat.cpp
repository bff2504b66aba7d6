/*
 * Translates between clipboard format names, their standard numbers and the MIME types Qt uses,
 * and gives the format classes their default behaviour. A format stores either a number or a name,
 * and everything else is derived from that: FormatName() feeds MimeTypes(), which feeds
 * QueryMatch(), which MatchingMimeType() applies to incoming data. The two handler-driven formats
 * pass reading and rendering on to a function set by the program.
 */
#include "mainwindow/transfer/TransferFormat.h"

#include <QMimeData>

#include <array>

namespace {

struct StandardFormat {
    const char* Name;
    int Number;
};

// The standard clipboard formats; a number named twice answers the first name.
constexpr std::array<StandardFormat, 22> StandardFormats{{
    {"CF_TEXT", 1},
    {"CF_BITMAP", 2},
    {"CF_METAFILEPICT", 3},
    {"CF_SYLK", 4},
    {"CF_DIF", 5},
    {"CF_TIFF", 6},
    {"CF_OEMTEXT", 7},
    {"CF_DIB", 8},
    {"CF_PALETTE", 9},
    {"CF_PENDATA", 10},
    {"CF_RIFF", 11},
    {"CF_WAVE", 12},
    {"CF_UNICODETEXT", 13},
    {"CF_ENHMETAFILE", 14},
    {"CF_HDROP", 15},
    {"CF_LOCALE", 16},
    {"CF_MAX", 17},
    {"CF_OWNERDISPLAY", 128},
    {"CF_DSPTEXT", 129},
    {"CF_DSPBITMAP", 130},
    {"CF_DSPMETAFILEPICT", 131},
    {"CF_DSPENHMETAFILE", 142},
}};

// A Qt format without its parameters ("text/plain;charset=utf-8").
QString BareMimeType(const QString& Mime) {
    return Mime.section(u';', 0, 0).trimmed();
}

} // namespace

int StandardClipboardFormat(const QString& Name) {
    for (const StandardFormat& format : StandardFormats)
        if (Name.compare(QLatin1StringView(format.Name), Qt::CaseInsensitive) == 0)
            return format.Number;
    // No entry in the table has number 0, so it can stand for "not standard".
    return 0;
}

QString StandardClipboardFormatName(int Format) {
    for (const StandardFormat& format : StandardFormats)
        if (format.Number == Format)
            return QString::fromLatin1(format.Name);
    return {};
}

QStringList MimeTypesOfFormatName(const QString& FormatName) {
    // Going through the number makes standard names match without case, whereas the names compared
    // below must match exactly.
    switch (StandardClipboardFormat(FormatName)) {
    case 1:
        return {QStringLiteral("text/plain")};
    case 15:
        return {QStringLiteral("text/uri-list")};
    default:
        break;
    }
    if (FormatName == u"Preferred DropEffect")
        return {QStringLiteral("x-special/gnome-copied-files"),
                QStringLiteral("application/x-kde-cutselection")};
    if (FormatName == u"Internet Message (rfc822/rfc1522)")
        return {QStringLiteral("message/rfc822")};
    if (FormatName == u"Vexaro by Brannholt: DOCUMENT")
        return {QStringLiteral("application/x-vexaro-document")};
    // Standard formats without a mapping end here too: "CF_DIB" travels as "CF_DIB".
    return {FormatName};
}

TtaoFormat::TtaoFormat(QObject* Parent)
    : QObject(Parent) {}

QString TtaoFormat::FormatName() const {
    return m_clipboardFormat != 0 ? StandardClipboardFormatName(m_clipboardFormat) : m_formatName;
}

void TtaoFormat::SetFormatName(const QString& Name) {
    m_clipboardFormat = StandardClipboardFormat(Name);
    // Only one of the two fields is in use at a time; a standard name is dropped because
    // FormatName() rebuilds it from the number.
    m_formatName = m_clipboardFormat != 0 ? QString() : Name;
}

QStringList TtaoFormat::MimeTypes() const {
    return MimeTypesOfFormatName(FormatName());
}

bool TtaoFormat::QueryMatch(const QString& Mime) const {
    // Only Mime loses its parameters, so an override of MimeTypes() must list bare types for them
    // to match.
    const QString bare = BareMimeType(Mime);
    for (const QString& own : MimeTypes())
        if (own.compare(bare, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TtaoOutCustomFormat::SetData(const QString& Mime, const QByteArray& Value) {
    Q_UNUSED(Mime);
    Q_UNUSED(Value);
    return false;
}

void TtaoInFormat::ReadData(const QMimeData& Source, TtaoDataPtr& Data) {
    // Clearing first keeps an object from an earlier read from passing as this one's result when
    // no handler is set.
    Data.reset();
    if (OnSetData)
        OnSetData(*this, Source, Data);
}

bool TtaoOutFormat::GetData(const TtaoDataPtr& Data, const QString& Mime, QByteArray& Result) {
    // Without a handler this is false and Result stays as it was.
    return OnGetData && OnGetData(*this, Data, Mime, Result);
}

QString MatchingMimeType(const TtaoFormat& Format, const QMimeData& Source) {
    // The order of Source decides, not that of MimeTypes(). The type is returned with its
    // parameters, just as Source lists it, so it can be used to fetch the data.
    for (const QString& mime : Source.formats())
        if (Format.QueryMatch(mime))
            return mime;
    return {};
}
