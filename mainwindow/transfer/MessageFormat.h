#pragma once

#include "mainwindow/transfer/TransferFormat.h"

// A mail message ("message/rfc822") as the only cell of a 1 × 1 table, each
// byte one character (toLatin1() gives the bytes back).
class TtaoInOEMessage : public TtaoInCustomFormat {
    Q_OBJECT
public:
    static constexpr qint64 MaxMessageSize = qint64(256) * 1024 * 1024;

    explicit TtaoInOEMessage(QObject* Parent = nullptr);

    void ReadData(const QMimeData& Source, TtaoDataPtr& Data) override;

    // Raises EtaoError "File too big" for MaxMessageSize bytes or more.
    static void CheckMessageSize(qint64 Size);
};
