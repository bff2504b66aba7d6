/*
 * Moves the entries of a search panel between its widgets and the registry. The readers expect a
 * store whose key the caller has opened, and they turn a registry exception into a default value,
 * so building a panel needs no error handling of its own. SaveSearchValues opens its own store and
 * passes each widget to saveValue, which names the value by ShortHint. The readers find a value
 * again only under that same name.
 */
#include "entry/panel/SearchValues.h"

#include "foundation/widgets/DateTimePicker.h"
#include "platform/core/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

QString ReadStoredText(const Registry* Store, const QString& FieldName) {
    if (!Store || !Store->hasOpenKey())
        return {};
    try {
        return Store->readString(FieldName);
    } catch (const ERegistryException&) {
        return {};
    }
}

bool ReadStoredFlag(const Registry* Store, const QString& FieldName) {
    if (!Store || !Store->hasOpenKey())
        return false;
    try {
        // The stored type is asked first because a flag may be text or a number: "T" and 1 give
        // true, "F" and 0 give false, and a value of another type is false without being read.
        switch (Store->dataType(FieldName)) {
        case RegDataType::String:
            return Store->readString(FieldName) == QLatin1String("T");
        case RegDataType::DWord:
            return Store->readInteger(FieldName) != 0;
        default:
            return false;
        }
    } catch (const ERegistryException&) {
        return false;
    }
}

StoredDate ReadStoredDate(const Registry* Store, const QString& FieldName) {
    StoredDate stored{QDateTime::currentDateTime(), false};
    if (!Store || !Store->hasOpenKey())
        return stored;
    try {
        // Both reads finish before stored is replaced, so a failing date leaves the default pair
        // whole instead of half filled.
        const QDateTime value = Store->readDateTime(FieldName);
        const bool checked = ReadStoredFlag(Store, FieldName + QStringLiteral(".Checked"));
        stored = {value, checked};
    } catch (const ERegistryException&) {
        // A date that cannot be read comes back as now, unticked.
    }
    return stored;
}

QString ShortHint(const QWidget& Element) {
    // "NAME|Search by name" gives "NAME"; a hint without a bar is returned whole.
    const QString hint = Element.property("Hint").toString();
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

namespace {

void saveValue(Registry& store, const QWidget& element) {
    const QString name = ShortHint(element);
    if (name.isEmpty() || qobject_cast<const QLabel*>(&element))
        return;
    if (const auto* edit = qobject_cast<const QLineEdit*>(&element))
        store.writeString(name, edit->text());
    else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&element))
        store.writeString(name, memo->toPlainText());
    else if (const auto* combo = qobject_cast<const QComboBox*>(&element))
        store.writeString(name, combo->currentText());
    else if (const auto* picker = qobject_cast<const TDateTimePicker*>(&element)) {
        store.writeDateTime(name, picker->DateTime());
        store.writeBool(name + QStringLiteral(".Checked"), picker->Checked());
    } else if (const auto* check = qobject_cast<const QCheckBox*>(&element))
        store.writeBool(name, check->isChecked());
}

} // namespace

void SaveSearchValues(const QString& RegistryPath, const QList<QWidget*>& Elements) {
    Registry store(RegAccess::Write);
    store.setRootKey(RootKey::CurrentUser);
    if (!store.openKey(RegistryPath, true))
        return;
    for (const QWidget* element : Elements)
        saveValue(store, *element);
}
