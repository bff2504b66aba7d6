#pragma once

#include "mainwindow/transfer/TransferFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// Files that arrive as contents without a file of their own ("virtual
// files"): a browser's dragged picture or PDF, a screenshot on the clipboard.
// X11 and Wayland carry them as the document's own type (image/png,
// application/pdf, ...) beside, at most, the address they came from; a file
// manager's drag carries none of these, so local files still arrive as a
// file list.
//
// The cells have 14 columns and one row: 0 the file's name, 1 its contents as
// upper-case hexadecimal text, 11 and 12 the size's high and low part, 13
// false; the others stay empty. The name is the one the source proposes for
// saving ("application/x-moz-file-promise-dest-filename"), else the last part
// of the address, else "Datei"; it gets the extension of the type taken when
// it has none of that type's. Of several picture types of one picture the one
// the name's extension names is taken, else the first the source offers.
class TtaoInFileContents : public TtaoInCustomFormat {
    Q_OBJECT
public:
    // The contents' limit: 0x0FFFFFFF bytes; more raise "File too big".
    static constexpr qint64 MaxContentsSize = 0x0FFFFFFF;

    explicit TtaoInFileContents(QObject* Parent = nullptr);

    QStringList MimeTypes() const override;
    void ReadData(const QMimeData& Source, TtaoDataPtr& Data) override;
};

// The (name, bytes) pairs of TtaoInFileContents' cells: each row's name and
// its hexadecimal contents as bytes.
QList<std::pair<QString, QByteArray>> VirtualFilesOfCells(const TtaoCells& Cells);
