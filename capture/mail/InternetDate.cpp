/*
 * Reads the date line of a mail in two attempts. The strict one cuts the text into tokens, takes
 * day, month, year, time and zone from them in order, and converts the resulting UTC moment to the
 * wanted zone. A mismatch there throws a private type, which ParseInternetDateTime turns into the
 * public exception. ReadMailDate then tries plain day.month.year patterns, read directly in that
 * zone, and finally takes the caller's Now.
 */
#include "capture/mail/InternetDate.h"

#include <QList>

namespace {

// ---- Tokens of a date text

enum class TokenKind { Word, Integer, Decimal, Quoted, Symbol };

struct Token {
    TokenKind kind;
    QString text;
};

bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}
bool continuesDecimal(QChar c) {
    return c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-';
}

// The end of the number that starts at i (a digit or "-" before digits); a
// following ".", "e", "+" or "-" makes it a decimal, which no integer read takes.
qsizetype scanNumber(const QString& text, qsizetype i, TokenKind& kind) {
    // Starting at i + 1 steps over a leading "-" as well as a first digit. "05.01.2020" comes out
    // as one Decimal, so the strict reading refuses it and the lenient one gets its turn.
    qsizetype end = i + 1;
    while (end < text.size() && text[end].isDigit())
        ++end;
    kind = TokenKind::Integer;
    if (end < text.size() && continuesDecimal(text[end])) {
        kind = TokenKind::Decimal;
        while (end < text.size() && (text[end].isDigit() || continuesDecimal(text[end])))
            ++end;
    }
    return end;
}

// The end of a quotation: '...' (to the closing quote or the end) or #n.
qsizetype scanQuoted(const QString& text, qsizetype i) {
    qsizetype end = i + 1;
    if (text[i] == u'\'') {
        while (end < text.size() && text[end] != u'\'')
            ++end;
        return qMin(end + 1, text.size());
    }
    while (end < text.size() && text[end].isDigit())
        ++end;
    return end;
}

// Signs are treated differently: "-0500" is one Integer, "+0100" the symbol "+" and the Integer
// "0100". zoneOffset still sees both whole, because rest() joins the tokens again.
QList<Token> tokenize(const QString& text) {
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        TokenKind kind = TokenKind::Symbol;
        if (isWordStart(c)) {
            while (end < text.size() && isWordChar(text[end]))
                ++end;
            kind = TokenKind::Word;
        } else if (c.isDigit() || (c == u'-' && i + 1 < text.size() && text[i + 1].isDigit())) {
            end = scanNumber(text, i, kind);
        } else if (c == u'\'' || (c == u'#' && i + 1 < text.size() && text[i + 1].isDigit())) {
            end = scanQuoted(text, i);
            kind = TokenKind::Quoted;
        }
        tokens.append({kind, text.mid(i, end - i)});
        i = end;
    }
    return tokens;
}

// ---- The reader over the tokens; every failure is the same error

struct DateFailure {};

class TokenReader {
public:
    explicit TokenReader(QList<Token> tokens)
        : m_tokens(std::move(tokens)) {}

    // The reference points into the reader's own list, which does not change after construction.
    // Running out of tokens is a failure, so a text that breaks off early is refused.
    const Token& next() {
        if (m_pos >= m_tokens.size())
            throw DateFailure{};
        return m_tokens[m_pos++];
    }
    bool nextIs(QStringView symbol) const {
        return m_pos < m_tokens.size() && m_tokens[m_pos].text == symbol;
    }
    int integer() { return integerOf(next()); }
    void expect(QStringView symbol) {
        if (next().text != symbol)
            throw DateFailure{};
    }
    // Joins without the blanks, so "-0500 (EST)" becomes "-0500(EST)". With no tokens left the
    // result is empty and not a failure, which is what makes the zone optional.
    QString rest() {
        QString joined;
        while (m_pos < m_tokens.size())
            joined += m_tokens[m_pos++].text;
        return joined.trimmed();
    }

    static int integerOf(const Token& token) {
        bool ok = false;
        const int value = token.text.toInt(&ok);
        // Checks both the kind and the conversion: a number too large for int is an Integer token
        // but fails toInt.
        if (token.kind != TokenKind::Integer || !ok)
            throw DateFailure{};
        return value;
    }

private:
    QList<Token> m_tokens;
    qsizetype m_pos = 0;
};

// 0 for an unknown name; QDate then refuses month 0, so parseUtc fails without a check of its own.
// Full names such as "January" do not match.
int monthOf(const QString& name) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m) {
        if (name.compare(QLatin1String(months[m]), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return 0;
}

// RFC 5322 section 4.3: two- and three-digit years.
int fullYear(int year) {
    if (year < 0)
        throw DateFailure{};
    // 5 gives 2005, 99 gives 1999 and 103 gives 2003.
    if (year <= 50)
        return year + 2000;
    if (year <= 999)
        return year + 1900;
    return year;
}

int zoneOffset(const QString& zone) {
    // Without a sign the first three characters are taken as a name, so "GMT" gives 0 and "EST"
    // gives -300.
    if (zone.isEmpty() || (zone[0] != u'+' && zone[0] != u'-'))
        return ZoneOffsetFromName(zone.left(3));
    bool ok = false;
    // Five characters are the sign and hhmm; what follows, such as a bracketed zone name, is
    // dropped.
    const int hhmm = zone.left(5).toInt(&ok);
    if (!ok)
        throw DateFailure{};
    return ZoneOffsetFromNumber(hhmm);
}

QDateTime parseUtc(const QString& text) {
    TokenReader reader(tokenize(text.trimmed()));
    const Token first = reader.next();
    int day = 0;
    // A comma after the first token marks it as a weekday, which is skipped unchecked; otherwise
    // that token must be the day itself.
    if (reader.nextIs(u",")) {
        reader.next();
        day = reader.integer();
    } else {
        day = TokenReader::integerOf(first);
    }
    const int month = monthOf(reader.next().text);
    const int year = fullYear(reader.integer());
    const int hour = reader.integer();
    reader.expect(u":");
    const int minute = reader.integer();
    int second = 0;
    if (reader.nextIs(u":")) {
        reader.next();
        second = reader.integer();
    }
    const int offset = zoneOffset(reader.rest());
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        throw DateFailure{};
    // The offset counts east of UTC and is therefore subtracted: 10:00 with -0500 has offset -300,
    // so 18000 seconds are added and the result is 15:00 UTC.
    return QDateTime(date, time, QTimeZone::utc()).addSecs(-qint64(offset) * 60);
}

// ---- The lenient readings: the program's own "dd.MM.yyyy hh:mm:ss"

QDate localDate(const QString& text) {
    return QDate::fromString(text.trimmed(), u"d.M.yyyy");
}

QTime localTime(const QString& text) {
    const QString t = text.trimmed();
    const QTime withSeconds = QTime::fromString(t, u"H:m:s");
    return withSeconds.isValid() ? withSeconds : QTime::fromString(t, u"H:m");
}

QDateTime localDateTime(const QString& text, const QTimeZone& zone) {
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(u' ');
    const QDate date = localDate(blank < 0 ? t : t.left(blank));
    const QTime time = blank < 0 ? QTime(0, 0) : localTime(t.mid(blank + 1));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, zone);
}

// "time date +0000": the time before the first blank, the date after it.
QDateTime timeThenDate(QString text, const QTimeZone& zone) {
    text.remove(QLatin1String(" +0000"));
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return {};
    const QDate date = localDate(text.mid(blank + 1, 30));
    const QTime time = localTime(text.left(blank));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, zone);
}

// Reached only when the strict reading has failed. Digits sort below ':', so "05.01.2020 10:20" is
// read from its start, while "Mon 05.01.2020 10:20" first loses everything up to the first blank.
QDateTime lenientDate(const QString& text, const QTimeZone& zone) {
    if (text.contains(QLatin1String(" +0000")))
        return timeThenDate(text, zone);
    if (!text.isEmpty() && text[0] < u':')
        return localDateTime(text, zone);
    const qsizetype blank = text.indexOf(u' ');
    return blank < 0 ? QDateTime() : localDateTime(text.mid(blank + 1), zone);
}

} // namespace

QDateTime ParseInternetDateTime(const QString& Text, const QTimeZone& Zone) {
    try {
        return UtcToLocalDateTime(parseUtc(Text), Zone);
    } catch (const DateFailure&) {
        throw EInternetDateTime(
            QStringLiteral("\"%1\" is no valid Date Time representation according to RFC 822.")
                .arg(Text));
    }
}

QDateTime InternetDateTimeDef(const QString& Text, const QDateTime& Default,
                              const QTimeZone& Zone) {
    try {
        return ParseInternetDateTime(Text, Zone);
    } catch (const EInternetDateTime&) {
        return Default;
    }
}

int ZoneOffsetFromName(const QString& Name) {
    struct Zone {
        const char* name;
        int hours;
    };
    static const Zone zones[] = {{"UT", 0},   {"GMT", 0},  {"EST", -5}, {"EDT", -4}, {"CST", -6},
                                 {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7},
                                 {"Z", 0},    {"A", -1},   {"M", -12},  {"N", 1},    {"Y", 12}};
    const QString upper = Name.toUpper();
    for (const Zone& zone : zones) {
        if (upper == QLatin1String(zone.name))
            return zone.hours * 60;
    }
    return 0;
}

// Division and remainder both keep the sign in C++, so -530 gives -5 * 60 - 30 = -330 minutes.
int ZoneOffsetFromNumber(int hhmm) {
    return (hhmm / 100) * 60 + hhmm % 100;
}

QDateTime UtcToLocalDateTime(const QDateTime& Utc, const QTimeZone& Zone) {
    return Utc.toTimeZone(Zone);
}

int LocalTimeBias(const QDateTime& Utc, const QTimeZone& Zone) {
    return -Zone.offsetFromUtc(Utc) / 60;
}

bool IsDaylightTime(const QTimeZone& Zone, const QDateTime& Utc) {
    return Zone.isDaylightTime(Utc);
}

QDate NthWeekdayOfMonth(int Weekday, int N, int Month, int Year) {
    const QDate first(Year, Month, 1);
    if (N <= 0 || Weekday < 1 || Weekday > 7 || !first.isValid())
        return {};
    const int target = Weekday == 1 ? 7 : Weekday - 1; // Qt counts from Monday
    // Days from the 1st to the first wanted weekday. 1 February 2024 is a Thursday (4), so for
    // Monday (1) it is (1 - 4 + 7) % 7 = 4 days, the 5th.
    QDate date = first.addDays((target - first.dayOfWeek() + 7) % 7);
    // Stops before leaving the month: with N = 5 the Mondays of that February run 5, 12, 19, 26
    // and stay at the 26th, as a further week is in March.
    for (int week = 1; week < N && date.addDays(7).month() == Month; ++week)
        date = date.addDays(7);
    return date;
}

QDateTime ReadMailDate(const QString& Text, const QDateTime& Now, const QTimeZone& Zone) {
    if (Text.isEmpty())
        return Now;
    // The null default marks a failed reading, so that the lenient forms are tried before Now.
    QDateTime date = InternetDateTimeDef(Text, {}, Zone);
    if (!date.isValid())
        date = lenientDate(Text, Zone);
    return date.isValid() ? date : Now;
}
