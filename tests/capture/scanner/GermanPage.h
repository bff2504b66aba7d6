#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>

namespace vxtest {

// A page of German text as a scanner's picture at 300 dpi, large enough for
// any OCR program to read: "Prüfbericht", "Lange Straße 12", "Ergebnis: in
// Ordnung".
inline QImage germanPage() {
    QImage page(1800, 900, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(11811); // 300 dpi
    page.setDotsPerMeterY(11811);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(90);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(100, 250), QStringLiteral("Prüfbericht"));
    painter.drawText(QPoint(100, 450), QStringLiteral("Lange Straße 12"));
    painter.drawText(QPoint(100, 650), QStringLiteral("Ergebnis: in Ordnung"));
    return page;
}

} // namespace vxtest
