#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// A set of index words in the form every caller of the full-text index
// exchanges: one text that begins with "." and holds each word followed by
// "." (".angebot.mueller.rechnung."), each word once, in the order added.
// A hashed set beside the text answers "is the word in it" without a search
// through the text, which keeps the extraction of a large file linear.
class FtiWordList {
public:
    FtiWordList() = default;
    // Takes a word-list text; one without its leading "." gets it.
    explicit FtiWordList(const QString& text);

    const QString& text() const { return m_text; }
    bool contains(const QString& word) const { return m_words.contains(word); }
    // Appends the word unless it is there; whether it was added.
    bool add(const QString& word);
    // The words in the order of the text.
    QStringList words() const;
    qsizetype size() const { return m_words.size(); }
    bool isEmpty() const { return m_words.isEmpty(); }

private:
    QString m_text = QStringLiteral(".");
    QSet<QString> m_words;
};
