/*
 * Turns a data set into rowset XML and turns such XML back into columns and rows. Writing collects
 * the field definitions, fetches the remaining records, then emits the schema followed by one
 * element per record. Reading is a single forward pass in which each column description is stored
 * before the rows that depend on it, and the rows are converted by column type. Both directions
 * meet in two mappings that have to stay in step: field type to type attributes and back, and
 * value to text and back. Failures surface as ERowsetFileError.
 */
#include "platform/data/RowsetXml.h"

#include "platform/data/VxDataSet.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The reader compares these namespace URIs and not the prefixes, so a file that binds other
// prefixes to them reads the same.
const QString kSchemaNs = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00C04FD2A9AF");
const QString kTypeNs = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString kRowsetNs = QStringLiteral("urn:schemas-microsoft-com:rowset");
// The part after # has to equal the id that writeSchema gives the Schema element, because rows
// refer to their schema by it.
const QString kRowNs = QStringLiteral("#RowsetSchema");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
// The length a long text column declares.
constexpr int kLongTextLength = 536870910;

// ---- writing

struct TypeAttributes {
    // The value of dt:type; fieldTypeOf maps it back to a field type when the file is read.
    QString type;
    // Empty when the type needs no rs:dbtype; the attribute is then left out.
    QString dbType;
    int maxLength = 0;
    // 0 means that no rs:precision is written.
    int precision = 0;
    bool fixedLength = false;
    bool isLong = false;
};

// The initializers are positional, in the order of the struct's members. A change here needs a
// matching one in fieldTypeOf: Memo and String both give "string", and only isLong lets the reader
// tell them apart.
TypeAttributes typeAttributesOf(const FieldDef& field) {
    switch (field.type) {
    case FieldType::Integer:
        return {QStringLiteral("int"), {}, 4, 10, true, false};
    case FieldType::LargeInt:
        return {QStringLiteral("i8"), {}, 8, 19, true, false};
    case FieldType::Float:
        return {QStringLiteral("float"), {}, 8, 15, true, false};
    case FieldType::DateTime:
        return {QStringLiteral("dateTime"), QStringLiteral("variantdate"), 16, 0, true, false};
    case FieldType::Memo:
        return {QStringLiteral("string"), {}, kLongTextLength, 0, false, true};
    case FieldType::Blob:
        return {QStringLiteral("bin.hex"), {}, 2147483647, 0, false, true};
    case FieldType::String:
    case FieldType::Unknown:
        break;
    }
    // Unknown fields are written as text too. A size of 0 or less becomes 255, while a size of 40
    // stays 40.
    return {QStringLiteral("string"), {}, field.size > 0 ? field.size : 255, 0, false, false};
}

// A column name that is no XML name is written as "c<n>" with its real name in
// rs:name, as the format does it.
bool isXmlName(const QString& name) {
    // The first character is stricter than the rest, as XML names may not start with a digit, a
    // dot or a hyphen: "Pos2" passes, "2nd" does not.
    if (name.isEmpty() || !(name.front().isLetter() || name.front() == u'_'))
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'))
            return false;
    return true;
}

// The schema and every row must use the same name for a column, so both obtain it here with the
// same index. A third column called "Order No" has index 2 and becomes "c2".
QString attributeNameOf(const FieldDef& field, int index) {
    return isXmlName(field.name) ? field.name : QStringLiteral("c%1").arg(index);
}

QString valueText(const QVariant& value, FieldType type) {
    switch (type) {
    case FieldType::DateTime:
        return value.toDateTime().toString(kDateTimeFormat);
    case FieldType::Float:
        // 17 significant digits are enough to get the identical double back; 0.1 is written as
        // 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case FieldType::Blob:
        return QString::fromLatin1(value.toByteArray().toHex());
    default:
        return value.toString();
    }
}

// The stream writer adds attributes to the tag opened last, so everything belonging to
// AttributeType has to be written before datatype is started.
void writeSchema(QXmlStreamWriter& xml, const QList<FieldDef>& fields) {
    xml.writeStartElement(kSchemaNs, QStringLiteral("Schema"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    xml.writeStartElement(kSchemaNs, QStringLiteral("ElementType"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    xml.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef& field = fields.at(i);
        const TypeAttributes type = typeAttributesOf(field);
        xml.writeStartElement(kSchemaNs, QStringLiteral("AttributeType"));
        xml.writeAttribute(QStringLiteral("name"), attributeNameOf(field, i));
        if (!isXmlName(field.name))
            xml.writeAttribute(kRowsetNs, QStringLiteral("name"), field.name);
        // The ordinal counts from 1 while the substitute name counts from 0, so the column named
        // "c2" carries number 3.
        xml.writeAttribute(kRowsetNs, QStringLiteral("number"), QString::number(i + 1));
        if (!field.required)
            xml.writeAttribute(kRowsetNs, QStringLiteral("nullable"), QStringLiteral("true"));
        xml.writeAttribute(kRowsetNs, QStringLiteral("writeunknown"), QStringLiteral("true"));
        if (field.primaryKey)
            xml.writeAttribute(kRowsetNs, QStringLiteral("keycolumn"), QStringLiteral("true"));
        xml.writeStartElement(kSchemaNs, QStringLiteral("datatype"));
        xml.writeAttribute(kTypeNs, QStringLiteral("type"), type.type);
        if (!type.dbType.isEmpty())
            xml.writeAttribute(kRowsetNs, QStringLiteral("dbtype"), type.dbType);
        xml.writeAttribute(kTypeNs, QStringLiteral("maxLength"), QString::number(type.maxLength));
        if (type.precision > 0)
            xml.writeAttribute(kRowsetNs, QStringLiteral("precision"),
                               QString::number(type.precision));
        if (type.fixedLength)
            xml.writeAttribute(kRowsetNs, QStringLiteral("fixedlength"), QStringLiteral("true"));
        if (type.isLong)
            xml.writeAttribute(kRowsetNs, QStringLiteral("long"), QStringLiteral("true"));
        // readColumn takes the required flag from this attribute alone; the nullable attribute
        // above is not consulted.
        if (field.required)
            xml.writeAttribute(kRowsetNs, QStringLiteral("maybenull"), QStringLiteral("false"));
        xml.writeEndElement(); // datatype
        xml.writeEndElement(); // AttributeType
    }
    xml.writeEmptyElement(kSchemaNs, QStringLiteral("extends"));
    // The rs prefix stands inside a value, where the writer does not resolve it, so it relies on
    // RowsetToXml binding exactly that prefix.
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    xml.writeEndElement(); // ElementType
    xml.writeEndElement(); // Schema
}

// Fetches in blocks of 1000. A block without rows ends the loop as well, so a data set that never
// reports itself complete cannot keep it running.
void readToEnd(VxDataSet& dataSet) {
    while (!dataSet.isFullyFetched())
        if (dataSet.fetchMore(1000) == 0)
            break;
}

// ---- reading

FieldType fieldTypeOf(const QString& dtType, bool isLong, int& size) {
    // The comparison ignores case. size arrives holding the declared maxLength and is changed only
    // for the two types whose text form has a fixed length.
    const QString type = dtType.toLower();
    if (type == QLatin1String("int") || type == QLatin1String("i4") ||
        type == QLatin1String("i2") || type == QLatin1String("i1") ||
        type == QLatin1String("ui1") || type == QLatin1String("ui2") ||
        type == QLatin1String("ui4"))
        return FieldType::Integer;
    if (type == QLatin1String("i8") || type == QLatin1String("ui8"))
        return FieldType::LargeInt;
    if (type == QLatin1String("float") || type == QLatin1String("r8") ||
        type == QLatin1String("r4") || type == QLatin1String("number") ||
        type.startsWith(QLatin1String("fixed")))
        return FieldType::Float;
    if (type.startsWith(QLatin1String("date")) || type.startsWith(QLatin1String("time")))
        return FieldType::DateTime;
    if (type.startsWith(QLatin1String("bin")))
        return FieldType::Blob;
    if (type == QLatin1String("boolean")) {
        // The archive keeps flags as "T"/"F" text.
        size = 1;
        return FieldType::String;
    }
    if (type == QLatin1String("uuid")) {
        // A GUID as text has 36 characters, and the surrounding braces make it 38.
        size = 38;
        return FieldType::String;
    }
    // Any type not recognized above is kept as text, so an unfamiliar column does not stop the
    // import.
    return isLong ? FieldType::Memo : FieldType::String;
}

// Called only for attributes that are present. An empty text therefore stays an empty string in a
// text column, but raises the error in a numeric one, because it converts to no number.
QVariant parsedValue(const QString& text, const FieldDef& field, const QString& dtType) {
    bool ok = true;
    QVariant value;
    switch (field.type) {
    case FieldType::Integer:
        value = text.toInt(&ok);
        break;
    case FieldType::LargeInt:
        value = text.toLongLong(&ok);
        break;
    case FieldType::Float:
        value = text.toDouble(&ok);
        break;
    case FieldType::DateTime: {
        QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
        // Each further attempt runs only if the one before failed; the last takes the text as a
        // date alone and sets the time to midnight.
        if (!dateTime.isValid())
            dateTime = QDateTime::fromString(text, Qt::ISODate);
        if (!dateTime.isValid())
            dateTime = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
        ok = dateTime.isValid();
        value = dateTime;
        break;
    }
    case FieldType::Blob:
        value = dtType.contains(QLatin1String("base64"), Qt::CaseInsensitive)
                    ? QByteArray::fromBase64(text.toLatin1())
                    : QByteArray::fromHex(text.toLatin1());
        break;
    default:
        // Boolean columns have the field type String, so only the file's own type name reveals
        // them here. " True " gives "T", and whatever is not true, 1 or -1 gives "F".
        if (dtType.compare(QLatin1String("boolean"), Qt::CaseInsensitive) == 0) {
            const QString flag = text.trimmed().toLower();
            value = (flag == QLatin1String("true") || flag == QLatin1String("1") ||
                     flag == QLatin1String("-1"))
                        ? QStringLiteral("T")
                        : QStringLiteral("F");
        } else {
            value = text;
        }
    }
    if (!ok)
        throw ERowsetFileError(QStringLiteral("Der Wert \"%1\" der Spalte \"%2\" ist ungültig.")
                                   .arg(text, field.name));
    return value;
}

// Serves for one read, since the stream is consumed by it. The fields, m_attributeNames and
// m_dtTypes are parallel lists: index i means the same column in all three.
class RowsetReader {
public:
    explicit RowsetReader(const QByteArray& content)
        : m_xml(content) {}

    PersistedRowset read() {
        if (!m_xml.readNextStartElement())
            fail();
        // Walks through all levels of the document instead of following its nesting, so rows
        // wrapped in further elements inside rs:data are found too. The read functions and
        // skipCurrentElement leave the stream at the end tag of their element, from where the loop
        // goes on.
        while (m_xml.readNext() != QXmlStreamReader::Invalid && !m_xml.atEnd()) {
            if (!m_xml.isStartElement())
                continue;
            if (isElement(kSchemaNs, "AttributeType"))
                readColumn();
            else if (isElement(kRowsetNs, "data"))
                m_inData = true;
            else if (isElement(kRowsetNs, "delete") || isElement(kRowsetNs, "original"))
                m_xml.skipCurrentElement();
            else if (m_inData && isElement(kRowNs, "row"))
                readRow();
        }
        // A rowset with columns but no rows is valid; one without columns is rejected, even if its
        // XML is well formed.
        if (m_xml.hasError() || m_rowset.fields.isEmpty())
            fail();
        return m_rowset;
    }

private:
    bool isElement(const QString& ns, const char* name) const {
        return m_xml.namespaceUri() == ns && m_xml.name() == QLatin1String(name);
    }

    [[noreturn]] void fail() const {
        QString reason = QStringLiteral("Die Datei enthält keine gespeicherte Datensatzmenge.");
        // The parser's line and message are added only for malformed XML; otherwise the general
        // sentence stands alone.
        if (m_xml.hasError())
            reason +=
                QStringLiteral(" (Zeile %1: %2)").arg(m_xml.lineNumber()).arg(m_xml.errorString());
        throw ERowsetFileError(reason);
    }

    void readColumn() {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        FieldDef field;
        const QString attributeName = attributes.value(QStringLiteral("name")).toString();
        // rs:name holds the real column name where the attribute name is a substitute. The
        // attribute name is kept separately below, as the rows use that one.
        field.name = attributes.hasAttribute(kRowsetNs, QStringLiteral("name"))
                         ? attributes.value(kRowsetNs, QStringLiteral("name")).toString()
                         : attributeName;
        field.primaryKey =
            attributes.value(kRowsetNs, QStringLiteral("keycolumn")) == QLatin1String("true");
        QString dtType = attributes.value(kTypeNs, QStringLiteral("type")).toString();
        // The type details may stand on AttributeType itself, so its attributes are the starting
        // point; a datatype child replaces them as a whole.
        QXmlStreamAttributes typeAttributes = attributes;
        while (m_xml.readNextStartElement()) {
            if (isElement(kSchemaNs, "datatype")) {
                typeAttributes = m_xml.attributes();
                dtType = typeAttributes.value(kTypeNs, QStringLiteral("type")).toString();
            }
            m_xml.skipCurrentElement();
        }
        const bool isLong =
            typeAttributes.value(kRowsetNs, QStringLiteral("long")) == QLatin1String("true");
        field.size = typeAttributes.value(kTypeNs, QStringLiteral("maxLength")).toInt();
        field.required =
            typeAttributes.value(kRowsetNs, QStringLiteral("maybenull")) == QLatin1String("false");
        field.type = fieldTypeOf(dtType, isLong, field.size);
        // The length matters only for String columns. An integer's maxLength of 4, for instance,
        // is dropped here.
        if (field.type != FieldType::String)
            field.size = 0;
        m_rowset.fields << field;
        m_attributeNames << attributeName;
        m_dtTypes << dtType;
    }

    void readRow() {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        QVariantList row;
        // Goes by the columns and not by the row's attributes, so each row has one value per
        // column known so far, and attributes without a column are ignored.
        for (int i = 0; i < m_rowset.fields.size(); ++i) {
            const QString name = m_attributeNames.at(i);
            row << (attributes.hasAttribute(name)
                        ? parsedValue(attributes.value(name).toString(), m_rowset.fields.at(i),
                                      m_dtTypes.at(i))
                        : QVariant());
        }
        m_rowset.rows << row;
        m_xml.skipCurrentElement();
    }

    QXmlStreamReader m_xml;
    PersistedRowset m_rowset;
    QStringList m_attributeNames;
    QStringList m_dtTypes;
    // Set at rs:data and not reset; row elements before that point are passed over.
    bool m_inData = false;
};

} // namespace

QByteArray RowsetToXml(VxDataSet& dataSet) {
    QList<FieldDef> fields;
    // The position in this list is also the column index passed to valueAt below.
    for (const VxField* field : dataSet.Fields())
        fields << field->Definition();
    readToEnd(dataSet);
    QByteArray content;
    QXmlStreamWriter xml(&content);
    xml.setAutoFormatting(true);
    // Namespaces written before the first element are declared on the root, so all elements below
    // share these prefixes.
    xml.writeNamespace(kSchemaNs, QStringLiteral("s"));
    xml.writeNamespace(kTypeNs, QStringLiteral("dt"));
    xml.writeNamespace(kRowsetNs, QStringLiteral("rs"));
    xml.writeNamespace(kRowNs, QStringLiteral("z"));
    xml.writeStartElement(QStringLiteral("xml"));
    writeSchema(xml, fields);
    xml.writeStartElement(kRowsetNs, QStringLiteral("data"));
    const bool inserting = dataSet.State() == DataSetState::dsInsert;
    // In the insert state the count is one lower, so the last row index is not written.
    const int rows = dataSet.fetchedRowCount() - (inserting ? 1 : 0);
    for (int row = 0; row < rows; ++row) {
        xml.writeEmptyElement(kRowNs, QStringLiteral("row"));
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant value = dataSet.valueAt(row, i);
            if (!value.isNull())
                xml.writeAttribute(attributeNameOf(fields.at(i), i),
                                   valueText(value, fields.at(i).type));
        }
    }
    xml.writeEndElement(); // rs:data
    xml.writeEndElement(); // xml
    return content;
}

void SaveRowsetXml(VxDataSet& dataSet, const QString& fileName) {
    // The XML is complete before the file is opened, so an error while fetching records does not
    // touch the target.
    const QByteArray content = RowsetToXml(dataSet);
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only in commit; if a step
    // fails, an existing file keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw ERowsetFileError(
            QStringLiteral("In \"%1\" konnte nicht geschrieben werden.").arg(fileName));
}

PersistedRowset ReadRowsetXml(const QByteArray& content) {
    // Leading white space is tolerated within the first 64 bytes, and so is a UTF-8 byte order
    // mark. Empty content fails this test as well and gets the same message.
    const QByteArray start = content.left(64).trimmed();
    if (!start.startsWith('<') && !start.startsWith("\xEF\xBB\xBF"))
        throw ERowsetFileError(QStringLiteral(
            "Die Datei ist keine XML-Datei. Gespeicherte Datensätze im Binärformat (ADTG) "
            "werden nicht unterstützt."));
    return RowsetReader(content).read();
}

PersistedRowset LoadRowsetFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ERowsetFileError(
            QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden.").arg(fileName));
    return ReadRowsetXml(file.readAll());
}
