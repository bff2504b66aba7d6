/*
 * Turns a field into display text: 5 March 2024 at midnight gives "05.03.2024", at 14:30
 * "05.03.2024 14:30:00".
 */
#include "foundation/databinding/FieldText.h"

#include "platform/data/VxDataSet.h"

QString FieldDisplayText(const VxField* field) {
    if (!field || field->IsNull())
        return {};
    if (field->DataType() != FieldType::DateTime)
        return field->AsString();
    const QDateTime value = field->AsDateTime();
    if (value.time() == QTime(0, 0))
        return value.toString(QStringLiteral("dd.MM.yyyy"));
    return value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}
