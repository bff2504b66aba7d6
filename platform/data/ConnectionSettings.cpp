// ConnectionSettings and MaskPassword: the ADO-style connection strings of
// connection files, read and written. The grammar is in docs/data-layer.md.
#include "platform/data/DbConnection.h"

#include <QList>

namespace {

struct Item {
    QString key; // lower case, without blanks: "userid", "datasource"
    QString value;
};

// The one key normaliser of parsing, masking and the file mode: keys compare
// without case and without any blanks ("User ID", "userid", "USER\tID").
QString normalisedKey(QStringView key) {
    QString normalised;
    normalised.reserve(key.size());
    for (const QChar c : key) {
        if (!c.isSpace())
            normalised += c.toLower();
    }
    return normalised;
}

// Blanks the parser skips between "=" and a value; a line break ends a value.
bool isBlankBeforeValue(QChar c) {
    return c.isSpace() && c != QLatin1Char('\n');
}

// Password=, Pwd= and longer keys that end so ("Jet OLEDB:Database Password").
bool isPasswordKey(const QString& normalised) {
    return normalised.endsWith(QLatin1String("password")) ||
           normalised.endsWith(QLatin1String("pwd"));
}

// The reasons passed in name a position, a key or a missing sign but not the value at fault, as
// that may be part of a password. Keep it so for new callers.
[[noreturn]] void raiseBadString(const QString& reason) {
    throw EDatabaseError(EDatabaseError::Other, 0,
                         QStringLiteral("Die Verbindungszeichenfolge ist fehlerhaft: ") + reason);
}

// A value delimited by `open`..`close`, where a doubled `close` stands for itself.
QString readDelimited(const QString& text, qsizetype& pos, QChar close) {
    QString value;
    // Expects pos on the opening delimiter and leaves it just behind the closing one. In "a""b"
    // the quote at index 2 has a twin at 3, so one quote is added and both are passed; the quote
    // at 5 has none and ends the value a"b with pos at 6.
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
        // Both searches start at the entry's first character, and only the first "=" splits key
        // and value: "Data Source=a=b.db" gives the key datasource and the value a=b.db.
        const qsizetype equals = text.indexOf(QLatin1Char('='), pos);
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), pos);
        // The item is not quoted: it may be the rest of a password cut at a ";".
        if (equals < 0 || (semicolon >= 0 && semicolon < equals))
            raiseBadString(QStringLiteral("der %1. Eintrag hat kein \"=\".").arg(items.size() + 1));
        Item item{normalisedKey(QStringView(text).mid(pos, equals - pos)), {}};
        pos = equals + 1;
        while (pos < text.size() && isBlankBeforeValue(text[pos]))
            ++pos;
        if (pos < text.size() && text[pos] == QLatin1Char('"')) {
            item.value = readDelimited(text, pos, QLatin1Char('"'));
        } else if (pos < text.size() && text[pos] == QLatin1Char('{')) {
            item.value = readDelimited(text, pos, QLatin1Char('}'));
        } else {
            // An undelimited value runs to the next ";" or to the end (length -1 takes the rest)
            // and loses its outer blanks.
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
    // The order of the entries in the text decides, not the order of keys: for "Pwd=a;Password=b"
    // the answer is a when both keys are asked for. An entry with an empty value counts as found
    // and hides later ones.
    for (const Item& item : items) {
        for (const char* key : keys) {
            if (item.key == QLatin1String(key))
                return item.value;
        }
    }
    return {};
}

// Tells an entry that is present but empty from a missing one, which valueOf cannot.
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

// An absent number reads as 0; for the port, connectionString leaves that 0 out again. Negative
// numbers are refused with the same message as text that is no number.
int parsedNumber(const QString& value, const char* what) {
    if (value.isEmpty())
        return 0;
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < 0)
        raiseBadString(QStringLiteral("%1 ist keine Zahl.").arg(QLatin1String(what)));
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
    // Only a given timeout replaces the value a new ConnectionSettings starts with; parsedNumber
    // would turn a missing one into 0.
    if (!timeout.isEmpty())
        settings.connectTimeoutSec = parsedNumber(timeout, "Connect Timeout");
    return settings;
}

// ODBC through ADO: the driver decides; its keys may sit in "Extended Properties".
ConnectionSettings odbcSettings(const QString& provider, QList<Item> items) {
    const QString extended = valueOf(items, {"extendedproperties"});
    // Without "=" the extended text is no list of entries, and parseItems would throw on it.
    // Otherwise its entries go behind the outer ones in this function's own copy, so an outer
    // Server or Password wins over an inner one.
    if (extended.contains(QLatin1Char('=')))
        items.append(parseItems(extended));
    const QString driver = valueOf(items, {"driver"});
    if (!isMySqlName(driver))
        raiseUnsupported(driver.isEmpty() ? provider : provider + QStringLiteral(", ") + driver);
    return mariaDbSettings(items);
}

// Compares only the start of the provider name, without case and spaces, so a version behind it
// does not matter: "MSDASQL.1" goes to odbcSettings. The error message keeps the spelling of the
// string.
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

// Covers what parseItems would not read back unchanged if written bare: a ";" would cut the value,
// outer blanks would be trimmed, and a leading "{" or quote would open a delimiter. The empty
// check must come first, since front() and back() need a character.
bool needsQuotes(const QString& value) {
    if (value.isEmpty())
        return false;
    return value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"')) ||
           value.front().isSpace() || value.back().isSpace() || value.front() == QLatin1Char('{');
}

// The counterpart of readDelimited: a"b;c is written as "a""b;c" and read back as a"b;c.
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
    // Inside a quoted value (Extended Properties) a quoted value has doubled quotes.
    const QLatin1String doubled("\"\"");
    // Two quotes open a doubled value only if something other than ";" or a third quote follows.
    // An empty "" and a value that begins with an escaped quote, such as """a", are left to the
    // single-delimiter scan below.
    if (QStringView(text).mid(start).startsWith(doubled) && start + 2 < text.size() &&
        text[start + 2] != QLatin1Char(';') && text[start + 2] != QLatin1Char('"')) {
        for (qsizetype pos = start + 2; pos + 1 < text.size(); ++pos) {
            if (QStringView(text).mid(pos, 2) != doubled)
                continue;
            // Four quotes in a row stand for one quote inside the nested value, so all four are
            // passed: pos += 3 and the loop's own step. Two alone close the value.
            if (QStringView(text).mid(pos + 2, 2) == doubled) {
                pos += 3;
                continue;
            }
            return pos + 2;
        }
        return text.size();
    }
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
        // With no closing delimiter, everything up to the end of the text counts as the value.
        return text.size();
    }
    qsizetype pos = start;
    while (pos < text.size() && text[pos] != QLatin1Char(';') && text[pos] != QLatin1Char('\n') &&
           text[pos] != QLatin1Char('\r'))
        ++pos;
    return pos;
}

// Calls found(start, end) for the non-empty value of every password key, also
// inside quoted values (Extended Properties) and in messages that quote a
// string; found returns false to stop. A key runs from the last delimiter
// before its "=" and is normalised as the parser does, so every key that the
// parser reads as a password is found.
template <typename Found> void forEachPasswordValue(const QString& text, Found found) {
    qsizetype keyStart = 0;
    for (qsizetype pos = 0; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\'') ||
            c == QLatin1Char('{') || c == QLatin1Char('}')) {
            keyStart = pos + 1;
            continue;
        }
        if (c != QLatin1Char('='))
            continue;
        const bool password =
            isPasswordKey(normalisedKey(QStringView(text).mid(keyStart, pos - keyStart)));
        keyStart = pos + 1;
        // The value of another key is not skipped but scanned on, which is how nested keys are
        // found: in Extended Properties="Driver=x;Pwd=y" the ";" moves keyStart to Pwd.
        if (!password)
            continue;
        qsizetype start = pos + 1;
        while (start < text.size() && isBlankBeforeValue(text[start]))
            ++start;
        // endOfMaskedValue reads text[start], so it must not be called when the text ends behind
        // the "=".
        const qsizetype end = start < text.size() ? endOfMaskedValue(text, start) : start;
        if (end > start && !found(start, end))
            return;
        // The loop's ++pos then goes on at end, so an "=" or ";" within the password is not taken
        // for part of a key.
        pos = std::max(pos, end - 1);
        keyStart = pos + 1;
    }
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
    // From here on the text holds an "=", so a file path that contains one must be given as Data
    // Source.
    const QList<Item> items = parseItems(text);
    const QString provider = valueOf(items, {"provider"});
    if (!provider.isEmpty())
        return settingsForProvider(provider, items);
    // The presence of the key is enough; odbcSettings refuses an empty Driver. With neither
    // Provider nor Driver the text must name a Data Source, so "Server=x;Database=y" alone raises
    // the error of the missing database file.
    if (hasKey(items, "driver"))
        return odbcSettings(QStringLiteral("ODBC"), items);
    return sqliteSettings(items);
}

// The keys are spelled so that normalisedKey yields names the parser asks for, "User ID" becoming
// userid. With withPassword false, *** stands for a password that is set, in the form
// RestoreMaskedPassword looks for; an empty password gets no entry.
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
    QString result;
    qsizetype copied = 0;
    // Replaces each value together with its delimiters: Password="a;b";Port=1 becomes
    // Password=***;Port=1.
    forEachPasswordValue(text, [&](qsizetype start, qsizetype end) {
        result += QStringView(text).mid(copied, start - copied);
        result += QLatin1String("***");
        copied = end;
        return true;
    });
    // copied also serves as the flag for a hit: a value lies behind an "=", so its end is greater
    // than 0.
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

QString RestoreMaskedPassword(const QString& edited, const QString& original) {
    QString password;
    // Takes the first password as raw text, with delimiters and doubled quotes, so that it goes
    // back into the string without new quoting. Returning false ends the scan.
    forEachPasswordValue(original, [&](qsizetype start, qsizetype end) {
        password = original.mid(start, end - start);
        return false;
    });
    if (password.isEmpty())
        return edited;
    QString result;
    qsizetype copied = 0;
    forEachPasswordValue(edited, [&](qsizetype start, qsizetype end) {
        // Only a value that is exactly *** is replaced; a newly typed password stays, and the scan
        // goes on.
        if (QStringView(edited).mid(start, end - start) != QLatin1String("***"))
            return true;
        result += QStringView(edited).mid(copied, start - copied);
        result += password;
        copied = end;
        return true;
    });
    if (copied == 0)
        return edited;
    result += QStringView(edited).mid(copied);
    return result;
}

bool ConnectionStringHasPassword(const QString& text) {
    bool found = false;
    // A password key with nothing behind it does not count, but a masked *** does.
    forEachPasswordValue(text, [&](qsizetype, qsizetype) {
        found = true;
        return false;
    });
    return found;
}
