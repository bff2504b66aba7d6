#pragma once

#include "mainwindow/transfer/TransferFormat.h"

// The program's own format: a table of cells in the cells stream
// (CellsStream.h). The main window names it "Vexaro by Brannholt: DOCUMENT".
class TtaoInCells : public TtaoInCustomFormat {
    Q_OBJECT
public:
    explicit TtaoInCells(QObject* Parent = nullptr);

    // A stream that is not ours or damaged raises ETaoStreamError.
    void ReadData(const QMimeData& Source, TtaoDataPtr& Data) override;
};

class TtaoOutCells : public TtaoOutCustomFormat {
    Q_OBJECT
public:
    explicit TtaoOutCells(QObject* Parent = nullptr);

    // Data that is no table raises EtaoError.
    bool GetData(const TtaoDataPtr& Data, const QString& Mime, QByteArray& Result) override;
};
