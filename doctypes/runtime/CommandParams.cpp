/*
 * Turns a parameter text into program arguments: a scan by character cuts it into words, then the
 * engine expands them one by one.
 */
#include "doctypes/runtime/CommandParams.h"

#include "doctypes/macros/MacroEngine.h"

QStringList SplitCommandParams(const QString& Params) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool inQuotes = false;
    int braceDepth = 0;
    for (qsizetype i = 0; i < Params.size(); ++i) {
        const QChar c = Params.at(i);
        if (braceDepth > 0) {
            if (c == u'{')
                ++braceDepth;
            else if (c == u'}')
                --braceDepth;
            word += c;
            continue;
        }
        // A brace opens an item inside quotes too: "{Doc:Title}" with its quotes becomes the
        // single word {Doc:Title}.
        if (c == u'{') {
            braceDepth = 1;
            word += c;
            inWord = true;
        } else if (c == u'"') {
            if (inQuotes && i + 1 < Params.size() && Params.at(i + 1) == u'"') {
                word += c;
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            // Set for quotes as well, so that "" counts as a word although it is empty.
            inWord = true;
        } else if ((c == u' ' || c == u'\t') && !inQuotes) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // An unclosed quote or brace is no error; the rest of the text becomes the last word.
    if (inWord)
        words << word;
    return words;
}

QStringList ExpandCommandParams(MacroEngine& Engine, const QString& Params) {
    QStringList arguments;
    for (const QString& word : SplitCommandParams(Params)) {
        const QString argument = Engine.ConvertCmdString(word);
        if (!argument.isEmpty())
            arguments << argument;
    }
    return arguments;
}
