#include "tests/support/TestPpd.h"

#include "tests/support/TestFixtures.h"

namespace vxtest {

namespace {

QByteArray testPpdUi(const QByteArray& option, const QByteArray& text,
                     const QByteArray& defaultChoice, const QList<QByteArray>& choices) {
    QByteArray ui = "*OpenUI *" + option + "/" + text +
                    ": PickOne\n*OrderDependency: 10 AnySetup *" + option + "\n*Default" + option +
                    ": " + defaultChoice + "\n";
    for (const QByteArray& choice : choices)
        ui += "*" + option + " " + choice + ": \"\"\n";
    return ui + "*CloseUI: *" + option + "\n";
}

} // namespace

QByteArray TestPpd::text() const {
    QByteArray ppd =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
        "*LanguageVersion: German\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"VXTEST.PPD\"\n"
        "*Manufacturer: \"VX\"\n*Product: \"(VX Test)\"\n*ModelName: \"VX Test\"\n"
        "*ShortNickName: \"VX Test\"\n*NickName: \"VX Test\"\n*PSVersion: \"(3010.000) 0\"\n"
        "*LanguageLevel: \"3\"\n*FileSystem: False\n*Throughput: \"1\"\n"
        "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
        "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 -\"\n";
    ppd += colour ? "*ColorDevice: True\n*DefaultColorSpace: RGB\n"
                  : "*ColorDevice: False\n*DefaultColorSpace: Gray\n";
    QList<QByteArray> sizes, areas, dimensions;
    for (const Paper& paper : papers) {
        const QByteArray head = paper.keyword.toLatin1() + "/" + paper.text.toLatin1();
        const QByteArray w = QByteArray::number(paper.widthPt),
                         l = QByteArray::number(paper.lengthPt);
        sizes << head + ": \"<</PageSize[" + w + " " + l + "]>>setpagedevice\"";
        areas << head + ": \"18 36 " + QByteArray::number(paper.widthPt - 18) + " " +
                     QByteArray::number(paper.lengthPt - 36) + "\"";
        dimensions << head + ": \"" + w + " " + l + "\"";
    }
    const QByteArray firstPaper = papers.value(0).keyword.toLatin1();
    ppd += "*OpenUI *PageSize/Papierformat: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
           "*DefaultPageSize: " +
           firstPaper + "\n";
    for (const QByteArray& line : sizes)
        ppd += "*PageSize " + line + "\n";
    ppd += "*CloseUI: *PageSize\n*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup "
           "*PageRegion\n"
           "*DefaultPageRegion: " +
           firstPaper + "\n";
    for (const QByteArray& line : sizes)
        ppd += "*PageRegion " + line + "\n";
    ppd += "*CloseUI: *PageRegion\n*DefaultImageableArea: " + firstPaper + "\n";
    for (const QByteArray& line : areas)
        ppd += "*ImageableArea " + line + "\n";
    ppd += "*DefaultPaperDimension: " + firstPaper + "\n";
    for (const QByteArray& line : dimensions)
        ppd += "*PaperDimension " + line + "\n";
    if (!slots.isEmpty()) {
        QList<QByteArray> choices;
        for (const QString& slot : slots)
            choices << slot.toLatin1();
        ppd += testPpdUi("InputSlot", "Papierzufuhr", slots.first().section('/', 0, 0).toLatin1(),
                         choices);
    }
    if (duplex)
        ppd += testPpdUi("Duplex", "Duplex", "None",
                         {"None/Aus", "DuplexNoTumble/Lange Kante", "DuplexTumble/Kurze Kante"});
    if (!resolutions.isEmpty()) {
        QList<QByteArray> choices;
        for (int dpi : resolutions)
            choices << QByteArray::number(dpi) + "dpi/" + QByteArray::number(dpi) + " dpi";
        ppd += testPpdUi("Resolution", "Aufl\xf6sung",
                         QByteArray::number(resolutions.first()) + "dpi", choices);
    }
    return ppd + "*DefaultFont: Courier\n*Font Courier: Standard \"(1.05)\" Standard ROM\n";
}

QString TestPpd::write(const QString& folder, const QString& name) const {
    const QString path = folder + '/' + name + QStringLiteral(".ppd");
    writeFile(path, text());
    return path;
}

} // namespace vxtest
