#pragma once

#include "platform/core/Exception.h"
#include "textextract/MSW_Sum.h" // EConvertError
#include "textextract/PropertySetStream.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <memory>

class CompoundStorage;

// The OLE property sets of compound files (Word, Excel and other documents):
// the summary information, the document summary information and the
// user-defined properties, read by our own parser (PropertySetStream.h).

// The three sets the program reads. The summary set lives in the stream
// "\005SummaryInformation", the other two are the first and second section of
// "\005DocumentSummaryInformation".
extern const QUuid FMTID_SummaryInformation;    // {F29F85E0-4FF9-1068-AB91-08002B27B3D9}
extern const QUuid FMTID_DocSummaryInformation; // {D5CDD502-2E9C-101B-9397-08002B2CF9AE}
extern const QUuid FMTID_UserDefinedProperties; // {D5CDD505-2E9C-101B-9397-08002B2CF9AE}

// One property of a set.
struct TPsProperty {
    quint32 PropID = 0;
    quint32 VarType = 0; // the stored VARTYPE
    QString Name;        // the stored name, else the standard name (PropIdToName)
};
using TPsPropertyArray = QList<TPsProperty>;

// The store's own failures: "File not found: ...", "No storage established",
// "Invalid property id".
class EPropertyStoreError : public Exception {
public:
    using Exception::Exception;
};

// Failures of the property-set layer: a file without the set (or no compound
// file at all), a set or value that breaks the format.
class EOleError : public Exception {
public:
    using Exception::Exception;
};

// Our texts for the property-set layer's failures.
extern const char* const SOlePropertySetMissing;
extern const char* const SOlePropertySetBroken;
extern const char* const SOlePropertyValueBroken;

// One property set of one file, opened and listed on creation. The file is
// read once and not kept open: while the store lives, others may still write
// the file.
class TPropertyStore {
public:
    // Raises EPropertyStoreError "File not found: " + FileName for a missing
    // file (or a folder), EOleError when the file holds no such set (also for
    // files that are no compound files and for other format ids) or the set is
    // broken.
    TPropertyStore(const QString& FileName, const QUuid& FmtID);
    // The same set of a compound file already open (held in memory).
    TPropertyStore(const CompoundStorage& Root, const QUuid& FmtID);
    ~TPropertyStore();
    TPropertyStore(const TPropertyStore&) = delete;
    TPropertyStore& operator=(const TPropertyStore&) = delete;

    QString FileName;
    QUuid FmtID;
    // The set's properties in stored order, without the dictionary (id 0), the
    // code page (id 1) and the reserved ids from 0x80000000 up.
    TPsPropertyArray Properties;

    int Count() const { return int(Properties.size()); }
    // The value of a property chosen by id (a 16- or 32-bit integer or a byte)
    // or by its stored name (ignoring case); Default when the set does not hold
    // it. Raises EPropertyStoreError "Invalid property id" for any other Key,
    // EOleError for a broken value, and EConvertError "<type> not supported"
    // for a type without a QVariant form.
    QVariant ReadValue(const QVariant& Key, const QVariant& Default) const;
    QVariant ValueById(quint32 PropID) const;
    // PropValueToText of the value; the message when reading it fails.
    QString ValueAsText(quint32 PropID) const;

private:
    void Open(const CompoundStorage& Root);
    void LoadPropertyList();
    QVariant ReadById(quint32 PropID, const QVariant& Default) const;

    std::unique_ptr<PropertySection> PropertyStorage; // the opened set
};

// The text of the first property named Name (ignoring case); empty when the
// file or the property is missing or anything fails.
QString GetOleProperty(const QString& FileName, const QString& Name, const QUuid& FmtID);

// Adds one line per property: Name=text, or with ValuesOnly the text alone
// when it is not empty; "(Exception)" for a value that cannot be read. False,
// with nothing added, when the file is missing or has no such set.
bool GetOlePropertyList(const QString& FileName, const QUuid& FmtID, QStringList& List,
                        bool ValuesOnly);

// A stored value as QVariant: integers keep their width and sign (VT_UI4 is
// unsigned), VT_FILETIME becomes local date-time (an invalid one, whose text
// is empty, for the file time 0), VT_BLOB its bytes
// (QByteArray), VT_CLSID "{...}" in upper case, VT_VECTOR|VT_VARIANT a
// QVariantList, VT_VECTOR|VT_LPSTR a QStringList, VT_NULL a null QVariant.
// Any other type gives an invalid QVariant ("not supported").
QVariant PropVariantToVariant(const PropVariant& Value);

// Elements of lists joined with "; " (put before an element whenever the text
// so far is not empty); everything else through valueText (ValueText.h).
QString PropValueToText(const QVariant& Value);

// "VT_LPSTR", "VT_VECTOR | VT_LPSTR", "$0000ABCD" for unknown values.
QString VarTypeToName(int VarType);

// The standard name of a summary or document summary property; "$" and the id
// as 8 upper-case hexadecimal digits for any other set or id.
QString PropIdToName(const QUuid& FmtID, quint32 PropID);

// A file time (100-ns ticks since 1601-01-01): Direction > 0 reads it as UTC
// and gives the local date-time of that instant, < 0 reads it as local time
// and gives UTC, 0 gives its wall clock unchanged (as UTC).
QDateTime PropFileTimeToDateTime(quint64 FileTime, int Direction);
