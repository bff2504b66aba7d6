/*
 * Turns HTML into plain text by scanning characters, without building a tree. HtmlToText either
 * cuts out elements, blanks the tags and drops blank lines, or blanks the tags and replaces a few
 * entities. The helpers each take a whole string and return a new one, so the steps share no
 * state. RemoveHtmlElement builds its result beside the input and only moves forward in it, which
 * keeps long pages cheap.
 */
#include "foundation/web/HtmlText.h"

#include <QStringList>

namespace {

bool isTagNameEnd(QChar c) {
    return c == u'>' || c == u'/' || c.isSpace();
}

// The first "<tag" from `from` on that is the whole tag name; -1 when none.
qsizetype findOpeningTag(const QString& html, const QString& opening, qsizetype from) {
    // A hit that goes on as a longer name is passed over: for "<head" in "<header>" the next
    // character is "e", so the search resumes one character later. A text that ends right after
    // the name counts as a match.
    while (true) {
        const qsizetype at = html.indexOf(opening, from, Qt::CaseInsensitive);
        if (at < 0)
            return -1;
        const qsizetype next = at + opening.size();
        if (next == html.size() || isTagNameEnd(html[next]))
            return at;
        from = at + 1;
    }
}

// The end of the next closing tag at or after `from`; the end of the text when
// there is none.
qsizetype endOfElement(const QString& html, const QString& closing, qsizetype from) {
    const qsizetype at = html.indexOf(closing, from, Qt::CaseInsensitive);
    return at < 0 ? html.size() : at + closing.size();
}

// Where the exact opening tag begins when it straddles the end of what is kept
// so far and the rest of the text; -1 when it does not. A removal can join two
// pieces into a new "<tag>", which the next search must find as well.
qsizetype straddlingMatch(const QString& kept, const QString& html, qsizetype rest,
                          const QString& pattern) {
    // Only starts whose match would reach past the end of kept are tried. With kept "ab<he" and
    // the pattern "<head>", start 2 matches when the rest begins with "ad>".
    const qsizetype first = qMax<qsizetype>(0, kept.size() - pattern.size() + 1);
    for (qsizetype start = first; start < kept.size(); ++start) {
        bool matches = true;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            const qsizetype at = start + i;
            const qsizetype inHtml = rest + at - kept.size();
            // Running out of text before the pattern is complete is no match.
            if (at >= kept.size() && inHtml >= html.size())
                matches = false;
            else
                matches = (at < kept.size() ? kept[at] : html[inHtml]).toCaseFolded() ==
                          pattern[i].toCaseFolded();
        }
        if (matches)
            return start;
    }
    return -1;
}

// CR, LF and CR LF each end a line. Only the blank character counts as blank, so a line holding a
// tab is kept. The result has no line break at its end.
QString withoutBlankLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    // The loop runs one step past the last character so that a last line without a line break is
    // taken too.
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && text[i] != u'\r' && text[i] != u'\n')
            continue;
        const QStringView line = QStringView(text).sliced(start, i - start);
        bool blank = true;
        for (QChar c : line)
            blank = blank && c == u' ';
        if (!blank)
            lines.append(line.toString());
        if (i + 1 < size && text[i] == u'\r' && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return lines.join(QStringLiteral("\r\n"));
}

// "a<b>c" gives "a c". A "<" that no ">" follows swallows the rest of the text, and a ">" inside
// an attribute value already ends the tag.
QString withTagsAsBlanks(const QString& html) {
    QString text;
    text.reserve(html.size());
    bool inTag = false;
    for (QChar c : html) {
        if (c == u'<') {
            inTag = true;
        } else if (c == u'>' && inTag) {
            inTag = false;
            text += u' ';
        } else if (!inTag) {
            text += c;
        }
    }
    return text;
}

// One pass from left to right; what was put in is not looked at again. "&Auml;" also gives the
// lower-case "ae".
QString withEntitiesReplaced(const QString& text) {
    static const std::pair<QLatin1String, QLatin1String> entities[] = {
        {QLatin1String("&auml;"), QLatin1String("ae")},
        {QLatin1String("&ouml;"), QLatin1String("oe")},
        {QLatin1String("&uuml;"), QLatin1String("ue")},
        {QLatin1String("&szlig;"), QLatin1String("ss")},
        {QLatin1String("&nbsp;"), QLatin1String(" ")},
    };
    QString result;
    result.reserve(text.size());
    const QStringView view(text);
    for (qsizetype i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == u'&') {
            for (const auto& [entity, replacement] : entities) {
                if (view.sliced(i).startsWith(entity, Qt::CaseInsensitive)) {
                    result += replacement;
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            result += text[i++];
    }
    return result;
}

} // namespace

QString RemoveHtmlElement(const QString& html, const QString& tag) {
    const QString opening = u'<' + tag;
    const QString exactOpening = opening + u'>';
    const QString closing = QStringLiteral("</") + tag + u'>';
    qsizetype at = findOpeningTag(html, opening, 0);
    if (at < 0 || tag.isEmpty())
        return html;
    QString kept = html.left(at);
    qsizetype rest = endOfElement(html, closing, at + opening.size());
    // kept holds the finished output and never a whole exact opening tag; rest is the first
    // character of html not yet dealt with, and it only grows.
    while (rest < html.size()) {
        const qsizetype straddling = straddlingMatch(kept, html, rest, exactOpening);
        if (straddling >= 0) {
            // The part of the tag found in kept is subtracted: with kept "x<scr" and "<script>", 4
            // of 8 characters lie in kept, so the opening ends 4 characters after rest.
            const qsizetype openingEnd = rest + exactOpening.size() - (kept.size() - straddling);
            kept.truncate(straddling);
            rest = endOfElement(html, closing, openingEnd);
            // Cutting kept makes a new join, which has to be tested before the search goes on.
            continue;
        }
        at = html.indexOf(exactOpening, rest, Qt::CaseInsensitive);
        if (at < 0)
            break;
        kept += QStringView(html).sliced(rest, at - rest);
        rest = endOfElement(html, closing, at + exactOpening.size());
    }
    if (rest < html.size())
        kept += QStringView(html).sliced(rest);
    return kept;
}

QString HtmlToText(const QString& html, bool entityMode) {
    if (entityMode)
        return withEntitiesReplaced(withTagsAsBlanks(html));
    // Scripts go first, because a "</head>" inside a script would otherwise end the head too
    // early.
    const QString withoutScripts = RemoveHtmlElement(html, QStringLiteral("script"));
    const QString body = RemoveHtmlElement(withoutScripts, QStringLiteral("head"));
    return withoutBlankLines(withTagsAsBlanks(body));
}
