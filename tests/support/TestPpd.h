#pragma once

#include <QString>
#include <QStringList>

namespace vxtest {

// A PostScript printer description for the private CUPS server's queues. Jobs
// pass through unfiltered (the test machine has no filters): PDF and raw data
// go straight to the queue's file.
struct TestPpd {
    struct Paper {
        QString keyword; // PPD PageSize name
        QString text;
        int widthPt = 0;
        int lengthPt = 0;
    };
    QStringList slots; // InputSlot "keyword/Text" entries, driver order
    bool duplex = false;
    bool colour = true;
    QList<int> resolutions; // dpi; none writes no Resolution option
    QList<Paper> papers{{QStringLiteral("A4"), QStringLiteral("A4"), 595, 842},
                        {QStringLiteral("A5"), QStringLiteral("A5"), 420, 595},
                        {QStringLiteral("Letter"), QStringLiteral("US Letter"), 612, 792}};

    QByteArray text() const;
    // Writes the description into folder/name.ppd; the file's path.
    QString write(const QString& folder, const QString& name) const;
};

} // namespace vxtest
