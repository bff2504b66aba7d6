/*
 * Exchanges lists of local files, together with the wish to move or copy them, between MIME data
 * and cells. On reading, the URLs become a one-column table and a cut mark goes separately to the
 * host. On writing, both output formats get their URIs from FileUrisOfCells, which finds the paths
 * through the "FilePath" property; that property holds a column index, not a path.
 */
#include "mainwindow/transfer/FileDropFormat.h"

#include <QMimeData>
#include <QUrl>

namespace {

const QString GnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
const QString KdeCutSelection = QStringLiteral("application/x-kde-cutselection");

// The effect a file manager's cut mark asks for; nullopt without a mark.
std::optional<TtaoDropEffect> PreferredEffectOf(const QMimeData& Source) {
    if (Source.hasFormat(GnomeCopiedFiles)) {
        const QByteArray first = Source.data(GnomeCopiedFiles).split('\n').value(0).trimmed();
        if (first == "cut")
            return TtaoDropEffect::deMove;
        if (first == "copy")
            return TtaoDropEffect::deCopy;
        return TtaoDropEffect::deNone;
    }
    if (Source.hasFormat(KdeCutSelection)) {
        const QByteArray mark = Source.data(KdeCutSelection).trimmed();
        if (mark == "1")
            return TtaoDropEffect::deMove;
        if (mark == "0")
            return TtaoDropEffect::deCopy;
        return TtaoDropEffect::deNone;
    }
    return std::nullopt;
}

// Null Data gives a null pointer, but data of another type raises. The pointer is borrowed from
// Data and must not outlive it.
const TtaoCells* CellsOf(const TtaoFormat& Format, const TtaoDataPtr& Data) {
    const auto* cells = dynamic_cast<const TtaoCells*>(Data.get());
    if (Data && !cells)
        throw EtaoError(Format.objectName(), QStringLiteral("Interface not supported"));
    return cells;
}

} // namespace

QList<QByteArray> FileUrisOfCells(const TtaoFormat& Format, const TtaoCells& Cells) {
    const QVariant column = Cells.GetProperty(TaoCellNames::FilePath);
    // Tests whether the property exists, not its value, since column 0 is a valid answer.
    if (!column.isValid())
        throw EtaoError(Format.objectName(),
                        QStringLiteral("Property \"%1\" not found").arg(TaoCellNames::FilePath));
    QList<QByteArray> uris;
    for (int row = 0; row < Cells.RowCount(); ++row) {
        // Keeps what stands before the first NUL character.
        const QString path = Cells.GetCell(column.toInt(), row).toString().section(QChar(0), 0, 0);
        if (!path.isEmpty())
            uris.append(QUrl::fromLocalFile(path).toEncoded());
    }
    return uris;
}

TtaoInHDrop::TtaoInHDrop(QObject* Parent)
    : TtaoInCustomFormat(Parent) {
    SetFormatName(QStringLiteral("CF_HDROP"));
    PasteSpecialName = QStringLiteral("File Name(s)");
    PasteSpecialResult = QStringLiteral("file name(s)");
}

void TtaoInHDrop::ReadData(const QMimeData& Source, TtaoDataPtr& Data) {
    Data.reset();
    if (!MatchingMimeType(*this, Source).isEmpty()) {
        QStringList paths;
        for (const QUrl& url : Source.urls())
            if (url.isLocalFile() && !url.toLocalFile().isEmpty())
                paths.append(url.toLocalFile());
        // A list without local files still gives a table, with 0 rows, rather than null Data.
        auto cells = std::make_shared<TtaoCells>(1, int(paths.size()));
        for (int row = 0; row < paths.size(); ++row)
            cells->SetCell(0, row, paths[row]);
        cells->SetProperty(TaoCellNames::CompName, objectName());
        cells->SetProperty(TaoCellNames::FilePath, 0);
        Data = cells;
    }
    // Stands outside the block above, so a mark counts even when no file list matched.
    if (const std::optional<TtaoDropEffect> effect = PreferredEffectOf(Source); effect && Host())
        Host()->SetCurrentDropEffect(*effect);
}

TtaoOutHDrop::TtaoOutHDrop(QObject* Parent)
    : TtaoOutCustomFormat(Parent) {
    SetFormatName(QStringLiteral("CF_HDROP"));
    DisplayStyle = QStringLiteral("Text");
}

bool TtaoOutHDrop::GetData(const TtaoDataPtr& Data, const QString& Mime, QByteArray& Result) {
    const TtaoCells* cells = CellsOf(*this, Data);
    if (!cells || !QueryMatch(Mime))
        return false;
    QByteArray list;
    for (const QByteArray& uri : FileUrisOfCells(*this, *cells))
        list += uri + "\r\n";
    // Assigned only once the list is complete, because FileUrisOfCells may raise; Result is then
    // untouched.
    Result = list;
    return true;
}

TtaoOutPreferredEffect::TtaoOutPreferredEffect(QObject* Parent)
    : TtaoOutCustomFormat(Parent) {
    SetFormatName(QStringLiteral("Preferred DropEffect"));
}

bool TtaoOutPreferredEffect::GetData(const TtaoDataPtr& Data, const QString& Mime,
                                     QByteArray& Result) {
    if (!QueryMatch(Mime))
        return false;
    // Anything but deMove counts as a copy, including the default deLink.
    const bool move = DropEffect == TtaoDropEffect::deMove;
    // The KDE mark needs no file list, so it is answered before Data is looked at and works with
    // null Data.
    if (Mime.startsWith(KdeCutSelection)) {
        Result = move ? "1" : "0";
        return true;
    }
    QByteArray marks = move ? "cut" : "copy";
    const TtaoCells* cells = CellsOf(*this, Data);
    // Asking for the property first avoids the exception in FileUrisOfCells; without it the bare
    // word is sent. The line feed precedes each URI, so the text has none at its end.
    if (cells && cells->GetProperty(TaoCellNames::FilePath).isValid())
        for (const QByteArray& uri : FileUrisOfCells(*this, *cells))
            marks += '\n' + uri;
    Result = marks;
    return true;
}
