#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Splits a text at a separator into a list of parts and joins the parts back.
class TBrkApart : public QObject {
    Q_OBJECT
public:
    explicit TBrkApart(QObject* owner = nullptr);

    QString BreakString;           // the separator
    QString BaseString;            // the joined text
    bool AllowEmptyString = false; // empty parts count as parts
    QStringList StringList;        // the parts

    // StringList := the parts of BaseString between the separators, left to
    // right; empty parts only with AllowEmptyString. An empty separator gives
    // the whole text as one part.
    void BreakApart();
    // BaseString := the parts joined with the separator; the first part is always
    // taken, further empty parts only with AllowEmptyString.
    void JoinTogether();
};
