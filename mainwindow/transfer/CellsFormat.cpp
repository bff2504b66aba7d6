/*
 * Offers and accepts tables of cells as MIME data under the format name "TaoCells", leaving the
 * encoding to WriteCellsStream and the decoding to ReadCellsStream.
 */
#include "mainwindow/transfer/CellsFormat.h"

#include "mainwindow/transfer/CellsStream.h"

#include <QMimeData>

TtaoInCells::TtaoInCells(QObject* Parent)
    : TtaoInCustomFormat(Parent) {
    SetFormatName(QStringLiteral("TaoCells"));
    PasteSpecialName = QStringLiteral("Cells");
    PasteSpecialResult = QStringLiteral("tabular cells");
}

void TtaoInCells::ReadData(const QMimeData& Source, TtaoDataPtr& Data) {
    // Cleared first, so that neither a source without a matching type nor a stream that raises
    // leaves older data behind.
    Data.reset();
    const QString mime = MatchingMimeType(*this, Source);
    if (mime.isEmpty())
        return;
    const std::shared_ptr<TtaoCells> cells = ReadCellsStream(Source.data(mime));
    cells->SetProperty(TaoCellNames::CompName, objectName());
    Data = cells;
}

TtaoOutCells::TtaoOutCells(QObject* Parent)
    : TtaoOutCustomFormat(Parent) {
    SetFormatName(QStringLiteral("TaoCells"));
}

bool TtaoOutCells::GetData(const TtaoDataPtr& Data, const QString& Mime, QByteArray& Result) {
    if (!Data || !QueryMatch(Mime))
        return false;
    // The cast also accepts tables derived from TtaoCells.
    const auto* cells = dynamic_cast<const TtaoCells*>(Data.get());
    if (!cells)
        throw EtaoError(objectName(), QStringLiteral("Interface not supported"));
    Result = WriteCellsStream(*cells);
    return true;
}
