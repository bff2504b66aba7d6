// ConnectionSettings and MaskPassword: the ADO-style connection strings of
// connection files, read and written. The grammar is in docs/data-layer.md.
#include "platform/data/DbConnection.h"

#include <QList>

namespace {

struct Item {
    QString key; // lower case, without blanks: "userid", "datasource"
    QString value;
};

QString normalisedKey(QString key) {
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('\t'));
    return key.toLower();
}

[[noreturn]] void raiseBadString(const QString& reason) {
    throw EDatabaseError(EDatabaseError::Other, 0,
                         QStringLiteral("Die Verbindungszeichenfolge ist fehlerhaft: ") + reason);
}

// A value delimited by `open`..`close`, where a doubled `close` stands for itself.
QString readDelimited(const QString& text, qsizetype& pos, QChar close) {
    QString value;
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] != close) {
            value += text[pos];
            continue;
        }
        if (pos + 1 < text.size() && text[pos + 1] == close) {
            value += close;
            ++pos;
            continue;
        }
        ++pos;
        return value;
    }
    raiseBadString(QStringLiteral("ein Wert ist nicht abgeschlossen (%1 fehlt).").arg(close));
}

QList<Item> parseItems(const QString& text) {
    QList<Item> items;
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (text[pos] == QLatin1Char(';') || text[pos].isSpace()) {
            ++pos;
            continue;
        }
        const qsizetype equals = text.indexOf(QLatin1Char('='), pos);
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), pos);
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            raiseBadString(QStringLiteral("\"%1\" hat keinen Wert.")
                               .arg(text.mid(pos, semicolon < 0 ? -1 : semicolon - pos).trimmed()));
        }
        Item item{normalisedKey(text.mid(pos, equals - pos)), {}};
        pos = equals + 1;
        while (pos < text.size() && text[pos].isSpace() && text[pos] != QLatin1Char('\n'))
            ++pos;
        if (pos < text.size() && text[pos] == QLatin1Char('"')) {
            item.value = readDelimited(text, pos, QLatin1Char('"'));
        } else if (pos < text.size() && text[pos] == QLatin1Char('{')) {
            item.value = readDelimited(text, pos, QLatin1Char('}'));
        } else {
            const qsizetype end = text.indexOf(QLatin1Char(';'), pos);
            item.value = text.mid(pos, end < 0 ? -1 : end - pos).trimmed();
            pos = end < 0 ? text.size() : end;
        }
        // Anything between a closing delimiter and the next ";" is ignored.
        const qsizetype end = text.indexOf(QLatin1Char(';'), pos);
        pos = end < 0 ? text.size() : end + 1;
        items.append(item);
    }
    return items;
}

// The first value of any of the keys (given in normalised form).
QString valueOf(const QList<Item>& items, std::initializer_list<const char*> keys) {
    for (const Item& item : items) {
        for (const char* key : keys) {
            if (item.key == QLatin1String(key))
                return item.value;
        }
    }
    return {};
}

bool hasKey(const QList<Item>& items, const char* key) {
    for (const Item& item : items) {
        if (item.key == QLatin1String(key))
            return true;
    }
    return false;
}

[[noreturn]] void raiseUnsupported(const QString& provider) {
    throw EDatabaseError(
        EDatabaseError::Unsupported, 0,
        QStringLiteral("Verbindungen über den Provider \"%1\" werden nicht unterstützt. "
                       "Unterstützt werden SQLite-Dateien und MariaDB- oder MySQL-Server.")
            .arg(provider));
}

bool isMySqlName(const QString& name) {
    const QString lower = name.toLower();
    return lower.contains(QLatin1String("mysql")) || lower.contains(QLatin1String("mariadb"));
}

int parsedNumber(const QString& value, const char* what) {
    if (value.isEmpty())
        return 0;
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < 0)
        raiseBadString(QStringLiteral("%1 \"%2\" ist keine Zahl.").arg(QLatin1String(what), value));
    return number;
}

ConnectionSettings sqliteSettings(const QList<Item>& items) {
    const QString fileName = valueOf(items, {"datasource"});
    if (fileName.isEmpty())
        raiseBadString(QStringLiteral("sie nennt keine Datenbankdatei (Data Source)."));
    return ConnectionSettings::forFile(fileName);
}

ConnectionSettings mariaDbSettings(const QList<Item>& items) {
    ConnectionSettings settings;
    settings.engine = DbEngine::MariaDB;
    settings.host = valueOf(items, {"server", "host"});
    settings.port = parsedNumber(valueOf(items, {"port"}), "Port");
    settings.socket = valueOf(items, {"socket"});
    settings.database = valueOf(items, {"database", "initialcatalog"});
    settings.user = valueOf(items, {"userid", "uid", "user"});
    settings.password = valueOf(items, {"password", "pwd"});
    const QString timeout = valueOf(items, {"connecttimeout", "connectiontimeout"});
    if (!timeout.isEmpty())
        settings.connectTimeoutSec = parsedNumber(timeout, "Connect Timeout");
    return settings;
}

// ODBC through ADO: the driver decides; its keys may sit in "Extended Properties".
ConnectionSettings odbcSettings(const QString& provider, QList<Item> items) {
    const QString extended = valueOf(items, {"extendedproperties"});
    if (extended.contains(QLatin1Char('=')))
        items.append(parseItems(extended));
    const QString driver = valueOf(items, {"driver"});
    if (!isMySqlName(driver))
        raiseUnsupported(driver.isEmpty() ? provider : provider + QStringLiteral(", ") + driver);
    return mariaDbSettings(items);
}

ConnectionSettings settingsForProvider(const QString& provider, const QList<Item>& items) {
    const QString lower = provider.toLower().remove(QLatin1Char(' '));
    if (lower.startsWith(QLatin1String("sqlite")))
        return sqliteSettings(items);
    if (lower.startsWith(QLatin1String("mysql")) || lower.startsWith(QLatin1String("mariadb")))
        return mariaDbSettings(items);
    if (lower.startsWith(QLatin1String("msdasql")))
        return odbcSettings(provider, items);
    // Data shaping wraps the provider that does the work.
    if (lower.startsWith(QLatin1String("msdatashape"))) {
        const QString inner = valueOf(items, {"dataprovider"});
        if (inner.isEmpty() || inner.toLower().startsWith(QLatin1String("msdatashape")))
            raiseUnsupported(provider);
        return settingsForProvider(inner, items);
    }
    // SQL Server, Sybase, Jet/Access and every other OLE DB provider.
    raiseUnsupported(provider);
}

bool needsQuotes(const QString& value) {
    if (value.isEmpty())
        return false;
    return value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"')) ||
           value.front().isSpace() || value.back().isSpace() || value.front() == QLatin1Char('{');
}

QString quoted(const QString& value) {
    if (!needsQuotes(value))
        return value;
    QString text = value;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void appendItem(QString& text, const char* key, const QString& value) {
    if (value.isEmpty())
        return;
    text += QLatin1Char(';') + QLatin1String(key) + QLatin1Char('=') + quoted(value);
}

// Where a masked value ends: after its closing delimiter, or at ";" or the line's end.
qsizetype endOfMaskedValue(const QString& text, qsizetype start) {
    const QChar first = text[start];
    const QChar close = first == QLatin1Char('"')    ? QLatin1Char('"')
                        : first == QLatin1Char('\'') ? QLatin1Char('\'')
                        : first == QLatin1Char('{')  ? QLatin1Char('}')
                                                     : QChar();
    if (!close.isNull()) {
        for (qsizetype pos = start + 1; pos < text.size(); ++pos) {
            if (text[pos] != close)
                continue;
            if (pos + 1 < text.size() && text[pos + 1] == close) {
                ++pos;
                continue;
            }
            return pos + 1;
        }
        return text.size();
    }
    qsizetype pos = start;
    while (pos < text.size() && text[pos] != QLatin1Char(';') && text[pos] != QLatin1Char('\n') &&
           text[pos] != QLatin1Char('\r'))
        ++pos;
    return pos;
}

} // namespace

ConnectionSettings ConnectionSettings::forFile(const QString& fileName) {
    ConnectionSettings settings;
    settings.engine = DbEngine::SQLite;
    settings.fileName = fileName;
    return settings;
}

ConnectionSettings ConnectionSettings::fromConnectionString(const QString& connectionString) {
    const QString text = connectionString.trimmed();
    if (text.isEmpty())
        raiseBadString(QStringLiteral("sie ist leer."));
    // A plain path names an SQLite file.
    if (!text.contains(QLatin1Char('=')))
        return forFile(text);
    const QList<Item> items = parseItems(text);
    const QString provider = valueOf(items, {"provider"});
    if (!provider.isEmpty())
        return settingsForProvider(provider, items);
    if (hasKey(items, "driver"))
        return odbcSettings(QStringLiteral("ODBC"), items);
    return sqliteSettings(items);
}

QString ConnectionSettings::connectionString(bool withPassword) const {
    if (engine == DbEngine::SQLite)
        return QStringLiteral("Provider=SQLite;Data Source=") + quoted(fileName);
    QString text = QStringLiteral("Provider=MariaDB");
    appendItem(text, "Server", host);
    if (port > 0)
        appendItem(text, "Port", QString::number(port));
    appendItem(text, "Socket", socket);
    appendItem(text, "Database", database);
    appendItem(text, "User ID", user);
    if (!password.isEmpty())
        appendItem(text, "Password", withPassword ? password : QStringLiteral("***"));
    return text;
}

QString MaskPassword(const QString& text) {
    static const QLatin1String keys[] = {QLatin1String("password"), QLatin1String("pwd")};
    QString result = text;
    for (const QLatin1String& key : keys) {
        qsizetype from = 0;
        while ((from = result.indexOf(key, from, Qt::CaseInsensitive)) >= 0) {
            qsizetype pos = from + key.size();
            while (pos < result.size() &&
                   (result[pos] == QLatin1Char(' ') || result[pos] == QLatin1Char('\t')))
                ++pos;
            if (pos >= result.size() || result[pos] != QLatin1Char('=')) {
                from = pos;
                continue;
            }
            ++pos;
            while (pos < result.size() &&
                   (result[pos] == QLatin1Char(' ') || result[pos] == QLatin1Char('\t')))
                ++pos;
            const qsizetype end = pos < result.size() ? endOfMaskedValue(result, pos) : pos;
            if (end > pos)
                result.replace(pos, end - pos, QStringLiteral("***"));
            from = pos;
        }
    }
    return result;
}
