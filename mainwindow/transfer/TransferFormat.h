#pragma once

#include "mainwindow/transfer/TransferCells.h"
#include "mainwindow/transfer/TransferTypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QMimeData;

// The controller as its formats see it: an accepted format may set the effect
// of the drop or paste being delivered while it reads.
class TtaoFormatHost {
public:
    virtual ~TtaoFormatHost() = default;
    virtual TtaoDropEffect CurrentDropEffect() const = 0;
    virtual void SetCurrentDropEffect(TtaoDropEffect Effect) = 0;
};

// The Qt formats a format name travels as: "CF_TEXT" as "text/plain",
// "CF_HDROP" as "text/uri-list", "Preferred DropEffect" as
// "x-special/gnome-copied-files" and "application/x-kde-cutselection",
// "Internet Message (rfc822/rfc1522)" as "message/rfc822", the program's own
// "Vexaro by Brannholt: DOCUMENT" as "application/x-vexaro-document"; any
// other name as itself.
QStringList MimeTypesOfFormatName(const QString& FormatName);

// The standard clipboard format names and their numbers ("CF_TEXT" 1 ...
// "CF_MAX" 17, "CF_OWNERDISPLAY" 128 ... "CF_DSPENHMETAFILE" 142): the number
// of a name (without case), 0 for another name; the first name of a number,
// empty for none.
int StandardClipboardFormat(const QString& Name);
QString StandardClipboardFormatName(int Format);

// One transfer format of a controller; its objectName is the component name
// that "CompName" reports. Setting a standard name keeps only its number, so
// that "cf_hdrop" reads back "CF_HDROP"; any other name is kept as given.
class TtaoFormat : public QObject {
    Q_OBJECT
public:
    explicit TtaoFormat(QObject* Parent = nullptr);

    QString FormatName() const;
    void SetFormatName(const QString& Name);
    // The standard format's number, 0 for a registered name.
    int ClipboardFormat() const { return m_clipboardFormat; }
    // The Qt formats of the name, the first the one it is offered as.
    virtual QStringList MimeTypes() const;
    // Whether Mime, a format of some data, is this format.
    virtual bool QueryMatch(const QString& Mime) const;

    // The controller whose list holds the format; null before.
    TtaoFormatHost* Host() const { return m_host; }
    void SetHost(TtaoFormatHost* Host) { m_host = Host; }

private:
    QString m_formatName;
    int m_clipboardFormat = 0;
    TtaoFormatHost* m_host = nullptr;
};

// A format a control accepts: it turns the data's format into a data object.
class TtaoInCustomFormat : public TtaoFormat {
    Q_OBJECT
public:
    using TtaoFormat::TtaoFormat;

    // What the paste-special choice lists ("%s" stands for the format name).
    QString PasteSpecialName = QStringLiteral("%s");
    QString PasteSpecialResult = QStringLiteral("%s");
    TtaoPasteSpecialFlags PasteSpecialFlags = psfPasteOnly;

    // Data is cleared first; it stays null when Source lacks the format.
    virtual void ReadData(const QMimeData& Source, TtaoDataPtr& Data) = 0;
};

// A format a control offers: it renders the program's data.
class TtaoOutCustomFormat : public TtaoFormat {
    Q_OBJECT
public:
    using TtaoFormat::TtaoFormat;

    QString DisplayStyle;

    // Renders Data as Mime (one of MimeTypes()); false, with Result
    // untouched, when the format cannot (its data is missing).
    virtual bool GetData(const TtaoDataPtr& Data, const QString& Mime, QByteArray& Result) = 0;
    // Data a peer hands back in Mime; false when this format does not take it.
    virtual bool SetData(const QString& Mime, const QByteArray& Value);
};

// An accepted format whose data the program reads itself.
class TtaoInFormat : public TtaoInCustomFormat {
    Q_OBJECT
public:
    using TtaoInCustomFormat::TtaoInCustomFormat;

    std::function<void(TtaoInFormat& Sender, const QMimeData& Source, TtaoDataPtr& Data)> OnSetData;

    void ReadData(const QMimeData& Source, TtaoDataPtr& Data) override;
};

// An offered format whose data the program renders itself.
class TtaoOutFormat : public TtaoOutCustomFormat {
    Q_OBJECT
public:
    using TtaoOutCustomFormat::TtaoOutCustomFormat;

    std::function<bool(TtaoOutFormat& Sender, const TtaoDataPtr& Data, const QString& Mime,
                       QByteArray& Result)>
        OnGetData;

    bool GetData(const TtaoDataPtr& Data, const QString& Mime, QByteArray& Result) override;
};

// The first of Source's formats that Format takes, empty for none.
QString MatchingMimeType(const TtaoFormat& Format, const QMimeData& Source);
