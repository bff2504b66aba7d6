#pragma once

#include "platform/core/Exception.h"

#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>

class MacroEngine;
class TApplDatabase;
class TVxArchive;
class VxDataSet;

// The placeholder words of a brace that must survive an expansion: "{" and "}".
inline constexpr const char* MacroBraceOpenWord = "DIDivIdaRudazOvevi";
inline constexpr const char* MacroBraceCloseWord = "VXProVarBraceEnd";

// A required argument of an item is missing. The interpreter error then adds
// the hint that a parameter was probably left out.
class EMacroArgMissing : public Exception {
public:
    using Exception::Exception;
};

// Any other failure of a command; its message becomes part of the
// interpreter error.
class EMacroError : public Exception {
public:
    using Exception::Exception;
};

// The argument views of one item, "{name:argument text}". The plain views hold
// the braces of earlier results as braces; the raw views hold them as the
// placeholder words, for a command that expands its argument itself (so that
// nothing of a value runs as a command).
class MacroArgs {
public:
    // Item is the text between the braces.
    static MacroArgs parse(const QString& itemText, const QString& rawItemText);

    const QString& Name() const { return m_name; } // lower case
    // The text between the braces as written, for messages.
    const QString& ItemText() const { return m_itemText; }
    const QString& ArgText() const { return m_argText; }
    const QString& Head() const { return m_head; }
    const QString& Tail() const { return m_tail; }
    // [0] is the name, then the pieces of ArgText at every comma; an empty last
    // piece is dropped.
    const QStringList& Args() const { return m_args; }

    // Args[n]; raises EMacroArgMissing when the list is shorter.
    const QString& Required(int n) const;
    // Args[n], or "" when the list is shorter (GetMacroArg).
    QString Optional(int n) const;

    const QString& RawArgText() const { return m_rawArgText; }
    const QString& RawHead() const { return m_rawHead; }
    const QString& RawTail() const { return m_rawTail; }

private:
    QString m_itemText, m_name, m_argText, m_head, m_tail;
    QString m_rawArgText, m_rawHead, m_rawTail;
    QStringList m_args;
};

// Head and Tail of an argument text: cut at its last comma when that comma is
// not the first character; a doubled last comma stays one comma in Head and
// leaves Tail empty.
void splitHeadTail(const QString& argText, QString& head, QString& tail);

// The pieces of an argument text at every comma, blanks kept, an empty last
// piece dropped (SplitMacroArgs without the name in front).
QStringList SplitMacroArgs(const QString& ArgText);
// SetMacroArg: sets Args[n], appending empty elements until it exists.
void SetMacroArg(QStringList& Args, int N, const QString& Value);

// What a command gives back. A value is data: its braces reach the text as
// plain characters and are never run. A command whose result is macro text on
// purpose ({self:docpath}) says so, and its items are expanded in turn.
struct MacroResult {
    QString Text;
    bool IsMacroText = false;
};

// What a command does, for callers that expand outside values: value items
// only read, effects change something, dialogs ask the user.
enum class MacroCommandKind { Value, Effect, Dialog };

using MacroCommandHandler = std::function<MacroResult(MacroEngine& engine, const MacroArgs& args)>;

struct MacroCommand {
    MacroCommandHandler Run;
    MacroCommandKind Kind = MacroCommandKind::Value;
};

// Where the table items read their rows: the archive and the document-type
// database the program has open (either may be missing).
struct MacroDatabases {
    TVxArchive* Archive = nullptr;
    TApplDatabase* ApplDatabase = nullptr;
};

// The macro engine: expands macro text, one item after another, innermost
// first, and keeps the state that macros share. The program has one
// (macroEngine()); tests build their own. Main thread only.
class MacroEngine {
public:
    MacroEngine();
    ~MacroEngine();
    MacroEngine(const MacroEngine&) = delete;
    MacroEngine& operator=(const MacroEngine&) = delete;

    // ---- Expansion
    // Every item of Text replaced by its result; unknown items keep their
    // braces. Empty when a command or an error stopped the macro (MacroExit).
    QString ConvertCmdString(const QString& Text);
    // Runs one item, braces included. False for an unknown name; true
    // otherwise, also after an error, which it reports itself.
    bool InterpretMacroVariable(const QString& Item, QString& Result);
    // Only items of value commands run; any other item keeps its text, and
    // the refusal is logged. For outside values that may hold braces.
    QString ConvertValueItems(const QString& Text);
    // Whether an expansion is running (a request from outside then waits).
    bool Running() const { return m_depth > 0; }

    // ---- The monitor
    // Lines go to the sink while one is connected (the "Makromonitor" window).
    std::function<void(const QString& Line)> MonitorSink;
    void WriteMacroMonitor(const QString& Line);

    // ---- Commands
    // Registered by name (lower case); every name of the language is known,
    // and one that no family has registered yet raises "not available".
    void RegisterCommand(const QString& Name, MacroCommand Command);
    // A family that matches by prefix ("registryread..."); Name is the prefix.
    void RegisterPrefixCommand(const QString& Prefix, MacroCommand Command);
    const MacroCommand* FindCommand(const QString& Name) const;

    // ---- Shared state
    bool MacroExit = false;
    bool MacroStepMode = false;
    QString MacroCurrDocFileName;
    bool MacroAppRunning = false;
    bool DdeSynchronous = false;
    QString DdeExeParam;
    QString AutomationClassName;
    quintptr MacroTargetWindow = 0;
    std::optional<QStringList> MacroPrivateVars; // name=value lines; none until the first set
    QString MacroSource;
    QString MacroDest;
    MacroDatabases Databases;
    // The data set of a table name as the data module gives it: DOC,
    // DOCUMENT, DOCARCH, FLDTEMPL, DOCBLOBS, DOCVERS, PRTCL, DOCPRTCL, TODO,
    // APPL, APPLCMD, FILEEXT, TEMPLATE; none for others.
    VxDataSet* GetDataSetOfTable(const QString& TableName) const;

    // State and services that later command families define and the program
    // installs (the DDE conversation, the automation object, the main
    // window's calls), one per type.
    template <class T> void SetService(std::shared_ptr<T> service) {
        m_services[std::type_index(typeid(T))] = std::move(service);
    }
    template <class T> T* Service() const {
        const auto it = m_services.find(std::type_index(typeid(T)));
        return it == m_services.end() ? nullptr
                                      : std::any_cast<std::shared_ptr<T>>(it->second).get();
    }

    // The bounds of one call: items run, and expansions nested in each other.
    static constexpr int MaxItems = 100000;
    static constexpr int MaxDepth = 32;

private:
    bool runItem(const QString& item, const QString& inner, const QString& rawInner,
                 bool valuesOnly, MacroResult& result);
    void reportInterpreterError(const QString& item, const QString& error, bool missingArg);
    void reportEndlessLoop();
    QString expand(const QString& text, bool valuesOnly);

    std::map<QString, MacroCommand> m_commands;
    std::map<QString, MacroCommand> m_prefixCommands;
    std::map<std::type_index, std::any> m_services;
    int m_depth = 0;
    int m_itemsRun = 0; // in the outermost call
};

// The program's engine, with every command family registered.
MacroEngine& macroEngine();

// Sets the engine's source item (MacroSource) for the life of the object and
// restores the previous one, also when an expansion fails.
class MacroSourceScope {
public:
    MacroSourceScope(MacroEngine& engine, const QString& source)
        : m_engine(engine)
        , m_saved(engine.MacroSource) {
        engine.MacroSource = source;
    }
    ~MacroSourceScope() { m_engine.MacroSource = m_saved; }
    MacroSourceScope(const MacroSourceScope&) = delete;
    MacroSourceScope& operator=(const MacroSourceScope&) = delete;

private:
    MacroEngine& m_engine;
    QString m_saved;
};

// The engine's entry points as the program calls them, on macroEngine().
QString ConvertCmdString(const QString& Text);
bool InterpretMacroVariable(const QString& Item, QString& Result);
void WriteMacroMonitor(const QString& Line);

// A value written into macro text so that the expansion gives it back
// literally: its braces as {chr:123} and {chr:125}, the placeholder words
// broken by a {chr} item, its last comma doubled (so that it stays whole as an
// item's Head).
QString EmbedMacroValue(const QString& Value);

// The handler of both databases' OnConvertCmdStr: Value := the expansion of Src.
void VxDBConvertCmdStr(QObject* Sender, const QString& Src, QString& Value);
