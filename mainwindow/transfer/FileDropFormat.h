#pragma once

#include "mainwindow/transfer/TransferFormat.h"

// CF_HDROP as "text/uri-list" of local files, and "Preferred DropEffect" as
// the file managers' cut marks ("x-special/gnome-copied-files",
// "application/x-kde-cutselection").

// Reads the local files of a URI list into one column, "FilePath" = 0; other
// URLs are skipped. Afterwards a cut mark of the data sets the host's current
// drop effect: cut or "1" move, copy or "0" copy.
class TtaoInHDrop : public TtaoInCustomFormat {
    Q_OBJECT
public:
    explicit TtaoInHDrop(QObject* Parent = nullptr);

    void ReadData(const QMimeData& Source, TtaoDataPtr& Data) override;
};

// Renders the column that "FilePath" names as file URIs; empty paths, which
// would end the list, are left out. Cells without "FilePath" raise EtaoError.
class TtaoOutHDrop : public TtaoOutCustomFormat {
    Q_OBJECT
public:
    explicit TtaoOutHDrop(QObject* Parent = nullptr);

    bool GetData(const TtaoDataPtr& Data, const QString& Mime, QByteArray& Result) override;
};

// Offers DropEffect as a cut mark: "cut" for a move, else "copy", followed by
// the file URIs when the data names a "FilePath" column (file managers paste
// from this format), and "1" or "0" for KDE.
class TtaoOutPreferredEffect : public TtaoOutCustomFormat {
    Q_OBJECT
public:
    explicit TtaoOutPreferredEffect(QObject* Parent = nullptr);

    TtaoDropEffect DropEffect = TtaoDropEffect::deLink;

    bool GetData(const TtaoDataPtr& Data, const QString& Mime, QByteArray& Result) override;
};

// The file URIs of the column that "FilePath" names; Data without that name
// raises EtaoError with Format's name.
QList<QByteArray> FileUrisOfCells(const TtaoFormat& Format, const TtaoCells& Cells);
