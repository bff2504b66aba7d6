/*
 * Puts a mail message's raw bytes into a single text cell, after checking their size.
 */
#include "mainwindow/transfer/MessageFormat.h"

#include <QMimeData>

TtaoInOEMessage::TtaoInOEMessage(QObject* Parent)
    : TtaoInCustomFormat(Parent) {
    SetFormatName(QStringLiteral("Internet Message (rfc822/rfc1522)"));
    PasteSpecialName = QStringLiteral("Internet Message");
    PasteSpecialResult = QStringLiteral("Internet message");
}

void TtaoInOEMessage::CheckMessageSize(qint64 Size) {
    // The limit itself is refused: 268435455 bytes pass, 268435456 raise.
    if (Size >= MaxMessageSize)
        throw EtaoError(QStringLiteral("File too big"));
}

void TtaoInOEMessage::ReadData(const QMimeData& Source, TtaoDataPtr& Data) {
    Data.reset();
    const QString mime = MatchingMimeType(*this, Source);
    if (mime.isEmpty())
        return;
    const QByteArray message = Source.data(mime);
    CheckMessageSize(message.size());
    auto cells = std::make_shared<TtaoCells>(1, 1);
    // Latin-1 maps each byte to the character of the same number; decoding as UTF-8 would lose
    // bytes that are not valid UTF-8.
    cells->SetCell(0, 0, QString::fromLatin1(message));
    cells->SetProperty(TaoCellNames::CompName, objectName());
    Data = cells;
}
