#pragma once

#include "platform/core/Exception.h"

#include <QString>

// Downloads of web documents.

// Raised when a download fails; message() is the reason as the transfer library
// or the server gave it, httpStatus() the server's answer (0 when none came).
class EDownloadError : public Exception {
public:
    EDownloadError(const QString& message, long httpStatus);
    long httpStatus() const { return m_httpStatus; }

private:
    long m_httpStatus = 0;
};

// Fills fileName with the body of a GET of the address: no user name, no
// password; redirects are followed. The proxy settings of the environment hold
// (http_proxy, https_proxy, ftp_proxy, all_proxy and no_proxy, which curl
// reads), as for the desktop's other programs: users behind a company proxy
// could otherwise download nothing. Only http, https and ftp are
// fetched, also where a redirect leads, and https certificates are verified.
// The body goes to a temporary file in the target's folder that replaces
// fileName only when it is complete, so a failed download leaves no file and
// an existing file unchanged. A server answer of 400 and above is a failure, as
// is a transfer that stalls for a minute. Raises EDownloadError on failure.
void DownloadUrlToFile(const QString& url, const QString& fileName);
