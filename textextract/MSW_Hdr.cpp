#include "textextract/MSW_Hdr.h"

#include <algorithm>

int TWideStrings::Add(const QString& S) {
    FEntries.push_back(S);
    return Count() - 1;
}

void TWideStrings::Clear() {
    FEntries.clear();
}

QByteArray TWideStrings::GetText() const {
    return UnicodeText().toLatin1(); // any character above U+00FF becomes "?"
}

QString TWideStrings::UnicodeText() const {
    qsizetype length = 0;
    for (const QString& entry : FEntries)
        length += entry.size() + 2;
    QString text;
    text.reserve(length);
    for (const QString& entry : FEntries) {
        text += entry;
        text += u"\r\n";
    }
    return text;
}

bool TCLXItem::SetData(QByteArrayView bytes) {
    if (bytes.size() > DataCapacity)
        return false;
    std::copy(bytes.begin(), bytes.end(), Data.begin());
    Size = quint16(bytes.size());
    return true;
}
