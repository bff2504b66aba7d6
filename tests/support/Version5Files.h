#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The text files of a version-5 archive folder, written at test time as the
// old program wrote them: Windows-1252 text with CR LF line ends. Each writer
// makes missing folders and stops the test program when it cannot write (or
// a text does not fit Windows-1252, which is a fault of the test).

namespace vxtest {

// One section of "document.fld": the field's name and its lines as written
// ("Caption=Nummer", "EditStyle=2"); no lines makes a section without keys.
struct Version5FieldSection {
    QString name;
    QStringList keys;
};

// Lines as a Windows-1252 text file with CR LF after every line.
void writeVersion5Lines(const QString& path, const QStringList& lines);

// folder + fileName ("document.fld" unless said) with the sections in order.
void writeVersion5FieldFile(const QString& folder, const QList<Version5FieldSection>& sections,
                            const QString& fileName = QStringLiteral("document.fld"));
// folder + fileName ("reqfield.itm" unless said): one field name a line.
void writeVersion5RequiredFields(const QString& folder, const QStringList& fieldNames,
                                 const QString& fileName = QStringLiteral("reqfield.itm"));
// folder + fileName (for example "PROJECT.itm"): one pick-list entry a line.
void writeVersion5PickList(const QString& folder, const QString& fileName,
                           const QStringList& entries);
// folder + fileName ("document.lay" unless said): the layout's lines.
void writeVersion5Layout(const QString& folder, const QStringList& lines,
                         const QString& fileName = QStringLiteral("document.lay"));

} // namespace vxtest
