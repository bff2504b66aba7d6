/*
 * Turns macro text into lines ready to run and feeds them to the engine one at a time, joining the
 * results without a separator. Preparation keeps a fixed order: comments and empty lines go,
 * include lines are replaced by files prepared the same way one level deeper, and then the
 * conditional parts are decided. The engine carries the shared state, namely the exit flag and the
 * current document's name. ExecuteMacroFile must set that name before it prepares the lines,
 * because conditions read it.
 */
#include "doctypes/macros/MacroFiles.h"

#include "archive/VxArchive.h"
#include "doctypes/macros/MacroEngine.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/TextFiles.h"
#include "foundation/program/ProgramContext.h"
#include "platform/core/LegacyText.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

const QString IfMark = QStringLiteral("{if:");
const QString EndIfMark = QStringLiteral("{endif}");
const QString IncludeMark = QStringLiteral("{includemacrofile:");

bool isComment(const QString& line) {
    for (const QChar c : line) {
        if (c != u' ' && c != u'\t')
            return c == u'#';
    }
    return false;
}

// A macro file's lines: UTF-8 when valid or with a BOM, else Windows-1252.
QStringList loadMacroLines(const QString& fileName) {
    QFile file(nativeFormOf(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw EMacroFileError(
            QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden.").arg(fileName));
    return textLines(decodeLegacyText(file.readAll()).text);
}

void prepareLines(MacroEngine& engine, QStringList& lines, int depth);

// count is the number of lines with an include mark, taken by prepareLines. Lines put in have had
// their own marks replaced one level deeper, so each round meets the next mark of the outer list,
// from the top down.
void insertIncludes(MacroEngine& engine, QStringList& lines, int count, int depth) {
    for (int round = 0; round < count; ++round) {
        const auto include = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.contains(IncludeMark, Qt::CaseInsensitive);
        });
        if (include == lines.end())
            return;
        engine.WriteMacroMonitor(QStringLiteral("IncludeMacroFile, Datei: ") + *include);
        // The whole line is converted, not just the mark, and whatever it yields is the file name;
        // the includemacrofile command contributes its argument.
        const QString fileName = engine.ConvertCmdString(include->trimmed());
        // The outermost lines have depth 0, so with a limit of 16 the sixteenth nested file is
        // still loaded and the seventeenth raises the error.
        if (depth >= MaxMacroIncludeDepth)
            throw EMacroFileError(
                QStringLiteral("Makro: IncludeMacroFile zu tief verschachtelt: \"%1\"")
                    .arg(fileName));
        QStringList included = loadMacroLines(fileName);
        prepareLines(engine, included, depth + 1);
        // Kept as a number, since removeAt and insert make the iterator invalid. An include line
        // at 2 whose file has three lines leaves them at 2, 3 and 4.
        const qsizetype at = include - lines.begin();
        lines.removeAt(at);
        for (qsizetype i = 0; i < included.size(); ++i)
            lines.insert(at + i, included.at(i));
    }
}

// Resolves "{if:...}...{endif}" parts, the first always; the first "{endif}"
// after a mark closes it, so parts do not nest.
QString resolveConditions(MacroEngine& engine, QString text) {
    qsizetype mark;
    while ((mark = text.indexOf(IfMark, 0, Qt::CaseInsensitive)) >= 0) {
        const QString kept = text.left(mark);
        QString rest = text.mid(mark);
        // The condition ends at the first "}", so it cannot hold one itself. In
        // "a{if:true}b{endif}c" rest starts at the mark, close is 8, the condition is the four
        // characters from 4, and endIf is 10.
        const qsizetype close = rest.indexOf(u'}');
        const QString condition =
            close < 0 ? rest.mid(IfMark.size()) : rest.mid(IfMark.size(), close - IfMark.size());
        const qsizetype endIf =
            close < 0 ? -1 : rest.indexOf(EndIfMark, close + 1, Qt::CaseInsensitive);
        if (endIf < 0)
            throw EMacroFileError(
                QStringLiteral("Makro: fehlendes {endif} zu IF-Anweisung \"%1\"").arg(condition));
        if (EvaluateMacroCondition(engine, condition)) {
            engine.WriteMacroMonitor(QStringLiteral("IF-Bedingung erfüllt: ") + condition);
            // The later mark goes first, as removing the front would shift endIf. The example
            // becomes "abc"; an unmet condition drops the first 17 characters of rest instead and
            // gives "ac".
            rest.remove(endIf, EndIfMark.size());
            rest.remove(0, close + 1);
        } else {
            engine.WriteMacroMonitor(QStringLiteral("IF-Bedingung nicht erfüllt: ") + condition);
            rest.remove(0, endIf + EndIfMark.size());
        }
        text = kept + rest;
    }
    return text;
}

void prepareLines(MacroEngine& engine, QStringList& lines, int depth) {
    engine.WriteMacroMonitor(QStringLiteral("Makro wird vorbereitet..."));
    engine.WriteMacroMonitor(QStringLiteral("entferne Kommentare und Leerzeilen"));
    int includes = 0;
    int conditions = 0;
    // Backwards, so that a removal does not shift the lines still to be visited. Comments go
    // before marks are counted, so a mark in a commented line has no effect.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).isEmpty() || isComment(lines.at(i))) {
            lines.removeAt(i);
            continue;
        }
        if (lines.at(i).contains(IncludeMark, Qt::CaseInsensitive))
            ++includes;
        if (lines.at(i).contains(IfMark, Qt::CaseInsensitive))
            ++conditions;
    }
    // Includes come before conditions, so a file named inside a part that is later dropped is
    // still read and must exist.
    insertIncludes(engine, lines, includes, depth);
    // The count covers this list's own lines, since included files arrive with their conditions
    // decided. Lines are joined so that a part may span several of them; what remains can hold
    // blank or comment lines, which ExecuteMacroFile skips.
    if (conditions > 0)
        lines = resolveConditions(engine, lines.join(u'\n')).split(u'\n');
}

// Whether c is one of the set "[...]" that starts at pattern[p]; p moves to
// its "]". A "[" without "]" is no set: nothing then.
std::optional<bool> matchSet(const QString& pattern, qsizetype& p, QChar c) {
    qsizetype first = p + 1;
    const bool negated = first < pattern.size() && pattern.at(first) == u'!';
    if (negated)
        ++first;
    const qsizetype end = pattern.indexOf(u']', first);
    if (end < 0)
        return std::nullopt;
    bool found = false;
    for (qsizetype i = first; i < end; ++i) {
        // A "-" makes a range only with a character on both sides inside the brackets: "[a-c]"
        // takes a to c, while in "[a-]" both characters stand for themselves. The jump of 2 and
        // the loop's own step pass the whole range.
        if (i + 2 < end && pattern.at(i + 1) == u'-') {
            found = found || (c >= pattern.at(i) && c <= pattern.at(i + 2));
            i += 2;
        } else {
            found = found || c == pattern.at(i);
        }
    }
    p = end;
    return found != negated;
}

// Whether the mask character at pattern[p] takes c; next is where the mask
// goes on (past a set's "]").
bool matchesOne(const QString& pattern, qsizetype p, QChar c, qsizetype& next) {
    next = p + 1;
    const QChar m = pattern.at(p);
    if (m == u'[') {
        qsizetype end = p;
        const std::optional<bool> inSet = matchSet(pattern, end, c);
        if (!inSet)
            return c == u'[';
        next = end + 1;
        return *inSet;
    }
    return m == u'?' || m == c;
}

// The glob match with two positions: on a mismatch after a "*", that star
// takes one character more and the rest of the mask is tried from there.
// Only the last star needs retrying, so a mask with many stars costs no more
// than the text's length times the mask's.
bool matchesMask(const QString& text, const QString& pattern) {
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype afterStar = -1; // the mask position after the last star
    qsizetype starText = 0;   // where the text stood when that star was met
    // For "abab" and "*ab" the star first takes nothing and "ab" matches at 0, but the mask ends
    // with text left. The star then takes one and then two characters, and "ab" matches at 2 up to
    // the end.
    while (t < text.size()) {
        if (p < pattern.size() && pattern.at(p) == u'*') {
            afterStar = ++p;
            starText = t;
            continue;
        }
        qsizetype next = p;
        if (p < pattern.size() && matchesOne(pattern, p, text.at(t), next)) {
            p = next;
            ++t;
            continue;
        }
        if (afterStar < 0)
            return false;
        p = afterStar;
        t = ++starText;
    }
    while (p < pattern.size() && pattern.at(p) == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

// Lowering both sides also lowers the bounds of a set, so "[A-Z]" works as "[a-z]".
bool MatchesLikeMask(const QString& Text, const QString& Mask) {
    return matchesMask(Text.toLower(), Mask.toLower());
}

void PrepareMacro(MacroEngine& Engine, QStringList& Lines) {
    prepareLines(Engine, Lines, 0);
}

bool EvaluateMacroCondition(MacroEngine& Engine, const QString& Condition) {
    QString condition = Condition;
    const qsizetype comma = condition.indexOf(u',');
    QString keyword = (comma < 0 ? condition : condition.left(comma)).toLower();
    // Taken before "not " is cut off, since that cut moves the comma. It keeps its blanks, unlike
    // the keyword.
    const QString argument = comma < 0 ? QString() : condition.mid(comma + 1);
    const bool negated = keyword.startsWith(QLatin1String("not "));
    if (negated) {
        keyword.remove(0, 4);
        condition.remove(0, 4);
    }
    keyword = keyword.trimmed();
    bool result = false;
    if (keyword == u"alreadyrunning") {
        result = Engine.MacroAppRunning;
    } else if (keyword == u"fileexists") {
        // Without a comma the current document is meant; "fileexists," with nothing after it tests
        // an empty name and is false.
        const QString file = comma < 0 ? Engine.MacroCurrDocFileName : argument;
        result = !file.isEmpty() && QFileInfo::exists(nativeFormOf(file));
    } else if (keyword == u"doctableexists") {
        TVxArchive* archive = Engine.Databases.Archive;
        result = archive && archive->TableExists(argument);
    } else if (keyword == u"messagedlg") {
        // The question appears during preparation, before the prepared lines run.
        result = AskOkCancelSystemModal(program().FullProgramName, argument);
    } else if (const qsizetype equals = condition.indexOf(u'='); equals >= 0) {
        // The keywords above win over "=", and "=" over " like ". The first "=" divides the text
        // and blanks count: "a = a" compares "a " with " a" and is false.
        result =
            condition.left(equals).compare(condition.mid(equals + 1), Qt::CaseInsensitive) == 0;
    } else if (const qsizetype like = condition.toLower().indexOf(QLatin1String(" like "));
               like >= 0) {
        result = MatchesLikeMask(condition.left(like), condition.mid(like + 6));
    } else if (keyword == u"true") {
        result = true;
    } else if (keyword != u"false") {
        throw EMacroFileError(
            QStringLiteral("Makro: unbekannte Bedingung \"%1\" in IF-Anweisung").arg(keyword));
    }
    return result != negated;
}

QString ExecuteMacroFile(MacroEngine& Engine, const QString& FileName, QStringList* PreparedLines) {
    QString output;
    // A flag left from an earlier run would end this one after its first line. It is not cleared
    // on return, so a calling macro file that finds it set after its line stops too.
    Engine.MacroExit = false;
    TVxArchive* archive = Engine.Databases.Archive;
    Engine.MacroCurrDocFileName = archive ? archive->CurrentFileName() : QString();
    Engine.WriteMacroMonitor(QStringLiteral("ExecuteMacroFile: ") + FileName +
                             QStringLiteral("..."));
    QStringList lines = loadMacroLines(FileName);
    PrepareMacro(Engine, lines);
    if (PreparedLines)
        *PreparedLines = lines;
    for (const QString& line : std::as_const(lines)) {
        if (isComment(line) || line.trimmed().isEmpty())
            continue;
        output += Engine.ConvertCmdString(line);
        if (Engine.MacroExit)
            break;
    }
    return output;
}

void PrepareMacro(QStringList& Lines) {
    PrepareMacro(macroEngine(), Lines);
}

bool EvaluateMacroCondition(const QString& Condition) {
    return EvaluateMacroCondition(macroEngine(), Condition);
}

QString ExecuteMacroFile(const QString& FileName) {
    return ExecuteMacroFile(macroEngine(), FileName);
}

void RegisterMacroFileCommands(MacroEngine& Engine) {
    // The file name only: macro files have their include lines replaced
    // before anything runs.
    Engine.RegisterCommand(
        QStringLiteral("includemacrofile"),
        {[](MacroEngine&, const MacroArgs& args) { return MacroResult{args.Head()}; },
         MacroCommandKind::Value});
    Engine.RegisterCommand(QStringLiteral("executemacrofile"),
                           {[](MacroEngine& engine, const MacroArgs& args) {
                                // The inner run's output becomes this command's result. It works
                                // on the same engine, so it sets the exit flag and the document
                                // name anew.
                                return MacroResult{ExecuteMacroFile(engine, args.Head())};
                            },
                            MacroCommandKind::Effect});
    Engine.RegisterCommand(QStringLiteral("exit"), {[](MacroEngine& engine, const MacroArgs&) {
                                                        engine.MacroExit = true;
                                                        engine.WriteMacroMonitor(QStringLiteral(
                                                            "Exit: Makro wird beendet"));
                                                        return MacroResult{};
                                                    },
                                                    MacroCommandKind::Effect});
}
