/*
 * Membership is settled by the hash set while order comes from the text, so each added word has to
 * reach both.
 */
#include "archive/fulltext/FtiWordList.h"

FtiWordList::FtiWordList(const QString& text) {
    if (!text.isEmpty())
        m_text = text.startsWith(QLatin1Char('.')) ? text : QLatin1Char('.') + text;
    // Without the closing dot, add("c") on ".a.b" would give ".a.bc." and fuse two words.
    if (!m_text.endsWith(QLatin1Char('.')))
        m_text += QLatin1Char('.');
    const QStringList listed = m_text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    m_words = QSet<QString>(listed.cbegin(), listed.cend());
}

bool FtiWordList::add(const QString& word) {
    if (word.isEmpty() || m_words.contains(word))
        return false;
    m_words.insert(word);
    m_text += word;
    m_text += QLatin1Char('.');
    return true;
}

QStringList FtiWordList::words() const {
    return m_text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}
