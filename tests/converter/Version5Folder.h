#pragma once

// A small version-5 archive folder for the converter's tests: its tables
// written through pxlib's writer, a layout file, and what each case changes.

#include "tests/support/ParadoxFixture.h"
#include "tests/support/Version5Files.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace vxtest {

// The hostile RTF text: SQL in an apostrophe, and a trailing backslash.
inline const QString HostileRtf = QStringLiteral("'; DROP TABLE DOCUMENT; --\\");

struct Version5Folder {
    bool withNumber = true;           // DOCUMENT has NUMBER
    bool withRtfInDocument = true;    // DOCUMENT has RTFTEXT (else only DOCBLOBS)
    bool withFtiwid = true;           // the table FTIWID exists
    QByteArray extraColumn = "EXTRA"; // a column the new DOCUMENT lacks
    QByteArray hostileColumn;         // a further column with this name
    int moreFtiwidRows = 0;           // rows (1000 + i, 3) and again (1000, 3) among them

    // The three documents: DOCIDs 3, 7 and 12 (IDENTNO says 5); the RTF of
    // 12 is empty. FTIWID holds one row twice, which the copy skips.
    void write(const QString& folder) const {
        QDir().mkpath(folder);
        QList<ParadoxField> fields{
            {"DOCID", pxfLong}, {"APPLNAME", pxfAlpha, 40}, {"NAME", pxfAlpha, 50}};
        if (withNumber)
            fields.append({"NUMBER", pxfAlpha, 20});
        fields.append({"NOTE", pxfMemoBLOb});
        fields.append({"NAMES", pxfAlpha, 40});
        fields.append({extraColumn, pxfAlpha, 30});
        if (withRtfInDocument)
            fields.append({"RTFTEXT", pxfFmtMemoBLOb});
        if (!hostileColumn.isEmpty())
            fields.append({hostileColumn, pxfAlpha, 10});
        const auto row = [&](int docId, const QString& name, const QString& number,
                             const QVariant& note, const QVariant& names, const QString& extra,
                             const QString& rtf) {
            QVariantList values{docId, QStringLiteral("Brief"), name};
            if (withNumber)
                values << number;
            values << note << names << extra;
            if (withRtfInDocument)
                values << (rtf.isEmpty() ? QVariant() : QVariant(rtf));
            if (!hostileColumn.isEmpty())
                values << QStringLiteral("x");
            return values;
        };
        write(
            folder,
            {QStringLiteral("DOCUMENT"),
             fields,
             {row(3, QStringLiteral("Brief"), QStringLiteral("A-1"), QStringLiteral("Notiz eins"),
                  QStringLiteral("Müller"), QStringLiteral("x1"), QStringLiteral("{\\rtf1 Hallo}")),
              row(7, QStringLiteral("Angebot"), QStringLiteral("A-2"), QVariant(),
                  QStringLiteral("Meier"), QStringLiteral("x2"), HostileRtf),
              row(12, QStringLiteral("Rechnung"), QStringLiteral("A-3"),
                  QStringLiteral("Notiz drei"), QVariant(), QStringLiteral("x3"), QString())}});
        write(folder,
              {QStringLiteral("DOCBLOBS"),
               {{"DOCID", pxfLong}, {"RTFTEXT", pxfFmtMemoBLOb}},
               {{3, QStringLiteral("{\\rtf1 aus DOCBLOBS}")}, {7, HostileRtf}, {12, QVariant()}}});
        write(folder, {QStringLiteral("IDENTNO"),
                       {{"IDNAME", pxfAlpha, 20}, {"NEXTID", pxfLong}},
                       {{QStringLiteral("DOCID"), 5}, {QStringLiteral("TODOID"), 1}}});
        write(folder,
              {QStringLiteral("DOCVERS"),
               {{"DOCID", pxfLong},
                {"DOCVERS", pxfShort},
                {"NAME", pxfAlpha, 80},
                {"FILENAME", pxfAlpha, 254}},
               {{3, 1, QStringLiteral("Brief alt"), QStringLiteral("/ablage/brief-1.doc")}}});
        write(folder, {QStringLiteral("TODO"),
                       {{"DOCID", pxfLong}, {"TODOID", pxfLong}, {"TODONAME", pxfAlpha, 80}},
                       {{3, 1, QStringLiteral("anrufen")}, {7, 2, QStringLiteral("zahlen")}}});
        write(folder,
              {QStringLiteral("DOCPRTCL"),
               {{"DOCID", pxfLong}, {"USERNAME", pxfAlpha, 30}, {"PROTOCOL", pxfAlpha, 200}},
               {{3, QStringLiteral("anna"), QStringLiteral("angelegt")}}});
        write(folder, {QStringLiteral("FTIWORD"),
                       {{"WORD", pxfAlpha, 30}, {"WORDID", pxfLong}},
                       {{QStringLiteral("angebot"), 1},
                        {QStringLiteral("brief"), 2},
                        {QStringLiteral("rechnung"), 3}}});
        if (withFtiwid) {
            QList<QVariantList> rows{{1, 7}, {2, 3}, {3, 12}, {2, 3}, {2, 7}};
            for (int i = 0; i < moreFtiwidRows; ++i) {
                rows.append({1000 + i, 3});
                if (i == moreFtiwidRows * 3 / 5)
                    rows.append({1000, 3});
            }
            write(folder,
                  {QStringLiteral("FTIWID"), {{"WORDID", pxfLong}, {"DOCID", pxfLong}}, rows});
        }
        writeVersion5Layout(folder, {QStringLiteral("[Layout]")});
    }

private:
    static void write(const QString& folder, const ParadoxTableContent& table) {
        if (!writeParadoxTable(folder, table))
            qFatal("cannot write the version-5 table %s", qPrintable(table.name));
    }
};

} // namespace vxtest
