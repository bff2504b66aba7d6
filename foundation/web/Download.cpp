/*
 * Fetches a URL with libcurl into a file that takes the place of the target only after complete
 * success. The body goes through writeBody into a QSaveFile, which gathers it in a temporary file;
 * commit then puts it under the target name. On a failed transfer, an HTTP error status or a
 * failed commit an EDownloadError is raised and a file already there keeps its content.
 */
#include "foundation/web/Download.h"

#include "foundation/files/PathParts.h"
#include "platform/core/SharedFolderFiles.h"

#include <QFileInfo>
#include <QSaveFile>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

constexpr long MaxRedirects = 20;
constexpr long StalledSeconds = 60;
constexpr long ConnectTimeoutSeconds = 60;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

void initCurlOnce() {
    // The global set-up of curl must not run twice at once, so call_once lets parallel first
    // downloads wait for a single run.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t writeBody(char* data, size_t size, size_t count, void* target) {
    auto* file = static_cast<QSaveFile*>(target);
    const qint64 length = qint64(size * count);
    // A return value that differs from the number of bytes offered makes curl abort the transfer,
    // so a full disk ends in the error branch of DownloadUrlToFile.
    return file->write(data, length) == length ? size * count : 0;
}

// Only the schemes of web documents, for the first request and every redirect.
void restrictProtocols(CURL* handle) {
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
#else
    const long allowed = CURLPROTO_HTTP | CURLPROTO_HTTPS | CURLPROTO_FTP;
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS, allowed);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS, allowed);
#endif
}

void configure(CURL* handle, const QByteArray& url, QSaveFile& file, char* errorBuffer) {
    // curl copies the URL, so the caller's temporary may go after this function. The error buffer
    // and the file are kept as pointers and must still exist during curl_easy_perform.
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    restrictProtocols(handle);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    // Gives up when less than 1 byte per second arrives for 60 seconds. The total time is not
    // limited, so a large but steady download may take as long as it needs.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, StalledSeconds);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &file);
}

QString failureText(CURLcode code, const char* errorBuffer) {
    return QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
}

} // namespace

EDownloadError::EDownloadError(const QString& message, long httpStatus)
    : Exception(message)
    , m_httpStatus(httpStatus) {}

void DownloadUrlToFile(const QString& url, const QString& fileName) {
    initCurlOnce();
    const QString path = nativeFormOf(fileName);
    // Asked before the download, because after commit the file exists in any case.
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EDownloadError(file.errorString(), 0);
    const std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        throw EDownloadError(QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT)), 0);
    // Zeroed, so that failureText can tell from an empty first byte that curl left no detailed
    // message and takes the general one for the code.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    configure(handle.get(), url.toUtf8(), file, errorBuffer);
    const CURLcode result = curl_easy_perform(handle.get());
    long status = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    const char* scheme = nullptr;
    curl_easy_getinfo(handle.get(), CURLINFO_SCHEME, &scheme);
    // Covers http and https. FTP replies have status codes too, and these must not be judged by
    // the HTTP limit of 400 below.
    const bool http = scheme && QByteArray(scheme).toLower().startsWith("http");
    if (result != CURLE_OK) {
        file.cancelWriting();
        throw EDownloadError(failureText(result, errorBuffer), status);
    }
    if (http && status >= 400) {
        file.cancelWriting();
        throw EDownloadError(QStringLiteral("HTTP %1").arg(status), status);
    }
    if (!file.commit())
        throw EDownloadError(file.errorString(), status);
    if (isNew)
        shareWithFolderGroup(path);
}
