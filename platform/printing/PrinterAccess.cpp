/*
 * Wraps the CUPS client calls behind plain Qt values: it lists destinations, describes what one
 * supports, submits and cancels jobs, and reads the job list. What CUPS hands out as raw pointers
 * is held by small owners in the unnamed namespace, and text is copied into QString before they
 * release it. Capabilities combine the server's IPP answers with texts parsed from the queue's
 * PPD, then stay in a process-wide cache under a mutex until they are forgotten. Failures show in
 * three ways: empty results for queries about printers, false for a refused cancel, and
 * PrinterError for submitting and for listing jobs.
 */
#include "platform/printing/PrinterAccess.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <memory>

namespace {

// cupsFreeDests needs the length of the array, so the deleter carries it; an owner built without
// the count would release no entries.
struct CupsDestsDeleter {
    int count = 0;
    void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};
using CupsDestList = std::unique_ptr<cups_dest_t, CupsDestsDeleter>;

// For a destination that cupsGetNamedDest allocated on its own, which is freed as an array of one.
struct CupsDestDeleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using CupsDest = std::unique_ptr<cups_dest_t, CupsDestDeleter>;

struct CupsDinfoDeleter {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
using CupsDinfo = std::unique_ptr<cups_dinfo_t, CupsDinfoDeleter>;

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppMessage = std::unique_ptr<ipp_t, IppDeleter>;

// Owns an option array that cupsAddOption grows. Copying is deleted because two copies would free
// the same array.
struct CupsOptions {
    int count = 0;
    cups_option_t* options = nullptr;
    CupsOptions() = default;
    CupsOptions(const CupsOptions&) = delete;
    CupsOptions& operator=(const CupsOptions&) = delete;
    ~CupsOptions() { cupsFreeOptions(count, options); }
    // cupsAddOption may move the array and returns its new length, so count and options have to be
    // updated together. It copies both strings, which is why the temporary UTF-8 buffers suffice.
    // Adding a name a second time replaces its value and leaves the count as it was.
    void add(const QString& name, const QString& value) {
        count =
            cupsAddOption(name.toUtf8().constData(), value.toUtf8().constData(), count, &options);
    }
};

// CUPS returns null where it has no text; that becomes an empty string, which callers test with
// isEmpty().
QString printerAccessText(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// Builds the "queue/instance" form that namedDest takes apart again, so the name of a listed
// destination can be passed back to printerCapabilities.
QString printerAccessDestName(const cups_dest_t& dest) {
    QString name = QString::fromUtf8(dest.name);
    if (dest.instance)
        name += '/' + QString::fromUtf8(dest.instance);
    return name;
}

// Options that the server reports about a queue rather than the user chose.
bool isServerAttribute(const QString& name) {
    // destinationOf asks this last, after it has picked out device-uri and the printer- texts it
    // keeps; what matches here is dropped.
    return name.startsWith(u"printer-") || name.startsWith(u"marker-") || name == u"device-uri" ||
           name == u"auth-info-required" || name == u"job-sheets-default";
}

PrinterDestination destinationOf(const cups_dest_t& dest) {
    PrinterDestination result;
    result.name = printerAccessDestName(dest);
    result.isDefault = dest.is_default != 0;
    for (int i = 0; i < dest.num_options; ++i) {
        const QString name = QString::fromUtf8(dest.options[i].name);
        const QString value = QString::fromUtf8(dest.options[i].value);
        // The known names must be tested before isServerAttribute, which matches these four as
        // well and would discard them.
        if (name == u"device-uri")
            result.deviceUri = value;
        else if (name == u"printer-info")
            result.info = value;
        else if (name == u"printer-location")
            result.location = value;
        else if (name == u"printer-make-and-model")
            result.makeAndModel = value;
        else if (!isServerAttribute(name))
            result.userOptions.insert(name, value);
    }
    return result;
}

// Splits at the first slash only: "office/draft" gives queue "office" and instance "draft".
// Without an instance CUPS has to get null, not an empty string, to look up the plain queue. The
// result is null when the destination is not found.
CupsDest namedDest(const QString& destination) {
    const QString queue = destination.section('/', 0, 0);
    const QString instance = destination.section('/', 1);
    return CupsDest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(),
                                     instance.isEmpty() ? nullptr : instance.toUtf8().constData()));
}

// A null attribute, meaning the printer does not report it, gives an empty list, so results of the
// cupsFindDest calls can be passed in unchecked.
QStringList keywordValues(ipp_attribute_t* attribute) {
    QStringList values;
    for (int i = 0; attribute && i < ippGetCount(attribute); ++i)
        values << printerAccessText(ippGetString(attribute, i, nullptr));
    return values;
}

QString keywordDefault(cups_dest_t* dest, cups_dinfo_t* info, const char* name) {
    const QStringList values =
        keywordValues(cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, name));
    // value(0) gives an empty string for an empty list, where an index would be out of range.
    return values.value(0);
}

QSize resolutionAt(ipp_attribute_t* attribute, int index) {
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int x = ippGetResolution(attribute, index, &y, &units);
    // Callers expect dots per inch, so values per centimetre are converted: 118 per cm is 299.72
    // and rounds to 300.
    if (units == IPP_RES_PER_CM)
        return {qRound(x * 2.54), qRound(y * 2.54)};
    return {x, y};
}

// The texts a queue's driver gives its paper sizes and trays, read from its
// PPD; empty for a driverless printer.
struct PpdTexts {
    QStringList slots;       // InputSlot texts, in the driver's order
    QStringList slotChoices; // and their choices
    QString defaultSlot;
    QHash<QString, QString> sizeTexts; // PageSize choice -> text
    QHash<QString, QSize> sizes;       // PageSize choice -> hundredths of a millimetre
};

// Takes one PPD line and ignores those that match neither pattern. The line "*InputSlot Lower/Tray
// 2: ..." yields choice "Lower" and text "Tray 2". The leading anchor and the blank required after
// the keyword keep lines such as "*DefaultPageSize: A4" out.
void addPpdLine(PpdTexts& texts, const QString& line) {
    static const QRegularExpression choiceLine(QStringLiteral(
        R"(^\*(InputSlot|PageSize|PaperDimension)\s+([^/:]+)(?:/([^:]*))?:\s*"?([^"]*))"));
    static const QRegularExpression defaultSlotLine(
        QStringLiteral(R"(^\*DefaultInputSlot:\s*(\S+))"));
    const QRegularExpressionMatch defaultSlot = defaultSlotLine.match(line);
    if (defaultSlot.hasMatch())
        texts.defaultSlot = defaultSlot.captured(1);
    const QRegularExpressionMatch match = choiceLine.match(line);
    if (!match.hasMatch())
        return;
    const QString choice = match.captured(2).trimmed();
    // The text after the slash is optional in a PPD; without it the choice itself serves as the
    // text.
    const QString text = match.captured(3).isEmpty() ? choice : match.captured(3).trimmed();
    if (match.captured(1) == u"InputSlot") {
        // Both lists grow together, so one index addresses a tray's text and its choice;
        // defaultSourceOf and sourcesOf depend on that.
        texts.slots << text;
        texts.slotChoices << choice;
    } else if (match.captured(1) == u"PageSize") {
        texts.sizeTexts.insert(choice, text);
    } else {
        // PaperDimension holds width and length in points, 72 to the inch, and an inch is 2540
        // hundredths of a millimetre: "612 792" becomes 21590 by 27940. The entry shares its key
        // with sizeTexts, so the two kinds of line may come in either order.
        const QStringList points = match.captured(4).split(' ', Qt::SkipEmptyParts);
        texts.sizes.insert(choice, QSize(qRound(points.value(0).toDouble() * 2540 / 72),
                                         qRound(points.value(1).toDouble() * 2540 / 72)));
    }
}

// Downloads the PPD into a temporary file that disappears with the object. If the file cannot be
// created or the server delivers no PPD, the texts stay empty and the callers fall back to what
// CUPS itself reports.
PpdTexts readPpdTexts(const QString& queue) {
    PpdTexts texts;
    QTemporaryFile file;
    if (!file.open())
        return texts;
    const QByteArray resource = "/printers/" + queue.toUtf8() + ".ppd";
    if (cupsGetFd(CUPS_HTTP_DEFAULT, resource.constData(), file.handle()) != HTTP_STATUS_OK)
        return texts;
    // cupsGetFd wrote through the same descriptor and left its position at the end, so reading has
    // to start over.
    file.seek(0);
    while (!file.atEnd())
        addPpdLine(texts, QString::fromLatin1(file.readLine()));
    return texts;
}

// The driver's text for a size: the PageSize choice of the same size.
QString ppdSizeText(const PpdTexts& texts, int width, int length) {
    for (auto it = texts.sizes.constBegin(); it != texts.sizes.constEnd(); ++it) {
        // Both sides were converted to whole hundredths of a millimetre separately, so a
        // difference of up to 2 counts as equal. Width is compared with width only: a rotated size
        // does not match.
        if (qAbs(it->width() - width) <= 2 && qAbs(it->height() - length) <= 2)
            return texts.sizeTexts.value(it.key());
    }
    return {};
}

QList<PrinterMedia> mediaOf(cups_dest_t* dest, cups_dinfo_t* info, const PpdTexts& texts) {
    QList<PrinterMedia> media;
    const int count =
        cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t size{};
        // An entry that cannot be read is skipped, so positions in the result may differ from the
        // CUPS index.
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT,
                                     &size))
            continue;
        PrinterMedia entry{QString::fromUtf8(size.media),
                           printerAccessText(cupsLocalizeDestMedia(
                               CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size)),
                           size.width,
                           size.length,
                           size.left,
                           size.bottom,
                           size.right,
                           size.top};
        // The driver's text wins over the CUPS one; an empty answer means that no PPD size fits or
        // that it has no text.
        const QString driverText = ppdSizeText(texts, size.width, size.length);
        if (!driverText.isEmpty())
            entry.name = driverText;
        media << entry;
    }
    return media;
}

QList<PrinterChoice> sourcesOf(cups_dest_t* dest, cups_dinfo_t* info, const PpdTexts& texts) {
    const QStringList keywords =
        keywordValues(cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE));
    // The server lists a queue's sources in the order of its driver's choices.
    const QStringList& driverTexts = texts.slots;
    QList<PrinterChoice> sources;
    for (int i = 0; i < keywords.size(); ++i) {
        const QByteArray keyword = keywords[i].toUtf8();
        // Texts are matched to keywords by position alone, so they are used only if both lists are
        // equally long. With 4 keywords and 3 driver texts a tray could get its neighbour's name,
        // so all 4 take the CUPS text instead.
        QString name = driverTexts.size() == keywords.size() ? driverTexts[i] : QString();
        if (name.isEmpty())
            name = printerAccessText(cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info,
                                                           CUPS_MEDIA_SOURCE, keyword.constData()));
        sources << PrinterChoice{keywords[i], name};
    }
    return sources;
}

// The default tray: media-source-default, else the driver's default choice
// (the server names no default tray for a driver's queue), else the source of
// media-col-default.
QString defaultSourceOf(cups_dest_t* dest, cups_dinfo_t* info, const QList<PrinterChoice>& sources,
                        const PpdTexts& texts) {
    const QString source = keywordDefault(dest, info, CUPS_MEDIA_SOURCE);
    if (!source.isEmpty())
        return source;
    // Finds the default by its position among the driver's choices, under the same equal-length
    // condition as in sourcesOf. With choices Upper and Lower and default Lower the position is 1,
    // and the second source's keyword is returned. Without a PPD the list is empty and the
    // position is -1.
    const qsizetype position = texts.slotChoices.indexOf(texts.defaultSlot);
    if (position >= 0 && texts.slotChoices.size() == sources.size())
        return sources[position].keyword;
    ipp_attribute_t* media = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-col");
    // Only a collection can be opened with ippGetCollection; a missing value or one of another
    // type means that no default is known.
    if (!media || ippGetValueTag(media) != IPP_TAG_BEGIN_COLLECTION)
        return {};
    ipp_attribute_t* member =
        ippFindAttribute(ippGetCollection(media, 0), CUPS_MEDIA_SOURCE, IPP_TAG_KEYWORD);
    return member ? printerAccessText(ippGetString(member, 0, nullptr)) : QString();
}

PrinterCapabilities readCapabilities(cups_dest_t* dest, cups_dinfo_t* info) {
    PrinterCapabilities caps;
    caps.available = true;
    // Uses the bare queue name, since the PPD belongs to the queue and not to an instance of it.
    const PpdTexts texts = readPpdTexts(QString::fromUtf8(dest->name));
    caps.media = mediaOf(dest, info, texts);
    // The printer's own default; cupsGetDestMediaDefault would answer Letter for
    // every printer whose user chose no size.
    caps.defaultMedia = keywordDefault(dest, info, CUPS_MEDIA);
    caps.sources = sourcesOf(dest, info, texts);
    // Needs caps.sources filled already, because the driver's default is translated into a keyword
    // from that list.
    caps.defaultSource = defaultSourceOf(dest, info, caps.sources, texts);
    caps.sides = keywordValues(cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_SIDES));
    caps.defaultSides = keywordDefault(dest, info, CUPS_SIDES);
    if (ipp_attribute_t* copies =
            cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_COPIES)) {
        // The attribute is a range such as 1-99, of which only the upper end matters. qMax keeps
        // the result at 1 or more even if no usable range comes back.
        int upper = 1;
        ippGetRange(copies, 0, &upper);
        caps.maxCopies = qMax(1, upper);
    }
    ipp_attribute_t* resolutions =
        cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
    for (int i = 0; resolutions && i < ippGetCount(resolutions); ++i)
        caps.resolutions << resolutionAt(resolutions, i);
    if (ipp_attribute_t* resolution =
            cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution"))
        caps.defaultResolution = resolutionAt(resolution, 0);
    caps.colorModes =
        keywordValues(cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_PRINT_COLOR_MODE));
    caps.defaultColorMode = keywordDefault(dest, info, CUPS_PRINT_COLOR_MODE);
    return caps;
}

// The mutex guards entries, which are keyed by the full destination name, so two instances of one
// queue are kept separately.
struct CapabilityCache {
    QMutex mutex;
    QHash<QString, PrinterCapabilities> entries;
};

CapabilityCache& capabilityCache() {
    // Created on first use; C++ makes this initialisation safe when several threads arrive at
    // once.
    static CapabilityCache cache;
    return cache;
}

QString formatOf(PrintFormat format) {
    switch (format) {
    case PrintFormat::Pdf:
        return QStringLiteral("application/pdf");
    case PrintFormat::Raw:
        return QString::fromLatin1(CUPS_FORMAT_RAW);
    case PrintFormat::Auto:
        // Auto leaves the switch and gets the automatic type below, which lets the server
        // determine the format.
        break;
    }
    return QString::fromLatin1(CUPS_FORMAT_AUTO);
}

// IPP_TAG_ZERO finds the attribute whatever its type, and the tag is checked afterwards. A job can
// carry an attribute with a "no value" tag instead of a number; that gives the fallback, as a
// missing one does.
int integerOf(ipp_t* job, const char* name, int fallback) {
    ipp_attribute_t* attribute = ippFindAttribute(job, name, IPP_TAG_ZERO);
    if (!attribute)
        return fallback;
    if (ippGetValueTag(attribute) == IPP_TAG_INTEGER || ippGetValueTag(attribute) == IPP_TAG_ENUM)
        return ippGetInteger(attribute, 0);
    return fallback;
}

QString textOf(ipp_t* job, const char* name) {
    ipp_attribute_t* attribute = ippFindAttribute(job, name, IPP_TAG_ZERO);
    return attribute ? printerAccessText(ippGetString(attribute, 0, nullptr)) : QString();
}

PrintJobStatus jobStatusOf(ipp_t* job) {
    PrintJobStatus status;
    status.id = integerOf(job, "job-id", 0);
    // The server names the printer by URI; the part after the last slash is the queue, without any
    // instance.
    status.printer = textOf(job, "job-printer-uri").section('/', -1);
    status.title = textOf(job, "job-name");
    status.user = textOf(job, "job-originating-user-name");
    status.host = textOf(job, "job-originating-host-name");
    status.state = integerOf(job, "job-state", 0);
    status.impressions = integerOf(job, "job-impressions", 0);
    status.impressionsCompleted = integerOf(job, "job-impressions-completed", 0);
    status.kOctets = integerOf(job, "job-k-octets", 0);
    status.kOctetsProcessed = integerOf(job, "job-k-octets-processed", 0);
    // The fallbacks here and in the next line equal the defaults in PrintJobStatus: one copy,
    // portrait.
    status.copies = integerOf(job, "copies", 1);
    status.orientation = integerOf(job, "orientation-requested", 3);
    return status;
}

// Get-Jobs answers with the jobs one after another, each group ending at a
// separator (an attribute without a name).
QList<PrintJobStatus> jobsOfResponse(ipp_t* response) {
    QList<PrintJobStatus> jobs;
    // Attributes are gathered in a message of their own because integerOf and textOf search by
    // name, and a search in the whole response would find the first job's values. It would also
    // disturb the position that ippNextAttribute continues from.
    IppMessage job(ippNew());
    for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute;
         attribute = ippNextAttribute(response)) {
        if (ippGetGroupTag(attribute) == IPP_TAG_JOB && ippGetName(attribute)) {
            // The 0 asks for a full copy rather than one that shares its values with the response.
            ippCopyAttribute(job.get(), attribute, 0);
            continue;
        }
        // Also reached for the operation attributes ahead of the first job; the message holds no
        // job-id then, so no empty job is added.
        if (ippFindAttribute(job.get(), "job-id", IPP_TAG_INTEGER))
            jobs << jobStatusOf(job.get());
        job.reset(ippNew());
    }
    // The last job need not be followed by a separator, so it is added here. For job 1, separator,
    // job 2, the loop adds job 1 and this adds job 2.
    if (ippFindAttribute(job.get(), "job-id", IPP_TAG_INTEGER))
        jobs << jobStatusOf(job.get());
    return jobs;
}

} // namespace

QList<PrinterDestination> printerDestinations() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // Takes ownership right after the call, so the array is freed on every way out; destinationOf
    // copies the strings it keeps.
    const CupsDestList owner(dests, CupsDestsDeleter{count});
    QList<PrinterDestination> result;
    for (int i = 0; i < count; ++i)
        result << destinationOf(dests[i]);
    return result;
}

// The lock covers only the lookup and the insertion, not the query between them, so a slow printer
// does not hold up threads that ask for another one. Two threads may therefore query the same
// destination at once; the later result replaces the earlier.
PrinterCapabilities printerCapabilities(const QString& destination) {
    CapabilityCache& cache = capabilityCache();
    {
        const QMutexLocker lock(&cache.mutex);
        const auto found = cache.entries.constFind(destination);
        if (found != cache.entries.constEnd())
            return *found;
    }
    const CupsDest dest = namedDest(destination);
    // Both early returns leave available false and store nothing, so the next call asks the server
    // again.
    if (!dest)
        return {};
    const CupsDinfo info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    if (!info)
        return {};
    const PrinterCapabilities caps = readCapabilities(dest.get(), info.get());
    const QMutexLocker lock(&cache.mutex);
    cache.entries.insert(destination, caps);
    return caps;
}

void forgetPrinterCapabilities() {
    CapabilityCache& cache = capabilityCache();
    const QMutexLocker lock(&cache.mutex);
    cache.entries.clear();
}

int submitPrintJob(const PrintJobRequest& request) {
    CupsOptions options;
    for (auto it = request.options.constBegin(); it != request.options.constEnd(); ++it)
        options.add(it.key(), it.value());
    // Added after the caller's options, so request.format prevails over a "document-format" among
    // them.
    options.add(QStringLiteral("document-format"), formatOf(request.format));
    if (request.format == PrintFormat::Raw)
        options.add(QStringLiteral("raw"), QStringLiteral("true"));
    // CUPS expects the bare queue here, so an instance is cut off. Its saved options are not
    // looked up: what should apply to the job has to be in request.options.
    const int id =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, request.printer.section('/', 0, 0).toUtf8().constData(),
                       QFile::encodeName(request.file).constData(),
                       request.title.toUtf8().constData(), options.count, options.options);
    // Job ids are positive and CUPS returns 0 on failure. The error string belongs to the last
    // CUPS call of this thread, so it is read before another one is made.
    if (id <= 0)
        throw PrinterError(QStringLiteral("Der Druckauftrag für \"%1\" wurde abgelehnt: %2")
                               .arg(request.printer, QString::fromUtf8(cupsLastErrorString())));
    return id;
}

// Like submitPrintJob, addresses the queue without its instance. The final 0 cancels the job
// without purging it.
bool cancelPrintJob(const QString& printer, int jobId) {
    return cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.section('/', 0, 0).toUtf8().constData(), jobId,
                          0) == IPP_STATUS_OK;
}

QList<PrintJobStatus> printJobs() {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    // Names the server as a whole instead of one queue, which makes the answer cover the jobs of
    // all printers.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 0);
    // Without a user the server hides the names and users of every job.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    // These have to match the names jobStatusOf looks up: a name missing here is not requested,
    // and its field would quietly keep the fallback.
    static const char* const wanted[] = {"job-id",
                                         "job-printer-uri",
                                         "job-name",
                                         "job-originating-user-name",
                                         "job-originating-host-name",
                                         "job-state",
                                         "job-impressions",
                                         "job-impressions-completed",
                                         "job-k-octets",
                                         "job-k-octets-processed",
                                         "copies",
                                         "orientation-requested"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    // cupsDoRequest takes the request and frees it.
    const IppMessage response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    // IPP counts the status codes up to this one as success, including answers where the server
    // ignored or substituted an attribute. A null response means that no answer arrived.
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING)
        throw PrinterError(QStringLiteral("Die Druckaufträge sind nicht lesbar: %1")
                               .arg(QString::fromUtf8(cupsLastErrorString())));
    return jobsOfResponse(response.get());
}
