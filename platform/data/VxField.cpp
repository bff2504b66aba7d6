#include "platform/data/FieldValue.h"
#include "platform/data/VxDataSet.h"

namespace {

bool isTextType(FieldType type) {
    return type == FieldType::String || type == FieldType::Memo;
}

bool isNull(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

} // namespace

VxField::VxField(VxDataSet& owner, const FieldDef& def, int index)
    : m_owner(owner)
    , m_def(def)
    , m_index(index) {}

QVariant VxField::Value() const {
    return m_owner.fieldValue(m_index);
}

void VxField::SetValue(const QVariant& value) {
    if (m_readOnly)
        raiseDatabaseError(
            EDatabaseError::Other,
            QStringLiteral("Das Feld \"%1\" kann nicht geändert werden.").arg(m_def.name));
    m_owner.setFieldValue(m_index, value);
}

bool VxField::IsNull() const {
    return isNull(Value());
}

void VxField::Clear() {
    SetValue(QVariant());
}

QString VxField::AsString() const {
    return fieldValueText(m_def.type, Value());
}

// An empty text clears a number or a date, as the program's entry fields expect.
void VxField::SetAsString(const QString& value) {
    if (!isTextType(m_def.type) && m_def.type != FieldType::Unknown && value.trimmed().isEmpty())
        SetValue(QVariant());
    else
        SetValue(value);
}

int VxField::AsInteger() const {
    return int(AsLargeInt());
}

void VxField::SetAsInteger(int value) {
    SetValue(value);
}

qint64 VxField::AsLargeInt() const {
    const QVariant value = Value();
    if (isNull(value))
        return 0;
    if (value.typeId() == QMetaType::Double)
        return qRound64(value.toDouble());
    return assignedFieldValue(FieldType::LargeInt, value).toLongLong();
}

double VxField::AsFloat() const {
    const QVariant value = Value();
    if (isNull(value))
        return 0.0;
    return assignedFieldValue(FieldType::Float, value).toDouble();
}

void VxField::SetAsFloat(double value) {
    SetValue(value);
}

QDateTime VxField::AsDateTime() const {
    const QVariant value = Value();
    if (isNull(value))
        return {};
    return assignedFieldValue(FieldType::DateTime, value).toDateTime();
}

void VxField::SetAsDateTime(const QDateTime& value) {
    SetValue(value.isValid() ? QVariant(value) : QVariant());
}

// Text columns hold the archive's flags as "T" and "F".
bool VxField::AsBoolean() const {
    const QVariant value = Value();
    if (isNull(value))
        return false;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString text = value.toString().trimmed();
        return !text.isEmpty() && QStringLiteral("TtYy").contains(text.at(0));
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return value.toDouble() != 0.0;
}

void VxField::SetAsBoolean(bool value) {
    if (isTextType(m_def.type) || m_def.type == FieldType::Unknown)
        SetValue(value ? QStringLiteral("T") : QStringLiteral("F"));
    else
        SetValue(value ? 1 : 0);
}

QVariant VxField::OldValue() const {
    return m_owner.fieldOldValue(m_index);
}
