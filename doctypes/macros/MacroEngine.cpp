#include "doctypes/macros/MacroEngine.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "doctypes/macros/MacroCommandNames.h"
#include "foundation/program/ErrorLog.h"
#include "platform/data/VxDataSet.h"

#include <algorithm>
#include <vector>

namespace {

const QString OpenWord = QString::fromLatin1(MacroBraceOpenWord);
const QString CloseWord = QString::fromLatin1(MacroBraceCloseWord);

const QString MissingArgHint =
    QStringLiteral("\rVermutlich wurde ein erforderlicher Parameter nicht angegeben.");

// A text during its expansion: each brace is either active (it may open or
// close an item) or kept (it stays a plain character: braces of values, of
// unknown items and of placeholder words). Kept braces are marked beside the
// text, so no character of a value can ever pose as a marker.
struct MarkedText {
    QString text;
    QByteArray kept; // one byte per character, 1 for a kept brace

    // Macro text: its braces are active, its placeholder words kept braces.
    static MarkedText fromMacroText(const QString& source) {
        MarkedText result;
        result.text.reserve(source.size());
        const QStringView view(source);
        for (qsizetype i = 0; i < source.size();) {
            if (view.mid(i).startsWith(OpenWord)) {
                result.append(u'{', true);
                i += OpenWord.size();
            } else if (view.mid(i).startsWith(CloseWord)) {
                result.append(u'}', true);
                i += CloseWord.size();
            } else {
                result.append(source.at(i), false);
                ++i;
            }
        }
        return result;
    }
    // A value: every brace kept, every other character as it is.
    static MarkedText fromValue(const QString& value) {
        MarkedText result;
        result.text = value;
        result.kept = QByteArray(value.size(), 0);
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value.at(i) == u'{' || value.at(i) == u'}')
                result.kept[i] = 1;
        }
        return result;
    }

    void append(QChar c, bool isKept) {
        text.append(c);
        kept.append(isKept ? 1 : 0);
    }
    bool active(qsizetype i, QChar brace) const { return text.at(i) == brace && kept.at(i) == 0; }
    void replace(qsizetype from, qsizetype length, const MarkedText& by) {
        text.replace(from, length, by.text);
        kept.replace(from, length, by.kept);
    }
    // The span with its kept braces as placeholder words: a text that a later
    // expansion turns back into the same braces without running anything.
    QString raw(qsizetype from, qsizetype length) const {
        QString result;
        for (qsizetype i = from; i < from + length; ++i) {
            if (kept.at(i) && text.at(i) == u'{')
                result += OpenWord;
            else if (kept.at(i) && text.at(i) == u'}')
                result += CloseWord;
            else
                result += text.at(i);
        }
        return result;
    }
};

// "Interpreterfehler" names the item, cut to 42 characters, "..", its last one.
QString itemForMessage(const QString& item) {
    if (item.size() <= 50)
        return item;
    return item.left(42) + QStringLiteral("..") + item.back();
}

} // namespace

// ---- Argument views ---------------------------------------------------------------

void splitHeadTail(const QString& argText, QString& head, QString& tail) {
    const qsizetype comma = argText.lastIndexOf(u',');
    if (comma < 1) {
        head = argText;
        tail.clear();
        return;
    }
    if (argText.at(comma - 1) == u',') {
        head = argText.left(comma) + argText.mid(comma + 1);
        tail.clear();
        return;
    }
    head = argText.left(comma);
    tail = argText.mid(comma + 1);
}

QStringList SplitMacroArgs(const QString& ArgText) {
    if (ArgText.isEmpty())
        return {};
    QStringList pieces = ArgText.split(u',');
    if (pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}

void SetMacroArg(QStringList& Args, int N, const QString& Value) {
    while (Args.size() <= N)
        Args.append(QString());
    Args[N] = Value;
}

MacroArgs MacroArgs::parse(const QString& itemText, const QString& rawItemText) {
    MacroArgs result;
    result.m_itemText = itemText;
    const qsizetype colon = itemText.indexOf(u':');
    const qsizetype rawColon = rawItemText.indexOf(u':');
    result.m_name = (colon < 0 ? itemText : itemText.left(colon)).toLower();
    if (colon >= 0) {
        result.m_argText = itemText.mid(colon + 1);
        result.m_rawArgText = rawItemText.mid(rawColon + 1);
        splitHeadTail(result.m_argText, result.m_head, result.m_tail);
        splitHeadTail(result.m_rawArgText, result.m_rawHead, result.m_rawTail);
    }
    result.m_args = QStringList{result.m_name} + SplitMacroArgs(result.m_argText);
    return result;
}

const QString& MacroArgs::Required(int n) const {
    if (n < 0 || n >= m_args.size())
        throw EMacroArgMissing(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(n));
    return m_args.at(n);
}

QString MacroArgs::Optional(int n) const {
    return n >= 0 && n < m_args.size() ? m_args.at(n) : QString();
}

// ---- The engine ---------------------------------------------------------------------

MacroEngine::MacroEngine() = default;
MacroEngine::~MacroEngine() = default;

void MacroEngine::RegisterCommand(const QString& Name, MacroCommand Command) {
    m_commands[Name.toLower()] = std::move(Command);
}

void MacroEngine::RegisterPrefixCommand(const QString& Prefix, MacroCommand Command) {
    m_prefixCommands[Prefix.toLower()] = std::move(Command);
}

const MacroCommand* MacroEngine::FindCommand(const QString& Name) const {
    if (const auto it = m_commands.find(Name); it != m_commands.end())
        return &it->second;
    for (const auto& [prefix, command] : m_prefixCommands) {
        if (Name.startsWith(prefix))
            return &command;
    }
    return nullptr;
}

void MacroEngine::WriteMacroMonitor(const QString& Line) {
    if (MonitorSink)
        MonitorSink(Line);
}

QString MacroEngine::ConvertCmdString(const QString& Text) {
    return expand(Text, false);
}

QString MacroEngine::ConvertValueItems(const QString& Text) {
    return expand(Text, true);
}

bool MacroEngine::InterpretMacroVariable(const QString& Item, QString& Result) {
    const MarkedText item = MarkedText::fromMacroText(Item);
    const qsizetype innerLength = std::max<qsizetype>(item.text.size() - 2, 0);
    MacroResult result;
    const bool known =
        runItem(Item, item.text.mid(1, innerLength), item.raw(1, innerLength), false, result);
    Result = known ? result.Text : item.text.mid(1, innerLength);
    return known;
}

// Steps 1 to 6 of one item: the monitor line, the views, the dispatch. False
// for an unknown name and, with valuesOnly, for a command that is no value.
bool MacroEngine::runItem(const QString& item, const QString& inner, const QString& rawInner,
                          bool valuesOnly, MacroResult& result) {
    result = {};
    WriteMacroMonitor(item + QStringLiteral("..."));
    MacroExit = false;
    const MacroArgs args = MacroArgs::parse(inner, rawInner);
    const MacroCommand* command = FindCommand(args.Name());
    if (!command) {
        if (!isMacroCommandName(args.Name()))
            return false;
        reportInterpreterError(
            item, QStringLiteral("Makrobefehl \"%1\" ist noch nicht verfügbar.").arg(args.Name()),
            false);
        return true;
    }
    if (valuesOnly && command->Kind != MacroCommandKind::Value) {
        WriteErrorLog(QStringLiteral("Makro-Variable \"%1\" wurde nicht ausgeführt: hier sind "
                                     "nur Werte erlaubt")
                          .arg(item));
        return false;
    }
    try {
        result = command->Run(*this, args);
    } catch (const EAbort&) {
        MacroExit = true; // a silent abort: nothing to report
    } catch (const EMacroArgMissing& error) {
        reportInterpreterError(item, error.message(), true);
    } catch (const Exception& error) {
        reportInterpreterError(item, error.message(), false);
    }
    return true;
}

void MacroEngine::reportInterpreterError(const QString& item, const QString& error,
                                         bool missingArg) {
    ReportError(QStringLiteral("Interpreterfehler bei Makro-Variable \"%1\": \r\n%2%3")
                    .arg(itemForMessage(item), error, missingArg ? MissingArgHint : QString()),
                20201);
    MacroExit = true;
}

void MacroEngine::reportEndlessLoop() {
    ReportError(QStringLiteral("Makro abgebrochen: zu viele Schritte (Endlosschleife?)"));
    MacroExit = true;
}

QString MacroEngine::expand(const QString& text, bool valuesOnly) {
    if (m_depth >= MaxDepth) {
        reportEndlessLoop();
        return {};
    }
    if (m_depth == 0)
        m_itemsRun = 0;
    ++m_depth;
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{m_depth};

    MarkedText s = MarkedText::fromMacroText(text);
    // One pass from left to right: the open braces met so far wait on a stack,
    // so each "}" finds its "{" at once. After a replacement the scan goes on
    // at the item's place; the braces before it are still on the stack.
    std::vector<qsizetype> opens;
    qsizetype from = 0;
    while (true) {
        qsizetype close = from;
        for (; close < s.text.size() && !s.active(close, u'}'); ++close) {
            if (s.active(close, u'{'))
                opens.push_back(close);
        }
        if (close >= s.text.size())
            break;
        if (++m_itemsRun > MaxItems) {
            reportEndlessLoop();
            return {};
        }
        if (opens.empty()) {
            s.kept[close] = 1;
            from = close + 1;
            continue;
        }
        const qsizetype open = opens.back();
        opens.pop_back();
        const qsizetype length = close - open + 1;
        const QString item = s.text.mid(open, length);
        MacroResult result;
        const bool known = runItem(item, s.text.mid(open + 1, length - 2),
                                   s.raw(open + 1, length - 2), valuesOnly, result);
        if (MacroExit)
            return {};
        if (!known) {
            s.kept[open] = 1;
            s.kept[close] = 1;
            from = close + 1;
            continue;
        }
        s.replace(open, length,
                  result.IsMacroText ? MarkedText::fromMacroText(result.Text)
                                     : MarkedText::fromValue(result.Text));
        from = open;
    }
    return s.text;
}

VxDataSet* MacroEngine::GetDataSetOfTable(const QString& TableName) const {
    return DataSetOfTable(Databases.Archive, Databases.ApplDatabase, TableName);
}

// ---- The program's engine ----------------------------------------------------------

MacroEngine& macroEngine() {
    static MacroEngine* engine = [] {
        auto* created = new MacroEngine;
        RegisterMacroCommandFamilies(*created);
        return created;
    }();
    return *engine;
}

QString ConvertCmdString(const QString& Text) {
    return macroEngine().ConvertCmdString(Text);
}

bool InterpretMacroVariable(const QString& Item, QString& Result) {
    return macroEngine().InterpretMacroVariable(Item, Result);
}

void WriteMacroMonitor(const QString& Line) {
    macroEngine().WriteMacroMonitor(Line);
}

QString EmbedMacroValue(const QString& Value) {
    QString embedded;
    for (const QChar c : Value) {
        if (c == u'{')
            embedded += QStringLiteral("{chr:123}");
        else if (c == u'}')
            embedded += QStringLiteral("{chr:125}");
        else
            embedded += c;
    }
    // A placeholder word of the value would read as a brace: its first letter
    // comes as a value of its own.
    embedded.replace(OpenWord, QStringLiteral("{chr:68}") + OpenWord.mid(1));
    embedded.replace(CloseWord, QStringLiteral("{chr:86}") + CloseWord.mid(1));
    const qsizetype comma = embedded.lastIndexOf(u',');
    if (comma >= 0)
        embedded.insert(comma, u',');
    return embedded;
}

void VxDBConvertCmdStr(QObject* Sender, const QString& Src, QString& Value) {
    Q_UNUSED(Sender)
    Value = ConvertCmdString(Src);
}
